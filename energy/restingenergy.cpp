#include "energy/restingenergy.h"

#include "common/faults.h"

#include <cmath>

namespace energy {

namespace {

constexpr Equation man{66, 13.7, 5, 6.8};
constexpr Equation woman{655, 9.6, 1.7, 4.7};

// Each step of the equation must leave a number: an overflow, an invalid operation or a
// division by zero, and a reading beyond the double range, all leave an infinity or a NaN.
void throwIfNotFinite(double result)
{
    if (!std::isfinite(result))
        throw common::ArithmeticFault();
}

} // namespace

const Equation &equation(Sex sex)
{
    return sex == Sex::Woman ? woman : man;
}

double restingEnergy(Sex sex, const Reading &weight, const Reading &height, const Reading &age)
{
    const Equation &terms = equation(sex);
    double s = weight() * terms.weightFactor + terms.constant;
    throwIfNotFinite(s);
    s = height() * terms.heightFactor + s;
    throwIfNotFinite(s);
    const double r = s - age() * terms.ageFactor;
    throwIfNotFinite(r);
    return r;
}

} // namespace energy
