/*
 * Defines fuzz targets as named checks over raw bytes, each returning an empty string when its
 * property holds and a description when it fails. The bytes are shaped first: textFromBytes turns
 * them into UTF-8 or UTF-16 text, doubleFromBytes into a double, and the answer checks take a
 * status and a protocol choice from the leading bytes and use the rest as a body. The properties
 * tie the number readers together (lenient, strict, scanLenient and the display text) and limit
 * what the settings reader and the provider answer readers may give back. targets lists the six
 * checks by name.
 */
#include "properties.h"

#include "common/faults.h"
#include "common/numerictext.h"
#include "ipupdate/provider/dnshost/dnsanswer.h"
#include "ipupdate/provider/dnshost/dnshosts.h"
#include "ipupdate/provider/nicupdate/nicanswer.h"
#include "ipupdate/settings/setini.h"

#include <iconv.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <QTimeZone>

namespace fuzzing {
namespace {

// Beyond this, the prefix search of the lenient check (quadratic) would slow the fuzzer down
// more than long texts teach it.
constexpr qsizetype kLongestPrefixSearch = 64;

// The longest display text: "-1.23456789012345E-308" has 22 characters; a little slack.
constexpr qsizetype kLongestDisplayText = 24;

bool sameDouble(double a, double b)
{
    // Compares bit patterns, so 0.0 and −0.0 differ, while two NaNs with the same bits are equal.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

QString describe(double value)
{
    // Seventeen significant digits tell any two doubles apart in a failure message.
    return QString::number(value, 'g', 17);
}

// The display text with its exponent written out as zeros, so strict reading (which knows no
// exponent) can read it back exactly: "-1.5E-07" becomes "-0.00000015".
QString positional(const QString &text)
{
    // Text without an E is already positional and is returned unchanged.
    const qsizetype e = text.indexOf(u'E');
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    // For -1.5E-07: after the sign the mantissa is 1.5 and the exponent −7, with one whole digit
    // and the digits 15, so the point moves to 1 − 7 = −6 and six zeros follow 0. before 15.
    const int exponent = text.mid(e + 1).toInt();
    QString sign;
    if (mantissa.startsWith(u'-')) {
        sign = QStringLiteral("-");
        mantissa.remove(0, 1);
    }
    const qsizetype point = mantissa.indexOf(u'.');
    const qsizetype wholeDigits = point < 0 ? mantissa.size() : point;
    const QString digits = QString(mantissa).remove(u'.');
    const qsizetype newPoint = wholeDigits + exponent;
    if (newPoint <= 0)
        return sign + QStringLiteral("0.") + QString(-newPoint, u'0') + digits;
    // When the point lands at or past the last digit, zeros pad the integer: 1.37E+308 becomes 137
    // followed by 306 zeros.
    if (newPoint >= digits.size())
        return sign + digits + QString(newPoint - digits.size(), u'0');
    // Otherwise the point goes inside the digits: 1.25E+1 gives 12.5.
    return sign + digits.left(newPoint) + u'.' + digits.mid(newPoint);
}

// Bytes that one character takes in GBK. U+FFFD, which stands for bytes that were no character,
// and any other character GBK cannot hold count as one byte, the least they can have taken.
int gbkBytes(QChar c)
{
    if (c.unicode() < 0x80)
        return 1;
    // Opened once and kept for the whole process; the reset call below clears any shift state left
    // by the previous character.
    static const iconv_t toGbk = iconv_open("CP936", "UTF-16LE");
    char16_t unit = c.unicode();
    char *in = reinterpret_cast<char *>(&unit);
    size_t inLeft = sizeof unit;
    char out[8];
    char *outPointer = out;
    size_t outLeft = sizeof out;
    iconv(toGbk, nullptr, nullptr, nullptr, nullptr);
    // iconv returns size_t(-1) when the conversion fails, and the count is then one byte.
    if (iconv(toGbk, &in, &inLeft, &outPointer, &outLeft) == size_t(-1))
        return 1;
    // The number of bytes written is the room used up in out.
    return int(sizeof out - outLeft);
}

} // namespace

QString textFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray rest = bytes.mid(1);
    // The low bit of the first byte chooses the encoding: an even byte reads the rest as UTF-8,
    // and an odd one copies it as raw UTF-16 code units, which can hold unpaired surrogates that
    // UTF-8 decoding would replace.
    if ((bytes[0] & 1) == 0)
        return QString::fromUtf8(rest);
    // Halving drops an odd trailing byte: 5 bytes after the selector give 2 characters.
    QString text(rest.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), rest.constData(), size_t(text.size()) * 2);
    return text;
}

QString checkLenientReading(QStringView text)
{
    // The checks run in order: no NaN, scanLenient agrees with ReadLenient, strict reading accepts
    // exactly the texts the scan reads whole, and lenient reading equals the strict reading of the
    // longest readable beginning.
    const double lenient = common::ReadLenient(text);
    if (std::isnan(lenient))
        return QStringLiteral("lenient reading gave NaN");
    const common::LenientReading scan = common::scanLenient(text);
    if (!sameDouble(scan.value, lenient))
        return QStringLiteral("scanLenient gave %1, lenient reading %2").arg(describe(scan.value), describe(lenient));
    bool strictReads = true;
    try {
        common::ReadStrict(text);
    } catch (const common::TypeMismatch &) {
        strictReads = false;
    }
    // Strict reading must accept a text exactly when the scan found a number that takes up the
    // whole text.
    if (strictReads != (scan.number && scan.whole))
        return QStringLiteral("strict reading %1 the text, yet scanLenient found %2 number, taken %3")
            .arg(strictReads ? QStringLiteral("accepts") : QStringLiteral("refuses"),
                 scan.number ? QStringLiteral("a") : QStringLiteral("no"),
                 scan.whole ? QStringLiteral("whole") : QStringLiteral("in part"));
    // Longer texts skip the prefix search but have already passed the checks above.
    if (text.size() > kLongestPrefixSearch)
        return {};
    // Searching from the full length down finds the longest beginning that strict reading accepts;
    // for 12ab the first one accepted is 12, so lenient reading must give 12.
    for (qsizetype n = text.size(); n > 0; --n) {
        double strict = 0;
        try {
            strict = common::ReadStrict(text.left(n));
        } catch (const common::TypeMismatch &) {
            continue;
        }
        if (!sameDouble(lenient, strict))
            return QStringLiteral("lenient reading gave %1, strict reading of the first %2 characters %3")
                .arg(describe(lenient)).arg(n).arg(describe(strict));
        return {};
    }
    // With no readable beginning, lenient reading must give +0.0 exactly, because sameDouble tells
    // −0.0 apart.
    if (!sameDouble(lenient, 0.0))
        return QStringLiteral("no beginning is a number, yet lenient reading gave %1").arg(describe(lenient));
    return {};
}

QString checkStrictReading(QStringView text)
{
    double strict = 0;
    try {
        strict = common::ReadStrict(text);
    } catch (const common::TypeMismatch &) {
        // Texts that strict reading refuses have no property here; checkLenientReading covers
        // them.
        return {};
    }
    const double lenient = common::ReadLenient(text);
    // Wherever strict reading accepts, lenient reading must give the same bits.
    if (!sameDouble(strict, lenient))
        return QStringLiteral("strict reading gave %1, lenient reading %2")
            .arg(describe(strict), describe(lenient));
    return {};
}

double doubleFromBytes(const QByteArray &bytes)
{
    char raw[sizeof(double)] = {};
    // Inputs shorter than eight bytes are padded with zeros, and longer ones use only their first
    // eight bytes.
    std::memcpy(raw, bytes.constData(), std::min<size_t>(sizeof raw, size_t(bytes.size())));
    return std::bit_cast<double>(raw);
}

QString checkDisplayRoundTrip(double value)
{
    // NaN and the infinities are skipped; only finite values have a display text to check.
    if (!std::isfinite(value))
        return {};
    const QString text = common::DisplayText(value);
    if (text.size() > kLongestDisplayText)
        return QStringLiteral("display text of %1 is %2 characters long: %3")
            .arg(describe(value)).arg(text.size()).arg(text);
    for (QChar c : text) {
        // Only ASCII digits, the point, the signs and E may appear; isDigit alone would also let
        // through digits of other scripts.
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'+' && c != u'E')
            return QStringLiteral("display text of %1 holds %2: %3").arg(describe(value), c, text);
    }

    double back = 0;
    try {
        // Read back through positional, because strict reading takes no exponent.
        back = common::ReadStrict(positional(text));
    } catch (const common::TypeMismatch &) {
        return QStringLiteral("display text of %1 does not read back: %2").arg(describe(value), text);
    }
    // 15 significant digits are within half a unit of the 15th digit, that is 5e-15 of the value;
    // reading the decimal back may add up to half a unit in the last place of the double.
    const double magnitude = std::abs(value);
    // One unit in the last place above the magnitude, which is 2^-52 for 1.0; at the largest
    // double that step is infinite, so the step below is used instead.
    double ulp = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    if (std::isinf(ulp))
        ulp = magnitude - std::nextafter(magnitude, 0.0);
    // The largest doubles round up to 1.79769313486232E+308, which lies beyond the double range:
    // that text reads back as infinity, like any decimal beyond the range.
    if (std::isinf(back) && magnitude >= 1.797693134862315e308 && std::signbit(back) == std::signbit(value))
        return {};
    // For a value of 1.0 the allowance is 5e-15 plus 2^-52, about 5.2e-15; because the test is
    // negated, a NaN read back also fails it.
    if (!(std::abs(back - value) <= 5e-15 * magnitude + ulp))
        return QStringLiteral("display text of %1 is %2, which reads back as %3")
            .arg(describe(value), text, describe(back));
    return {};
}

QString checkSettingsReader(const QByteArray &fileBytes)
{
    for (const QString &key : {QStringLiteral("username"), QStringLiteral("domain"), QStringLiteral("password")}) {
        const QString value = ipupdate::readSettingFromBytes(fileBytes, QStringLiteral("myset"), key);
        // Each of the three keys must read to at most 254 bytes once encoded in GBK, and must stay
        // on one line.
        int bytes = 0;
        for (QChar c : value)
            bytes += gbkBytes(c);
        if (bytes > 254)
            return QStringLiteral("%1 read as %2 bytes of GBK: %3").arg(key).arg(bytes).arg(value);
        if (value.contains(u'\r') || value.contains(u'\n'))
            return QStringLiteral("%1 read across a line end: %2").arg(key, value);
    }
    return {};
}

QString checkNicAnswer(const QByteArray &bytes)
{
    using ipupdate::NicCode;
    using ipupdate::NicRule;
    // Missing bytes read as zero, so even empty input gives a status.
    const auto byte = [&bytes](qsizetype i) { return i < bytes.size() ? uint(uchar(bytes[i])) : 0u; };
    // Two bytes, low byte first, taken modulo 500 and plus 100, give a status from 100 to 599:
    // bytes 2D 01 give 301 and so status 401.
    const int status = 100 + int((byte(0) | byte(1) << 8) % 500);
    const QByteArray body = bytes.mid(2);
    const ipupdate::NicAnswer answer = ipupdate::readNicAnswer(status, body);
    if (answer.line.contains(u'\n') || answer.line.contains(u'\r'))
        return QStringLiteral("the line holds a line break: %1").arg(answer.line);
    if (answer.line != answer.line.trimmed())
        return QStringLiteral("the line keeps blanks around it: %1").arg(answer.line);
    if (answer.line.size() > ipupdate::nicAnswerLimit)
        return QStringLiteral("the line is longer than what may be read: %1 characters").arg(answer.line.size());
    // Reading only the first nicAnswerLimit bytes must give the same line and code, so bytes past
    // the limit can never change the answer.
    const ipupdate::NicAnswer cut = ipupdate::readNicAnswer(status, body.left(ipupdate::nicAnswerLimit));
    if (cut.line != answer.line || cut.code != answer.code)
        return QStringLiteral("bytes past the limit changed the answer");
    const QString first = answer.line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    // A success is a 2xx status whose first word is good or nochg; every other combination must be
    // read as a failure.
    const bool success = status >= 200 && status < 300 && (first == QLatin1String("good") || first == QLatin1String("nochg"));
    if (answer.succeeded() != success)
        return QStringLiteral("status %1 and line %2 taken as %3").arg(status).arg(answer.line,
               answer.succeeded() ? QStringLiteral("a success") : QStringLiteral("a failure"));
    if (status == 401 && answer.code != NicCode::BadAuth)
        return QStringLiteral("401 not taken as badauth");
    // Trouble and DNS errors, and HTTP errors with a status of 500 or more, must carry the wait
    // rule, and no other answer may.
    const bool trouble = answer.code == NicCode::Trouble || answer.code == NicCode::DnsError
                         || (answer.code == NicCode::HttpError && status >= 500);
    if ((answer.rule() == NicRule::Wait) != trouble)
        return QStringLiteral("status %1 and line %2: wait rule %3").arg(status).arg(answer.line).arg(trouble);
    if (answer.succeeded() && answer.rule() != NicRule::None)
        return QStringLiteral("a success with a rule");
    // Every answer must give the user some words.
    if (answer.words().isEmpty())
        return QStringLiteral("no words for status %1 and line %2").arg(status).arg(answer.line);
    return {};
}

QString checkDnsAnswer(const QByteArray &bytes)
{
    using namespace ipupdate;
    // Credentials a body may echo: seeds hold them, so the fuzzer starts with the leak in reach.
    const QString secret = QStringLiteral("fuzzSecretKey0123");
    const QString keyId = QStringLiteral("LTAIfuzzKeyId");
    const auto byte = [&bytes](qsizetype i) { return i < bytes.size() ? uint(uchar(bytes[i])) : 0u; };
    const QString protocols[] = {QStringLiteral("alidns"), QStringLiteral("dnspod"), QStringLiteral("cloudflare")};
    // Byte 0 picks both the protocol and the step: 7 gives protocol 7 % 3 = 1, which is dnspod,
    // and step 7 / 3 % 3 = 2.
    const QString &protocol = protocols[byte(0) % 3];
    const DnsStep step = DnsStep(byte(0) / 3 % 3);

    HttpReply reply;
    reply.outcome = HttpReply::Outcome::Answered;
    reply.status = 100 + int((byte(1) | byte(2) << 8) % 500);
    // Fixed headers and a fixed current time keep the verdict repeatable; the retry-after of 120
    // is the value the rate-limit check below expects to be kept.
    reply.headers = {{"date", "Sun, 06 Nov 2022 08:49:37 GMT"}, {"retry-after", "120"}};
    reply.body = bytes.mid(3);
    const QDateTime now(QDate(2022, 11, 6), QTime(9, 0), QTimeZone::utc());

    const HostReading reading = dnsHostNamed(protocol)->host.read(step, reply);
    // A reading without a fault must come from a 2xx status, except for the dnspod listing step,
    // which may succeed on another status.
    if (reading.fault.kind == HostFaultKind::None) {
        if (reply.status < 200 || reply.status > 299) {
            const bool emptyListing = protocol == QStringLiteral("dnspod") && step == DnsStep::Listing;
            if (!emptyListing)
                return QStringLiteral("%1 status %2 read as a success").arg(protocol).arg(reply.status);
        }
        return {};
    }
    const DnsVerdict verdict = verdictOf(reading.fault, reply, now, QStringLiteral("example.com"));
    // Credentials are stripped from the verdict words first, and the words must then hold no
    // credential and be one non-empty line.
    const QString words = withoutCredentials(verdict.words, {secret, keyId});
    if (words.isEmpty() || words.contains(u'\n') || words.contains(u'\r'))
        return QStringLiteral("%1: no one line for the user: %2").arg(protocol, words);
    if (words.contains(secret) || words.contains(keyId))
        return QStringLiteral("%1: a credential in the words: %2").arg(protocol, words);
    // Refused credentials must carry the stop rule, and a rate limit must keep the 120-second
    // Retry-After.
    if (reading.fault.kind == HostFaultKind::Credentials && verdict.rule != NicRule::Stop)
        return QStringLiteral("%1: credentials refused without the stop rule").arg(protocol);
    if (reading.fault.kind == HostFaultKind::RateLimit && verdict.retryAfter.count() != 120)
        return QStringLiteral("%1: a rate limit that does not keep Retry-After").arg(protocol);
    return {};
}

const QList<Target> &targets()
{
    // The three number targets shape the bytes first; the other three take the bytes as they are.
    static const QList<Target> all = {
        {"read_lenient", [](const QByteArray &bytes) { return checkLenientReading(textFromBytes(bytes)); }},
        {"read_strict", [](const QByteArray &bytes) { return checkStrictReading(textFromBytes(bytes)); }},
        {"display_roundtrip", [](const QByteArray &bytes) { return checkDisplayRoundTrip(doubleFromBytes(bytes)); }},
        {"settings_reader", checkSettingsReader},
        {"nic_answer", checkNicAnswer},
        {"dns_answer", checkDnsAnswer},
    };
    return all;
}

} // namespace fuzzing
