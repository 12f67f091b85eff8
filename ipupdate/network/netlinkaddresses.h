#pragma once

#include "ipupdate/network/ipv6choice.h"

#include <QByteArrayView>

namespace ipupdate {

// What one reply of the kernel to an address dump held.
struct AddressDumpPart {
    QList<Ipv6Record> records;
    // The kernel said the dump is complete.
    bool done = false;
    // The kernel's error code (positive), or 0.
    int error = 0;
    // The reply does not hold together: a length runs past its end.
    bool malformed = false;
};

// Reads the IPv6 address messages of one reply to the dump request numbered `sequence`;
// messages of other requests are left out. Lengths are checked before anything is read.
AddressDumpPart readAddressDump(QByteArrayView reply, quint32 sequence);

// This machine's global IPv6 address, from the kernel's list of addresses with their flags,
// chosen as chooseIpv6Address does.
ChosenIpv6 findGlobalIpv6Address();

// The kernel's list of IPv6 addresses that findGlobalIpv6Address chooses from, or the failure
// line when it cannot be read.
struct KernelIpv6List {
    QList<Ipv6Record> records;
    QString failure;
};
KernelIpv6List kernelIpv6Addresses();

} // namespace ipupdate
