#pragma once

#include "dosecalc/marks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The working of one panel of Quarvel, for pasting into a patient's chart and for the sheet that a
// second clinician checks: what was typed and what was read from it, the figures as shown, the
// formula, and every warning on.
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
    // No longer the result of what the boxes hold.
    bool stale = false;
};

struct Working {
    QString program; // name and version
    QString panel;   // the panel's heading
    QList<RecordedInput> inputs;
    QList<RecordedResult> results;
    QStringList formulas;
};

// The program, its version and the panel; then the time.
QStringList recordHeading(const Working &working, const QDateTime &when);

// Inputs, results, formulas and warnings: a title each, over its lines.
struct RecordSection {
    QString title;
    QStringList lines;
};
QList<RecordSection> recordSections(const Working &working);

// The heading and the sections as plain text, a blank line between them.
QString workingRecord(const Working &working, const QDateTime &when);

} // namespace dosecalc
