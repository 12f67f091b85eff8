#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace ipupdate {

// One IPv6 address of this machine as the kernel lists it.
struct Ipv6Record {
    static constexpr quint32 infiniteLifetime = 0xFFFFFFFF;

    QHostAddress address;
    // The kernel's IFA_F_* flags of the address.
    quint32 flags = 0;
    // Seconds for which the address stays preferred; infiniteLifetime for one that does not age.
    quint32 preferredLifetime = infiniteLifetime;
};

// The IPv6 address to register, or why there is none.
struct ChosenIpv6 {
    // Empty when no address fits.
    QString address;
    // A privacy address: the kernel replaces it after a while.
    bool temporary = false;
    // Why no address fits, what was seen and why each was passed over; empty when one does.
    QString failure;

    // The line that says the chosen address will change; empty when it is not temporary.
    QString note() const;
};

// The stable global address among `records`: a global unicast address (2000::/3, outside the
// documentation, Teredo and IPv4-mapped ranges) that is neither deprecated, tentative nor
// failed its duplicate check. Static addresses come first, then the longest preferred
// lifetime, ties by the address itself, so that the same list always gives the same address.
// A temporary address is chosen only when nothing else is left.
ChosenIpv6 chooseIpv6Address(const QList<Ipv6Record> &records);

// The failure line when the kernel's list could not be read: `why` says what went wrong.
QString unreadableIpv6List(const QString &why);

} // namespace ipupdate
