/*
 * Answers the socket calls of SocketLayer from POSIX ones. WSAStartup reports a fixed version 1.1
 * and a socket count taken from the open-file limit. gethostname and gethostbyname use the system
 * host name. For that name, gethostbyname lists the IPv4 addresses of the interfaces that are up,
 * and it resolves the name only when there are none. ownHostAddresses then drops loopback
 * addresses. A failing call stores its code in lastError_ for WSAGetLastError to return. A single
 * shared instance comes from systemSocketLayer.
 */
#include "ipupdate/network/socketlayer.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ipupdate {
namespace {

constexpr int hostNameLength = 256;
// Major and minor are both 1, so either byte order reads as 1.1.
constexpr quint16 version11 = 0x0101;
// What Windows answers for a name it cannot find.
constexpr int hostNotFound = 11001;

bool isLoopback(const QByteArray &address) { return !address.isEmpty() && uchar(address[0]) == 127; }

qint16 socketLimit()
{
    rlimit limit{};
    // An unreadable or unlimited limit reports the largest count, 32767.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return socketCountFor(std::numeric_limits<quint64>::max());
    return socketCountFor(limit.rlim_cur);
}

QByteArray ipv4Bytes(const sockaddr *address)
{
    const auto *in = reinterpret_cast<const sockaddr_in *>(address);
    return QByteArray(reinterpret_cast<const char *>(&in->sin_addr.s_addr), 4);
}

QList<QByteArray> upInterfaceAddresses()
{
    QList<QByteArray> addresses;
    ifaddrs *list = nullptr;
    // If the interface list cannot be read, the result is empty, and gethostbyname falls back to
    // resolving the name.
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        // Interfaces that are down are skipped, and loopback ones are never listed.
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        addresses.append(ipv4Bytes(entry->ifa_addr));
    }
    ::freeifaddrs(list);
    return addresses;
}

std::optional<QList<QByteArray>> resolve(const QByteArray &name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Any resolver failure gives no list, which gethostbyname reports as host not found.
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0)
        return std::nullopt;
    QList<QByteArray> addresses;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        const QByteArray address = ipv4Bytes(entry->ai_addr);
        // The resolver can return the same address in more than one entry. Only the first is kept,
        // and order is preserved.
        if (!addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

std::optional<QByteArray> ownHostName()
{
    // The extra zeroed byte gives a terminator even if the name fills all 256 bytes; strnlen caps
    // the length there too.
    char buffer[hostNameLength + 1] = {};
    if (::gethostname(buffer, hostNameLength) != 0)
        return std::nullopt;
    return QByteArray(buffer, qsizetype(::strnlen(buffer, hostNameLength)));
}

class SystemSocketLayer final : public SocketLayer {
public:
    // The requested version is ignored; the answer is always 1.1.
    int WSAStartup(quint16, WsaData &data) override
    {
        // There is no library to start; the answer is that of a Windows Sockets 1.1 library.
        data.wVersion = qint16(version11);
        data.wHighVersion = qint16(version11);
        data.iMaxSockets = socketLimit();
        // No datagram limit is reported.
        data.iMaxUdpDg = 0;
        return 0;
    }

    int gethostname(QByteArray &name) override
    {
        const auto own = ownHostName();
        if (!own) {
            // Keeps gethostname's errno for WSAGetLastError.
            lastError_ = errno;
            return SOCKET_ERROR;
        }
        name = *own;
        return 0;
    }

    int WSAGetLastError() override { return lastError_; }

    std::optional<HostEntry> gethostbyname(const QByteArray &name) override
    {
        const auto own = ownHostName();
        // Host names match without regard to case, so the own name in capitals still counts as the
        // own name.
        const bool isOwn = own && own->compare(name, Qt::CaseInsensitive) == 0;
        const QList<QByteArray> interfaces = isOwn ? upInterfaceAddresses() : QList<QByteArray>();
        std::optional<QList<QByteArray>> resolved;
        // For the own name with interfaces that are up, the resolver is never asked.
        if (interfaces.isEmpty()) {
            resolved = resolve(name);
            if (!resolved) {
                // Resolver failures are reported with the Windows not-found code, not an errno.
                lastError_ = hostNotFound;
                return std::nullopt;
            }
        }
        HostEntry entry;
        entry.addressLength = 4;
        entry.addresses = ownHostAddresses(interfaces, resolved.value_or(QList<QByteArray>()));
        return entry;
    }

private:
    // Set only when a call fails; a later success leaves the old code in place.
    int lastError_ = 0;
};

} // namespace

qint16 socketCountFor(quint64 openFiles)
{
    // A limit of 1024 gives 1024, while 1048576 is cut to 32767.
    return qint16(std::min<quint64>(openFiles, std::numeric_limits<qint16>::max()));
}

QList<QByteArray> ownHostAddresses(const QList<QByteArray> &upInterfaces, const QList<QByteArray> &resolved)
{
    // Interface addresses, when there are any, replace the resolved ones entirely rather than
    // being merged with them.
    QList<QByteArray> addresses = upInterfaces.isEmpty() ? resolved : upInterfaces;
    addresses.removeIf(isLoopback);
    return addresses;
}

SocketLayer &systemSocketLayer()
{
    // Built on first use and shared by every caller, lastError_ included.
    static SystemSocketLayer layer;
    return layer;
}

} // namespace ipupdate
