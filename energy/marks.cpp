/*
 * Turns the text of a Kelvio box into at most one warning sentence. It checks, in this order, an
 * unreadable number, a height in metres, a child's age and a value outside the person range. The
 * first check that applies returns, so a box never carries two marks. The same range table names
 * each quantity and gives the unit for the working record. formulaLine writes the sex's
 * coefficients into the equation text.
 */
#include "energy/marks.h"

#include "common/guard/inputmarks.h"
#include "common/guard/personranges.h"
#include "common/numerictext.h"

#include <array>
#include <optional>

namespace energy {
namespace {

using common::DisplayText;
using common::PlausibleRange;

// Each quantity's, in the order of Quantity.
constexpr std::array<PlausibleRange, 3> kRanges{{common::kWeightRange, common::kHeightRange, common::kAgeRange}};

// Heights from here to below 3 are far likelier metres than centimetres.
constexpr double kLowestMetres = 0.3;
constexpr double kHighestMetres = 3;
constexpr double kCentimetresPerMetre = 100;

// Indexes by the enum's value, so kRanges must stay in Weight, Height, Age order; Height, value 1,
// gets kHeightRange.
const PlausibleRange &rangeOf(Quantity quantity)
{
    return kRanges[std::size_t(quantity)];
}

QString notANumber(QStringView text)
{
    const QString calculation = QStringLiteral("按“REE（Kcal/d）”时无法计算。");
    // Text of spaces only gets its own sentence instead of a quotation with nothing visible in it.
    if (text.trimmed().isEmpty())
        return QStringLiteral("只有空格，不是数字：") + calculation;
    return QStringLiteral("“%1”不是一个数字：").arg(text) + calculation + common::commaHint(text);
}

} // namespace

QStringList inputMarks(Quantity quantity, QStringView text)
{
    if (text.isEmpty())
        return {};
    const std::optional<double> read = common::tryReadStrict(text);
    if (!read) {
        // A sign or a point with no digit yet, as the user starts typing a number.
        const common::LenientReading reading = common::scanLenient(text);
        // A lone "-" or "." scans as a whole text with no number yet and gives no mark. Blanks
        // only also scan with no number, but the trim check sends them on to notANumber.
        if (!reading.number && reading.whole && !text.trimmed().isEmpty())
            return {};
        return {notANumber(text)};
    }

    const double value = *read;
    const PlausibleRange &range = rangeOf(quantity);
    // The metres check comes before the range check, so 1.75 gets only "1.75 m = 175 cm" and not
    // an out-of-range mark. A height of 0.3 up to but not including 3 takes this branch, and 3
    // goes on to the range check.
    if (quantity == Quantity::Height && value >= kLowestMetres && value < kHighestMetres) {
        return {QStringLiteral("身高 %1 像是以米为单位的数值：%1 m = %2 cm。本程序按 cm 计算。")
                    .arg(DisplayText(value), DisplayText(value * kCentimetresPerMetre))};
    }
    // The child-age mark comes before the range check, so an age that is both a child's and
    // outside the range is marked only as a child's age.
    if (quantity == Quantity::Age && common::isChildAge(value))
        return {common::adultsOnlyMark(u"Harris-Benedict", u"静息能量消耗的估算")};
    if (!range.holds(value))
        return {common::outsideRangeMark(range, value)};
    return {};
}

QString nameOf(Quantity quantity)
{
    return QString::fromUtf16(rangeOf(quantity).quantity);
}

QString resultMark(Quantity quantity, const QString &reason)
{
    return QStringLiteral("此结果由有疑问的%1算出：").arg(nameOf(quantity)) + reason;
}

common::RecordedInput recordedInput(Quantity quantity, const QString &typed, const QStringList &marks)
{
    const PlausibleRange &range = rangeOf(quantity);
    QString read = QStringLiteral("未填");
    if (!typed.isEmpty()) {
        const std::optional<double> value = common::tryReadStrict(typed);
        // The record shows one of three things: a placeholder for an empty box, a placeholder for
        // text that strict reading rejects, or the number with the range's unit.
        read = value ? common::withUnit(range, *value) : QStringLiteral("不是数字");
    }
    return {nameOf(quantity), typed, read, marks};
}

QString formulaLine(Sex sex)
{
    const Equation &terms = equation(sex);
    // The age factor is written as a positive number after the minus sign. The man's line reads
    // 66, 13.7, 5 and 6.8 in the slots %2 to %5, and the sex's label fills %1.
    return QStringLiteral("REE（%1）＝%2 + %3×体重 + %4×身高 − %5×年龄（Harris-Benedict；体重 kg，身高 cm，年龄 岁）")
        .arg(sex == Sex::Woman ? QStringLiteral("女") : QStringLiteral("男"), DisplayText(terms.constant),
             DisplayText(terms.weightFactor), DisplayText(terms.heightFactor), DisplayText(terms.ageFactor));
}

} // namespace energy
