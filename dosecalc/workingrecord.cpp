/*
 * Writes one panel's working as plain text, one item per line. It starts with a heading of
 * program, panel and time. Sections for inputs, results, formulas and warnings follow, each with a
 * blank line and a title. Warnings from inputs and results are gathered on the way and written
 * together in the last section.
 */
#include "dosecalc/workingrecord.h"

#include "common/numerictext.h"

namespace dosecalc {
namespace {

QString quantity(Input input)
{
    return QString::fromUtf16(plausibleRange(input).quantity);
}

// "“170,5” → 170 cm": the text as typed, and the number the formulas were given.
QString asTypedAndRead(const RecordedInput &recorded)
{
    const double read = common::ReadLenient(recorded.typed);
    // An empty box shows the empty placeholder rather than a pair of empty quotes. The number
    // after the arrow comes from lenient reading, so "170,5" can be recorded as 170 with the
    // range's unit.
    QString line = (recorded.typed.isEmpty() ? QStringLiteral("（空）") : QStringLiteral("“%1”").arg(recorded.typed))
                   + QStringLiteral(" → ") + common::DisplayText(read) + QString::fromUtf16(plausibleRange(recorded.input).unit);
    // The clearance formula cannot divide by zero.
    if (recorded.input == Input::Creatinine && read == 0)
        line += QStringLiteral("（公式以 1 代替 0）");
    return line;
}

} // namespace

QString workingRecord(const Working &working, const QDateTime &when)
{
    QStringList lines{
        working.program + QStringLiteral(" · ") + working.panel,
        QStringLiteral("时间：") + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QString(),
        QStringLiteral("输入（所填 → 计算所用）"),
    };
    // Each warning line is prefixed with its quantity or result name, so that it still says where
    // it came from once it stands under the warnings title.
    QStringList marks;
    for (const RecordedInput &input : working.inputs) {
        lines.append(QStringLiteral("  ") + quantity(input.input) + QStringLiteral("：") + asTypedAndRead(input));
        for (const QString &mark : input.marks)
            marks.append(QStringLiteral("  ") + quantity(input.input) + QStringLiteral("：") + mark);
    }
    lines += {QString(), QStringLiteral("结果")};
    for (const RecordedResult &result : working.results) {
        // An empty figure shows the placeholder alone, with no unit after it.
        const QString shown = result.shown.isEmpty() ? QStringLiteral("（空）") : result.shown + u' ' + result.unit;
        lines.append(QStringLiteral("  ") + result.name + QStringLiteral("：") + shown);
        for (const QString &mark : result.marks)
            marks.append(QStringLiteral("  ") + result.name + QStringLiteral("：") + mark);
    }
    lines += {QString(), QStringLiteral("公式")};
    for (const QString &formula : working.formulas)
        lines.append(QStringLiteral("  ") + formula);
    lines += {QString(), QStringLiteral("提示")};
    // A panel with no warnings still gets one line under the warnings title, so that section is
    // never left empty.
    if (marks.isEmpty())
        marks.append(QStringLiteral("  无"));
    lines += marks;
    // The lines are joined with newlines, and one more newline ends the last line.
    return lines.join(u'\n') + u'\n';
}

} // namespace dosecalc
