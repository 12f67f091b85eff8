/*
 * Qt Test cases for the marks that flag doubtful inputs, capped or floored doses, and the formula
 * lines shown to the user. Each data-driven slot is paired with its _data function, which adds
 * typed columns and named rows. QtTest then runs the slot once per row, and QFETCH reads that
 * row's values. Input rows are checked by counting the sentences and searching for fragments in
 * them, not by comparing whole texts. The last case parses the numbers back out of the formula
 * lines and recomputes the figures from them.
 */
#include "dosecalc/marks/marks.h"

#include "dosecalc/formulas/formulas.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

using dosecalc::Input;

// Lets Input serve as a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(dosecalc::Input)

class TestMarks : public QObject {
    Q_OBJECT

private slots:
    void inputs_data();
    void inputs();
    void rangesHoldRealPatients();
    void cap_data();
    void cap();
    void doseMarks_data();
    void doseMarks();
    void formulaLinesComputeTheFigures();
};

namespace {

// The numbers that a formula line writes, in its order.
QList<double> numbersIn(const QString &line)
{
    // Static, so it is compiled once. A sign is never part of a match, so only magnitudes are
    // read; "1.5" gives one number, not the two numbers 1 and 5.
    static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)?"));
    QList<double> numbers;
    // globalMatch yields matches from left to right, so the list keeps the order in which the line
    // writes them.
    for (const QRegularExpressionMatch &match : number.globalMatch(line))
        numbers.append(match.captured().toDouble());
    return numbers;
}

} // namespace

void TestMarks::inputs_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    // How many sentences, and words that together they must hold.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("words");

    // Nothing typed yet, or a number still being typed.
    QTest::newRow("empty") << Input::Height << "" << 0 << QStringList{};
    // Text of blanks only counts as empty: no sentence at all.
    QTest::newRow("blanks") << Input::Height << "  " << 0 << QStringList{};
    // A lone sign or point is a number still being typed, so it is not marked.
    QTest::newRow("lone minus") << Input::Age << "-" << 0 << QStringList{};
    QTest::newRow("lone plus") << Input::Age << "+" << 0 << QStringList{};
    QTest::newRow("lone point") << Input::Auc << "." << 0 << QStringList{};
    QTest::newRow("minus and point") << Input::Creatinine << "-." << 0 << QStringList{};
    // A trailing point is accepted as it is typed, and blanks around the number are ignored.
    QTest::newRow("trailing point") << Input::Height << "170." << 0 << QStringList{};
    QTest::newRow("blanks around") << Input::Height << " 170 " << 0 << QStringList{};
    // Full-width digits and point are read as a number without any mark.
    QTest::newRow("full-width digits") << Input::Height << "１７０．５" << 0 << QStringList{};

    // Text left over after the number.
    QTest::newRow("comma for a point") << Input::Height << "170,5" << 1
                                       << QStringList{"“170,5”", "计算用的是 170，", "逗号"};
    // A full-width comma is treated like the ASCII one: the value is cut off at it.
    QTest::newRow("full-width comma") << Input::AreaWeight << "60，5" << 1 << QStringList{"计算用的是 60，", "逗号"};
    // The exponent is not read, so 1 is used, and 1 cm then fails the height range too: two
    // sentences.
    QTest::newRow("exponent, and too short") << Input::Height << "1e3" << 2
                                             << QStringList{"计算用的是 1，", "身高 1 cm 超出合理范围 30～260 cm"};
    // Reading stops at the second point, which leaves 60.5.
    QTest::newRow("two points") << Input::AreaWeight << "60.5.1" << 1 << QStringList{"计算用的是 60.5，"};
    QTest::newRow("blank inside") << Input::Auc << "5 5" << 1 << QStringList{"计算用的是 5，"};
    // With two signs nothing is read as a number, and the calculation uses 0.
    QTest::newRow("two signs") << Input::Age << "--60" << 1 << QStringList{"不是数字", "按 0"};
    QTest::newRow("letters") << Input::DosePerSquareMetre << "abc" << 1 << QStringList{"“abc”不是数字"};

    // Values no patient has.
    QTest::newRow("height in metres") << Input::Height << "1.7" << 1 << QStringList{"30～260 cm"};
    // 1.7 (metres) falls below the 30 cm bound and 1700 lies above 260, so both are marked.
    QTest::newRow("height ten times") << Input::Height << "1700" << 1 << QStringList{"身高 1700 cm"};
    // 700 kg lies above the 400 kg bound.
    QTest::newRow("weight ten times") << Input::AreaWeight << "700" << 1 << QStringList{"0.3～400 kg"};
    // Zero and negative weights are marked, and the sentence writes the value as it was typed,
    // sign included.
    QTest::newRow("zero weight") << Input::Weight << "0" << 1 << QStringList{"体重 0 kg"};
    QTest::newRow("negative weight") << Input::Weight << "-60" << 1 << QStringList{"体重 -60 kg"};
    // Far above the largest value that rangesHoldRealPatients accepts, 33600.
    QTest::newRow("gross dose per m²") << Input::DosePerSquareMetre << "400000" << 1 << QStringList{"mg/m²"};
    QTest::newRow("age ten times") << Input::Age << "600" << 1 << QStringList{"年龄 600岁", "0～125岁"};
    QTest::newRow("negative age") << Input::Age << "-1" << 1 << QStringList{"超出合理范围"};
    // 8800 lies above the 3500 μmol/L bound; 0 and -88 lie below 10.
    QTest::newRow("creatinine ten times too high") << Input::Creatinine << "8800" << 1 << QStringList{"10～3500 μmol/L"};
    QTest::newRow("zero creatinine") << Input::Creatinine << "0" << 1 << QStringList{"肌酐 0 μmol/L"};
    QTest::newRow("negative creatinine") << Input::Creatinine << "-88" << 1 << QStringList{"超出合理范围"};
    // 50 lies above the AUC bound of 10, and 0.5 below the bound of 1.
    QTest::newRow("AUC ten times") << Input::Auc << "50" << 1 << QStringList{"1～10 mg/ml/min"};
    QTest::newRow("AUC a tenth") << Input::Auc << "0.5" << 1 << QStringList{"AUC 0.5 mg/ml/min"};
    // Four hundred nines overflow a double to infinity, which the sentence writes as ∞.
    QTest::newRow("infinite height") << Input::Height << QString(400, u'9') << 1 << QStringList{"∞"};

    // A child, for a formula made for adults.
    QTest::newRow("age a tenth") << Input::Age << "6" << 1 << QStringList{"Cockcroft-Gault", "成人"};
    // Ages 6, 17.9 and 0 are all marked because Cockcroft-Gault is an adult formula; 18 passes in
    // rangesHoldRealPatients, so the bound is 18 inclusive.
    QTest::newRow("just under 18") << Input::Age << "17.9" << 1 << QStringList{"成人"};
    QTest::newRow("newborn") << Input::Age << "0" << 1 << QStringList{"成人"};

    // Creatinine in mg/dL, and what it would be in μmol/L.
    QTest::newRow("mg/dL") << Input::Creatinine << "1.1" << 1 << QStringList{"mg/dL", "97.24 μmol/L"};
    // Values below 10 are taken for mg/dL and converted at 88.4: 1.1 × 88.4 = 97.24 and 9.9 × 88.4
    // = 875.16.
    QTest::newRow("mg/dL just under the bound") << Input::Creatinine << "9.9" << 1 << QStringList{"875.16 μmol/L"};
    // "1,1" is read as 1, so it draws both the comma sentence and the mg/dL sentence, which states
    // the factor.
    QTest::newRow("mg/dL with a comma") << Input::Creatinine << "1,1" << 2
                                        << QStringList{"计算用的是 1，", "1 mg/dL = 88.4 μmol/L"};
}

void TestMarks::inputs()
{
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QStringList, words);

    // Joining with newlines lets each fragment be searched in one string, and the whole text is
    // printed when a fragment is missing.
    const QStringList marks = dosecalc::inputMarks(input, text);
    const QString said = marks.join(u'\n');
    // The count catches extra sentences, which the fragment search alone would let through.
    QCOMPARE(marks.size(), count);
    for (const QString &word : words)
        QVERIFY2(said.contains(word), qPrintable(said));
}

// The patients at either end of each range, and the usual ones, are never marked.
void TestMarks::rangesHoldRealPatients()
{
    // Both ends of each range are listed, for example height 30 and 260, so every bound is
    // inclusive.
    const std::pair<Input, QStringList> patients[] = {
        {Input::Height, {"30", "45", "100", "170", "250", "260"}},
        {Input::AreaWeight, {"0.3", "0.5", "3.5", "7", "70", "250", "400"}},
        {Input::DosePerSquareMetre, {"0.1", "0.45", "1.4", "75", "175", "1000", "12000", "33600"}},
        {Input::Age, {"18", "30", "60", "90", "122"}},
        {Input::Weight, {"35", "80", "300"}},
        {Input::Creatinine, {"10", "15", "45", "88", "110", "900", "3000"}},
        {Input::Auc, {"1", "1.5", "2", "5", "7", "8", "10"}},
    };
    for (const auto &[input, values] : patients) {
        for (const QString &value : values)
            QVERIFY2(dosecalc::inputMarks(input, value).isEmpty(), qPrintable(value));
    }
}

void TestMarks::cap_data()
{
    QTest::addColumn<double>("clearance");
    QTest::addColumn<double>("auc");
    // The capped dose as the sentence writes it; empty: no mark.
    QTest::addColumn<QString>("capped");

    // 125.0 itself is not marked: only a clearance above 125 ml/min is capped.
    QTest::newRow("below") << 124.9 << 5.0 << "";
    QTest::newRow("at the cap") << 125.0 << 5.0 << "";
    // nextafter gives the smallest double above 125, which is already capped.
    QTest::newRow("just above") << std::nextafter(125.0, 200.0) << 5.0 << "750";
    QTest::newRow("young heavy patient") << 180.4 << 5.0 << "750";
    // In every capped row the dose is AUC × 150: 5 → 750, 6 → 900, 1.5 → 225.
    QTest::newRow("AUC 6") << 200.0 << 6.0 << "900";
    QTest::newRow("AUC with a fraction") << 130.0 << 1.5 << "225";
    // An infinite clearance is still capped to the same dose.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 5.0 << "750";
    // A negative clearance is not capped.
    QTest::newRow("negative") << -78.0 << 5.0 << "";
}

void TestMarks::cap()
{
    QFETCH(double, clearance);
    QFETCH(double, auc);
    QFETCH(QString, capped);

    const QString mark = dosecalc::capMark(clearance, auc);
    // An empty expected dose means the mark must be an empty QString.
    if (capped.isEmpty()) {
        QCOMPARE(mark, QString());
        return;
    }
    // The mark must state both the capped dose and the cap it was computed at.
    QVERIFY2(mark.contains(QStringLiteral("剂量为 %1 mg").arg(capped)), qPrintable(mark));
    QVERIFY(mark.contains(QStringLiteral("125 ml/min")));
}

void TestMarks::doseMarks_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("creatinine");
    QTest::addColumn<double>("auc");
    // The doses that the man's and the woman's mark give, from the floored creatinine and from the
    // capped clearance; empty: that part is not in the mark.
    QTest::addColumn<QString>("manFloored");
    QTest::addColumn<QString>("manCapped");
    QTest::addColumn<QString>("womanFloored");
    QTest::addColumn<QString>("womanCapped");

    // Shown doses 569.2 and 502.5 mg.
    QTest::newRow("elderly, low creatinine") << 75.0 << 50.0 << 45.0 << 5.0 << "447.4" << "" << "399.0" << "";
    // Age 64.9 gets no floor mark but 65 does, so the floor applies from age 65 on.
    QTest::newRow("age 64.9") << 64.9 << 50.0 << 45.0 << 5.0 << "" << "" << "" << "";
    // 497.0 against 447.4 at age 75: the clearance 447.4 / 5 − 25 = 64.48 grows by (140 − 65) /
    // (140 − 75) = 75/65 to 74.40, and 5 × (74.40 + 25) = 497.0.
    QTest::newRow("age 65") << 65.0 << 50.0 << 45.0 << 5.0 << "497.0" << "" << "441.2" << "";
    // Creatinine 61.9 is floored but 62 is not: only values below 62 μmol/L are raised.
    QTest::newRow("creatinine 61.9") << 75.0 << 50.0 << 61.9 << 5.0 << "447.4" << "" << "399.0" << "";
    QTest::newRow("creatinine 62") << 75.0 << 50.0 << 62.0 << 5.0 << "" << "" << "" << "";
    // Creatinine at the low bound makes both clearances exceed 125 ml/min, so both marks carry the
    // floor part and the cap part.
    QTest::newRow("creatinine at the low bound") << 75.0 << 50.0 << 10.0 << 5.0 << "447.4" << "750" << "399.0" << "750";
    // Rather a creatinine in mg/dL, which has a mark of its own; the clearance is still capped.
    QTest::newRow("creatinine 9.9") << 75.0 << 50.0 << 9.9 << 5.0 << "" << "750" << "" << "750";
    // A weight of 100 kg puts both floored clearances above the cap as well.
    QTest::newRow("floor and cap") << 65.0 << 100.0 << 50.0 << 5.0 << "869.0" << "750" << "757.4" << "750";
    // The man's clearance is above the cap, the woman's not.
    QTest::newRow("floor for both, cap for the man") << 65.0 << 70.0 << 50.0 << 6.0 << "774.9" << "900" << "681.2" << "";
}

void TestMarks::doseMarks()
{
    QFETCH(double, age);
    QFETCH(double, weight);
    QFETCH(double, creatinine);
    QFETCH(double, auc);
    QFETCH(QString, manFloored);
    QFETCH(QString, manCapped);
    QFETCH(QString, womanFloored);
    QFETCH(QString, womanCapped);

    const dosecalc::DoseMarks marks = dosecalc::doseMarks(age, weight, creatinine, auc);
    const std::tuple<QString, QString, QString> expected[] = {{marks.man, manFloored, manCapped},
                                                             {marks.woman, womanFloored, womanCapped}};
    // For each sex, every phrase must appear exactly when its column is filled, so a part shown
    // when it is not expected fails just as a missing part does.
    for (const auto &[mark, floored, capped] : expected) {
        if (floored.isEmpty() && capped.isEmpty()) {
            QCOMPARE(mark, QString());
            continue;
        }
        QCOMPARE(mark.contains(QStringLiteral("肌酐按 62 μmol/L 计算，剂量约为 %1 mg").arg(floored)), !floored.isEmpty());
        // The floor value, and the same value in mg/dL, must appear with the floor part and
        // nowhere else.
        QCOMPARE(mark.contains(QStringLiteral("62 μmol/L")), !floored.isEmpty());
        QCOMPARE(mark.contains(QStringLiteral("肌酐低于 62 μmol/L（0.7 mg/dL）")), !floored.isEmpty());
        QCOMPARE(mark.contains(QStringLiteral("按 125 ml/min 计算，剂量为 %1 mg").arg(capped)), !capped.isEmpty());
        // The cap value must appear only when the cap part is expected.
        QCOMPARE(mark.contains(QStringLiteral("125 ml/min")), !capped.isEmpty());
    }
}

// What the window and the record write of each formula is what the formulas compute: the figures
// computed with the numbers read back from the lines are the formulas' own.
void TestMarks::formulaLinesComputeTheFigures()
{
    const double height = 170, weight = 60;
    // Per the trailing comment, the four numbers are the exponent of the weight, the exponent of
    // the height, the multiplier and the divisor, in that order.
    const QList<double> area = numbersIn(dosecalc::areaFormula()); // W^a×H^b×c/d
    // An exact count keeps the indexing below in bounds and rejects a line that gains or loses a
    // number.
    QCOMPARE(area.size(), 4);
    // qFuzzyCompare compares relatively, so small rounding differences in the powers still pass.
    QVERIFY(qFuzzyCompare(std::pow(weight, area[0]) * std::pow(height, area[1]) * area[2] / area[3],
                          dosecalc::BodySurfaceArea(height, weight)));
    // The first line of the recorded working must be the same text that the window shows.
    QCOMPARE(dosecalc::areaFormulaLines().value(0), dosecalc::areaFormula());

    const double age = 60, creatinine = 88, auc = 5;
    const QStringList lines = dosecalc::carboplatinFormulaLines();
    // The three lines are, in order, the man's clearance, the woman's factor and the Calvert dose.
    QCOMPARE(lines.size(), 3);
    const QList<double> man = numbersIn(lines[0]);    // (base－年龄)×体重×factor÷肌酐
    const QList<double> woman = numbersIn(lines[1]);  // ×factor
    const QList<double> calvert = numbersIn(lines[2]); // AUC×(清除率＋addend)
    QCOMPARE(man.size(), 2);
    QCOMPARE(woman.size(), 1);
    QCOMPARE(calvert.size(), 1);
    // The clearance is rebuilt only from numbers read off the text, so a line that disagrees with
    // the code fails below.
    const double maleClearance = (man[0] - age) * weight * man[1] / creatinine;
    const double femaleClearance = maleClearance * woman[0];
    const auto figures = dosecalc::carboplatinFigures(age, weight, creatinine, auc);
    QVERIFY(qFuzzyCompare(figures.maleClearance, maleClearance));
    QVERIFY(qFuzzyCompare(figures.femaleClearance, femaleClearance));
    // The Calvert addend applies to both sexes.
    QVERIFY(qFuzzyCompare(figures.maleDose, auc * (maleClearance + calvert[0])));
    QVERIFY(qFuzzyCompare(figures.femaleDose, auc * (femaleClearance + calvert[0])));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMarks)
#include "test_marks.moc"
