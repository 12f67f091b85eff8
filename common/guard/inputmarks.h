#pragma once

#include <QString>
#include <QStringView>

// What both calculators say of a doubtful box, in the same words: the program decides which
// bounds its boxes have (a person's are in personranges.h) and when a sentence applies, these
// say it.
namespace common {

// The values a real patient can have: anything outside is far more likely a slip.
struct PlausibleRange {
    double low;
    double high;
    const char16_t *quantity; // as the user knows the box, 身高 …
    const char16_t *unit;     // as the box's label writes it, " cm"; empty for none

    bool holds(double value) const { return value >= low && value <= high; }
};

// "1700 cm": a value as the marks write it, with the range's unit.
QString withUnit(const PlausibleRange &range, double value);

// "身高 1700 cm 超出合理范围 30～260 cm，请核对。"
QString outsideRangeMark(const PlausibleRange &range, double value);

// An age under kAdultAge (personranges.h): `formula` was made for adults, so `results` (what it gives) are not
// reliable for a child.
QString adultsOnlyMark(QStringView formula, QStringView results);

// Said when the text holds a comma, which never counts as a decimal point; empty otherwise.
QString commaHint(QStringView text);

} // namespace common
