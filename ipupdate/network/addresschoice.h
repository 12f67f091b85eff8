#pragma once

#include <QString>
#include <QStringList>

namespace ipupdate {

// Whether the internet can reach `dotted`: an IPv4 address outside the special-purpose ranges
// (private, carrier-shared, loopback, link-local, documentation, multicast, reserved).
bool isPublicAddress(const QString &dotted);

// The address to register from this machine's list, in the list's order: the first public
// one; when none is public, the first whose first byte is 101 to 255, else the last one.
// The empty text for an empty list.
QString chooseAddress(const QStringList &dotted);

} // namespace ipupdate
