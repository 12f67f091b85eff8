#pragma once

#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/accountsettings.h"

#include <QString>
#include <QUrl>

#include <optional>

// How the provider is spoken to, as the settings choose it: the record-change page's form, the
// update protocol that providers offer, or a DNS host's own API. No network.
namespace ipupdate {

enum class Protocol {
    Form,      // protocol=form, or no protocol line: the record-change page in a browser engine
    NicUpdate, // protocol=nicupdate: a GET of the update address with Basic credentials
    DnsHost,   // protocol=alidns, dnspod or cloudflare: the host's API changes the record itself
};

// Which of this machine's addresses an update registers.
enum class AddressFamily {
    Ipv4, // family=ipv4, or no family line
    Ipv6, // family=ipv6: the stable global IPv6 address
    Both, // family=both: both at once, which the form cannot carry
};

// The TTL of a record that an update creates at a DNS host when the settings name none.
inline constexpr int defaultTtl = 600;

// The settings' values of the protocol.
inline const QString formProtocol = QStringLiteral("form");
inline const QString nicUpdateProtocol = QStringLiteral("nicupdate");
QString protocolValue(Protocol protocol);

// The provider that the settings name, or why none can be used.
struct ProviderChoice {
    Protocol protocol = Protocol::Form;
    // The page's or the update address; its refusal is the choice's own when the protocol is
    // refused, or the protocol lacks the address it needs.
    ProviderAddress provider;
    // The hostname key's value; empty when the key is missing or empty, and the account's
    // domain is updated.
    QString hostname;
    AddressFamily family = AddressFamily::Ipv4;
    // For a DNS host: its protocol value, the zone key's value (empty: by the public suffix
    // list) and the TTL of a record that the update creates.
    QString dnsHost = {};
    QString zone = {};
    int ttl = defaultTtl;

    bool accepted() const { return provider.accepted(); }
    const QString &refusal() const { return provider.refusal; }
};

// The provider of `account`: the protocol of its protocol key, the address of its providerurl
// or else `builtIn` (for the form only: the built-in address is a form page) or the DNS host's
// own API, and the addresses of its family key (both not with the form: it has one address field).
ProviderChoice chooseProvider(const AccountSettings &account, const QUrl &builtIn = QUrl(builtInProviderAddress()));

// The full host name that the update protocol updates: `hostname` when it is not empty, else
// the account's domain, `username` and `domain` joined by a dot (`domain` may start with its
// own), or `username` alone without a domain.
QString hostnameToUpdate(const QString &hostname, const QString &username, const QString &domain);

// What the window's account fields mean to a DNS host, for their tooltips, by the host's own
// names; empty for the form and the update protocol, whose fields say it themselves.
QString usernameTip(const ProviderChoice &choice);
QString passwordTip(const ProviderChoice &choice);

// The example of a usual update address, as the messages and the dialog give it.
inline const QString exampleUpdateAddress = QStringLiteral("https://members.example.net/nic/update");

} // namespace ipupdate
