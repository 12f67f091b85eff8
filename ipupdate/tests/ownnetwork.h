#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

// A network of a test's own, where it can give interfaces whatever addresses a case needs and
// no traffic leaves the machine.
namespace ipupdate::testing {

// Enters new namespaces of the kinds in `kinds` (CLONE_NEWNET, and CLONE_NEWNS for mounts of
// the test's own). Must run before any thread starts, as a namespace can only be entered then.
// New mounts are made private first, so that what the test mounts stays its own. Says why it
// could not; empty when it did.
inline QString enterOwnNamespaces(int kinds)
{
    if (::unshare(kinds) != 0)
        return QStringLiteral("cannot make a network namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if ((kinds & CLONE_NEWNS) && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// A system command such as ip, also where root's folders are not on the path.
inline QString systemCommand(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"});
    return found;
}

inline bool ip(const QString &arguments)
{
    return QProcess::execute(systemCommand(QStringLiteral("ip")), arguments.split(u' ')) == 0;
}

// Sets the kernel's IPv6 setting `path` (below /proc/sys/net/ipv6) of the test's network.
inline bool writeIpv6Setting(const QString &path, const QByteArray &value)
{
    QFile file(QStringLiteral("/proc/sys/net/ipv6/") + path);
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

// Whether the kernel offers IPv6 on the interface `name`.
inline bool hasIpv6(const QString &name)
{
    return QFile::exists(QStringLiteral("/proc/sys/net/ipv6/conf/") + name);
}

// Makes the interface `name` that the test gives this machine's addresses, and brings it up:
// an ifb where that driver loads, else one end of a veth pair, as not every kernel has dummy
// interfaces. Privacy addresses are preferred on it, as desktop systems set them, and no
// duplicate checks run, so that every address is usable at once.
inline bool makeInterface(const QString &name)
{
    const bool ifb = ip(QStringLiteral("link add %1 type ifb").arg(name));
    if (!ifb && !ip(QStringLiteral("link add %1 type veth peer name %1-peer").arg(name)))
        return false;
    if (hasIpv6(name)
        && !(writeIpv6Setting(QStringLiteral("conf/%1/use_tempaddr").arg(name), "2")
             && writeIpv6Setting(QStringLiteral("conf/%1/accept_dad").arg(name), "0")))
        return false;
    // A veth end has a carrier, which its addresses wait for, only while its peer is up.
    if (!ifb && !ip(QStringLiteral("link set %1-peer up").arg(name)))
        return false;
    return ip(QStringLiteral("link set %1 up").arg(name));
}

} // namespace ipupdate::testing
