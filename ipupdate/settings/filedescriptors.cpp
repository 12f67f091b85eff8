#include "ipupdate/settings/filedescriptors.h"

#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace ipupdate {
namespace {

// A temporary copy is `name` + this mark + a random suffix; a copy left by a killed write is
// found by it at the next one.
constexpr char temporaryMark[] = ".saving-";
constexpr qsizetype temporarySuffixLength = 6;

QByteArray temporaryName(const QByteArray &name)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray result = name + temporaryMark;
    for (qsizetype i = 0; i < temporarySuffixLength; ++i)
        result += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return result;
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

// Root's write of another user's file leaves it that user's, so their own writes go on working.
// A user who may not give the file away keeps at least its group when they belong to it.
void keepOwner(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        return; // neither may be given: the new file is the writer's own
}

// Where SIGXFSZ is not ignored, a write past the file size limit would stop the program
// instead of failing.
bool fitsFileSizeLimit(qsizetype size)
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
           || rlim_t(size) <= limit.rlim_cur;
}

} // namespace

Fd::~Fd()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<QByteArray> readBounded(int fd, qint64 sizeHint, qint64 limit)
{
    QByteArray bytes(qsizetype(std::min(sizeHint, limit)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > limit)
                break;
            bytes.resize(std::min(got * 2, qsizetype(limit) + 1));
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

Fd takeLock(int folder, const QByteArray &lockName, std::chrono::milliseconds patience)
{
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Fd lock(::openat(folder, lockName.constData(), O_RDWR | flags, 0644));
    // Another user's lock file: it can be locked for reading too.
    if (!lock && errno == EACCES)
        lock = Fd(::openat(folder, lockName.constData(), O_RDONLY | flags, 0644));
    struct stat st = {};
    if (!lock || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Fd();
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp)
            return Fd();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lock;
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

bool replaceFile(int folder, const QByteArray &name, QByteArrayView contents, mode_t mode, const struct stat *owner)
{
    if (!fitsFileSizeLimit(contents.size()))
        return false;
    // The new contents are written where no one sees them: into a file without a name where
    // the file system allows it, else under a temporary name. Either reaches the file's name by
    // a rename, which replaces whatever stands there (a link too) without following it.
    const QByteArray tempName = temporaryName(name);
    bool named = false;
    Fd temp(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!temp) {
        temp = Fd(::openat(folder, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        named = true;
    }
    if (!temp)
        return false;
    const auto fail = [&] {
        if (named)
            ::unlinkat(folder, tempName.constData(), 0);
        return false;
    };

    if (owner)
        keepOwner(temp.get(), *owner);
    if (::fchmod(temp.get(), mode) != 0 || !writeAll(temp.get(), contents) || ::fsync(temp.get()) != 0)
        return fail();
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.get());
        if (::linkat(AT_FDCWD, self.constData(), folder, tempName.constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
        named = true;
    }
    if (::renameat(folder, tempName.constData(), folder, name.constData()) != 0)
        return fail();
    // The rename lasts through a power cut only once the folder is written too.
    return ::fsync(folder) == 0 || errno == EINVAL;
}

} // namespace ipupdate
