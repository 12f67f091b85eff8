#pragma once

#include "dosecalc/marks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The working of one panel of Quarvel as plain text, for pasting into a patient's chart: what was
// typed and what was read from it, the figures as shown, the formula, and every warning on.
namespace dosecalc {

struct RecordedInput {
    Input input;
    QString typed;
    QStringList marks;
};

struct RecordedResult {
    QString name;
    QString unit;
    QString shown;
    QStringList marks;
};

struct Working {
    QString program; // name and version
    QString panel;   // the panel's heading
    QList<RecordedInput> inputs;
    QList<RecordedResult> results;
    QStringList formulas;
};

QString workingRecord(const Working &working, const QDateTime &when);

} // namespace dosecalc
