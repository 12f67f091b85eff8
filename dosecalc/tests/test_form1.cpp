/*
 * Drives Quarvel's main window the way a user does, with keystrokes and clicks, and checks the
 * figures, the stale marks, the focus order and the window lifetimes that result. Before each
 * slot, init builds a fresh Form1Fixture in m_run, and cleanup destroys it, so every test starts
 * from a newly shown window with no side windows open. The helpers find controls by their object
 * name through the fixture, and a figure counts as stale when its tooltip carries a fixed
 * sentence. For each data-driven slot, QTest first calls the matching _data function to fill the
 * rows that QFETCH then reads.
 */
#include "form1fixture.h"

#include "common/application.h"
#include "common/credits.h"
#include "common/singlewindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <optional>

namespace {

// The sentence that marks a figure as stale. isStale only checks that the tooltip contains it, so
// the tooltip may hold other text as well.
const QString kStaleMark = QStringLiteral("不是当前输入的计算结果");

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void areaFollowsEveryKeystroke();
    void carboplatinFollowsEveryKeystroke();
    void figuresShowWhole();
    void typingPrefixesNeverFault_data();
    void typingPrefixesNeverFault();
    void faultsLeaveCaptionsMarkedStale_data();
    void faultsLeaveCaptionsMarkedStale();
    void clearingTheAreaPanel();
    void clearingTheCarboplatinPanel();
    void enterCycleStaysInPanel_data();
    void enterCycleStaysInPanel();
    void tabSkipsTheHiddenPanel_data();
    void tabSkipsTheHiddenPanel();
    void panelsKeepTheirValues();
    void enterAtStartEndsProgram();
    void exitClosesSideWindows();
    void webSiteHeading();

private:
    Form1 *form() const { return m_run->window; }
    QLineEdit *box(const char *name) const { return m_run->box(name); }
    QLabel *label(const char *name) const { return m_run->label(name); }
    QString caption(const char *name) const { return label(name)->text(); }
    // A greyed figure is not enough to count as stale; the tooltip sentence decides it, and
    // faultsLeaveCaptionsMarkedStale checks the grey colour separately.
    bool isStale(const char *name) const { return label(name)->toolTip().contains(kStaleMark); }
    // With no window left open the program ends.
    static bool noWindowOpen()
    {
        // Only visible windows count. The window Command4 closes can still be in this list until
        // its deferred deletion, which exitClosesSideWindows waits for separately.
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::none_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible(); });
    }
    // Kept in an optional because the fixture can be neither copied nor assigned; emplace and
    // reset are how init and cleanup build and destroy a window for each slot.
    std::optional<Form1Fixture> m_run;
};

void TestForm1::initTestCase()
{
    // Runs once, before init builds any fixture, with the same name and icon that main passes.
    common::initApplication(QStringLiteral("Quarvel"), QStringLiteral(":/quarvel/icons/quarvel.svg"));
}

void TestForm1::init()
{
    m_run.emplace();
}

void TestForm1::cleanup()
{
    m_run.reset();
}

void TestForm1::startState()
{
    // Caption, size, place, Tab order, first focus and what lies in front are in Quarvel's
    // layout table.
    QCOMPARE(form()->objectName(), QStringLiteral("Form1"));
    // Neither option button is checked, yet the area panel is the one shown.
    QVERIFY(m_run->control<QGroupBox>("Frame1")->isVisible());
    QVERIFY(!m_run->control<QGroupBox>("Frame2")->isVisible());
    QVERIFY(!m_run->control<QRadioButton>("Option1")->isChecked());
    QVERIFY(!m_run->control<QRadioButton>("Option2")->isChecked());
    for (const char *name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6"})
        QCOMPARE(box(name)->text(), QString());
    QCOMPARE(box("Text7")->text(), QStringLiteral("5"));
    // No recalculation runs for the 5 that the AUC box starts with.
    for (const char *name : {"Label12", "Label15", "Label26", "Label28", "Label32", "Label34"})
        QCOMPARE(caption(name), QString());
    QCOMPARE(caption("Label11"), QStringLiteral("软件制作：") + QString::fromUtf16(common::credits::authorName) + u' '
                                     + QString::fromUtf16(common::credits::authorMail) + u'\n');
}

void TestForm1::areaFollowsEveryKeystroke()
{
    // While the weight box is still empty its 0 makes the area 0^0.425×H^0.725×… = 0 at every
    // digit of the height, so the dose is 0 as well.
    for (const QChar digit : QStringLiteral("170")) {
        QTest::keyClick(box("Text1"), digit.toLatin1());
        QCOMPARE(caption("Label12"), QStringLiteral("0"));
        QCOMPARE(caption("Label15"), QStringLiteral("0"));
    }
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    // An empty dose box reads as 0.
    QCOMPARE(caption("Label12"), QStringLiteral("1.69494680663474"));
    // 1.69494680663474 is 60^0.425 × 170^0.725 × 71.84 / 10000; the dose is that area times 0.
    QCOMPARE(caption("Label15"), QStringLiteral("0"));
    QTest::keyClicks(box("Text3"), QStringLiteral("100"));
    QCOMPARE(caption("Label12"), QStringLiteral("1.69494680663474"));
    QCOMPARE(caption("Label15"), QStringLiteral("169.494680663474"));
    // Deleting a character is a change too.
    QTest::keyClick(box("Text3"), Qt::Key_Backspace);
    // Backspace turns 100 into 10, so the dose drops by a factor of ten.
    QCOMPARE(caption("Label15"), QStringLiteral("16.9494680663474"));
}

void TestForm1::carboplatinFollowsEveryKeystroke()
{
    m_run->showPanel(true);
    // The first keystroke computes with the other boxes as they stand: no weight, creatinine
    // taken as 1, AUC 5.
    QTest::keyClick(box("Text4"), '6');
    // Label26 and Label28 are the clearances, Label32 and Label34 the doses. With weight 0 both
    // clearances are 0, so each dose is 5 × (0 + 25) = 125.
    QCOMPARE((QStringList{caption("Label26"), caption("Label28"), caption("Label32"), caption("Label34")}),
             (QStringList{"0", "0", "125", "125"}));
    QTest::keyClicks(box("Text4"), QStringLiteral("5.3"));
    QTest::keyClicks(box("Text5"), QStringLiteral("60"));
    QTest::keyClicks(box("Text6"), QStringLiteral("90"));
    // The age box now reads 65.3. The male dose is 5 × (61.2539974975586 + 25) = 431.269987487793,
    // and the female dose is 5 × (52.0658978729248 + 25).
    QCOMPARE((QStringList{caption("Label26"), caption("Label28"), caption("Label32"), caption("Label34")}),
             (QStringList{"61.2539974975586", "52.0658978729248", "431.269987487793", "385.329489364624"}));
}

// A figure is never cut off at its label's edge: a cut 15-digit dose would read as a smaller one.
void TestForm1::figuresShowWhole()
{
    // Compares the pixel width of the text in the label's font with the space inside the label's
    // margins.
    auto fits = [](const QLabel *shown) {
        return QFontMetrics(shown->font()).horizontalAdvance(shown->text()) <= shown->contentsRect().width();
    };
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    // 1e14 mg/m² times the area of 1.69494680663474 m² gives the 15-digit dose checked next.
    QTest::keyClicks(box("Text3"), QStringLiteral("100000000000000"));
    QCOMPARE(caption("Label15"), QStringLiteral("169494680663474"));
    QVERIFY(fits(label("Label12")));
    QVERIFY(fits(label("Label15")));
    // A short figure keeps the label's own size.
    QTest::mouseClick(m_run->control<QPushButton>("Command1"), Qt::LeftButton);
    QTest::keyClick(box("Text1"), '1');
    QCOMPARE(caption("Label15"), QStringLiteral("0"));
    // After Command1 clears the panel and one digit is typed, the short 0 must come back in the
    // label's normal 10.5-point font.
    QCOMPARE(label("Label15")->font().pointSizeF(), 10.5);
}

void TestForm1::typingPrefixesNeverFault_data()
{
    QTest::addColumn<QByteArray>("boxName");
    QTest::addColumn<QString>("typed");
    // Each row is typed one key at a time, so every leading part ("1", "1.", "1.7") must also
    // compute.
    QTest::newRow("height with a point") << QByteArray("Text1") << "1.75";
    QTest::newRow("point first") << QByteArray("Text2") << ".5";
    QTest::newRow("negative dose") << QByteArray("Text3") << "-1.7";
    QTest::newRow("comma ends the number") << QByteArray("Text3") << "1,5";
    // The letter o ends the number; the lenient reading keeps 6 and still computes.
    QTest::newRow("age with letters") << QByteArray("Text4") << "6o.5";
    QTest::newRow("negative creatinine") << QByteArray("Text6") << "-88.";
    QTest::newRow("AUC appended") << QByteArray("Text7") << ".5";
}

// Whatever a box holds while the user is still typing reads as a number: no prefix stops a
// recalculation, so no figure is ever left stale.
void TestForm1::typingPrefixesNeverFault()
{
    QFETCH(QByteArray, boxName);
    QFETCH(QString, typed);
    // Both panels' weights are given so that their formulas work with non-zero values; QTest
    // delivers the keys to the hidden panel's boxes just the same.
    m_run->showPanel(true);
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    QTest::keyClicks(box("Text5"), QStringLiteral("60"));
    QLineEdit *target = box(boxName.constData());
    for (const QChar c : typed) {
        QTest::keyClick(target, c.toLatin1());
        // Checks all six figures after every key, in both panels, whichever box is being typed in.
        for (const char *name : {"Label12", "Label15", "Label26", "Label28", "Label32", "Label34"})
            QVERIFY2(!isStale(name), qPrintable(target->text()));
    }
}

void TestForm1::faultsLeaveCaptionsMarkedStale_data()
{
    QTest::addColumn<QByteArray>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // One flag per figure of the panel, in label order; the panel is chosen by the count.
    QTest::addColumn<QList<bool>>("stale");
    // The text is given to the box, then one more key typed at the position stops the
    // recalculation. The other boxes hold 170 cm, 60 kg, 100 mg/m² or 60 years, 70 kg,
    // 88 μmol/L, AUC 5.
    QTest::newRow("negative weight") << QByteArray("Text2") << "60" << 0 << QList<bool>{true, true};
    // The area is written before the dose overflows: it is current, the dose is not.
    QTest::newRow("dose overflows")
        << QByteArray("Text3") << QStringLiteral("1100") + QString(304, u'0') << 308 << QList<bool>{false, true};
    // The 0 typed after "0." shrinks the creatinine tenfold, to 8.8e-305, so AUC × (clearance +
    // 25) exceeds the largest double. All four figures are marked stale, the clearances included.
    QTest::newRow("carboplatin dose overflows")
        << QByteArray("Text6") << QStringLiteral("0.") + QString(303, u'0') + QStringLiteral("88") << 2
        << QList<bool>{true, true, true, true};
}

void TestForm1::faultsLeaveCaptionsMarkedStale()
{
    QFETCH(QByteArray, boxName);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QList<bool>, stale);
    // Four flags mean the carboplatin panel and two mean the area panel; no other sizes occur in
    // the rows.
    const bool carboplatin = stale.size() == 4;
    const QList<const char *> results = carboplatin ? QList<const char *>{"Label26", "Label28", "Label32", "Label34"}
                                                    : QList<const char *>{"Label12", "Label15"};
    // Every box of both panels is filled with the values listed in the data comment, whichever
    // panel the row tests.
    m_run->showPanel(true);
    for (const auto &[name, typed] : {std::pair{"Text1", "170"}, {"Text2", "60"}, {"Text3", "100"},
                                      {"Text4", "60"}, {"Text5", "70"}, {"Text6", "88"}})
        QTest::keyClicks(box(name), QString::fromLatin1(typed));
    QLineEdit *target = box(boxName.constData());
    target->setText(text);
    // Read after setText, so the comparison is with exactly what the faulting key must leave
    // unchanged.
    QStringList before;
    for (const char *name : results)
        before.append(caption(name));

    target->setCursorPosition(position);
    // A minus sign at the start makes the value negative; elsewhere the row adds a 0 digit.
    QTest::keyClick(target, position == 0 ? '-' : '0');
    // A fault shows up only as a stale mark, never as a modal message box.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    for (qsizetype i = 0; i < results.size(); ++i) {
        QCOMPARE(caption(results[i]), before[i]);
        QCOMPARE(isStale(results[i]), stale[i]);
        // Stale figures are greyed, not in the colours of a result.
        QCOMPARE(label(results[i])->palette().color(QPalette::WindowText) == QColor(0x80, 0x80, 0x80), stale[i]);
    }
    // The next successful recalculation makes the panel current again.
    QTest::keyClick(target, Qt::Key_Backspace);
    for (const char *name : results) {
        QVERIFY(!isStale(name));
        QVERIFY(label(name)->palette().color(QPalette::WindowText) != QColor(0x80, 0x80, 0x80));
    }
}

void TestForm1::clearingTheAreaPanel()
{
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    QTest::keyClicks(box("Text3"), QStringLiteral("100"));
    // A weight that stops every recalculation: the clearing still runs to its end.
    QTest::keyClicks(box("Text2"), QStringLiteral("-60"));
    QVERIFY(isStale("Label12"));
    m_run->control<QLineEdit>("Text3")->setFocus();
    QTest::mouseClick(m_run->control<QPushButton>("Command1"), Qt::LeftButton);
    for (const char *name : {"Text1", "Text2", "Text3"})
        QCOMPARE(box(name)->text(), QString());
    for (const char *name : {"Label12", "Label15"}) {
        QCOMPARE(caption(name), QString());
        QVERIFY(!isStale(name));
    }
}

void TestForm1::clearingTheCarboplatinPanel()
{
    m_run->showPanel(true);
    QTest::keyClicks(box("Text4"), QStringLiteral("60"));
    QTest::keyClicks(box("Text5"), QStringLiteral("70"));
    QTest::keyClicks(box("Text6"), QStringLiteral("88"));
    // Typing 0 after the preset 5 makes the AUC 50, so the test can see whether clearing restores
    // 5.
    QTest::keyClicks(box("Text7"), QStringLiteral("0"));
    QTest::mouseClick(m_run->control<QPushButton>("Command2"), Qt::LeftButton);
    for (const char *name : {"Text4", "Text5", "Text6"})
        QCOMPARE(box(name)->text(), QString());
    QCOMPARE(box("Text7")->text(), QStringLiteral("5"));
    // Although the last recalculation inside the clearing wrote 0, 0, 125 and 125.
    for (const char *name : {"Label26", "Label28", "Label32", "Label34"})
        QCOMPARE(caption(name), QString());
    // Typing again computes from the restored AUC.
    QTest::keyClick(box("Text4"), '1');
    // With age 1 and no weight the clearance is 0, so 125 = 5 × 25 shows that the AUC is back to 5
    // and not 50.
    QCOMPARE(caption("Label32"), QStringLiteral("125"));
}

void TestForm1::enterCycleStaysInPanel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestForm1::enterCycleStaysInPanel()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Counts every click of every button, to show that Enter never presses one, not even a default
    // button.
    int clicks = 0;
    for (QPushButton *button : form()->findChildren<QPushButton *>())
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    auto walk = [&](const QList<const char *> &cycle) {
        box(cycle.first())->setFocus();
        // i reaches cycle.size(), so the last Enter must wrap round to the first box: with three
        // boxes, Enter in Text3 goes back to Text1.
        for (qsizetype i = 1; i <= cycle.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(QApplication::focusWidget(), box(cycle[i % cycle.size()]));
        }
    };
    // A value is typed first; enterAtStartEndsProgram shows that Enter pressed at the start,
    // before anything is typed, closes the program instead.
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    walk({"Text1", "Text2", "Text3"});
    m_run->showPanel(true);
    walk({"Text4", "Text5", "Text6", "Text7"});
    QCOMPARE(clicks, 0);
    QVERIFY(form()->isVisible());
    QVERIFY(!common::SingleWindow<Form2>::isOpen());
    // The key inserts nothing into the box it was typed in.
    QCOMPARE(box("Text1")->text(), QStringLiteral("170"));
    QCOMPARE(box("Text7")->text(), QStringLiteral("5"));
}

void TestForm1::tabSkipsTheHiddenPanel_data()
{
    QTest::addColumn<bool>("carboplatin");
    QTest::newRow("area panel shown") << false;
    QTest::newRow("carboplatin panel shown") << true;
}

// The layout table gives the Tab order with hidden controls in it; the Tab key must pass over
// the panel out of sight and reach every box of the one shown.
void TestForm1::tabSkipsTheHiddenPanel()
{
    QFETCH(bool, carboplatin);
    if (carboplatin)
        m_run->showPanel(true);
    QList<QWidget *> reached;
    // Stops as soon as Tab lands on a widget already reached, which means the focus has gone round
    // the whole cycle once.
    for (QWidget *focus = QApplication::focusWidget(); !reached.contains(focus); focus = QApplication::focusWidget()) {
        reached.append(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    const auto *shown = m_run->control<QGroupBox>(carboplatin ? "Frame2" : "Frame1");
    const auto *hidden = m_run->control<QGroupBox>(carboplatin ? "Frame1" : "Frame2");
    for (QLineEdit *box : shown->findChildren<QLineEdit *>())
        QVERIFY2(reached.contains(box), qPrintable(box->objectName()));
    for (const QWidget *w : reached)
        QVERIFY2(!hidden->isAncestorOf(w), qPrintable(w->objectName()));
}

void TestForm1::panelsKeepTheirValues()
{
    QTest::keyClicks(box("Text1"), QStringLiteral("175"));
    m_run->showPanel(true);
    QVERIFY(m_run->control<QGroupBox>("Frame2")->isVisible());
    QVERIFY(!m_run->control<QGroupBox>("Frame1")->isVisible());
    QTest::keyClicks(box("Text4"), QStringLiteral("60"));
    QTest::keyClicks(box("Text5"), QStringLiteral("70"));
    QTest::keyClicks(box("Text6"), QStringLiteral("88"));
    m_run->showPanel(false);
    QVERIFY(m_run->control<QGroupBox>("Frame1")->isVisible());
    QVERIFY(!m_run->control<QGroupBox>("Frame2")->isVisible());
    QCOMPARE(box("Text1")->text(), QStringLiteral("175"));
    m_run->showPanel(true);
    QCOMPARE(box("Text6")->text(), QStringLiteral("88"));
    // The female dose for 60 years, 70 kg, 88 μmol/L and AUC 5, computed while the area panel was
    // showing, is still displayed after switching back.
    QCOMPARE(caption("Label34"), QStringLiteral("457.659090909091"));
}

void TestForm1::enterAtStartEndsProgram()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(noWindowOpen());
}

void TestForm1::exitClosesSideWindows()
{
    // Command3 opens Form2 and Command5 opens Form3, each held as a single window.
    QTest::mouseClick(m_run->control<QPushButton>("Command3"), Qt::LeftButton);
    QTest::mouseClick(m_run->control<QPushButton>("Command5"), Qt::LeftButton);
    QVERIFY(common::SingleWindow<Form2>::isOpen());
    QVERIFY(common::SingleWindow<Form3>::isOpen());
    QTest::mouseClick(m_run->control<QPushButton>("Command4"), Qt::LeftButton);
    QVERIFY(noWindowOpen());
    // The window is deleted after close returns, so the test waits until the fixture's pointer to
    // it becomes null.
    QTRY_VERIFY(m_run->window.isNull());
}

void TestForm1::webSiteHeading()
{
    m_run->showPanel(true);
    QTest::keyClicks(box("Text4"), QStringLiteral("60"));
    const QString before = caption("Label26");
    // The heading's link goes to the recording opener and not the browser: it opens exactly one
    // address and leaves the figures unchanged.
    QTest::mouseClick(label("Label37"), Qt::LeftButton);
    QCOMPARE(m_run->opener.opened.size(), 1);
    QCOMPARE(m_run->opener.opened[0].address, QString::fromUtf16(common::credits::authorWeb));
    QCOMPARE(caption("Label26"), before);
    QVERIFY(form()->isVisible());
}

QTEST_MAIN(TestForm1)
#include "test_form1.moc"
