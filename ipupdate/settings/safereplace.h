#pragma once

#include "ipupdate/settings/filedescriptors.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The settings file's safe replace: how a save reaches the disk, whatever stands at the file's
// name and whoever else is saving.
//
// - The new contents replace the old file in one step (replaceFile in filedescriptors.h), so no
//   half-written file is ever left; every save first removes the copies a killed one left.
// - A new file is readable by its owner only (it holds a password in plain text). An existing
//   file keeps its owner, group and permissions, also when root saves another user's file,
//   unless the caller asks for owner-only.
// - Links: a save follows a link only when the link and the file it names belong to the same
//   user and that user is the writer (or the writer is root), and only to a plain file, not to
//   a further link; it then replaces the file named, keeping its owner and mode. Any other
//   link is refused (Link) and left as it is, and so is a link to nothing: a save never
//   creates a file where a link points. A link someone else planted would otherwise make the
//   save overwrite a file the user never chose, and copy that file into the settings.
// - Saves of Ostrand processes come one at a time: each holds an exclusive lock on
//   <file>.lock, an empty file beside the file that stays, from reading the file to replacing
//   it, so two processes saving at once lose neither's keys. A save waits for the lock 5 s.
// - A file larger than 1 MiB is no settings file: it is neither read nor overwritten. Real
//   settings files hold a few hundred bytes; the limit leaves room for notes of one's own many
//   times over, while a disk image or log that landed under the name is neither read into
//   memory nor destroyed. Reading takes about twice the file's size in memory.
// - A write past the process's file size limit fails instead of being stopped by the signal.
namespace ipupdate {

// Why a save of the settings file did not happen; the file is then as it was.
enum class SaveFailure {
    None,
    // A text holds what the file cannot store (see iniformat.h).
    Unstorable,
    // The file is larger than any settings file, or would become so.
    TooLarge,
    // Something other than a plain file stands at the file's name (a folder, a device).
    NotAFile,
    // The file's name is a link that the link rule does not let a save follow.
    Link,
    // The system refused: no right to write, disk full, file size limit, lock not to be had.
    System,
};

// No real settings file comes near this size; a larger one is no settings file.
constexpr qint64 largestSettingsFile = 1024 * 1024;

// The bytes of `file` for reading settings: no result when it is missing, unreadable, no plain
// file or larger than largestSettingsFile.
std::optional<QByteArray> readSettingsFile(const QString &file);

// One save of the settings file, from reading what it holds to replacing it. While it lives it
// holds the lock that other Ostrand processes wait for, so a whole read-change-replace is one
// step for them.
class SettingsFileSave {
public:
    // Takes the lock, finds the file that a save may replace and reads it.
    explicit SettingsFileSave(const QString &file);

    // What stops this save before anything is written; None when it may go on.
    SaveFailure failure() const { return m_failure; }
    bool existed() const { return m_existed; }
    const QByteArray &contents() const { return m_contents; }
    // Whether the file's group or others may read it.
    bool readableByOthers() const { return m_existed && (m_stat.st_mode & 077) != 0; }

    // Puts `contents` in the file's place in one step, keeping its owner and mode; `ownerOnly`
    // takes the group's and others' rights away.
    SaveFailure replace(const QByteArray &contents, bool ownerOnly);

private:
    SaveFailure find(const QByteArray &folder, const QByteArray &name);
    SaveFailure readExisting();

    Fd m_folder;         // the folder of the file that is replaced
    Fd m_lock;           // the lock file: closing it gives the lock up
    QByteArray m_name;   // the file's name in m_folder
    bool m_existed = false;
    struct stat m_stat = {};
    QByteArray m_contents;
    SaveFailure m_failure = SaveFailure::None;
};

} // namespace ipupdate
