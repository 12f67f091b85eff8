/*
 * Checks the About window as shown through SingleWindow: its texts, fixed size and hand cursor on
 * the two links. It also checks hover colouring, where a link turns blue and shows its line and
 * the background turns both back to black. Clicks on the links must open mail and web through the
 * desktop opener, and the window must close from its background, version line or close box.
 * AboutWindow shows the window and closes it again in its destructor, so each test gets a window
 * built afresh. initTestCase must run initApplication before any window is made.
 */
#include "common/application.h"
#include "common/credits.h"
#include "common/desktop.h"
#include "common/singlewindow.h"
#include "common/testing/recordingopener.h"
#include "common/testing/windowfixture.h"
#include "ipupdate/window/frmabout.h"

#include <QFrame>
#include <QLabel>
#include <QtTest>

using namespace ipupdate;

namespace {

using common::testing::Opened;
using common::testing::RecordingOpener;

// The link colours: blue while the pointer is over a link, black otherwise.
const QColor blue(0, 0, 255);
const QColor black(0, 0, 0);

// The About window shown, with its controls by name.
struct AboutWindow : common::testing::WindowFixture<frmabout> {
    // Looked up by object name once the window is shown. Label2 and Label3 are the links, and
    // Line1 and Line2 are their lines.
    QLabel *label1;
    QLabel *label2;
    QLabel *label3;
    QFrame *line1;
    QFrame *line2;

    AboutWindow()
    {
        // SingleWindow::show returns the one instance, building it if none is open.
        window = common::SingleWindow<frmabout>::show();
        label1 = label("Label1");
        label2 = label("Label2");
        label3 = label("Label3");
        line1 = control<QFrame>("Line1");
        line2 = control<QFrame>("Line2");
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Closing through SingleWindow lets the next fixture build a new window rather than reuse this
    // one.
    ~AboutWindow() { common::SingleWindow<frmabout>::close(); }

    // Moves the pointer onto `point` of `control`. A window built afresh under a pointer that
    // has not moved gets no move, so the pointer comes from next door.
    static void pointAt(QWidget *control, QPoint point)
    {
        // A move one pixel to the right first, so the move onto point is a real change of
        // position.
        QTest::mouseMove(control, point + QPoint(1, 0));
        QTest::mouseMove(control, point);
    }
    // The control's centre, in its own coordinates.
    void pointAt(QWidget *control) const { pointAt(control, control->rect().center()); }

    // The colour is read from the WindowText role of the label's palette, where the window sets
    // it.
    static QColor textColor(const QLabel *label) { return label->palette().color(QPalette::WindowText); }
    // A point of the window's background, away from every label.
    QPoint background() const { return QPoint(4, window->height() - 4); }
};

} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void showsVersionAndCredits();
    void linksLightUpUnderThePointer();
    void linksOpenThroughTheDesktop();
    void closesOnBackgroundAndVersionLine_data();
    void closesOnBackgroundAndVersionLine();
};

void TestFrmAbout::showsVersionAndCredits()
{
    AboutWindow about;
    QCOMPARE(about.window->windowTitle(), QStringLiteral("关于本软件"));
    // 287×103 with equal minimum and maximum sizes means the window cannot be resized.
    QCOMPARE(about.window->size(), QSize(287, 103));
    QCOMPARE(about.window->minimumSize(), about.window->maximumSize());
    QCOMPARE(about.label1->text(), QStringLiteral("关于Ostrand   版本 %1.%2.%3")
                                       .arg(common::credits::versionMajor)
                                       .arg(common::credits::versionMinor)
                                       .arg(common::credits::versionRevision));
    const QString author = QString::fromUtf16(common::credits::authorName);
    QCOMPARE(about.label2->text(), QStringLiteral("程序设计:") + author);
    QCOMPARE(about.label2->toolTip(), QStringLiteral("软件作者%1的信箱：%2").arg(author, QString::fromUtf16(common::credits::authorMail)));
    QCOMPARE(about.label3->text(), QStringLiteral("软件网址:") + QString::fromUtf16(common::credits::authorWeb));
    QCOMPARE(about.label3->toolTip(), QStringLiteral("软件作者%1的网址").arg(author));

    // Both links show the hand, its fingertip at the hot spot in the top left corner.
    for (const QLabel *link : {about.label2, about.label3}) {
        const QCursor cursor = link->cursor();
        // A 32×32 bitmap with its hot spot at (0, 0). Its pixel at (2, 2) must be drawn, and the
        // bottom-right and bottom-left corner pixels must be transparent.
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
        const QImage image = cursor.pixmap().toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(qAlpha(image.pixel(2, 2)) > 0);
        QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 31)), 0);
    }
}

void TestFrmAbout::linksLightUpUnderThePointer()
{
    AboutWindow about;
    // label3's starting colour is recorded rather than assumed, since only label2 is checked
    // against black at the start.
    const QColor label3Default = AboutWindow::textColor(about.label3);
    QCOMPARE(AboutWindow::textColor(about.label2), black);
    QVERIFY(about.line1->isHidden() && about.line2->isHidden());

    about.pointAt(about.label2);
    // QTRY because the colour only changes once the move event is delivered.
    QTRY_COMPARE(AboutWindow::textColor(about.label2), blue);
    QVERIFY(about.line1->isVisible());
    // Hovering one link leaves the other link's colour and line as they were.
    QCOMPARE(AboutWindow::textColor(about.label3), label3Default);
    QVERIFY(about.line2->isHidden());

    // Over the background both links turn black, also the one that was never blue.
    AboutWindow::pointAt(about.window, about.background());
    // Leaving for the background turns both links black, label3 included, even though it was never
    // blue.
    QTRY_COMPARE(AboutWindow::textColor(about.label2), black);
    QCOMPARE(AboutWindow::textColor(about.label3), black);
    QVERIFY(about.line1->isHidden() && about.line2->isHidden());

    about.pointAt(about.label3);
    QTRY_COMPARE(AboutWindow::textColor(about.label3), blue);
    QVERIFY(about.line2->isVisible());
    QVERIFY(about.line1->isHidden());

    // The version line has no part in it.
    about.pointAt(about.label1);
    // This first waits until the pointer is really over label1. It then checks that label3 stays
    // blue with its line shown, so moving to the version line does not reset the links.
    QTRY_VERIFY(about.label1->underMouse());
    QCOMPARE(AboutWindow::textColor(about.label3), blue);
    QVERIFY(about.line2->isVisible());
}

void TestFrmAbout::linksOpenThroughTheDesktop()
{
    RecordingOpener opener;
    // The recorder is installed before the window is built and removed after the clicks, so later
    // tests open nothing through it.
    common::setDesktopOpener(&opener);
    AboutWindow about;
    about.pointAt(about.label2);
    QTest::mouseClick(about.label2, Qt::LeftButton);
    QTest::mouseClick(about.label3, Qt::LeftButton);
    common::setDesktopOpener(nullptr);

    // The mail link adds a subject query and is opened with an empty second field, and the web
    // link with "open". The list must hold them in click order.
    const QString mail = QStringLiteral("mailto:") + QString::fromUtf16(common::credits::authorMail)
                         + QStringLiteral("?subject=请您帮忙");
    QCOMPARE(opener.opened, (QList<Opened>{{mail, QString()},
                                           {QString::fromUtf16(common::credits::authorWeb), QStringLiteral("open")}}));
    // Clicking the links keeps the window open, and label2 keeps its blue after both clicks.
    QVERIFY(common::SingleWindow<frmabout>::isOpen());
    QCOMPARE(AboutWindow::textColor(about.label2), blue);
}

void TestFrmAbout::closesOnBackgroundAndVersionLine_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("background") << QStringLiteral("background");
    QTest::newRow("version line") << QStringLiteral("Label1");
    QTest::newRow("close box") << QStringLiteral("close box");
}

void TestFrmAbout::closesOnBackgroundAndVersionLine()
{
    QFETCH(QString, where);
    // The QPointer turns null once the first window is deleted, and that is what the test waits
    // for below.
    QPointer<frmabout> first;
    {
        AboutWindow about;
        first = about.window;
        about.pointAt(about.label2);
        // A link is lit first, so the reopened window can show that its hover state was not
        // carried over.
        QTRY_VERIFY(about.line1->isVisible());
        if (where == QLatin1String("background"))
            QTest::mouseClick(about.window, Qt::LeftButton, {}, about.background());
        else if (where == QLatin1String("Label1"))
            QTest::mouseClick(about.label1, Qt::LeftButton);
        else
            about.window->close();
        // The window counts as closed right after the click, before the fixture's destructor runs.
        QVERIFY(!common::SingleWindow<frmabout>::isOpen());
    }
    // Deletion may come later from the event loop, hence QTRY.
    QTRY_VERIFY(first.isNull());

    // Shown again, it is built afresh.
    AboutWindow again;
    // The reopened window is a new object, not the old one.
    QVERIFY(again.window != first);
    QVERIFY(again.line1->isHidden());
    QCOMPARE(AboutWindow::textColor(again.label2), black);
    QVERIFY(again.label1->text().startsWith(QStringLiteral("关于Ostrand   版本 ")));
}

// A full application, as widgets need one.
QTEST_MAIN(TestFrmAbout)
#include "test_frmabout.moc"
