#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The working of a calculation, for pasting into a patient's chart and for the sheet that a
// second clinician checks: what was typed and what was read from it, the figures as shown, the
// formulas, and every warning on. Each calculator fills it with its own words.
namespace common {

struct RecordedInput {
    QString quantity; // as the user knows the box, 身高 …
    QString typed;
    // What the formulas were given, with its unit, or why they could not be given anything.
    QString read;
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
    QString panel;   // the panel's heading, or what the calculator computes
    // Choices made with buttons rather than typed, "性别：男", before the boxes.
    QStringList choices;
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

} // namespace common
