#include "ipupdate/network/addresswatch.h"

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ipupdate {
namespace {

// Room for any one datagram of the kernel's: it keeps each below 32 KiB.
constexpr qsizetype datagramRoom = 64 * 1024;
constexpr qsizetype headerLength = NLMSG_HDRLEN;

template<typename T>
bool holds(QByteArrayView bytes, qsizetype offset)
{
    return offset >= 0 && bytes.size() - offset >= qsizetype(sizeof(T));
}

// The value at `offset`, which the caller has checked lies within `bytes`; copied, as kernel
// data in a byte buffer need not be aligned for T.
template<typename T>
T valueAt(QByteArrayView bytes, qsizetype offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

bool isAddressChange(QByteArrayView message)
{
    if (!holds<ifaddrmsg>(message, headerLength))
        return true;
    const auto family = valueAt<ifaddrmsg>(message, headerLength).ifa_family;
    return family == AF_INET || family == AF_INET6;
}

} // namespace

bool holdsAddressChange(QByteArrayView datagram)
{
    qsizetype at = 0;
    while (at < datagram.size()) {
        if (!holds<nlmsghdr>(datagram, at))
            return true;
        const auto header = valueAt<nlmsghdr>(datagram, at);
        if (header.nlmsg_len < headerLength || header.nlmsg_len > quint64(datagram.size() - at))
            return true;
        const bool addressMessage = header.nlmsg_type == RTM_NEWADDR || header.nlmsg_type == RTM_DELADDR;
        if (addressMessage && isAddressChange(datagram.sliced(at, header.nlmsg_len)))
            return true;
        at += std::min<qsizetype>(NLMSG_ALIGN(header.nlmsg_len), datagram.size() - at);
    }
    return false;
}

AddressWatch::AddressWatch(QObject *parent)
    : QObject(parent)
    , m_socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE))
{
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (!m_socket || ::bind(m_socket.get(), reinterpret_cast<sockaddr *>(&groups), sizeof groups) != 0) {
        m_failure = QStringLiteral("无法跟随本机地址的变化：%1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_buffer.resize(datagramRoom);
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &AddressWatch::readPending);
}

void AddressWatch::readPending()
{
    bool changed = false;
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        const ssize_t length = ::recvfrom(m_socket.get(), m_buffer.data(), size_t(m_buffer.size()), MSG_TRUNC,
                                          reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (length < 0 && errno == EINTR)
            continue;
        // The queue ran full and the kernel dropped what did not fit: what changed is not known,
        // only that something did. The socket goes on with the messages that follow.
        if (length < 0 && errno == ENOBUFS) {
            changed = true;
            continue;
        }
        // Nothing more is waiting.
        if (length < 0)
            break;
        // Only the kernel's own messages count.
        if (from.nl_pid != 0)
            continue;
        if (length > m_buffer.size() || holdsAddressChange(QByteArrayView(m_buffer.constData(), length)))
            changed = true;
    }
    if (changed)
        emit addressesChanged();
}

} // namespace ipupdate
