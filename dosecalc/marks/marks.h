#pragma once

#include "common/guard/inputmarks.h"
#include "common/guard/workingrecord.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Warnings that Quarvel puts beside its figures without changing them: a box whose text was not
// read whole, a value no patient has, a creatinine typed in the wrong unit, and a carboplatin
// dose above what the usual clearance cap or creatinine floor allows; and the formulas as the
// window and the record of the working write them, with the constants they compute with. Plain
// code that touches no window; every warning is a sentence in Chinese for the tooltip and the
// screen reader.
namespace dosecalc {

enum class Input { Height, AreaWeight, DosePerSquareMetre, Age, Weight, Creatinine, Auc };

// The values a real patient can have in each box.
const common::PlausibleRange &plausibleRange(Input input);

// Why the text of a box is doubtful, one sentence per reason; empty when nothing is. An empty box,
// and a number the user is still typing ("-", "12."), give nothing.
QStringList inputMarks(Input input, QStringView text);

// The box for the record of the working: as typed, and the number the formulas were given.
common::RecordedInput recordedInput(Input input, const QString &typed, const QStringList &marks);

// The clearance (ml/min) above which common practice caps the clearance used by the Calvert
// formula.
inline constexpr double kClearanceCap = 125;

// Why a carboplatin dose computed from this clearance and AUC may be too high: the clearance is
// above the usual cap, and the sentence gives the dose with the capped clearance. Empty otherwise.
QString capMark(double clearance, double auc);

// Cockcroft-Gault overestimates the clearance when a low creatinine comes from little muscle, as
// in many elderly patients; common practice then computes with the creatinine raised to a floor.
inline constexpr double kFloorAge = 65;
inline constexpr double kCreatinineFloor = 62; // μmol/L, about 0.7 mg/dL

// Why each carboplatin dose of a patient may be too high: a clearance above the cap, an elderly
// patient's creatinine below the floor, or both in one sentence that gives both doses; empty
// when nothing applies. From the values the formulas were given without a fault.
struct DoseMarks {
    QString man;
    QString woman;
};
DoseMarks doseMarks(double age, double weight, double creatinine, double auc);

// "体表面积计算公式：S＝W^…": the area formula as the area panel shows it under its figures.
QString areaFormula();

// Each panel's formulas as the record of its working writes them.
QStringList areaFormulaLines();
QStringList carboplatinFormulaLines();

} // namespace dosecalc
