#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address of the provider's record-change page: the user's `providerurl` in [myset] of the
// settings file when it stands there, else the address this build names. The page receives the
// user's password, so only a web address proper is taken, and the rules below say when the
// password would cross the network in clear. No widgets, no network.
namespace ipupdate {

// An address judged as the provider's page: the address itself when it may be loaded, or why not.
struct ProviderAddress {
    QUrl address;    // empty when refused
    QString refusal; // for the user, naming providerurl; empty when accepted
    // The address is the one built in, not the user's providerurl: messages then say where to set it.
    bool builtIn = false;

    bool accepted() const { return refusal.isEmpty(); }
};

// Accepts `text` (blanks around it aside) only when it is an http or https address with a host
// and without a user name or password; a port, path and query may follow.
ProviderAddress judgeProviderAddress(const QString &text);

// "http://", the provider's host (optionally with ":port") and the record-change page's path.
QUrl providerPageAddress(const QString &host);

// The address this build names: OSTRAND_PROVIDER_URL when the build sets it, else
// providerPageAddress of OSTRAND_PROVIDER_HOST.
QString builtInProviderAddress();

// The address in use: `providerUrl`, the settings' value when the key stands in the file (a
// refused one loads nothing), else `builtIn`, the address the program names.
ProviderAddress providerAddressInUse(const std::optional<QString> &providerUrl,
                                     const QUrl &builtIn = QUrl(builtInProviderAddress()));

// Whether a password sent to `origin` crosses the network unencrypted: every http origin,
// loopback too.
bool isClearText(const QUrl &origin);

// The address as the page's field takes it: "http://" and the IPv4 address, or, without one,
// the IPv6 address in brackets as a web address writes it.
QString formFieldAddress(const QString &ipv4, const QString &ipv6);

} // namespace ipupdate
