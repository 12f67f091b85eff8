#include "dosecalc/marks/marks.h"

#include "dosecalc/formulas/formulas.h"

#include "common/guard/personranges.h"
#include "common/numerictext.h"

#include <array>
#include <cmath>
#include <optional>

namespace dosecalc {
namespace {

using common::PlausibleRange;

// A person's ranges are both calculators'; the others leave room, as those do, for the smallest
// and largest patients actually treated.
constexpr std::array<PlausibleRange, 7> kRanges{{
    common::kHeightRange,
    common::kWeightRange,
    // Dose per m²: from dactinomycin's fraction of a milligram to high-dose methotrexate's
    // 33.6 g; doses span too many powers of ten for a slip of ten to show, so only gross ones do.
    {0.1, 40000, u"每平方米剂量", u" mg/m²"},
    common::kAgeRange,
    // Weight, carboplatin panel: the same patients as on the other panel.
    common::kWeightRange,
    // Creatinine: infants have about 10 μmol/L, untreated kidney failure up to about 3000. The
    // low bound also sorts out values in mg/dL: all but end-stage ones lie below 10.
    {10, 3500, u"肌酐", u" μmol/L"},
    // Target AUC: weekly schedules use 1.5 to 2, single doses 4 to 7, high-dose regimens 8 a day;
    // 5 typed as 50 or 0.5 falls outside.
    {1, 10, u"AUC", u" mg/ml/min"},
}};

constexpr double kMicromolesPerMilligramPerDecilitre = 88.4;

QString display(double value)
{
    return common::DisplayText(value);
}

QString notReadWhole(QStringView text, const common::LenientReading &reading)
{
    QString mark = reading.number ? QStringLiteral("“%1”没有被整个读作数字：计算用的是 %2，其余部分被忽略。")
                                        .arg(text, display(reading.value))
                                  : QStringLiteral("“%1”不是数字：计算时按 0 处理。").arg(text);
    return mark + common::commaHint(text);
}

// A dose from a floored creatinine is an estimate: a tenth of a milligram is enough.
QString roughly(double dose)
{
    return std::isfinite(dose) ? QString::number(dose, 'f', 1) : display(dose);
}

// The clearance cap plus the Calvert formula's addend: the dose at the cap is AUC times this.
constexpr double kCappedFactor = kClearanceCap + kCalvertAddend;

// The dose at the clearance cap, as the marks give it.
QString cappedDose(double auc)
{
    return display(kCappedFactor * auc);
}

QString doseMark(double clearance, double auc, std::optional<double> flooredDose)
{
    const QString capped = capMark(clearance, auc);
    if (!flooredDose)
        return capped;
    const QString floor = display(kCreatinineFloor);
    // The floor as the clinic knows it in mg/dL, to a tenth.
    const QString floorInMilligrams = QString::number(kCreatinineFloor / kMicromolesPerMilligramPerDecilitre, 'f', 1);
    if (capped.isEmpty()) {
        return QStringLiteral("年龄 %1 岁及以上、肌酐低于 %2 μmol/L（%4 mg/dL）时，Cockcroft-Gault 公式常高估清除率。"
                              "肌酐按 %2 μmol/L 计算，剂量约为 %3 mg；此处显示的是按所填肌酐计算的剂量。")
            .arg(display(kFloorAge), floor, roughly(*flooredDose), floorInMilligrams);
    }
    return QStringLiteral("清除率高于常用上限 %5 ml/min，且年龄 %1 岁及以上、肌酐低于 %2 μmol/L（%7 mg/dL）。"
                          "按 %5 ml/min 计算，剂量为 %3 mg（AUC × %6）；肌酐按 %2 μmol/L 计算，剂量约为 %4 mg；"
                          "此处显示的是按所填肌酐、未设上限计算的剂量。")
        .arg(display(kFloorAge), floor, cappedDose(auc), roughly(*flooredDose), display(kClearanceCap),
             display(kCappedFactor), floorInMilligrams);
}

} // namespace

const PlausibleRange &plausibleRange(Input input)
{
    return kRanges[std::size_t(input)];
}

QStringList inputMarks(Input input, QStringView text)
{
    QStringList marks;
    const common::LenientReading reading = common::scanLenient(text);
    if (!reading.whole)
        marks.append(notReadWhole(text, reading));
    if (!reading.number)
        return marks;

    const double value = reading.value;
    const PlausibleRange &range = plausibleRange(input);
    if (input == Input::Creatinine && value > 0 && value < range.low) {
        marks.append(QStringLiteral("肌酐 %1 像是以 mg/dL 为单位的数值：%1 mg/dL = %2 μmol/L（1 mg/dL = %3 μmol/L）。"
                                    "本程序按 μmol/L 计算。")
                         .arg(display(value), display(value * kMicromolesPerMilligramPerDecilitre),
                              display(kMicromolesPerMilligramPerDecilitre)));
    } else if (input == Input::Age && common::isChildAge(value)) {
        marks.append(common::adultsOnlyMark(u"Cockcroft-Gault", u"清除率和卡铂剂量都"));
    } else if (!range.holds(value)) {
        marks.append(common::outsideRangeMark(range, value));
    }
    return marks;
}

QString capMark(double clearance, double auc)
{
    if (!(clearance > kClearanceCap))
        return {};
    return QStringLiteral("清除率高于常用上限 %2 ml/min。按 %2 ml/min 计算，剂量为 %1 mg（AUC × %3）；"
                          "此处显示的是未设上限的剂量。")
        .arg(cappedDose(auc), display(kClearanceCap), display(kCappedFactor));
}

common::RecordedInput recordedInput(Input input, const QString &typed, const QStringList &marks)
{
    const PlausibleRange &range = plausibleRange(input);
    const double read = common::ReadLenient(typed);
    QString asRead = common::withUnit(range, read);
    // The clearance formula cannot divide by zero.
    if (input == Input::Creatinine && read == 0)
        asRead += QStringLiteral("（公式以 1 代替 0）");
    return {QString::fromUtf16(range.quantity), typed, asRead, marks};
}

DoseMarks doseMarks(double age, double weight, double creatinine, double auc)
{
    const auto figures = carboplatinFigures(age, weight, creatinine, auc);
    // Below the low bound of the plausible range the creatinine is more likely in mg/dL, which
    // its own mark says.
    if (!(age >= kFloorAge && creatinine >= plausibleRange(Input::Creatinine).low && creatinine < kCreatinineFloor))
        return {doseMark(figures.maleClearance, auc, {}), doseMark(figures.femaleClearance, auc, {})};
    const auto floored = carboplatinFigures(age, weight, kCreatinineFloor, auc);
    return {doseMark(figures.maleClearance, auc, floored.maleDose),
            doseMark(figures.femaleClearance, auc, floored.femaleDose)};
}

QString areaFormula()
{
    return QStringLiteral("体表面积计算公式：S＝W^%1×H^%2×%3/%4")
        .arg(display(kWeightExponent), display(kHeightExponent), display(kAreaFactor), display(kAreaDivisor));
}

QStringList areaFormulaLines()
{
    return {areaFormula(), QStringLiteral("所需剂量＝S×每平方米剂量")};
}

QStringList carboplatinFormulaLines()
{
    return {
        QStringLiteral("肌酐清除率（男）＝(%1－年龄)×体重×%2÷肌酐（Cockcroft-Gault，肌酐以 μmol/L 计）")
            .arg(display(kAgeBase), display(kClearanceFactor)),
        QStringLiteral("肌酐清除率（女）＝肌酐清除率（男）×%1").arg(display(kWomanFactor)),
        QStringLiteral("卡铂剂量＝AUC×(肌酐清除率＋%1)（Calvert）").arg(display(kCalvertAddend)),
    };
}

} // namespace dosecalc
