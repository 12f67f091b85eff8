/*
 * Replaces, line by line, each character that steers a terminal or the direction of text with a
 * visible sign, keeping only the line feeds that split the lines.
 */
#include "ipupdate/update/visibletext.h"

#include <QStringList>

namespace ipupdate {
namespace {

constexpr char16_t replacement = u'\uFFFD';

bool isBidiControl(char16_t c)
{
    // ALM, LRM and RLM, the embeddings and overrides U+202A to U+202E, and the isolates U+2066 to
    // U+2069.
    return c == u'\u061C' || c == u'\u200E' || c == u'\u200F' || (c >= u'\u202A' && c <= u'\u202E')
           || (c >= u'\u2066' && c <= u'\u2069');
}

// One line of text: a line break is a control too.
QString withVisibleControls(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        // Example: a tab (0x09) becomes U+2409, and the carriage return of a CRLF line end (0x0D)
        // becomes U+240D.
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(u'\u2421');
        else if ((u >= 0x80 && u < 0xA0) || isBidiControl(u))
            c = QChar(replacement);
    }
    return shown;
}

} // namespace

QString linesWithVisibleControls(const QString &text)
{
    // Splitting on \n keeps the line feeds away from withVisibleControls, which would turn them
    // into U+240A.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = withVisibleControls(line);
    return lines.join(u'\n');
}

} // namespace ipupdate
