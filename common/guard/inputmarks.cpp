#include "common/guard/inputmarks.h"

#include "common/guard/personranges.h"

#include "common/numerictext.h"

#include <QHash>

namespace common {
namespace {

// "30～260 cm". The same for every mark of a range, and a mark can come with every keystroke, so
// it is written once per range; the ranges are constants that live as long as the program.
const QString &boundsText(const PlausibleRange &range)
{
    static QHash<const PlausibleRange *, QString> written;
    auto bounds = written.constFind(&range);
    if (bounds == written.cend())
        bounds = written.insert(&range, DisplayText(range.low) + u'～' + withUnit(range, range.high));
    return *bounds;
}

} // namespace

QString withUnit(const PlausibleRange &range, double value)
{
    return DisplayText(value).append(QStringView(range.unit));
}

QString outsideRangeMark(const PlausibleRange &range, double value)
{
    return QStringLiteral("%1 %2 超出合理范围 %3，请核对。")
        .arg(QStringView(range.quantity), withUnit(range, value), boundsText(range));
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
