/*
 * Reads this machine's IPv6 addresses straight from the kernel over a route netlink socket.
 * kernelIpv6Addresses sends one dump request and reads datagrams until the dump ends.
 * readAddressDump splits each datagram into messages, and readAddressMessage reads the attributes
 * of each address message. Records are gathered across datagrams. Any bad length, kernel error or
 * socket failure turns into a single failure line instead of a partial list. findGlobalIpv6Address
 * hands the records to chooseIpv6Address.
 */
#include "ipupdate/network/netlinkaddresses.h"

#include "ipupdate/settings/filedescriptors.h"

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace ipupdate {
namespace {

// The request carries this number. Replies with any other sequence are stepped over, not read.
constexpr quint32 dumpSequence = 1;
// Room for any one reply of a dump: the kernel keeps each below 32 KiB.
constexpr qsizetype replyRoom = 64 * 1024;
// The header length already rounded up to the netlink alignment; the message body starts here.
constexpr qsizetype headerLength = NLMSG_HDRLEN;
// The aligned size of an attribute header; an attribute's payload starts this far into it.
constexpr qsizetype attributeHeaderLength = RTA_LENGTH(0);

// The value at `offset`, which the caller has checked lies within `bytes`. Copied, as kernel
// data in a byte buffer need not be aligned for T.
template<typename T>
T valueAt(QByteArrayView bytes, qsizetype offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Writing the test as size minus offset avoids overflow in offset plus size. For a 20-byte view
// and a 4-byte T, offset 16 holds and offset 17 does not.
template<typename T>
bool holds(QByteArrayView bytes, qsizetype offset)
{
    return offset >= 0 && bytes.size() - offset >= qsizetype(sizeof(T));
}

// Adds the record of one RTM_NEWADDR message, `message` being exactly that message.
void readAddressMessage(QByteArrayView message, AddressDumpPart &part)
{
    // A message too short for its address header makes the whole reply malformed.
    if (!holds<ifaddrmsg>(message, headerLength)) {
        part.malformed = true;
        return;
    }
    const auto info = valueAt<ifaddrmsg>(message, headerLength);
    // Messages of other families are skipped quietly; they do not make the reply malformed.
    if (info.ifa_family != AF_INET6)
        return;

    Ipv6Record record;
    // Starts from the 8-bit flags field; a later IFA_FLAGS attribute overwrites it.
    record.flags = info.ifa_flags;
    std::optional<QByteArrayView> address;
    std::optional<QByteArrayView> local;
    // The attributes follow the header and the address header, each rounded up to the alignment.
    qsizetype at = headerLength + qsizetype(NLMSG_ALIGN(sizeof(ifaddrmsg)));
    while (at < message.size()) {
        if (!holds<rtattr>(message, at)) {
            part.malformed = true;
            return;
        }
        const auto attribute = valueAt<rtattr>(message, at);
        // An rta_len below the attribute header would never move `at` forward, and one past the
        // message end would read beyond it; either makes the reply malformed.
        if (attribute.rta_len < attributeHeaderLength || attribute.rta_len > message.size() - at) {
            part.malformed = true;
            return;
        }
        // The payload is rta_len minus the header. Alignment padding is not part of it.
        const QByteArrayView payload = message.sliced(at + attributeHeaderLength, attribute.rta_len - attributeHeaderLength);
        switch (attribute.rta_type) {
        case IFA_ADDRESS: address = payload; break;
        // Set for an address with a peer, where IFA_ADDRESS is the peer's.
        case IFA_LOCAL: local = payload; break;
        // The full 32 bits of flags; the message's own field holds only the low 8.
        case IFA_FLAGS:
            // A payload too short for 32 bits is ignored, and the 8-bit flags stay.
            if (holds<quint32>(payload, 0))
                record.flags = valueAt<quint32>(payload, 0);
            break;
        case IFA_CACHEINFO:
            if (holds<ifa_cacheinfo>(payload, 0))
                record.preferredLifetime = valueAt<ifa_cacheinfo>(payload, 0).ifa_prefered;
            break;
        default: break;
        }
        // Steps by the aligned length, capped at what is left. An rta_len of 6 with only 6 bytes
        // left aligns to 8, so the cap moves `at` to the end and the loop stops.
        at += std::min<qsizetype>(RTA_ALIGN(attribute.rta_len), message.size() - at);
    }

    // IFA_LOCAL wins because, for an address with a peer, IFA_ADDRESS names the peer.
    const std::optional<QByteArrayView> own = local ? local : address;
    // A message with neither attribute is dropped without marking the reply malformed.
    if (!own)
        return;
    // An IPv6 address is exactly 16 bytes; any other size is malformed.
    if (own->size() != qsizetype(sizeof(Q_IPV6ADDR))) {
        part.malformed = true;
        return;
    }
    record.address.setAddress(reinterpret_cast<const quint8 *>(own->data()));
    part.records.append(record);
}

// The error code that ends a dump, from the int after a message's header: positive, or 0.
int endingError(QByteArrayView message)
{
    // Both NLMSG_DONE and NLMSG_ERROR carry an int after the header, a negated errno such as -22.
    // Negating gives 22. A value of 0 or a positive one gives 0, and so does a message too short
    // to hold it.
    return holds<int>(message, headerLength) ? std::max(0, -valueAt<int>(message, headerLength)) : 0;
}

KernelIpv6List unreadable(const QString &why)
{
    return {{}, unreadableIpv6List(why)};
}

KernelIpv6List systemError(int code)
{
    // The failure text is the system's description of the errno.
    return unreadable(QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

AddressDumpPart readAddressDump(QByteArrayView reply, quint32 sequence)
{
    AddressDumpPart part;
    qsizetype at = 0;
    // The walk stops at the end of the dump, so anything after it in the same datagram is ignored.
    // It also stops at the first bad length.
    while (at < reply.size() && !part.done && !part.malformed) {
        if (!holds<nlmsghdr>(reply, at)) {
            part.malformed = true;
            break;
        }
        const auto header = valueAt<nlmsghdr>(reply, at);
        // The same guard as for attributes: a length below the header would loop forever, and one
        // past the datagram would overrun it.
        if (header.nlmsg_len < headerLength || header.nlmsg_len > quint64(reply.size() - at)) {
            part.malformed = true;
            break;
        }
        const QByteArrayView message = reply.sliced(at, header.nlmsg_len);
        // Messages of another sequence are still stepped over by their length.
        if (header.nlmsg_seq == sequence) {
            switch (header.nlmsg_type) {
            case RTM_NEWADDR: readAddressMessage(message, part); break;
            case NLMSG_DONE:
            case NLMSG_ERROR:
                // An NLMSG_ERROR with code 0 also ends the dump, with no error.
                part.error = endingError(message);
                part.done = true;
                break;
            default: break;
            }
        }
        at += std::min<qsizetype>(NLMSG_ALIGN(header.nlmsg_len), reply.size() - at);
    }
    return part;
}

KernelIpv6List kernelIpv6Addresses()
{
    // SOCK_CLOEXEC keeps the socket out of any program this process starts.
    const Fd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!socket)
        return systemError(errno);
    // The kernel answers at once; the wait only keeps a start-up from hanging if it never does.
    const timeval wait{5, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    // The request is a netlink header followed by an address header. Zero-initialising it leaves
    // every unused field and the padding at 0.
    struct {
        nlmsghdr header;
        ifaddrmsg info;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETADDR;
    // NLM_F_DUMP asks for every address rather than one. The family below limits the dump to IPv6.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = dumpSequence;
    request.info.ifa_family = AF_INET6;
    // A zeroed netlink address has nl_pid 0, which sends the request to the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0)
        return systemError(errno);

    KernelIpv6List list;
    // One buffer is reused for every datagram of the dump.
    QByteArray reply(replyRoom, Qt::Uninitialized);
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        // With MSG_TRUNC the call returns the datagram's full length even when it did not fit. A
        // length above the buffer size therefore shows truncation instead of being read as a short
        // reply.
        const ssize_t length = ::recvfrom(socket.get(), reply.data(), size_t(reply.size()), MSG_TRUNC,
                                          reinterpret_cast<sockaddr *>(&from), &fromLength);
        // A signal before any data arrived is retried. The receive timeout ends the wait with an
        // error, which becomes the failure line.
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            return systemError(errno);
        if (length > reply.size())
            return unreadable(QStringLiteral("内核的回答太长"));
        // Only the kernel's own answer counts.
        if (from.nl_pid != 0)
            continue;
        // Only the bytes actually received are parsed.
        const AddressDumpPart part = readAddressDump(QByteArrayView(reply.constData(), length), dumpSequence);
        if (part.malformed)
            return unreadable(QStringLiteral("内核的回答格式不对"));
        if (part.error != 0)
            return systemError(part.error);
        // A dump can span several datagrams, so records from each are appended until the end
        // message arrives.
        list.records += part.records;
        if (part.done)
            return list;
    }
}

ChosenIpv6 findGlobalIpv6Address()
{
    const KernelIpv6List list = kernelIpv6Addresses();
    // A read failure passes through with no address and temporary false.
    if (!list.failure.isEmpty())
        return {{}, false, list.failure};
    return chooseIpv6Address(list.records);
}

} // namespace ipupdate
