#include "ipupdate/settings/safereplace.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ipupdate {
namespace {

// How long a save waits for another Ostrand process's save; a save takes milliseconds.
constexpr auto lockPatience = std::chrono::seconds(5);

// A path split at its last "/" into folder and name, as the system takes them.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The link rule: a save follows a link only where the link and the file that it names have
// the same owner, and that owner is the writing user (or the writer is root, who could change
// that user's file anyway). A link planted by someone else, or naming someone else's file,
// would make the save overwrite a file the user never chose and copy it into the settings.
bool mayFollow(const struct stat &link, const struct stat &target)
{
    return link.st_uid == target.st_uid && (link.st_uid == ::geteuid() || ::geteuid() == 0);
}

} // namespace

std::optional<QByteArray> readSettingsFile(const QString &file)
{
    // Not blocking: a pipe put in the file's place must not stop the program.
    Fd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largestSettingsFile)
        return std::nullopt;
    auto bytes = readBounded(fd.get(), st.st_size, largestSettingsFile);
    if (!bytes || bytes->size() > largestSettingsFile)
        return std::nullopt;
    return bytes;
}

SettingsFileSave::SettingsFileSave(const QString &file)
{
    const auto [folder, name] = splitPath(QFile::encodeName(file));
    m_failure = name.isEmpty() ? SaveFailure::NotAFile : find(folder, name);
    // Every save, also one that finds nothing to change, removes what a killed one left.
    if (m_failure == SaveFailure::None)
        removeStaleTemporaries(m_folder.get(), m_name);
}

SaveFailure SettingsFileSave::find(const QByteArray &folderPath, const QByteArray &name)
{
    Fd folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return SaveFailure::System;
    // The lock that Ostrand processes saving the same file take in turn: a file of its own
    // beside the settings file, as that file is replaced by every save. It holds nothing and stays.
    Fd lock = takeLock(folder.get(), name + ".lock", lockPatience);
    if (!lock)
        return SaveFailure::System;
    m_lock = std::move(lock);

    struct stat st = {};
    if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return SaveFailure::System;
        m_folder = std::move(folder);
        m_name = name;
        return SaveFailure::None;
    }
    if (S_ISREG(st.st_mode)) {
        m_folder = std::move(folder);
        m_name = name;
        m_existed = true;
        m_stat = st;
        return readExisting();
    }
    if (!S_ISLNK(st.st_mode))
        return SaveFailure::NotAFile;

    // One step only: the file the link names must be a plain file, not a further link. A link
    // to nothing is never followed, so a save never creates a file where a link points.
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(folder.get(), name.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return SaveFailure::Link;
    target.truncate(length);
    const auto [targetFolderPath, targetName] = splitPath(target);
    if (targetName.isEmpty())
        return SaveFailure::Link;
    // A relative target counts from the link's folder, as openat takes it.
    Fd targetFolder(::openat(folder.get(), targetFolderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat targetStat = {};
    if (!targetFolder || ::fstatat(targetFolder.get(), targetName.constData(), &targetStat, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SaveFailure::Link : SaveFailure::System;
    if (S_ISLNK(targetStat.st_mode) || !mayFollow(st, targetStat))
        return SaveFailure::Link;
    if (!S_ISREG(targetStat.st_mode))
        return SaveFailure::NotAFile;
    m_folder = std::move(targetFolder);
    m_name = targetName;
    m_existed = true;
    m_stat = targetStat;
    return readExisting();
}

SaveFailure SettingsFileSave::readExisting()
{
    Fd file(::openat(m_folder.get(), m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!file || ::fstat(file.get(), &st) != 0)
        return SaveFailure::System;
    // Something else was put in its place since it was looked at.
    if (st.st_dev != m_stat.st_dev || st.st_ino != m_stat.st_ino)
        return SaveFailure::System;
    if (st.st_size > largestSettingsFile)
        return SaveFailure::TooLarge;
    const auto bytes = readBounded(file.get(), st.st_size, largestSettingsFile);
    if (!bytes)
        return SaveFailure::System;
    if (bytes->size() > largestSettingsFile)
        return SaveFailure::TooLarge;
    m_contents = *bytes;
    m_stat = st;
    return SaveFailure::None;
}

SaveFailure SettingsFileSave::replace(const QByteArray &contents, bool ownerOnly)
{
    if (m_failure != SaveFailure::None)
        return m_failure;
    // The next start would not read a file this large as settings.
    if (contents.size() > largestSettingsFile)
        return SaveFailure::TooLarge;

    mode_t mode = m_existed ? m_stat.st_mode & 0777 : S_IRUSR | S_IWUSR;
    if (ownerOnly)
        mode &= ~mode_t(S_IRWXG | S_IRWXO);
    if (!replaceFile(m_folder.get(), m_name, contents, mode, m_existed ? &m_stat : nullptr))
        return SaveFailure::System;
    return SaveFailure::None;
}

} // namespace ipupdate
