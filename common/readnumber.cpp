// Box texts read as numbers: the two readings declared in numerictext.h.
#include "numerictext.h"

#include "faults.h"

#include <charconv>
#include <limits>

namespace common {
namespace {

// Correct rounding of a decimal needs at most 768 significant digits; beyond them only whether
// any further digit is non-zero can still matter, and one sticky digit carries that.
constexpr int kMaxDigits = 768;

// The ASCII character that a box character stands for in a number, ' ' for a blank, 0 otherwise.
char numberChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return char(u);
    if (u >= u'０' && u <= u'９')
        return char('0' + (u - u'０'));
    switch (u) {
    case u'.': case u'．': case u'。':
        return '.';
    case u'-': case u'－':
        return '-';
    case u'+': case u'＋':
        return '+';
    case u' ': case u'\t': case u'\r': case u'\n': case u'\u3000':
        return ' ';
    default:
        return 0;
    }
}

struct Scan {
    bool isNumber = false;  // at least one digit was read
    qsizetype end = 0;      // index just after the number
    double value = 0;
};

// Reads the number that starts the text (after blanks), without allocating.
Scan scanNumber(QStringView text)
{
    Scan scan;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && numberChar(text[i]) == ' ')
        ++i;
    bool negative = false;
    if (i < n && (numberChar(text[i]) == '-' || numberChar(text[i]) == '+'))
        negative = numberChar(text[i++]) == '-';

    // The value is digits × 10^exponent.
    char buffer[kMaxDigits + 32];
    int digits = 0;
    long long exponent = 0;
    bool sticky = false;
    bool pointSeen = false;
    for (; i < n; ++i) {
        const char c = numberChar(text[i]);
        if (c == '.' && !pointSeen) {
            pointSeen = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        scan.isNumber = true;
        if (digits == 0 && c == '0') {
            if (pointSeen)
                --exponent;
        } else if (digits < kMaxDigits) {
            buffer[digits++] = c;
            if (pointSeen)
                --exponent;
        } else {
            sticky = sticky || c != '0';
            if (!pointSeen)
                ++exponent;
        }
    }
    scan.end = i;
    if (!scan.isNumber || digits == 0) {
        scan.value = negative ? -0.0 : 0.0;
        return scan;
    }
    if (sticky) {
        buffer[digits++] = '1';
        --exponent;
    }
    char *p = buffer + digits;
    *p++ = 'e';
    p = std::to_chars(p, buffer + sizeof buffer, exponent).ptr;

    double magnitude = 0;
    const auto [ptr, error] = std::from_chars(buffer, p, magnitude, std::chars_format::scientific);
    if (error == std::errc::result_out_of_range)
        magnitude = digits + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    scan.value = negative ? -magnitude : magnitude;
    return scan;
}

// The index of the first character from `from` on that is not a blank.
qsizetype skipBlanks(QStringView text, qsizetype from)
{
    while (from < text.size() && numberChar(text[from]) == ' ')
        ++from;
    return from;
}

} // namespace

double ReadLenient(QStringView text)
{
    const Scan scan = scanNumber(text);
    return scan.isNumber ? scan.value : 0.0;
}

LenientReading scanLenient(QStringView text)
{
    const Scan scan = scanNumber(text);
    return {scan.isNumber ? scan.value : 0.0, scan.isNumber, skipBlanks(text, scan.end) == text.size()};
}

double ReadStrict(QStringView text)
{
    const std::optional<double> value = tryReadStrict(text);
    if (!value)
        throw TypeMismatch();
    return *value;
}

std::optional<double> tryReadStrict(QStringView text)
{
    const Scan scan = scanNumber(text);
    if (!scan.isNumber || skipBlanks(text, scan.end) != text.size())
        return std::nullopt;
    return scan.value;
}

} // namespace common
