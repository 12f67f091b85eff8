#include "common/guard/controlmarks.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace common {
namespace {

const QColor markColor(0xFF, 0x45, 0x00);
// Side of the filled corner, in pixels of the layout.
constexpr int kCorner = 7;

// One paragraph a reason, so that a long reason wraps instead of running across the screen. A
// mark can come and go with every keystroke: a reason without markup characters, as most are, is
// taken as it is rather than copied by the escaping.
QString tooltip(const QStringList &reasons)
{
    QString text;
    for (const QString &reason : reasons) {
        const bool plain = std::none_of(reason.cbegin(), reason.cend(), [](QChar c) {
            return c == u'<' || c == u'>' || c == u'&' || c == u'"';
        });
        text += QStringLiteral("<p>") + (plain ? reason : reason.toHtmlEscaped()) + QStringLiteral("</p>");
    }
    return text;
}

// A control's own description followed by a remark on it, as screen readers hear both.
QString describedWith(const QString &description, const QString &remark)
{
    if (remark.isEmpty())
        return description;
    return description.isEmpty() ? remark : description + QStringLiteral("。") + remark;
}

} // namespace

void ControlMarks::watch(QWidget *control)
{
    m_marks.insert(control, {control->accessibleDescription(), {}, {}});
    control->installEventFilter(this);
}

void ControlMarks::set(QWidget *control, QStringList reasons)
{
    reasons.removeAll(QString());
    Mark &mark = m_marks[control];
    // A mark can be set again with every keystroke: unchanged reasons leave the control alone.
    if (mark.reasons == reasons)
        return;
    mark.reasons = reasons;
    show(control, mark);
}

void ControlMarks::setWarning(QWidget *control, const QString &warning)
{
    Mark &mark = m_marks[control];
    mark.warning = warning;
    if (!warning.isEmpty())
        mark.reasons.clear();
    show(control, mark);
}

void ControlMarks::show(QWidget *control, const Mark &mark)
{
    if (mark.warning.isEmpty()) {
        control->setToolTip(tooltip(mark.reasons));
        control->setAccessibleDescription(describedWith(mark.description, mark.reasons.join(QString())));
    } else {
        control->setToolTip(mark.warning);
        // Read out too, since a screen reader user does not see the look that goes with it.
        control->setAccessibleDescription(describedWith(mark.description, mark.warning));
    }
    control->update();
}

QStringList ControlMarks::reasons(const QWidget *control) const
{
    return m_marks.value(control).reasons;
}

bool ControlMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto *control = static_cast<QWidget *>(watched);
    const auto mark = m_marks.constFind(control);
    if (mark == m_marks.cend() || mark->reasons.isEmpty() || !mark->warning.isEmpty())
        return false;
    // The control paints itself first; the mark goes over it.
    static_cast<QObject *>(control)->event(event);
    QPainter painter(control);
    const QRect edge = control->rect();
    painter.setPen(QPen(markColor, 2));
    painter.drawRect(QRectF(edge).adjusted(1, 1, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(markColor);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint corner = edge.topLeft();
    painter.drawPolygon(QPolygon{corner, corner + QPoint(kCorner, 0), corner + QPoint(0, kCorner)});
    return true;
}

} // namespace common
