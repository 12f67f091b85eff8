#pragma once

// The dose calculator's arithmetic: pure functions that touch no window and allocate nothing.
// Each operation is carried out in the order and precision that the users' printed tables were
// computed with, so every displayed digit matches them. A step that overflows the double range
// or is an invalid operation throws common::ArithmeticFault; no result is given then.
namespace dosecalc {

// The formulas' constants, as they compute with them and as the window and the record of the
// working write them.

// Du Bois: S = W^kWeightExponent × H^kHeightExponent × kAreaFactor / kAreaDivisor.
inline constexpr double kWeightExponent = 0.425;
inline constexpr double kHeightExponent = 0.725;
inline constexpr double kAreaFactor = 71.84;
inline constexpr double kAreaDivisor = 10000;

// Cockcroft-Gault for a creatinine in μmol/L: a man's clearance is (kAgeBase − age) × weight ×
// kClearanceFactor ÷ creatinine, a woman's kWomanFactor times a man's. The age base is held in
// single precision, as the age is.
inline constexpr float kAgeBase = 140;
inline constexpr double kClearanceFactor = 1.23;
inline constexpr double kWomanFactor = 0.85;

// Calvert: dose = AUC × (clearance + kCalvertAddend), the addend being the clearance that does not
// depend on glomerular filtration.
inline constexpr double kCalvertAddend = 25;

// Du Bois body surface area in m², from the height in cm and the weight in kg. A negative height
// or weight throws common::InvalidArgument, the height being looked at first.
double BodySurfaceArea(double height, double weight);

// The dose in mg from the body surface area and the dose per square metre.
double DoseFromArea(double area, double dosePerSquareMetre);

// Creatinine clearances (ml/min, Cockcroft-Gault) and carboplatin doses (mg, Calvert).
struct CarboplatinFigures {
    double maleClearance;
    double femaleClearance;
    double maleDose;
    double femaleDose;
};

// From the age in years (held in single precision, as the figures have always been computed),
// the weight in kg, the serum creatinine in μmol/L (0 is taken as 1) and the target AUC.
// An age beyond the single range is no fault: it gives infinite figures.
CarboplatinFigures carboplatinFigures(double age, double weight, double creatinine, double auc);

} // namespace dosecalc
