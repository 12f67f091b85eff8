#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace ipupdate {

// Why a save of the settings file did not happen; the file is then as it was.
enum class SaveFailure {
    None,
    // A text holds what the file cannot store (see setini.h).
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
    ~SettingsFileSave();
    SettingsFileSave(const SettingsFileSave &) = delete;
    SettingsFileSave &operator=(const SettingsFileSave &) = delete;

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

    int m_folder = -1;   // the folder of the file that is replaced
    int m_lock = -1;     // the lock file, held while this save lives
    QByteArray m_name;   // the file's name in m_folder
    bool m_existed = false;
    struct stat m_stat = {};
    QByteArray m_contents;
    SaveFailure m_failure = SaveFailure::None;
};

} // namespace ipupdate
