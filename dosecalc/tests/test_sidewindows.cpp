/*
 * GUI tests of the two side windows opened by Form1's buttons: the explanation window (Form2,
 * Command3) and the about window (Form3, Command5). initTestCase sets up the application once,
 * then each test gets a fresh Form1Fixture from init and loses it in cleanup. Tests read the open
 * window through SingleWindow's instance and isOpen. They wait for windows to become active,
 * because the explanation closes when another window of the program is activated.
 */
#include "form1fixture.h"

#include "common/application.h"
#include "common/credits.h"
#include "common/singlewindow.h"
#include "common/testing/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

using common::testing::control;

namespace {

void activate(QWidget *window)
{
    // activateWindow only requests activation; qWaitForWindowActive waits until the window is
    // actually active.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class TestSideWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void explanationText();
    void explanationClosesOnClick();
    void explanationClosesWhenForm1TakesTheFocus();
    void aboutWindowOpensWithFocusOnClose_data();
    void aboutWindowOpensWithFocusOnClose();
    void aboutWindowDoubleClicks_data();
    void aboutWindowDoubleClicks();
    void aboutWindowStaysBesideForm1();
    void aboutWindowWebLink();

private:
    // Opens a side window by its button on Form1; null when it did not come up active.
    template <typename Window>
    Window *open(const char *button)
    {
        // The click goes through Form1's real button, so the test covers its handler and not just
        // SingleWindow.
        QTest::mouseClick(m_run->button(button), Qt::LeftButton);
        Window *form = common::SingleWindow<Window>::instance();
        // A window that never becomes active yields null, so the caller's QVERIFY(form) fails.
        if (form && !QTest::qWaitForWindowActive(form))
            return nullptr;
        return form;
    }
    Form2 *openForm2() { return open<Form2>("Command3"); }
    Form3 *openForm3() { return open<Form3>("Command5"); }

    // Optional, so that init can build and cleanup can destroy a separate fixture for each test.
    std::optional<Form1Fixture> m_run;
};

void TestSideWindows::initTestCase()
{
    // Runs once, before any fixture builds Form1.
    common::initApplication(QStringLiteral("Quarvel"), QStringLiteral(":/quarvel/icons/quarvel.svg"));
}

void TestSideWindows::init()
{
    m_run.emplace();
}

void TestSideWindows::cleanup()
{
    m_run.reset();
}

void TestSideWindows::explanationText()
{
    Form2 *form = openForm2();
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("Form2"));
    QCOMPARE(form->windowTitle(), QStringLiteral("卡铂AUC给药计算说明"));
    // Position and size are fixed in pixels and compared exactly.
    QCOMPARE(form->geometry(), QRect(290, 133, 290, 201));
    const QString text = control<QLabel>(form, "Label1")->text();
    // The text ends in CRLF, so splitting it gives 17 pieces and the last one is empty.
    QCOMPARE(text.size(), 374);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[0], QStringLiteral("卡铂按AUC给药的计算方法，主要是根据Calvert公式"));
    QCOMPARE(lines[10], QStringLiteral("\u3000\u3000男性肌酐清除率（ml/min）＝｛［140－年龄（"));
    QCOMPARE(lines[13], QStringLiteral("\u3000 女性肌酐清除率（ml/min）＝男性肌酐清除率"));
    QCOMPARE(lines[15], QStringLiteral("3、AUC（mg/ml/min）取值：常取5～7，我们常取5。"));
    QVERIFY(control<QLabel>(form, "Label1")->wordWrap());
    // Nothing in the window takes the focus: the window holds it itself.
    QCOMPARE(form->focusWidget(), nullptr);
}

void TestSideWindows::explanationClosesOnClick()
{
    Form2 *form = openForm2();
    QVERIFY(form);
    QPointer<Form2> opened = form;
    // A single click inside the label closes the window.
    QTest::mouseClick(control<QLabel>(form, "Label1"), Qt::LeftButton, {}, QPoint(200, 150));
    // SingleWindow reports the window closed at once, while the object itself goes away only after
    // events are processed, so QTRY_VERIFY polls until the QPointer becomes null.
    QVERIFY(!common::SingleWindow<Form2>::isOpen());
    QTRY_VERIFY(opened.isNull());
}

void TestSideWindows::explanationClosesWhenForm1TakesTheFocus()
{
    QPointer<Form2> first = openForm2();
    QVERIFY(first);
    // A click on Command3 first activates Form1, which closes the explanation, and then shows
    // it afresh.
    activate(m_run->window);
    // Activating Form1 alone, with no click, closes the explanation.
    QVERIFY(!common::SingleWindow<Form2>::isOpen());
    QPointer<Form2> second = openForm2();
    QVERIFY(second);
    // Reopening builds a new window object rather than reusing the closed one.
    QVERIFY(second != first);
    QTRY_VERIFY(first.isNull());
    // Another window of the program counts too.
    QVERIFY(openForm3());
    // Opening the about window also closes the explanation.
    QVERIFY(!common::SingleWindow<Form2>::isOpen());
    QVERIFY(common::SingleWindow<Form3>::isOpen());
}

void TestSideWindows::aboutWindowOpensWithFocusOnClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestSideWindows::aboutWindowOpensWithFocusOnClose()
{
    QFETCH(int, key);
    Form3 *form = openForm3();
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("Form3"));
    QCOMPARE(form->windowTitle(), QStringLiteral("软件说明"));
    // The about window opens at a fixed position and size.
    QCOMPARE(form->geometry(), QRect(320, 133, 239, 151));
    QCOMPARE(control<QLabel>(form, "Label4")->text(), QStringLiteral("2006-12-20"));
    QVERIFY(!control<QLabel>(form, "Picture1")->pixmap().isNull());
    // The picture must load, at 96 × 148 pixels.
    QCOMPARE(control<QLabel>(form, "Picture1")->pixmap().size(), QSize(96, 148));
    // The close button holds the focus on opening, so the key press below reaches it directly.
    QCOMPARE(QApplication::focusWidget(), control(form, "Command1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!common::SingleWindow<Form3>::isOpen());
}

void TestSideWindows::aboutWindowDoubleClicks_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("closes");
    // Only a double-click on a free part of the frame closes the window; double-clicks on its
    // controls do not.
    QTest::newRow("free area of the frame") << QByteArray("Frame1") << true;
    QTest::newRow("picture") << QByteArray("Picture1") << false;
    QTest::newRow("text") << QByteArray("Label1") << false;
    QTest::newRow("date") << QByteArray("Label4") << false;
}

void TestSideWindows::aboutWindowDoubleClicks()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, closes);
    Form3 *form = openForm3();
    QVERIFY(form);
    QWidget *widget = control(form, target.constData());
    // A point of the frame that no control covers: below the text block, left of the date.
    const QPoint point = target == "Frame1" ? QPoint(100, 132) : widget->rect().center();
    // The point must hit no child of the target, so the double-click is delivered to the target
    // itself.
    QCOMPARE(widget->childAt(point), nullptr);
    if (target == "Frame1")
        QCOMPARE(form->childAt(widget->mapTo(form, point)), widget);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QCOMPARE(common::SingleWindow<Form3>::isOpen(), !closes);
}

void TestSideWindows::aboutWindowStaysBesideForm1()
{
    QPointer<Form3> form = openForm3();
    QVERIFY(form);
    // Unlike the explanation, the about window stays open when Form1 is activated.
    activate(m_run->window);
    QVERIFY(common::SingleWindow<Form3>::isOpen());
    // A second click brings the open window to the front instead of building another.
    QCOMPARE(openForm3(), form.data());
    // The second click also makes the reused window the active one.
    QCOMPARE(QApplication::activeWindow(), form.data());
}

void TestSideWindows::aboutWindowWebLink()
{
    Form3 *form = openForm3();
    QVERIFY(form);
    auto *link = control<QLabel>(form, "Label37");
    const QString address = QString::fromUtf16(common::credits::authorWeb);
    // The link text is the address followed by two spaces.
    QCOMPARE(link->text(), address + QStringLiteral("  "));
    // A click at (3, 3) lands on the text; the fixture's opener records the request instead of
    // opening a browser.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(m_run->opener.opened.size(), 1);
    QCOMPARE(m_run->opener.opened[0].address, address);
    // Following the link leaves the about window open.
    QVERIFY(common::SingleWindow<Form3>::isOpen());
}

QTEST_MAIN(TestSideWindows)
#include "test_sidewindows.moc"
