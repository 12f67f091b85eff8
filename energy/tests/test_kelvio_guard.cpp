/*
 * Drives the Kelvio main window through the Shown fixture to check its input guards. Typed boxes
 * get a mark in their tooltip and accessible description at once. After any change the result box
 * greys out and is described as no longer valid until the next computing press, and a result
 * computed from a marked box carries that box's reason. The tests also check the working record,
 * copied by Ctrl+Shift+C or a context-menu item, and its print preview, reached by Ctrl+P or a
 * menu item. Most tests start from a man of 70 kg, 175 cm and 30 years, which gives 66 + 13.7×70 +
 * 5×175 − 6.8×30 = 1696, and MessageRecorder lets them assert that no message box opened.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/testing/contextmenu.h"
#include "common/testing/messagerecorder.h"
#include "common/testing/printedsheet.h"

#include <QClipboard>
#include <QDate>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QtTest>

using common::testing::MessageRecorder;

namespace {

// The item with this text of the menu that a right click on the control opens.
QAction *menuItem(QWidget *on, const QString &text)
{
    // Returns null when the right click opens no menu, so callers can QVERIFY the action before
    // triggering it.
    const QMenu *menu = common::testing::contextMenu(on);
    return menu ? common::testing::menuItem(menu, text) : nullptr;
}

void closeMenu()
{
    // Closes whatever popup is active, such as a context menu that stayed open after one of its
    // actions was triggered.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Whether Text4 looks stale to the eye and to the ear, and its text is kept.
bool looksStale(const QLineEdit *result)
{
    // The grey 0x80 text colour is compared exactly, so a stale result drawn in any other shade
    // makes this false.
    return result->palette().color(QPalette::Text) == QColor(0x80, 0x80, 0x80)
           && result->toolTip().contains(QStringLiteral("已失效"))
           && result->accessibleDescription().contains(QStringLiteral("已失效"));
}

} // namespace

class TestKelvioGuard : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, setting up the application under the name Kelvio with no further
    // arguments.
    void initTestCase() { common::initApplication(QStringLiteral("Kelvio"), {}); }
    // Clearing the clipboard before every row keeps a record copied by an earlier row from
    // satisfying a later row's checks.
    void init() { QGuiApplication::clipboard()->clear(); }
    // Closes any menu a failed row left open, so it cannot take input meant for the next row.
    void cleanup() { closeMenu(); }

    void boxesMarkedAsTyped_data();
    void boxesMarkedAsTyped();
    void resultGoesStale_data();
    void resultGoesStale();
    void resultFromAMarkedBoxIsMarked();
    void workingCopied_data();
    void workingCopied();
    void workingPrinted_data();
    void workingPrinted();
};

void TestKelvioGuard::boxesMarkedAsTyped_data()
{
    QTest::addColumn<QByteArray>("boxName");
    QTest::addColumn<QString>("typed");
    // Words the mark must hold; none: no mark.
    QTest::addColumn<QStringList>("words");

    // As the rows show, weight is accepted from 0.3 to 400 kg, height from 30 to 260 cm with small
    // values taken as metres, and age from 0 to 125 with a separate note below 18.
    QTest::newRow("plain weight") << QByteArray("Text1") << "70" << QStringList{};
    QTest::newRow("weight ten times") << QByteArray("Text1") << "700" << QStringList{"体重 700 kg", "0.3～400 kg"};
    QTest::newRow("weight below a newborn's") << QByteArray("Text1") << "0.2" << QStringList{"超出合理范围"};
    QTest::newRow("height in metres") << QByteArray("Text2") << "1.75" << QStringList{"米", "1.75 m = 175 cm"};
    QTest::newRow("lowest height in metres") << QByteArray("Text2") << "0.3" << QStringList{"30 cm"};
    QTest::newRow("height a tenth") << QByteArray("Text2") << "17" << QStringList{"身高 17 cm", "30～260 cm"};
    QTest::newRow("height ten times") << QByteArray("Text2") << "1750" << QStringList{"30～260 cm"};
    QTest::newRow("tallest height") << QByteArray("Text2") << "260" << QStringList{};
    QTest::newRow("age of a child") << QByteArray("Text3") << "15" << QStringList{"成人", "18"};
    QTest::newRow("adult") << QByteArray("Text3") << "18" << QStringList{};
    QTest::newRow("age ten times") << QByteArray("Text3") << "300" << QStringList{"0～125岁"};
    QTest::newRow("negative age") << QByteArray("Text3") << "-1" << QStringList{"超出合理范围"};
    QTest::newRow("letters after the number") << QByteArray("Text2") << "17a" << QStringList{"“17a”不是一个数字"};
    QTest::newRow("comma for a point") << QByteArray("Text1") << "70,5" << QStringList{"不是一个数字", "逗号"};
    QTest::newRow("blanks alone") << QByteArray("Text3") << "  " << QStringList{"只有空格"};
    // A lone sign or point is a number still being typed, so it gets no mark rather than the
    // not-a-number one.
    QTest::newRow("still typing a sign") << QByteArray("Text3") << "-" << QStringList{};
    QTest::newRow("still typing a point") << QByteArray("Text1") << "." << QStringList{};
    // Full-width digits are read like ASCII ones, so a full-width 175 is an ordinary height with
    // no mark.
    QTest::newRow("full-width digits") << QByteArray("Text2") << "１７５" << QStringList{};
}

// A mark comes with the keystroke, without a press, opens no message and changes no figure;
// it is seen in the tooltip and heard after the box's name, and goes when the box is mended.
void TestKelvioGuard::boxesMarkedAsTyped()
{
    QFETCH(QByteArray, boxName);
    QFETCH(QString, typed);
    QFETCH(QStringList, words);
    MessageRecorder recorder;
    Shown shown;
    shown.type("70", "175", "30");
    shown.calculate();
    // The first calculate gives 1696 and leaves every box unmarked; this is the baseline the later
    // checks compare against.
    QLineEdit *target = shown.box(boxName.constData());
    QCOMPARE(target->toolTip(), QString());

    target->setFocus();
    target->selectAll();
    // selectAll first makes the typed text replace the box's value instead of being added to it.
    typeInto(target, typed);
    // Typing never recomputes: the figure stays 1696 whether or not the new text is marked, and
    // focus stays in the box.
    QCOMPARE(shown.result(), QStringLiteral("1696"));
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(recorder.seen().isEmpty());
    for (const QString &word : words) {
        QVERIFY2(target->toolTip().contains(word), qPrintable(target->toolTip()));
        QVERIFY2(target->accessibleDescription().contains(word), qPrintable(target->accessibleDescription()));
    }
    if (words.isEmpty()) {
        QCOMPARE(target->toolTip(), QString());
        QCOMPARE(target->accessibleDescription(), QString());
    }

    target->selectAll();
    // Retyping a plain value clears the mark: 30 for the age box and 70 for the others, and 70 is
    // also an unmarked height in cm.
    QTest::keyClicks(target, boxName == "Text3" ? QStringLiteral("30") : QStringLiteral("70"));
    QCOMPARE(target->toolTip(), QString());
    QCOMPARE(target->accessibleDescription(), QString());
    QVERIFY(recorder.seen().isEmpty());
}

void TestKelvioGuard::resultGoesStale_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("weight retyped") << "weight";
    QTest::newRow("switched to 女") << "woman";
    QTest::newRow("press on a height that is no number") << "no number";
    QTest::newRow("press on an empty age") << "empty";
}

// After a change the old figure stays as the equation gave it, but greyed and described as
// no longer valid, also after a press that cannot compute; the next press that computes makes
// it current again.
void TestKelvioGuard::resultGoesStale()
{
    QFETCH(QString, change);
    MessageRecorder recorder;
    Shown shown;
    // The description and palette of Text4 are taken before any calculation, so the end of the
    // test can check that both come back exactly.
    QLineEdit *result = shown.box("Text4");
    const QString description = result->accessibleDescription();
    const QPalette current = result->palette();
    shown.type("70", "175", "30");
    shown.calculate();
    QVERIFY(!looksStale(result));

    if (change == QLatin1String("weight")) {
        shown.type("71", "175", "30");
    } else if (change == QLatin1String("woman")) {
        shown.choose("Option2");
    } else {
        // The empty case blanks the age and keeps a valid height, while the other case types 17a
        // as the height and keeps a valid age; in both, the press must raise exactly one message
        // and leave the old figure.
        shown.type("70", change == QLatin1String("empty") ? "175" : "17a", change == QLatin1String("empty") ? "" : "30");
        shown.calculate();
        QCOMPARE(recorder.seen().size(), 1);
    }
    // Whatever the change, the text stays 1696; only the colour, tooltip and description show that
    // it is stale.
    QCOMPARE(shown.result(), QStringLiteral("1696"));
    QVERIFY2(looksStale(result), qPrintable(result->toolTip()));
    // The stale note is added after the original description and a full stop, not put in its
    // place.
    QVERIFY(result->accessibleDescription().startsWith(description + QStringLiteral("。")));

    shown.type("70", "175", "30");
    // Typing the original values back is not enough; only the next calculate clears the stale
    // state.
    QVERIFY(looksStale(result));
    shown.calculate();
    QVERIFY(!looksStale(result));
    QCOMPARE(result->palette().color(QPalette::Text), current.color(QPalette::Text));
    QCOMPARE(result->toolTip(), QString());
    QCOMPARE(result->accessibleDescription(), description);
}

// A figure computed from a doubtful box carries that box's reason; it stays the equation's figure.
void TestKelvioGuard::resultFromAMarkedBoxIsMarked()
{
    Shown shown;
    QLineEdit *result = shown.box("Text4");
    shown.type("700", "175", "30");
    shown.calculate();
    // 700 kg for a man gives 66 + 9590 + 875 − 204 = 10327, which is computed even though the
    // weight box is marked.
    QCOMPARE(shown.result(), QStringLiteral("10327"));
    QVERIFY2(result->toolTip().contains(QStringLiteral("体重 700 kg 超出合理范围")), qPrintable(result->toolTip()));
    QVERIFY(result->accessibleDescription().contains(QStringLiteral("体重 700 kg")));

    shown.type("70", "175", "30");
    shown.calculate();
    QCOMPARE(shown.result(), QStringLiteral("1696"));
    // Computing again from unmarked boxes removes the inherited reason from the result.
    QCOMPARE(result->toolTip(), QString());
}

void TestKelvioGuard::workingCopied_data()
{
    QTest::addColumn<QString>("how"); // Ctrl+Shift+C, or the menu of a control
    QTest::addColumn<bool>("woman");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QStringList>("lines");

    // A height typed as 1.75 is marked as metres but still used as centimetres: 66 + 959 + 8.75 −
    // 204 = 829.75. The mark appears on the height line and again on the result line.
    QTest::newRow("by key, height in metres")
        << "key" << false << false
        << QStringList{"  性别：男", "  体重：“70” → 70 kg", "  身高：“1.75” → 1.75 cm", "  年龄：“30” → 30岁",
                       "  静息能量消耗（REE）：829.75 kcal/d",
                       "  REE（男）＝66 + 13.7×体重 + 5×身高 − 6.8×年龄（Harris-Benedict；体重 kg，身高 cm，年龄 岁）",
                       "  身高：身高 1.75 像是以米为单位的数值：1.75 m = 175 cm。本程序按 cm 计算。",
                       "  静息能量消耗（REE）：此结果由有疑问的身高算出：身高 1.75 像是以米为单位的数值：1.75 m = 175 cm。"
                       "本程序按 cm 计算。"};
    // Option2 selects the woman's equation: 655 + 9.6×70 + 1.7×1.75 − 4.7×30 = 655 + 672 + 2.975 −
    // 141 = 1188.975.
    QTest::newRow("menu of the result, woman")
        << "Text4" << true << false
        << QStringList{"  性别：女", "  静息能量消耗（REE）：1188.975 kcal/d",
                       "  REE（女）＝655 + 9.6×体重 + 1.7×身高 − 4.7×年龄（Harris-Benedict；体重 kg，身高 cm，年龄 岁）"};
    // Retyping 175 after the press makes the record show the new box text beside the old result,
    // and the old result is then labelled as invalid.
    QTest::newRow("menu of a box, stale")
        << "Text2" << false << true
        << QStringList{"  身高：“175” → 175 cm", "  静息能量消耗（REE）：829.75 kcal/d（已失效，请勿使用）"};
}

// The clipboard gets the working line by line: program, version and time, the sex, each box as
// typed and as read, the result as shown, the equation of the sex chosen, and every mark.
void TestKelvioGuard::workingCopied()
{
    QFETCH(QString, how);
    QFETCH(bool, woman);
    QFETCH(bool, stale);
    QFETCH(QStringList, lines);
    Shown shown;
    if (woman)
        shown.choose("Option2");
    // Every row computes from a height of 1.75, so the result lines depend only on the sex and on
    // whether the result is stale.
    shown.type("70", "1.75", "30");
    shown.calculate();
    if (stale)
        shown.type("70", "175", "30");

    if (how == QLatin1String("key")) {
        // The key goes to whatever widget has focus after calculate, not to a particular box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        QAction *copy = menuItem(shown.control(qPrintable(how)), QStringLiteral("复制计算记录"));
        QVERIFY(copy);
        // The menu item must show the same Ctrl+Shift+C shortcut that the key row uses.
        QCOMPARE(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        copy->trigger();
        closeMenu();
    }
    // Lines are matched with contains, so their order after the first two is not checked.
    const QStringList record = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(record.value(0), QStringLiteral("Kelvio(REE)（版本 1.0.0） · 静息能量消耗计算"));
    // Only the date part of the time line is compared.
    QVERIFY2(record.value(1).startsWith(QStringLiteral("时间：") + QDate::currentDate().toString(Qt::ISODate)),
             qPrintable(record.value(1)));
    for (const QString &line : lines)
        QVERIFY2(record.contains(line), qPrintable(line + u'\n' + record.join(u'\n')));
}

void TestKelvioGuard::workingPrinted_data()
{
    QTest::addColumn<bool>("byMenu"); // 打印计算记录… in Text1's menu, or Ctrl+P
    QTest::addColumn<bool>("stale");
    QTest::newRow("by key") << false << false;
    QTest::newRow("from the menu, stale") << true << true;
}

// The preview shows one A4 page with the copied record line for line and the lines to sign on.
void TestKelvioGuard::workingPrinted()
{
    QFETCH(bool, byMenu);
    QFETCH(bool, stale);
    using common::testing::compact;
    Shown shown;
    // Age 15 brings the adult-only warning and 700 kg the weight mark. For a man this gives 66 +
    // 9590 + 875 − 102 = 10429, the figure the stale row expects.
    shown.type("700", "175", "15");
    shown.calculate();
    // Switching the sex after the press makes the figure 10429 stale.
    if (stale)
        shown.choose("Option2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The copied record is what the printed sheet is matched against; empty lines are dropped
    // because they cannot be searched for.
    const QStringList record = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);

    if (byMenu) {
        QAction *print = menuItem(shown.box("Text1"), QStringLiteral("打印计算记录…"));
        QVERIFY(print);
        QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        print->trigger();
        closeMenu();
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    }
    QPrintPreviewDialog *preview = common::testing::openPreview(shown.window);
    QVERIFY(preview);
    // The preview must be window-modal to the main window.
    QCOMPARE(preview->windowModality(), Qt::WindowModal);
    const QString sheet = common::testing::printedSheet(preview);
    QVERIFY(!sheet.isEmpty());
    for (const QString &line : record) {
        // Every record line except the time line must appear on the sheet once passed through
        // compact.
        if (!line.startsWith(QStringLiteral("时间：")))
            QVERIFY2(sheet.contains(compact(line)), qPrintable(line + u'\n' + sheet));
    }
    // Besides the record, the sheet must hold the weight mark, the adult-only note and the lines
    // for signing.
    QStringList words{"体重 700 kg 超出合理范围", "Harris-Benedict 公式只适用于成人", "计算者：", "核对者：", "日期："};
    if (stale)
        words.append(QStringLiteral("10429kcal/d（已失效，请勿使用）"));
    for (const QString &word : words)
        QVERIFY2(sheet.contains(compact(word)), qPrintable(word + u'\n' + sheet));
}

QTEST_MAIN(TestKelvioGuard)
#include "test_kelvio_guard.moc"
