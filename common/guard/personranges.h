#pragma once

#include "common/guard/inputmarks.h"

// The values a person can have, for the weight, height and age boxes of both calculators: a value
// outside is far more likely a slip of a factor of ten, or of a unit, than a real patient. Each
// bound leaves room for the smallest and the largest people that are actually treated.
namespace common {

// From the smallest premature newborns (0.3 kg) to the heaviest patients treated; 70 typed as 700
// falls outside. Typed as 7 it cannot be caught: infants weigh that.
inline constexpr PlausibleRange kWeightRange{0.3, 400, u"体重", u" kg"};

// A very premature newborn measures about 30 cm, the tallest people about 250 cm; 170 typed as 17
// or 1700, or in metres as 1.7, falls outside.
inline constexpr PlausibleRange kHeightRange{30, 260, u"身高", u" cm"};

// No one has lived past 122. Ages under kAdultAge are possible but get a remark of their own
// (adultsOnlyMark), so 60 typed as 6 is caught by it, and as 600 by the bound.
inline constexpr PlausibleRange kAgeRange{0, 125, u"年龄", u"岁"};

// From this age on, equations made for adults apply.
inline constexpr double kAdultAge = 18;

// A child's age: within the range but under kAdultAge, it gets adultsOnlyMark instead.
constexpr bool isChildAge(double age)
{
    return age >= kAgeRange.low && age < kAdultAge;
}

} // namespace common
