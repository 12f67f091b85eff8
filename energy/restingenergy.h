#pragma once

#include <functional>

// Kelvio's arithmetic, apart from any window: the resting energy expenditure in kcal per day
// by a Harris-Benedict form of equation.
namespace energy {

enum class Sex { Man, Woman };

// constant + weight × weightFactor + height × heightFactor − age × ageFactor
struct Equation {
    double constant;
    double weightFactor;
    double heightFactor;
    double ageFactor;
};
const Equation &equation(Sex sex);

// A quantity as the window reads it from its box: asked for only when its term is computed.
using Reading = std::function<double()>;

// constant + weight × a + height × b − age × c, from the weight in kg, the height in cm and the
// age in years, with the man's constant and factors 66, 13.7, 5 and 6.8 or the woman's 655, 9.6,
// 1.7 and 4.7. The terms are computed in that order, each quantity read just before its own
// term, so a box is read only when every term before it could be computed. A step that leaves
// no finite number (an overflow, an invalid operation, a reading beyond the double range)
// throws common::ArithmeticFault and nothing after it is read; a reading's own fault passes on
// the same way.
double restingEnergy(Sex sex, const Reading &weight, const Reading &height, const Reading &age);

} // namespace energy
