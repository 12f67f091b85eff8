#include "dosecalc/formulas/formulas.h"

#include "dosecalc/formulas/power.h"

#include "common/faults.h"

#include <cmath>
#include <limits>

namespace dosecalc {

namespace {

// Each arithmetic step is checked on its own: an infinity out of finite operands is an
// overflow, a NaN out of operands that are numbers is an invalid operation.
double checked(double result, double a, double b)
{
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b))
        throw common::ArithmeticFault();
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b))
        throw common::ArithmeticFault();
    return result;
}

double times(double a, double b)
{
    return checked(a * b, a, b);
}

double over(double a, double b)
{
    return checked(a / b, a, b);
}

double plus(double a, double b)
{
    return checked(a + b, a, b);
}

double minus(double a, double b)
{
    return checked(a - b, a, b);
}

// The age is held in single precision: to the nearest single, and an infinity of the same sign
// beyond its range. Spelled out because C++ leaves the conversion of an out-of-range double
// undefined.
float narrowedAge(double age)
{
    // The midpoint between the largest single and 2^128: from there on, nearest rounds to infinity.
    constexpr double overflowThreshold = (2.0 - 0x1p-24) * 0x1p127;
    if (std::isnan(age))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(age) >= overflowThreshold)
        return age > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(age);
}

} // namespace

double BodySurfaceArea(double height, double weight)
{
    const double ph = correctlyRoundedPower(height, kHeightExponent);
    const double pw = correctlyRoundedPower(weight, kWeightExponent);
    double a = times(pw, ph);
    // Factor and divisor stay two roundings; folding them into 0.007184 changes the last digits.
    a = times(a, kAreaFactor);
    a = over(a, kAreaDivisor);
    return a;
}

double DoseFromArea(double area, double dosePerSquareMetre)
{
    return times(area, dosePerSquareMetre);
}

CarboplatinFigures carboplatinFigures(double age, double weight, double creatinine, double auc)
{
    const float singleAge = narrowedAge(age);
    if (creatinine == 0)
        creatinine = 1;
    const double k = minus(kAgeBase, singleAge);
    const double maleClearance = over(times(times(k, weight), kClearanceFactor), creatinine);
    const double maleDose = times(plus(maleClearance, kCalvertAddend), auc);
    const double femaleClearance = times(maleClearance, kWomanFactor);
    const double femaleDose = times(plus(femaleClearance, kCalvertAddend), auc);
    return {maleClearance, femaleClearance, maleDose, femaleDose};
}

} // namespace dosecalc
