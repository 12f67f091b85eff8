#pragma once

#include "ipupdate/settingsfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The settings file: an INI text file in code page 936 (GBK) with CR LF line ends, read and
// written by the rules of the Windows profile routines, so a file moves between a Windows
// machine and this program unchanged in both directions.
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
// - A value comes back cut to its first 254 bytes of GBK, on a character boundary.
// - A file larger than 1 MiB is no settings file: it reads as the empty text, as a missing
//   file does, and is never overwritten (a save fails with TooLarge). Real settings files hold
//   a few hundred bytes; the limit leaves room for notes of one's own many times over, while a
//   disk image or log that landed under the name is neither read into memory nor destroyed.
//   Reading takes about twice the file's size in memory.
// - Anything but a plain file (a folder, a pipe, a device) reads as the empty text too.
//
// How a file is written:
// - A new file is the section line and the key line, each ending in CR LF, no byte-order mark,
//   nothing around the "=".
// - The first key line of the first matching section is rewritten as key "=" value, with the
//   key spelled as the caller gives it; its own line end stays.
// - A missing key goes right after the last key line of its section (right after the section
//   line when it has none); a missing section goes at the end of the file, after a CR LF when
//   the last line lacks a line end. Every other byte of the file stays as it was.
// - The value is written exactly as given (no quotes are added). A write that would change no
//   byte leaves the file untouched (unless it must make the file owner-only, below).
// - The new contents go to a file without a name beside the old one (or, where the file system
//   has no such files, one named <file>.saving-XXXXXX), which then replaces the old one by a
//   rename, so no half-written file is ever left. The copy gets its name only when complete,
//   just before the rename, and already has the file's owner and mode; one that a save killed
//   in that moment left behind is removed by the next save. The file and the folder are synced
//   before a save counts as done.
// - A new file is readable by its owner only (it holds a password in plain text). An existing
//   file keeps its owner, group and permissions, also when root saves another user's file;
//   but a save that writes a non-empty secret (the password) into a file that its group or
//   others may read leaves it owner-only, and says so (SaveResult::madePrivate).
// - Links: a save follows a link only when the link and the file it names belong to the same
//   user and that user is the writer (or the writer is root), and only to a plain file, not to
//   a further link; it then replaces the file named, keeping its owner and mode. Any other
//   link is refused (Link) and left as it is, and so is a link to nothing: a save never
//   creates a file where a link points. A link someone else planted would otherwise make the
//   save overwrite a file the user never chose, and copy that file into the settings.
// - Saves of Ostrand processes come one at a time: each holds an exclusive lock on
//   <file>.lock, an empty file beside the file that stays, from reading the file to replacing
//   it, so two processes saving at once lose neither's keys. A save waits for the lock 5 s.
// - All the keys of one WriteSettings call are stored in one replace: all of them or none.
// - A write past the process's file size limit fails instead of being stopped by the signal.
// - A write is refused, leaving the file as it was, when a text holds a character that GBK
//   cannot store (an unpaired UTF-16 surrogate among them), when a text holds a line break or
//   NUL (it would make lines of its own), when the section name holds "]" or the key holds "="
//   or starts with "[" or ";", or when the existing file cannot be read (writing then would
//   lose what it holds).
namespace ipupdate {

// The value of `key` in `section` of `file`; the empty text when the file, the section or the
// key is missing. A value longer than 254 bytes of GBK comes back cut to 254 bytes.
QString ReadSetting(const QString &section, const QString &key, const QString &file);

// ReadSetting on a file's contents, without touching the disk.
QString ReadSettingFromBytes(const QByteArray &fileBytes, const QString &section, const QString &key);

// One key and the value to store under it. A secret value (a password) must not stay where
// others may read it.
struct Setting {
    QString key;
    QString value;
    bool secret = false;
};

struct SaveResult {
    // None when every value was stored; otherwise none was, and the file is as it was.
    SaveFailure failure = SaveFailure::None;
    // The save took a file that held a secret away from its group and others.
    bool madePrivate = false;

    bool saved() const { return failure == SaveFailure::None; }
};

// Stores every setting under its key in `section` of `file`, in one replace of the file,
// creating what is missing and keeping every other byte.
[[nodiscard]] SaveResult WriteSettings(const QString &section, const QList<Setting> &settings,
                                       const QString &file);

// WriteSettings of one value that is no secret; true when it was stored.
[[nodiscard]] bool WriteSetting(const QString &section, const QString &key, const QString &value,
                                const QString &file);

} // namespace ipupdate
