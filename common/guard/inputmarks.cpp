#include "common/guard/inputmarks.h"

#include "common/numerictext.h"

namespace common {

QString withUnit(const PlausibleRange &range, double value)
{
    return DisplayText(value) + QString::fromUtf16(range.unit);
}

QString outsideRangeMark(const PlausibleRange &range, double value)
{
    return QStringLiteral("%1 %2 超出合理范围 %3～%4，请核对。")
        .arg(QString::fromUtf16(range.quantity), withUnit(range, value), DisplayText(range.low),
             withUnit(range, range.high));
}

QString adultsOnlyMark(QStringView formula, QStringView results)
{
    return QStringLiteral("%1 公式只适用于成人（%2 岁及以上）：未满 %2 岁时，%3不可靠。")
        .arg(formula, DisplayText(kAdultAge), results);
}

QString commaHint(QStringView text)
{
    if (text.contains(u',') || text.contains(u'，'))
        return QStringLiteral("小数点请用“.”，不要用逗号。");
    return {};
}

} // namespace common
