/*
 * Checks what a screen reader hears on the dose calculator's Form1 and its two other windows: each
 * box named by its label with its unit as description, each result label read as its figure with
 * its quantity as description, and notes for a stale figure or a doubtful input told after that
 * quantity. Each test gets a fresh Form1Fixture, built in init and destroyed in cleanup, so typed
 * text never carries from one test to the next.
 */
#include "screenreading.h"

#include "dosecalc/tests/form1fixture.h"

#include "common/application.h"
#include "common/testing/controls.h"
#include "common/singlewindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <optional>

using accessibility::namelessInputs;
using accessibility::readControl;
using common::testing::control;

class TestAccessibilityQuarvel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Quarvel"), {}); }
    void init();
    void cleanup();

    void noInputIsNameless();
    void boxesAreNamedByTheirLabels_data();
    void boxesAreNamedByTheirLabels();
    void resultsReadTheirFigures();
    void staleFigureIsToldApart();
    void marksAreHeard_data();
    void marksAreHeard();

private:
    Form1 *form() const { return m_run->window; }
    QLineEdit *box(const char *name) const { return m_run->box(name); }

    // Held in an optional so that init can build a new fixture in place and cleanup can destroy it
    // between tests.
    std::optional<Form1Fixture> m_run;
};

void TestAccessibilityQuarvel::init()
{
    m_run.emplace();
}

void TestAccessibilityQuarvel::cleanup()
{
    m_run.reset();
}

void TestAccessibilityQuarvel::noInputIsNameless()
{
    QCOMPARE(namelessInputs(form()).join(u", "), QString());
    QTest::mouseClick(control<QRadioButton>(form(), "Option2"), Qt::LeftButton);
    // Checked again after Option2 is chosen, so every input stays named in both states of the
    // radio buttons.
    QCOMPARE(namelessInputs(form()).join(u", "), QString());

    // SingleWindow::show() hands back the window it shows, which is what namelessInputs then
    // walks.
    QCOMPARE(namelessInputs(common::SingleWindow<Form2>::show()).join(u", "), QString());
    Form3 *about = common::SingleWindow<Form3>::show();
    QCOMPARE(namelessInputs(about).join(u", "), QString());
    // The photograph is not an input, yet a screen reader should not announce a bare picture.
    QCOMPARE(readControl(about, QStringLiteral("Picture1")).name, QStringLiteral("作者照片"));
}

void TestAccessibilityQuarvel::boxesAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("height") << "Text1" << "身高" << "单位：cm";
    QTest::newRow("weight, area panel") << "Text2" << "体重" << "单位：kg";
    QTest::newRow("dose per square metre") << "Text3" << "化疗药物用法" << "每平方米剂量，单位：mg/m²";
    QTest::newRow("age") << "Text4" << "年龄" << "单位：岁";
    QTest::newRow("weight, carboplatin panel") << "Text5" << "体重" << "单位：Kg";
    QTest::newRow("creatinine") << "Text6" << "肌酐" << "血清肌酐，单位：μmol/L";
    QTest::newRow("AUC") << "Text7" << "AUC" << "单位：mg/ml/min";
}

void TestAccessibilityQuarvel::boxesAreNamedByTheirLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const accessibility::Reading reading = readControl(form(), control);
    // Each box must be editable text itself, so the name and description belong to the input
    // rather than to its label.
    QCOMPARE(reading.role, QAccessible::EditableText);
    QCOMPARE(reading.name, name);
    QCOMPARE(reading.description, description);
}

void TestAccessibilityQuarvel::resultsReadTheirFigures()
{
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    QTest::keyClicks(box("Text3"), QStringLiteral("100"));
    QTest::mouseClick(control<QRadioButton>(form(), "Option2"), Qt::LeftButton);
    QTest::keyClicks(box("Text4"), QStringLiteral("60"));
    QTest::keyClicks(box("Text5"), QStringLiteral("70"));
    QTest::keyClicks(box("Text6"), QStringLiteral("88"));

    const struct {
        const char *label;
        const char *figure;
        const char *quantity;
    } results[] = {
        {"Label12", "1.69494680663474", "体表面积（平方米）"},
        {"Label15", "169.494680663474", "所需剂量（mg）"},
        {"Label26", "78.2727272727273", "男性肌酐清除率（ml/min）"},
        {"Label28", "66.5318181818182", "女性肌酐清除率（ml/min）"},
        {"Label32", "516.363636363636", "男性卡铂剂量（mg）"},
        {"Label34", "457.659090909091", "女性卡铂剂量（mg）"},
    };
    for (const auto &result : results) {
        const accessibility::Reading reading = readControl(form(), QLatin1String(result.label));
        // A result is static text whose name is the figure exactly as the label shows it.
        QCOMPARE(reading.role, QAccessible::StaticText);
        QCOMPARE(reading.name, QLatin1String(result.figure));
        QCOMPARE(reading.description, QString::fromUtf8(result.quantity));
    }
}

// A figure left over from before a fault is greyed for the eye; the ear needs to hear it.
void TestAccessibilityQuarvel::staleFigureIsToldApart()
{
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    QTest::keyClicks(box("Text1"), QStringLiteral("-1"));
    // With the height at -1, Label12 keeps showing 0, and its description adds that this is not
    // the result of the current input.
    const accessibility::Reading stale = readControl(form(), QStringLiteral("Label12"));
    QCOMPARE(stale.name, QStringLiteral("0"));
    QVERIFY2(stale.description.startsWith(QStringLiteral("体表面积（平方米）。"))
                 && stale.description.contains(QStringLiteral("不是当前输入的计算结果")),
             qPrintable(stale.description));

    QTest::keyClick(box("Text1"), Qt::Key_Home);
    // Home then Delete removes the minus, leaving a height of 1, and the note drops from Label12's
    // description.
    QTest::keyClick(box("Text1"), Qt::Key_Delete);
    QCOMPARE(readControl(form(), QStringLiteral("Label12")).description, QStringLiteral("体表面积（平方米）"));
}

void TestAccessibilityQuarvel::marksAreHeard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not read whole") << "Text1" << "单位：cm" << "计算用的是 170，";
    QTest::newRow("creatinine in mg/dL") << "Text6" << "血清肌酐，单位：μmol/L" << "1.1 mg/dL = 97.24 μmol/L";
    QTest::newRow("dose above the cap") << "Label32" << "男性卡铂剂量（mg）" << "剂量为 750 mg";
}

// A mark is told after what the control is, as a stale figure is, and goes when it is mended.
void TestAccessibilityQuarvel::marksAreHeard()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, reason);

    // Every row types the same inputs: 170,5 gives the height row its note, and 1.1 the creatinine
    // row's, which reads it as mg/dL (1.1 × 88.4 = 97.24 μmol/L).
    QTest::keyClicks(box("Text1"), QStringLiteral("170,5"));
    QTest::mouseClick(control<QRadioButton>(form(), "Option2"), Qt::LeftButton);
    QTest::keyClicks(box("Text4"), QStringLiteral("30"));
    QTest::keyClicks(box("Text5"), QStringLiteral("80"));
    QTest::keyClicks(box("Text6"), QStringLiteral("1.1"));
    // The dose above the cap, on a plausible creatinine: the figure is read as shown.
    if (name == QLatin1String("Label32")) {
        box("Text6")->setText(QStringLiteral("60"));
        QCOMPARE(readControl(form(), name).name, QStringLiteral("1027"));
    }
    const QString heard = readControl(form(), name).description;
    // The description must first say what the control is, ending in 。, and only then give the
    // reason.
    QVERIFY2(heard.startsWith(description + QStringLiteral("。")) && heard.contains(reason), qPrintable(heard));

    // The loop's own name hides the fetched one only inside the loop; the compare below reads the
    // row's control again.
    for (const char *name : {"Text1", "Text6"})
        box(name)->setText(QStringLiteral("88"));
    box("Text4")->setText(QStringLiteral("60"));
    // With height and creatinine at 88 and age at 60, no row's note remains and the description is
    // the bare quantity.
    QCOMPARE(readControl(form(), name).description, description);
}

QTEST_MAIN(TestAccessibilityQuarvel)
#include "test_accessibility_quarvel.moc"
