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

} // namespace

QString describedWith(const QString &description, const QString &remark)
{
    if (remark.isEmpty())
        return description;
    return description.isEmpty() ? remark : description + QStringLiteral("。") + remark;
}

void ControlMarks::watch(QWidget *control)
{
    m_marks.insert(control, {control->accessibleDescription(), {}});
    control->installEventFilter(this);
}

void ControlMarks::set(QWidget *control, QStringList reasons)
{
    reasons.removeAll(QString());
    Mark &mark = m_marks[control];
    // Unchanged reasons leave the control alone: a result shares its tooltip and description with
    // its stale look, which writes them only while no mark is on.
    if (mark.reasons == reasons)
        return;
    mark.reasons = reasons;
    control->setToolTip(tooltip(reasons));
    control->setAccessibleDescription(describedWith(mark.description, reasons.join(QString())));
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
    if (m_marks.value(control).reasons.isEmpty())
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
