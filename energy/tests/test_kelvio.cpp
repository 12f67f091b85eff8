/*
 * Drives Kelvio's window the way a user would, through the Shown fixture. It types into the boxes,
 * clicks the sex buttons and Command1, and checks the result box, the focus and every message box
 * that a MessageRecorder catches. The cases cover the start state and Tab order, results for both
 * sexes, and a result that stays the same when the sex changes until the next press. They also
 * cover one reminder per empty box, the answer to unreadable or overflowing input, and Enter keys
 * that press only the button.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/credits.h"
#include "common/testing/messagerecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using common::testing::MessageRecorder;

class TestKelvio : public QObject {
    Q_OBJECT

private slots:
    // Sets the program's name, which the warning messages then use as their title, as the fault
    // test expects.
    void initTestCase() { common::initApplication(QStringLiteral("Kelvio"), {}); }
    void startsReadyForTheWeight();
    void calculates_data();
    void calculates();
    void switchingSexSwitchesTheEquation();
    void remindsOfTheFirstEmptyBox();
    void faultsAreExplainedAndKeepTheResult_data();
    void faultsAreExplainedAndKeepTheResult();
    void enterInABoxPressesNothing();
};

void TestKelvio::startsReadyForTheWeight()
{
    Shown shown;
    QCOMPARE(shown.window->windowTitle(), QStringLiteral("Kelvio(REE)"));
    // The window must open with the focus in the weight box, ready for the first figure.
    QCOMPARE(QApplication::focusWidget(), shown.control("Text1"));
    QVERIFY(shown.control<QRadioButton>("Option1")->isChecked());

    // Tab walks weight, the sex group, height, age, the button and the result.
    QStringList walked;
    // Five Tab presses start from Text1. The sex group takes a single stop, at the checked
    // Option1, so Option2 never appears in the list.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"Option1", "Text2", "Text3", "Command1", "Text4"}));

    const QString credit = shown.label("Label4")->text();
    QCOMPARE(credit, QStringLiteral("程序设计：") + QString::fromUtf16(common::credits::authorName) + "  "
                         + QString::fromUtf16(common::credits::authorWeb) + "   "
                         + QString::fromUtf16(common::credits::authorMail));
}

void TestKelvio::calculates_data()
{
    QTest::addColumn<bool>("woman");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("result");
    // The equation's own cases are in test_restingenergy; these show the boxes reaching it and
    // its result reaching the box.
    QTest::newRow("woman with a fraction") << true << "70" << "175" << "30" << "1483.5";
    // The double computed lies just below 1521.45: shown in fifteen digits, as the rules write it.
    QTest::newRow("man, fractional inputs") << false << "60.5" << "170.2" << "33" << "1521.45";
    // These digits are not ASCII, so typeInto commits them through an input method event. They
    // must read as 70, 175 and 30, and the man's equation then gives 66 + 959 + 875 − 204 = 1696.
    QTest::newRow("full-width digits") << false << "７０" << "１７５" << "３０" << "1696";
}

void TestKelvio::calculates()
{
    QFETCH(bool, woman);
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, age);
    QFETCH(QString, result);
    MessageRecorder recorder;
    Shown shown;
    if (woman)
        shown.choose("Option2");
    shown.type(weight, height, age);
    shown.calculate();
    QCOMPARE(shown.result(), result);
    // A good calculation must show no message box at all.
    QVERIFY(recorder.seen().isEmpty());
}

void TestKelvio::switchingSexSwitchesTheEquation()
{
    Shown shown;
    shown.type("70", "175", "30");
    shown.choose("Option2");
    // Changing the sex before any result leaves the box empty, because markResultStale acts only
    // on a result that is already shown.
    QCOMPARE(shown.result(), QString());
    shown.calculate();
    QCOMPARE(shown.result(), QStringLiteral("1483.5"));
    shown.choose("Option1");
    // Switching back to the man only marks the figure as stale. The number itself stays until the
    // next press computes 1696.
    QCOMPARE(shown.result(), QStringLiteral("1483.5"));
    shown.calculate();
    QCOMPARE(shown.result(), QStringLiteral("1696"));
}

void TestKelvio::remindsOfTheFirstEmptyBox()
{
    MessageRecorder recorder;
    Shown shown;
    // Each press stops at the first empty box and shows one reminder, so three presses name
    // weight, height and age in turn.
    shown.calculate();
    shown.type("70", "", "");
    shown.calculate();
    shown.type("70", "175", "");
    shown.calculate();

    QStringList texts;
    for (const auto &message : recorder.seen()) {
        QCOMPARE(message.title, QStringLiteral("提醒"));
        QCOMPARE(message.icon, QMessageBox::Information);
        texts << message.text;
    }
    QCOMPARE(texts, (QStringList{"请输入体重！", "请输入身高！", "请输入年龄！"}));
    QCOMPARE(shown.result(), QString());
}

void TestKelvio::faultsAreExplainedAndKeepTheResult_data()
{
    QTest::addColumn<bool>("woman");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("wrongBox");
    // Two blanks are not empty text, so the empty-box check lets them through and strict reading
    // rejects them at the age term.
    QTest::newRow("age of blanks") << false << "70" << "175" << "  " << "年龄输入的不是数字，请重新输入！" << "Text3";
    // Height "175cm" stops the calculation before age is read. answerFault also names the height,
    // because it is the first box that strict reading rejects.
    QTest::newRow("height with letters") << true << "70" << "175cm" << "abc"
                                         << "身高输入的不是数字，请重新输入！" << "Text2";
    QTest::newRow("two points in the weight") << false << "1.2.3" << "175" << "30"
                                              << "体重输入的不是数字，请重新输入！" << "Text1";
    const QString tooLarge = QStringLiteral("数字太大，无法计算，请检查体重、身高和年龄！");
    // 1e308 × 13.7 overflows to infinity in the weight term. No box is named, so the focus check
    // is skipped.
    QTest::newRow("overflow in the weight term, man") << false << "1" + QString(308, '0') << "175" << "30" << tooLarge << "";
    // 1.5e308 × 1.7 is above the largest double, so the height term overflows.
    QTest::newRow("overflow in the height term, woman")
        << true << "70" << "15" + QString(307, '0') << "30" << tooLarge << "";
    // Beyond the double range the reading itself gives an infinity, which must not be shown.
    QTest::newRow("age beyond the double range") << false << "70" << "175" << "9" + QString(400, '9') << tooLarge << "";
}

void TestKelvio::faultsAreExplainedAndKeepTheResult()
{
    QFETCH(bool, woman);
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, age);
    QFETCH(QString, message);
    QFETCH(QString, wrongBox);
    MessageRecorder recorder;
    Shown shown;
    if (woman)
        shown.choose("Option2");
    shown.type("70", "175", "30");
    shown.calculate();
    // A valid figure is computed first, so the test can show that a failed press leaves that
    // figure in place.
    const QString before = shown.result();

    shown.type(weight, height, age);
    shown.calculate();
    QCOMPARE(shown.result(), before);
    // Exactly one message must appear per failed press. The fault is answered once and the
    // reminders are not shown.
    QCOMPARE(recorder.seen().size(), 1);
    QCOMPARE(recorder.seen()[0].text, message);
    QCOMPARE(recorder.seen()[0].title, QStringLiteral("Kelvio"));
    QCOMPARE(recorder.seen()[0].icon, QMessageBox::Warning);
    // Rows with an empty wrongBox are overflows, which name no box and so move no focus.
    if (!wrongBox.isEmpty())
        QCOMPARE(shown.window->focusWidget(), shown.control(qPrintable(wrongBox)));

    // The program goes on: the corrected boxes calculate again.
    shown.type("70", "175", "30");
    shown.calculate();
    QCOMPARE(shown.result(), woman ? QStringLiteral("1483.5") : QStringLiteral("1696"));
    // The count is still one, so the corrected press must add no message.
    QCOMPARE(recorder.seen().size(), 1);
}

void TestKelvio::enterInABoxPressesNothing()
{
    MessageRecorder recorder;
    Shown shown;
    shown.type("70", "175", "30");
    // Return and keypad Enter are sent to every box, including the result box, and neither key
    // must start the calculation.
    for (const char *name : {"Text1", "Text2", "Text3", "Text4"}) {
        QTest::keyClick(shown.control(name), Qt::Key_Return);
        QTest::keyClick(shown.control(name), Qt::Key_Enter, Qt::KeypadModifier);
    }
    QCOMPARE(shown.result(), QString());
    QVERIFY(recorder.seen().isEmpty());

    // Enter on the focused button does press it.
    QTest::keyClick(shown.button("Command1"), Qt::Key_Return);
    // Return on the focused button presses it, and the man's 70, 175 and 30 give 1696.
    QCOMPARE(shown.result(), QStringLiteral("1696"));
}

QTEST_MAIN(TestKelvio)
#include "test_kelvio.moc"
