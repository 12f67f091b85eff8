#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace common {

// Marks on controls whose figure should be looked at twice: an orange frame with a filled corner
// drawn over the control, so that it shows without hovering; the reasons as the tooltip; and the
// reasons read by screen readers after the control's own description. The control itself, its
// text, colours and place stay as they are. A result's warning that it is stale (StaleLook) is
// said in the same places instead: this is the one owner of a watched control's tooltip and
// description.
class ControlMarks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Remembers the control's own description, to which the reasons are added.
    void watch(QWidget *control);
    // Puts the reasons on the control, or takes its mark away when there are none; empty reasons
    // are left out.
    void set(QWidget *control, QStringList reasons);
    QStringList reasons(const QWidget *control) const;
    // A warning said alone in the control's tooltip and after its description, with no frame,
    // until an empty one takes it away. Its reasons go: they spoke of what the control showed
    // before.
    void setWarning(QWidget *control, const QString &warning);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Mark {
        QString description;
        QStringList reasons;
        QString warning;
    };
    // Writes the control's tooltip and description: the one place that composes them.
    static void show(QWidget *control, const Mark &mark);

    QHash<const QWidget *, Mark> m_marks;
};

} // namespace common
