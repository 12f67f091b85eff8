#pragma once

#include "ipupdate/network/ipv6choice.h"
#include "ipupdate/provider/providerchoice.h"

#include <QString>
#include <QStringList>

namespace ipupdate {

// The line that says the internet cannot reach `address`, a local or reserved address, and how
// to have the public one registered instead.
QString notPublicWarning(const QString &address);

// The addresses that an update sends, as far as they are known: the IPv4 address that the
// discovery found on this machine and, when the settings name a check page, what that page saw;
// the machine's global IPv6 address when the settings' family asks for it.
struct SendAddress {
    // This machine's address; empty when none was found.
    QString local;
    // The public address that the check page saw; empty until it has answered with one.
    QString checked;
    // Why the check page gave no public address; empty when it did, or when there is none.
    QString checkFailure;
    // The check page has been asked and has not answered yet.
    bool checking = false;
    // Which of the addresses are sent.
    AddressFamily family = AddressFamily::Ipv4;
    // This machine's global IPv6 address, or why there is none; looked for only when the family
    // sends it. It has no NAT in front of it: no check page is asked about it.
    ChosenIpv6 global6 = {};

    // The IPv4 address a submission sends: what the check page saw, or else this machine's own.
    const QString &dotted() const { return checked.isEmpty() ? local : checked; }
    // The IPv4 and the IPv6 address that a send carries; each empty when the family leaves it out.
    QString ipv4Sent() const;
    QString ipv6Sent() const;
    // Every address that a send carries, as the user reads it: "58.1.2.3 和 2409:8a00::10".
    QString shown() const;
    // Why nothing can be sent: the family needs an IPv6 address and none was found. Empty when
    // nothing is missing.
    QString missing() const;
    // The lines that the user should read beside the outcome of a send: that the check page
    // failed, why, and that the local address went instead, or that the IPv4 address is not a
    // public one; that the IPv6 address is a temporary one that will change. Empty when there is
    // nothing to say or no address to send.
    QString note() const;
};

} // namespace ipupdate
