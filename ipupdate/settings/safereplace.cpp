#include "ipupdate/settings/safereplace.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ipupdate {
namespace {

// A file descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// How long a save waits for another Ostrand process's save; a save takes milliseconds.
constexpr auto lockPatience = std::chrono::seconds(5);

// A temporary copy is `name` + this mark + a random suffix; a copy left by a killed save is
// found by it at the next save.
constexpr char temporaryMark[] = ".saving-";
constexpr qsizetype temporarySuffixLength = 6;

// A path split at its last "/" into folder and name, as the system takes them.
std::pair<QByteArray, QByteArray> splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// What is left of an open plain file, `sizeHint` bytes expected. It stops after
// largestSettingsFile + 1 bytes, so a file too large shows as such without being read whole.
// No result on a read error.
std::optional<QByteArray> readBounded(int fd, qint64 sizeHint)
{
    QByteArray bytes(qsizetype(std::min(sizeHint, largestSettingsFile)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > largestSettingsFile)
                break;
            bytes.resize(std::min(got * 2, qsizetype(largestSettingsFile) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.sliced(n);
    }
    return true;
}

// Where SIGXFSZ is not ignored, a write past the file size limit would stop the program
// instead of failing.
bool fitsFileSizeLimit(qsizetype size)
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
           || rlim_t(size) <= limit.rlim_cur;
}

// The lock that Ostrand processes saving the same file take in turn: a file of its own beside
// the settings file, as that file is replaced by every save. It holds nothing and stays.
Fd takeLock(int folder, const QByteArray &name)
{
    const QByteArray lockName = name + ".lock";
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd lock(::openat(folder, lockName.constData(), O_RDWR | flags, 0644));
    // Another user's lock file: it can be locked for reading too.
    if (!lock && errno == EACCES)
        lock = Fd(::openat(folder, lockName.constData(), O_RDONLY | flags, 0644));
    struct stat st = {};
    if (!lock || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd();
    const auto giveUp = std::chrono::steady_clock::now() + lockPatience;
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp)
            return Fd();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lock;
}

// The link rule: a save follows a link only where the link and the file that it names have
// the same owner, and that owner is the writing user (or the writer is root, who could change
// that user's file anyway). A link planted by someone else, or naming someone else's file,
// would make the save overwrite a file the user never chose and copy it into the settings.
bool mayFollow(const struct stat &link, const struct stat &target)
{
    return link.st_uid == target.st_uid && (link.st_uid == ::geteuid() || ::geteuid() == 0);
}

// Root's save of another user's file leaves it that user's, so their own saves go on working.
// A user who may not give the file away keeps at least its group when they belong to it.
void keepOwner(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        return; // neither may be given: the new file is the writer's own
}

void removeStaleTemporaries(int folder, const QByteArray &name)
{
    const QByteArray prefix = name + temporaryMark;
    DIR *dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView entryName(entry->d_name);
        if (entryName.size() == prefix.size() + temporarySuffixLength && entryName.startsWith(prefix))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

QByteArray temporaryName(const QByteArray &name)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray result = name + temporaryMark;
    for (qsizetype i = 0; i < temporarySuffixLength; ++i)
        result += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return result;
}

} // namespace

std::optional<QByteArray> readSettingsFile(const QString &file)
{
    // Not blocking: a pipe put in the file's place must not stop the program.
    Fd fd(::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > largestSettingsFile)
        return std::nullopt;
    auto bytes = readBounded(fd.get(), st.st_size);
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
        removeStaleTemporaries(m_folder, m_name);
}

SettingsFileSave::~SettingsFileSave()
{
    // Closing the lock file gives the lock up.
    for (int fd : {m_folder, m_lock}) {
        if (fd >= 0)
            ::close(fd);
    }
}

SaveFailure SettingsFileSave::find(const QByteArray &folderPath, const QByteArray &name)
{
    Fd folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return SaveFailure::System;
    Fd lock = takeLock(folder.get(), name);
    if (!lock)
        return SaveFailure::System;
    m_lock = lock.release();

    struct stat st = {};
    if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return SaveFailure::System;
        m_folder = folder.release();
        m_name = name;
        return SaveFailure::None;
    }
    if (S_ISREG(st.st_mode)) {
        m_folder = folder.release();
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
    m_folder = targetFolder.release();
    m_name = targetName;
    m_existed = true;
    m_stat = targetStat;
    return readExisting();
}

SaveFailure SettingsFileSave::readExisting()
{
    Fd file(::openat(m_folder, m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!file || ::fstat(file.get(), &st) != 0)
        return SaveFailure::System;
    // Something else was put in its place since it was looked at.
    if (st.st_dev != m_stat.st_dev || st.st_ino != m_stat.st_ino)
        return SaveFailure::System;
    if (st.st_size > largestSettingsFile)
        return SaveFailure::TooLarge;
    const auto bytes = readBounded(file.get(), st.st_size);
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
    if (!fitsFileSizeLimit(contents.size()))
        return SaveFailure::System;

    // The new contents are written where no one sees them: into a file without a name where
    // the file system allows it, else under a temporary name. Either reaches the file's name by
    // a rename, which replaces whatever stands there (a link too) without following it.
    const QByteArray tempName = temporaryName(m_name);
    bool named = false;
    Fd temp(::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!temp) {
        temp = Fd(::openat(m_folder, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        named = true;
    }
    if (!temp)
        return SaveFailure::System;
    const auto fail = [&] {
        if (named)
            ::unlinkat(m_folder, tempName.constData(), 0);
        return SaveFailure::System;
    };

    mode_t mode = m_existed ? m_stat.st_mode & 0777 : S_IRUSR | S_IWUSR;
    if (ownerOnly)
        mode &= ~mode_t(S_IRWXG | S_IRWXO);
    if (m_existed)
        keepOwner(temp.get(), m_stat);
    if (::fchmod(temp.get(), mode) != 0 || !writeAll(temp.get(), contents) || ::fsync(temp.get()) != 0)
        return fail();
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.get());
        if (::linkat(AT_FDCWD, self.constData(), m_folder, tempName.constData(), AT_SYMLINK_FOLLOW) != 0)
            return SaveFailure::System;
        named = true;
    }
    if (::renameat(m_folder, tempName.constData(), m_folder, m_name.constData()) != 0)
        return fail();
    // The rename lasts through a power cut only once the folder is written too.
    if (::fsync(m_folder) != 0 && errno != EINVAL)
        return SaveFailure::System;
    return SaveFailure::None;
}

} // namespace ipupdate
