#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace common {

// A control's own description followed by a remark on it, as screen readers hear both.
QString describedWith(const QString &description, const QString &remark);

// Marks on controls whose figure should be looked at twice: an orange frame with a filled corner
// drawn over the control, so that it shows without hovering; the reasons as the tooltip; and the
// reasons read by screen readers after the control's own description. The control itself, its
// text, colours and place stay as they are.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Mark {
        QString description;
        QStringList reasons;
    };
    QHash<const QWidget *, Mark> m_marks;
};

} // namespace common
