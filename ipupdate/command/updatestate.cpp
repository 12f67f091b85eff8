#include "ipupdate/command/updatestate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ipupdate {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QByteArray watchLockName(const QByteArray &record)
{
    return record + ".watch";
}

// Opens the folder of the record `file` into `folder`, made owner-only; why it cannot be used,
// or the empty text.
QString openFolder(const QString &file, Fd &folder)
{
    const QString folderPath = QFileInfo(file).absolutePath();
    const QString folderShown = QDir::toNativeSeparators(folderPath);
    // The state home is the user's own choice and may be a link; the program's folder in it is
    // not followed, so no one can point the record somewhere else.
    const QString home = QFileInfo(folderPath).absolutePath();
    Fd parent(QDir().mkpath(home) ? ::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    if (!parent)
        return QStringLiteral("Ostrand 的记录所在的文件夹 %1 建不起来，也打不开。").arg(QDir::toNativeSeparators(home));
    const QByteArray folderName = QFile::encodeName(QFileInfo(folderPath).fileName());
    if (::mkdirat(parent.get(), folderName.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("Ostrand 的记录文件夹 %1 建不起来。").arg(folderShown);
    folder = Fd(::openat(parent.get(), folderName.constData(), folderFlags));
    struct stat st = {};
    if (!folder || ::fstat(folder.get(), &st) != 0)
        return QStringLiteral("%1 不是 Ostrand 的记录文件夹（是链接或者别的文件），请查看后删掉它。").arg(folderShown);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("Ostrand 的记录文件夹 %1 属于别的用户，请查看后删掉它。").arg(folderShown);
    if ((st.st_mode & 0777) != 0700 && ::fchmod(folder.get(), 0700) != 0)
        return QStringLiteral("Ostrand 的记录文件夹 %1 改不成只有自己能用。").arg(folderShown);
    return {};
}

} // namespace

QString stateFilePath()
{
    // Relative paths in the variable are to be ignored, as the base directory rules say.
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(stateHome).filePath(QStringLiteral("Ostrand/last-update"));
}

UpdateState::UpdateState(const QString &file, std::chrono::milliseconds patience, Runner runner)
{
    m_failure = open(file, patience, runner);
    if (!m_failure.isEmpty())
        m_failure = QStringLiteral("没有提交：") + m_failure;
}

QString UpdateState::open(const QString &file, std::chrono::milliseconds patience, Runner runner)
{
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (const QString failure = openFolder(file, m_folder); !failure.isEmpty())
        return failure;

    m_name = QFile::encodeName(info.fileName());
    m_lock = takeLock(m_folder.get(), m_name + ".lock", std::chrono::milliseconds(0));
    // A watch that is alive while the lock is taken is sending, and records what it sent.
    if (!m_lock && runner == Runner::Single && !takeLock(m_folder.get(), watchLockName(m_name), {})) {
        m_watchSending = true;
        return QStringLiteral("Ostrand --watch 正在提交地址，它会把结果记下来。");
    }
    if (!m_lock)
        m_lock = takeLock(m_folder.get(), m_name + ".lock", patience);
    if (!m_lock) {
        return QStringLiteral("另一个 Ostrand --update 在 %1 秒内没有结束，或者 %2.lock 不是普通文件。")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count())
            .arg(shown);
    }
    removeStaleTemporaries(m_folder.get(), m_name);
    return read(shown);
}

QString UpdateState::read(const QString &shown)
{
    // Not blocking: a pipe put in the record's place must not stop the run.
    Fd file(::openat(m_folder.get(), m_name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file && errno == ENOENT)
        return {};
    struct stat st = {};
    if (!file && errno == ELOOP)
        return QStringLiteral("Ostrand 的记录 %1 是一个链接，请查看后删掉它。").arg(shown);
    if (!file || ::fstat(file.get(), &st) != 0)
        return QStringLiteral("Ostrand 的记录 %1 读不了。").arg(shown);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Ostrand 的记录 %1 不是普通文件，请查看后删掉它。").arg(shown);
    const auto text = readBounded(file.get(), st.st_size, largestRecord);
    if (!text)
        return QStringLiteral("Ostrand 的记录 %1 读不了。").arg(shown);
    if (text->size() > largestRecord)
        return QStringLiteral("Ostrand 的记录 %1 大于 4 KiB，不是 Ostrand 写的，请查看后删掉它。").arg(shown);
    m_record = UpdateRecord::fromText(*text);
    return {};
}

bool UpdateState::write(const UpdateRecord &record)
{
    return m_failure.isEmpty() && replaceFile(m_folder.get(), m_name, record.toText(), S_IRUSR | S_IWUSR, nullptr);
}

WatchLock::WatchLock(const QString &file)
{
    Fd folder;
    m_failure = openFolder(file, folder);
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    if (m_failure.isEmpty())
        m_lock = takeLock(folder.get(), watchLockName(name), std::chrono::milliseconds(0));
    if (m_failure.isEmpty() && !m_lock) {
        m_failure = QStringLiteral("已经有一个 Ostrand --watch 在照看这份设置（%1.watch 被锁住了），这个不再启动。")
                        .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    }
}

} // namespace ipupdate
