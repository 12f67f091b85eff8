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
    m_looks.insert(result, {result->palette(), result->accessibleDescription(), false});
}

void StaleLook::set(QWidget *result, bool stale)
{
    Look &look = m_looks[result];
    if (look.stale == stale)
        return;
    look.stale = stale;
    if (stale) {
        m_marks.set(result, {});
        QPalette palette = look.current;
        palette.setColor(result->foregroundRole(), staleText);
        palette.setColor(result->backgroundRole(), QApplication::palette(result).color(QPalette::Window));
        result->setPalette(palette);
        result->setToolTip(m_warning);
        // Read out too, since a screen reader user does not see the grey.
        result->setAccessibleDescription(describedWith(look.description, m_warning));
    } else {
        result->setPalette(look.current);
        result->setToolTip(QString());
        result->setAccessibleDescription(look.description);
    }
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
