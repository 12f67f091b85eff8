#pragma once

#include "common/guard/workingrecord.h"

#include <QHash>
#include <QPalette>
#include <QString>

class QWidget;

namespace common {

class ControlMarks;

// The look of a result that no longer answers what its boxes hold: grey on the plain window
// colour, so that it no longer looks like a result, with the program's warning as its tooltip
// and read by screen readers after the result's own description. Its text stays as it is.
class StaleLook {
public:
    // A stale result carries the warning alone: `marks`, which watches the result too, says it in
    // place of the result's marks, which spoke of what it no longer is and are taken away.
    StaleLook(ControlMarks &marks, QString warning);

    // Remembers the result's own look, to which it returns when current again.
    void watch(QWidget *result);
    void set(QWidget *result, bool stale);
    bool isStale(const QWidget *result) const;

    // The result for the record of the working: its text as shown, its marks, and the warning
    // when it is stale.
    RecordedResult recorded(const QWidget *result, const QString &shown, const QString &name,
                            const QString &unit) const;

private:
    struct Look {
        QPalette current;
        bool stale = false;
    };
    ControlMarks &m_marks;
    QString m_warning;
    QHash<const QWidget *, Look> m_looks;
};

} // namespace common
