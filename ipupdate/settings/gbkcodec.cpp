/*
 * Decodes GBK through a table that the system's iconv CP936 converter fills once, and encodes
 * through iconv from UTF-8. gbkCharLength decides whether a position starts a two-byte character,
 * gbkCharAt looks that character up in the shared table, and decodeGbk walks the bytes by those
 * lengths. Encoding uses no table: it refuses U+FFFD and invalid UTF-16 before converting.
 */
#include "ipupdate/settings/gbkcodec.h"

#include <array>
#include <iconv.h>
#include <vector>

namespace ipupdate {
namespace {

// 0x40..0xFE is 191 values; leaving out 0x7F gives 190, which is 0xFE - 0x40.
constexpr int trailCount = 0xFE - 0x40; // trail bytes 0x40..0xFE without 0x7F

// Closes the gap at 0x7F so indices are dense: 0x40 gives 0, 0x7E gives 62, 0x80 gives 63 and 0xFE
// gives 189.
constexpr int trailIndex(uchar b) { return b < 0x7F ? b - 0x40 : b - 0x41; }

class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // iconv_open returns (iconv_t)-1 on failure; then convert gives no result and the destructor
    // closes nothing.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; no result when any of it cannot be converted.
    std::optional<QByteArray> convert(QByteArrayView in)
    {
        if (!valid())
            return std::nullopt;
        // Resets the shift state so that an earlier conversion cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // The buffer never grows, and running out of room counts as failure, so it is sized at 4
        // bytes per input byte plus 8.
        QByteArray out(in.size() * 4 + 8, Qt::Uninitialized);
        char *inPtr = const_cast<char *>(in.data());
        size_t inLeft = size_t(in.size());
        char *outPtr = out.data();
        size_t outLeft = size_t(out.size());
        // The second call flushes any output that the converter still holds.
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)
            || iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return std::nullopt;
        // outLeft is the room left unwritten.
        out.truncate(out.size() - qsizetype(outLeft));
        return out;
    }

private:
    iconv_t cd_;
};

// Every GBK character maps to one UTF-16 unit, so decoding is a table look-up; the table is
// asked of the system's converter once.
class GbkTable {
public:
    GbkTable()
    {
        // UTF-16LE puts the low byte first, as the unit lambda assembles it.
        Iconv toUtf16("UTF-16LE", "CP936");
        auto unit = [&](QByteArrayView bytes) -> char16_t {
            const auto out = toUtf16.convert(bytes);
            // Anything other than one UTF-16 unit, a failure included, becomes U+FFFD.
            if (!out || out->size() != 2)
                return u'\uFFFD';
            return char16_t(uchar(out->at(0)) | (uchar(out->at(1)) << 8));
        };
        for (int b = 0; b < 0x80; ++b)
            singles_[b] = char16_t(b);
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = char(b);
            singles_[b] = unit(QByteArrayView(&byte, 1));
        }
        // 126 lead bytes times 190 trail bytes is 23940 entries.
        doubles_.resize(size_t(0xFE - 0x81 + 1) * trailCount);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                // Lead 0x82 with trail 0x80 lands at 1 * 190 + 63 = 253.
                doubles_[size_t(lead - 0x81) * trailCount + size_t(trailIndex(uchar(trail)))] =
                    unit(QByteArrayView(pair, 2));
            }
        }
    }

    char16_t single(uchar b) const { return singles_[b]; }
    // Expects a lead byte and a trail byte, as gbkCharLength checks; any other pair indexes
    // outside the table.
    char16_t pair(uchar lead, uchar trail) const
    {
        return doubles_[size_t(lead - 0x81) * trailCount + size_t(trailIndex(trail))];
    }

private:
    std::array<char16_t, 256> singles_{};
    std::vector<char16_t> doubles_;
};

const GbkTable &gbkTable()
{
    // Built on the first call only; C++ makes that initialisation thread-safe.
    static const GbkTable table;
    return table;
}

} // namespace

qsizetype gbkCharLength(QByteArrayView bytes, qsizetype at)
{
    // A lead byte that is last, or that a non-trail byte follows, counts as one byte and reads
    // from the singles table. `at` must lie inside `bytes`.
    return isGbkLeadByte(uchar(bytes[at])) && at + 1 < bytes.size() && isGbkTrailByte(uchar(bytes[at + 1])) ? 2 : 1;
}

QChar gbkCharAt(QByteArrayView bytes, qsizetype at)
{
    const GbkTable &table = gbkTable();
    const auto b = uchar(bytes[at]);
    return QChar(gbkCharLength(bytes, at) == 2 ? table.pair(b, uchar(bytes[at + 1])) : table.single(b));
}

QString decodeGbk(QByteArrayView bytes)
{
    QString text;
    // Each character takes at least one byte and gives one unit, so bytes.size() is an upper
    // bound.
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); i += gbkCharLength(bytes, i))
        text.append(gbkCharAt(bytes, i));
    return text;
}

std::optional<QByteArray> encodeGbk(const QString &text)
{
    // Empty text gives empty bytes without opening a converter.
    if (text.isEmpty())
        return QByteArray();
    // U+FFFD stands for bytes that were no character when read; GBK has no place for it, nor
    // for half of a surrogate pair, which UTF-8 would turn into "?".
    if (text.contains(QChar(0xFFFD)) || !text.isValidUtf16())
        return std::nullopt;
    // A new converter is opened for each call; a character that CP936 lacks makes convert fail,
    // and so there is no result.
    Iconv fromUtf8("CP936", "UTF-8");
    return fromUtf8.convert(text.toUtf8());
}

} // namespace ipupdate
