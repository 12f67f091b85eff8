#pragma once

#include <QString>

namespace ipupdate {

// What one send gives the provider, whatever its kind: the account as the window's fields or the
// settings hold it, the addresses to register and the full host name to update. The record of
// sends keeps the same, its password left out.
struct Sending {
    QString username;
    QString domain;
    QString password;
    // The IPv4 address; empty when only the IPv6 one is registered.
    QString ipv4 = {};
    // The IPv6 address; empty when it is not registered.
    QString ipv6 = {};
    // The full host name that the update protocol updates; empty for the form, which names the
    // account and the domain instead.
    QString hostname = {};

    bool operator==(const Sending &) const = default;
};

} // namespace ipupdate
