#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The settings file's format: an INI text in code page 936 (GBK) with CR LF line ends, read and
// written by the rules of the Windows profile routines, so a file moves between a Windows
// machine and this program unchanged in both directions. Only bytes here: where the file lies
// and how it is replaced are setini.h's and safereplace.h's.
//
// How a file is read:
// - The bytes are taken as GBK characters before anything is parsed: the second byte of a
//   double-byte character may be "[", "]" or "\", and must never end a name. A byte that is no
//   GBK character reads as U+FFFD.
// - CR LF, LF and CR all end a line.
// - Blanks are space and tab; they are ignored around section names, keys and values.
// - A line whose first non-blank character is "[" opens a section when it also holds a "]"; the
//   name is what stands between the "[" and the first "]"; the rest of the line is ignored.
//   A "[" line without "]" is an ordinary line.
// - A line whose first non-blank character is ";" is a comment. ";" elsewhere and "#" are text.
// - Any other line holding "=" is a key line: the key is what stands before the first "=",
//   the value what follows it. A line without "=" (and any line before the first section) is
//   no key: reads pass over it and writes keep it as it stands.
// - Section and key names match without regard to letter case; a value keeps its case.
// - A value wrapped in a matching pair of double or single quotes loses that outer pair only.
// - Of repeated sections only the first is searched; of repeated keys in it the first counts.
// - A value comes back cut to its first 254 bytes of GBK, on a character boundary, as the
//   profile routines give it; the program's own keys, which those routines never read, come
//   back whole.
//
// How a file is written:
// - A new file is the section line and the key line, each ending in CR LF, no byte-order mark,
//   nothing around the "=".
// - The first key line of the first matching section is rewritten as key "=" value, with the
//   key spelled as the caller gives it; its own line end stays.
// - A missing key goes right after the last key line of its section (right after the section
//   line when it has none); a missing section goes at the end of the file, after a CR LF when
//   the last line lacks a line end. Every other byte of the file stays as it was.
// - The value is written exactly as given (no quotes are added).
// - A write is refused when a text holds a character that GBK cannot store (an unpaired UTF-16
//   surrogate among them), when a text holds a line break or NUL (it would make lines of its
//   own), or when the section name holds "]" or the key holds "=" or starts with "[" or ";".
namespace ipupdate {

// One key and the value to store under it. A secret value (a password) must not stay where
// others may read it.
struct Setting {
    QString key;
    QString value;
    bool secret = false;
};

// The value of `key` in `section` of a file's contents; the empty text when the section or the
// key is missing. A value longer than 254 bytes of GBK comes back cut to 254 bytes.
QString readSettingFromBytes(const QByteArray &fileBytes, const QString &section, const QString &key);

// The same value whole, however long: for the keys that only this program reads, such as an
// address, which would be another one cut.
QString readWholeSettingFromBytes(const QByteArray &fileBytes, const QString &section, const QString &key);

// Whether `key` stands in `section` of a file's contents, with any value, the empty one included.
bool holdsSetting(const QByteArray &fileBytes, const QString &section, const QString &key);

// The contents `old` with every setting stored under its key in `section`, one after the other;
// no result when a text cannot be stored.
std::optional<QByteArray> withSettings(const QByteArray &old, const QString &section,
                                       const QList<Setting> &settings);

} // namespace ipupdate
