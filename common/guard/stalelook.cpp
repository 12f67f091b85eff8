/*
 * Greys a watched result while it is stale and puts back the palette saved by watch once it is
 * current again. The warning itself goes through ControlMarks::setWarning, so the tooltip and
 * description are still written in one place; recorded then adds that warning to the result's
 * marks for the working.
 */
#include "common/guard/stalelook.h"

#include "common/guard/controlmarks.h"

#include <QApplication>
#include <QWidget>

namespace common {
namespace {

const QColor staleText(0x80, 0x80, 0x80);

} // namespace

StaleLook::StaleLook(ControlMarks &marks, QString warning) : m_marks(marks), m_warning(std::move(warning)) {}

void StaleLook::watch(QWidget *result)
{
    m_looks.insert(result, {result->palette(), false});
}

void StaleLook::set(QWidget *result, bool stale)
{
    Look &look = m_looks[result];
    // A repeated call with the same state returns here, so the palette and warning are rewritten
    // only when the state changes.
    if (look.stale == stale)
        return;
    look.stale = stale;
    if (stale) {
        QPalette palette = look.current;
        palette.setColor(result->foregroundRole(), staleText);
        // The background takes the application's window colour for this widget, so a result on its
        // own fill loses that fill while stale.
        palette.setColor(result->backgroundRole(), QApplication::palette(result).color(QPalette::Window));
        result->setPalette(palette);
    } else {
        result->setPalette(look.current);
    }
    // An empty warning is what makes ControlMarks drop the warning and go back to the result's
    // reasons.
    m_marks.setWarning(result, stale ? m_warning : QString());
}

bool StaleLook::isStale(const QWidget *result) const
{
    return m_looks.value(result).stale;
}

RecordedResult StaleLook::recorded(const QWidget *result, const QString &shown, const QString &name,
                                   const QString &unit) const
{
    const bool stale = isStale(result);
    QStringList marks = m_marks.reasons(result);
    if (stale)
        marks.append(m_warning);
    return {name, unit, shown, marks, stale};
}

} // namespace common
