#pragma once

#include "ipupdate/network/socketlayer.h"

#include <QString>

namespace ipupdate {

// What the address discovery found: this machine's IPv4 address in dotted form, or the message
// that says why it could not look. Both are empty when the machine lists no address at all.
struct DiscoveredAddress {
    QString dotted;
    QString failure;
};

// Asks the socket library for this machine's host name and its host record, and walks the
// record's addresses as chooseAddress does.
DiscoveredAddress findLocalAddress(SocketLayer &layer);

} // namespace ipupdate
