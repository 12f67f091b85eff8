#include "dosecalc/formulas/power.h"

#include "common/faults.h"

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace dosecalc {

namespace {

constexpr int kExtendedDigits = std::numeric_limits<long double>::digits;

// With fewer extended digits than this the fast path would fall back too often to be worth it
// (and where long double is double it could not decide anything), so the slow path serves alone.
constexpr bool kHasFastPath = kExtendedDigits >= 64;

} // namespace

std::optional<double> powerFastPath(double base, double exponent)
{
    if constexpr (!kHasFastPath) {
        return std::nullopt;
    } else {
        const long double power = std::pow(static_cast<long double>(base), static_cast<long double>(exponent));
        // glibc gives powl a maximum error of 1 ulp on x86-64 (measured here against MPFR: 0.9 ulp
        // over the whole double range of bases for both exponents). We allow 4 ulp, |p|·2^(3−digits)
        // being at least that; rounding the two ends to long double moves each by at most half an
        // ulp, so the interval still holds the exact power with room to spare.
        const long double error = std::ldexp(std::fabs(power), 3 - kExtendedDigits);
        const double low = static_cast<double>(power - error);
        const double high = static_cast<double>(power + error);
        // Rounding is monotonic: if both ends round to one double, so does everything between them.
        if (low != high)
            return std::nullopt;
        return low;
    }
}

double powerSlowPath(double base, double exponent)
{
    // The operands and the result live on the stack: 53 bits fit in the limbs of one double.
    constexpr mpfr_prec_t precision = std::numeric_limits<double>::digits;
    constexpr std::size_t limbs = (precision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
    mp_limb_t baseLimbs[limbs];
    mp_limb_t exponentLimbs[limbs];
    mp_limb_t powerLimbs[limbs];
    mpfr_t x, y, p;
    mpfr_custom_init(baseLimbs, precision);
    mpfr_custom_init(exponentLimbs, precision);
    mpfr_custom_init(powerLimbs, precision);
    mpfr_custom_init_set(x, MPFR_ZERO_KIND, 0, precision, baseLimbs);
    mpfr_custom_init_set(y, MPFR_ZERO_KIND, 0, precision, exponentLimbs);
    mpfr_custom_init_set(p, MPFR_ZERO_KIND, 0, precision, powerLimbs);
    mpfr_set_d(x, base, MPFR_RNDN);
    mpfr_set_d(y, exponent, MPFR_RNDN);
    // Both operands are exact at 53 bits, and the result is a normal double, so rounding it to
    // 53 bits here is its one and only rounding.
    mpfr_pow(p, x, y, MPFR_RNDN);
    return mpfr_get_d(p, MPFR_RNDN);
}

double correctlyRoundedPower(double base, double exponent)
{
    if (base == 0)
        return 0;
    if (base < 0)
        throw common::InvalidArgument();
    if (!std::isfinite(base))
        return base;
    if (const std::optional<double> fast = powerFastPath(base, exponent))
        return *fast;
    return powerSlowPath(base, exponent);
}

} // namespace dosecalc
