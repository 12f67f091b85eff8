#include "ipupdate/settings/iniformat.h"

#include "ipupdate/settings/gbkcodec.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace ipupdate {
namespace {

constexpr qsizetype longestValue = 254;

// Blanks, quotes, "=", ";" and line ends are below 0x40 and so never the second byte of a
// character: where such a byte stands, it is the character itself.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where the character `c` first stands in bytes [from, to), `from` being a character's start;
// -1 when it does not.
qsizetype findChar(QByteArrayView bytes, char c, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; i += gbkCharLength(bytes, i)) {
        if (bytes[i] == c)
            return i;
    }
    return -1;
}

// A range of bytes of the file.
struct Span {
    qsizetype from = 0;
    qsizetype to = 0;
};

Span trimBlanks(QByteArrayView bytes, Span span)
{
    while (span.from < span.to && isBlank(bytes[span.from]))
        ++span.from;
    while (span.to > span.from && isBlank(bytes[span.to - 1]))
        --span.to;
    return span;
}

// One line of the file as the profile rules see it. Positions are byte offsets in the file.
struct FileLine {
    enum Kind { Other, Section, Key };
    qsizetype start = 0;
    qsizetype contentEnd = 0; // where the line end begins
    qsizetype end = 0;        // after the line end
    Kind kind = Other;
    Span name;  // section or key name, blanks removed
    Span value; // for a key: blanks and outer quotes removed
};

void parseContent(QByteArrayView bytes, FileLine &line)
{
    const Span content = trimBlanks(bytes, {line.start, line.contentEnd});
    if (content.from == content.to || bytes[content.from] == ';')
        return;
    if (bytes[content.from] == '[') {
        const qsizetype close = findChar(bytes, ']', content.from + 1, content.to);
        if (close < 0)
            return;
        line.kind = FileLine::Section;
        line.name = trimBlanks(bytes, {content.from + 1, close});
        return;
    }
    const qsizetype equals = findChar(bytes, '=', content.from, content.to);
    if (equals < 0)
        return;
    Span value = trimBlanks(bytes, {equals + 1, content.to});
    if (value.to - value.from >= 2 && bytes[value.from] == bytes[value.to - 1]
        && (bytes[value.from] == '"' || bytes[value.from] == '\'')) {
        ++value.from;
        --value.to;
    }
    line.kind = FileLine::Key;
    line.name = trimBlanks(bytes, {content.from, equals});
    line.value = value;
}

FileLine lineAt(QByteArrayView bytes, qsizetype start)
{
    FileLine line;
    line.start = start;
    qsizetype i = start;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
        ++i;
    line.contentEnd = i;
    if (i < bytes.size())
        i += (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
    line.end = i;
    parseContent(bytes, line);
    return line;
}

// Whether a name in the file is `wanted`, letter case aside. Compared character by character,
// so that reading a file of many lines makes no text for each of them.
bool sameName(QByteArrayView bytes, Span name, const QString &wanted)
{
    qsizetype at = 0;
    for (qsizetype i = name.from; i < name.to; i += gbkCharLength(bytes, i), ++at) {
        if (at == wanted.size() || gbkCharAt(bytes, i).toCaseFolded() != wanted[at].toCaseFolded())
            return false;
    }
    return at == wanted.size();
}

// Where a key stands in the first section called `section`, and what a write needs around it.
struct KeyPlace {
    std::optional<FileLine> section;
    std::optional<FileLine> key;     // its first line of that key
    std::optional<FileLine> lastKey; // its last key line of any name
};

// One pass over the file, keeping no more than three lines.
KeyPlace findKey(QByteArrayView bytes, const QString &section, const QString &key)
{
    KeyPlace place;
    for (qsizetype start = 0; start < bytes.size();) {
        const FileLine line = lineAt(bytes, start);
        start = line.end;
        if (line.kind == FileLine::Section) {
            if (place.section)
                break;
            if (sameName(bytes, line.name, section))
                place.section = line;
        } else if (place.section && line.kind == FileLine::Key) {
            place.lastKey = line;
            if (!place.key && sameName(bytes, line.name, key))
                place.key = line;
        }
    }
    return place;
}

bool holdsLineBreakOrNul(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// Texts that would not read back as the section, key and value they were written as.
bool safeToWrite(const QString &section, const QString &key, const QString &value)
{
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return false;
    if (section.contains(u']') || key.contains(u'='))
        return false;
    const QString keyStart = key.trimmed();
    return !keyStart.startsWith(u'[') && !keyStart.startsWith(u';');
}

// A key line ready to be written, with the key that it is found by.
struct KeyLine {
    QString key;
    QByteArray bytes;
};

QByteArray withKeyLine(const QByteArray &old, const QString &section, const QByteArray &sectionBytes,
                       const KeyLine &keyLine)
{
    const KeyPlace place = findKey(old, section, keyLine.key);
    QByteArray result = old;
    if (!place.section) {
        if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
            result += "\r\n";
        result += '[' + sectionBytes + "]\r\n" + keyLine.bytes + "\r\n";
        return result;
    }
    if (place.key) {
        result.replace(place.key->start, place.key->contentEnd - place.key->start, keyLine.bytes);
        return result;
    }
    const FileLine &line = place.lastKey ? *place.lastKey : *place.section;
    if (line.end == line.contentEnd) // the file's last line, without a line end
        result.insert(line.end, "\r\n" + keyLine.bytes + "\r\n");
    else
        result.insert(line.end, keyLine.bytes + "\r\n");
    return result;
}

// The text of the bytes `span` of the file.
QString textOf(const QByteArray &fileBytes, Span span)
{
    return decodeGbk(QByteArrayView(fileBytes).sliced(span.from, span.to - span.from));
}

} // namespace

std::optional<QByteArray> withSettings(const QByteArray &old, const QString &section,
                                       const QList<Setting> &settings)
{
    const auto sectionBytes = encodeGbk(section);
    if (!sectionBytes)
        return std::nullopt;
    QList<KeyLine> keyLines;
    for (const Setting &setting : settings) {
        const auto keyBytes = encodeGbk(setting.key);
        const auto valueBytes = encodeGbk(setting.value);
        if (!safeToWrite(section, setting.key, setting.value) || !keyBytes || !valueBytes)
            return std::nullopt;
        keyLines.append({setting.key, *keyBytes + '=' + *valueBytes});
    }
    QByteArray result = old;
    for (const KeyLine &keyLine : keyLines)
        result = withKeyLine(result, section, *sectionBytes, keyLine);
    return result;
}

QString readWholeSettingFromBytes(const QByteArray &fileBytes, const QString &section, const QString &key)
{
    const KeyPlace place = findKey(fileBytes, section, key);
    return place.key ? textOf(fileBytes, place.key->value) : QString();
}

QString readSettingFromBytes(const QByteArray &fileBytes, const QString &section, const QString &key)
{
    const KeyPlace place = findKey(fileBytes, section, key);
    if (!place.key)
        return {};
    // The Windows routine fills a 255-place buffer and keeps one place for the NUL.
    Span value = place.key->value;
    qsizetype cut = value.from;
    while (cut < value.to && cut + gbkCharLength(fileBytes, cut) - value.from <= longestValue)
        cut += gbkCharLength(fileBytes, cut);
    value.to = cut;
    return textOf(fileBytes, value);
}

bool holdsSetting(const QByteArray &fileBytes, const QString &section, const QString &key)
{
    return findKey(fileBytes, section, key).key.has_value();
}

} // namespace ipupdate
