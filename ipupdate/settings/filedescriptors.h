#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <utility>

// The pieces that Ostrand's files written beside other users' reach share: the settings file and
// the unattended update's record. Everything goes through descriptors of folders already opened,
// so no name is looked up twice and nothing is followed that was not meant to be.
namespace ipupdate {

// A file descriptor, closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd();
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

// What is left of an open file, `sizeHint` bytes expected. It stops after `limit` + 1 bytes, so a
// file too large shows as such without being read whole. No result on a read error.
std::optional<QByteArray> readBounded(int fd, qint64 sizeHint, qint64 limit);

// Takes the exclusive lock on the plain file `lockName` in `folder`, making it if need be and
// following no link; waits for it at most `patience`. An invalid Fd when it is not to be had.
Fd takeLock(int folder, const QByteArray &lockName, std::chrono::milliseconds patience);

// Removes the temporary copies of `name` that replaceFile left when it was killed.
void removeStaleTemporaries(int folder, const QByteArray &name);

// Puts `contents` in the place of `name` in `folder` in one step: writes a file that no one sees
// until it is complete, with `mode` and, when `owner` is given, that file's owner and group; then
// renames it over whatever stands at the name, a link too, without following it. The file and the
// folder are synced before it counts as done. Contents past the process's file size limit are
// refused before anything is written.
[[nodiscard]] bool replaceFile(int folder, const QByteArray &name, QByteArrayView contents, mode_t mode,
                               const struct stat *owner);

} // namespace ipupdate
