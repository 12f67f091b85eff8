#include "ipupdate/provider/secretecho.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

#include <utility>

namespace ipupdate {
namespace {

// How many layers of encoding are taken off, one over the other.
constexpr int decodingRounds = 4;

// Case folded and in compatibility form, without blanks or invisible format characters: the
// forms in which a page may write a text that still reads as the same.
QString comparable(const QString &text)
{
    // Upper case first, which writes a letter as two where it must (ß as SS): QString folds
    // letter by letter only.
    const QString folded = text.normalized(QString::NormalizationForm_KC)
                               .toUpper()
                               .toCaseFolded()
                               .normalized(QString::NormalizationForm_KC);
    QString kept;
    kept.reserve(folded.size());
    for (const QChar c : folded) {
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            kept += c;
    }
    return kept;
}

// "%xx" escapes and "+" for a blank, as in a form's submission. The bytes are read as UTF-8,
// else as GBK, the provider's own encoding; a text that is neither stays as it was.
QString percentDecoded(const QString &text)
{
    if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('+')))
        return text;
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8().replace('+', ' '));
    for (const char *encoding : {"UTF-8", "GBK"}) {
        QStringDecoder decoder(encoding);
        if (!decoder.isValid())
            continue;
        const QString decoded = decoder.decode(bytes);
        if (!decoder.hasError())
            return decoded;
    }
    return text;
}

// Numeric character references, and the named ones that stand for a character of a password.
QString entitiesDecoded(const QString &text)
{
    static const QRegularExpression reference(
        QStringLiteral("&(?:#[xX]([0-9a-fA-F]{1,6})|#([0-9]{1,7})|(amp|lt|gt|quot|apos|nbsp));?"));
    static const QHash<QString, char32_t> named{
        {QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},    {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},  {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U' '}};
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString decoded;
    qsizetype done = 0;
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        decoded += QStringView(text).sliced(done, found.capturedStart() - done);
        done = found.capturedEnd();
        char32_t code = 0;
        if (found.hasCaptured(1))
            code = found.captured(1).toUInt(nullptr, 16);
        else if (found.hasCaptured(2))
            code = found.captured(2).toUInt();
        else
            code = named.value(found.captured(3));
        decoded += code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : found.captured();
    }
    decoded += QStringView(text).sliced(done);
    return decoded;
}

} // namespace

bool repeatsSecret(const QString &text, const QString &secret)
{
    const QString sought = comparable(secret);
    if (sought.isEmpty())
        return false;
    // Every order of taking the layers off, as a page may have put them on in any order.
    QList<QString> layers{text};
    for (int round = 0; round <= decodingRounds && !layers.isEmpty(); ++round) {
        QList<QString> next;
        for (const QString &layer : std::as_const(layers)) {
            if (comparable(layer).contains(sought))
                return true;
            for (const QString &decoded : {percentDecoded(layer), entitiesDecoded(layer)}) {
                if (decoded != layer)
                    next << decoded;
            }
        }
        layers = std::move(next);
    }
    return false;
}

} // namespace ipupdate
