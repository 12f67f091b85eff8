// Figures rounded to 15 significant digits for display: DisplayText, declared in numerictext.h.
#include "numerictext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace common {

// Writes `value` with 15 significant digits, correctly rounded, dropping trailing zeros: plain
// notation for decimal exponents from -5 to 14, otherwise a mantissa, "E", a sign and at least two
// exponent digits.
QString DisplayText(double value)
{
    // Negative zero compares equal too, so it shows as "0" rather than "-0".
    if (value == 0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");

    // "-d.dddddddddddddde+ddd": the 15 significant digits, correctly rounded.
    char scientific[32];
    const char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                    std::chars_format::scientific, 14).ptr;
    const char *s = scientific;
    const bool negative = *s == '-';
    if (negative)
        ++s;
    char digits[15];
    int count = 0;
    for (; *s != 'e'; ++s) {
        if (*s != '.')
            digits[count++] = *s;
    }
    int exponent = 0;
    // from_chars accepts no leading '+', so the sign is skipped here.
    std::from_chars(s[1] == '+' ? s + 2 : s + 1, end, exponent);
    // 2.5 arrives as "2.50000000000000e+00": digits "250000000000000" shrink to "25".
    while (count > 1 && digits[count - 1] == '0')
        --count;

    QString text;
    text.reserve(24);
    if (negative)
        text += QLatin1Char('-');
    // 1e15 gives "1E+15"; 1.5e-7 gives "1.5E-07".
    if (exponent >= 15 || exponent < -5) {
        text += QLatin1Char(digits[0]);
        if (count > 1) {
            text += QLatin1Char('.');
            text += QLatin1String(digits + 1, count - 1);
        }
        text += exponent < 0 ? QLatin1String("E-") : QLatin1String("E+");
        const int power = std::abs(exponent);
        if (power < 10)
            text += QLatin1Char('0');
        text += QString::number(power);
    } else if (exponent < 0) {
        // 0.00123 has exponent -3: "0." then two zeros then "123".
        text += QLatin1String("0.");
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += QLatin1String(digits, count);
    } else {
        // 1200 (digits "12", exponent 3) pads to "1200"; 1234.5 gives "1234", then ".5" below.
        for (int i = 0; i <= exponent; ++i)
            text += QLatin1Char(i < count ? digits[i] : '0');
        if (count > exponent + 1) {
            text += QLatin1Char('.');
            text += QLatin1String(digits + exponent + 1, count - exponent - 1);
        }
    }
    return text;
}

QString DisplayText(qint16 value)
{
    return QString::number(value);
}

} // namespace common
