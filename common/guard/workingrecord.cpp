/*
 * Turns a Working into the four titled sections (inputs, results, formulas, warnings) and a
 * heading of program, panel and time. The sheet lays the same sections out on paper, and
 * workingRecord joins them into clipboard text, so both say the same thing.
 */
#include "common/guard/workingrecord.h"

namespace common {
namespace {

// "身高：“170,5” → 170 cm": the text as typed, and what the formulas were given.
QString asTypedAndRead(const RecordedInput &input)
{
    // An empty box is written as （空） rather than as empty quotes, so a blank input stays visible.
    return input.quantity + QStringLiteral("：")
           + (input.typed.isEmpty() ? QStringLiteral("（空）") : QStringLiteral("“%1”").arg(input.typed))
           + QStringLiteral(" → ") + input.read;
}

} // namespace

QStringList recordHeading(const Working &working, const QDateTime &when)
{
    // Without a panel the heading is the program alone, with no dangling separator.
    return {working.panel.isEmpty() ? working.program : working.program + QStringLiteral(" · ") + working.panel,
            QStringLiteral("时间：") + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

QList<RecordSection> recordSections(const Working &working)
{
    // Button choices open the inputs section, ahead of the typed boxes.
    RecordSection inputs{QStringLiteral("输入（所填 → 计算所用）"), working.choices};
    RecordSection results{QStringLiteral("结果"), {}};
    RecordSection marks{QStringLiteral("提示"), {}};
    for (const RecordedInput &input : working.inputs) {
        inputs.lines.append(asTypedAndRead(input));
        for (const QString &mark : input.marks)
            marks.lines.append(input.quantity + QStringLiteral("：") + mark);
    }
    for (const RecordedResult &result : working.results) {
        // An empty result is written as （空） with no unit, since a unit on its own would read like
        // a value.
        QString shown = result.shown.isEmpty() ? QStringLiteral("（空）") : result.shown + u' ' + result.unit;
        // Beside the figure, as the window greys it: a reader may stop at the figure.
        if (result.stale)
            shown += QStringLiteral("（已失效，请勿使用）");
        results.lines.append(result.name + QStringLiteral("：") + shown);
        for (const QString &mark : result.marks)
            marks.lines.append(result.name + QStringLiteral("：") + mark);
    }
    // 无 makes a working with no warnings say so outright instead of showing an empty title.
    if (marks.lines.isEmpty())
        marks.lines.append(QStringLiteral("无"));
    return {inputs, results, {QStringLiteral("公式"), working.formulas}, marks};
}

QString workingRecord(const Working &working, const QDateTime &when)
{
    QStringList lines = recordHeading(working, when);
    for (const RecordSection &section : recordSections(working)) {
        // The empty string becomes the blank line before each title when the lines are joined; the
        // section's lines are then indented by two spaces under it.
        lines += {QString(), section.title};
        for (const QString &line : section.lines)
            lines.append(QStringLiteral("  ") + line);
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace common
