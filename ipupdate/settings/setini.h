#pragma once

#include "ipupdate/settings/iniformat.h"
#include "ipupdate/settings/safereplace.h"

#include <QString>

// Reading and saving settings in a settings file: the INI format of iniformat.h, read within
// the bounds of safereplace.h and saved through its one safe replace.
//
// - A file that safereplace.h does not read (too large, no plain file) reads as the empty
//   text, as a missing file does, and is never overwritten.
// - A save that would change no byte leaves the file untouched (unless it must make the file
//   owner-only, below).
// - A save that writes a non-empty secret (the password) into a file that its group or others
//   may read leaves it owner-only, and says so (SaveResult::madePrivate).
// - All the keys of one writeSettings call are stored in one replace: all of them or none.
// - A save is refused, leaving the file as it was, when a text cannot be stored (iniformat.h)
//   or when the existing file cannot be read (writing then would lose what it holds).
namespace ipupdate {

// The value of `key` in `section` of `file`; the empty text when the file, the section or the
// key is missing. A value longer than 254 bytes of GBK comes back cut to 254 bytes.
QString ReadSetting(const QString &section, const QString &key, const QString &file);

struct SaveResult {
    // None when every value was stored; otherwise none was, and the file is as it was.
    SaveFailure failure = SaveFailure::None;
    // The save took a file that held a secret away from its group and others.
    bool madePrivate = false;
    // For a failure of the system, its error number (errno): why, in the system's words.
    int systemError = 0;

    bool saved() const { return failure == SaveFailure::None; }
};

// Stores every setting under its key in `section` of `file`, in one replace of the file,
// creating what is missing and keeping every other byte.
[[nodiscard]] SaveResult writeSettings(const QString &section, const QList<Setting> &settings,
                                       const QString &file);

// writeSettings of one value that is no secret; true when it was stored.
[[nodiscard]] bool WriteSetting(const QString &section, const QString &key, const QString &value,
                                const QString &file);

} // namespace ipupdate
