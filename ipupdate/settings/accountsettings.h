#pragma once

#include "ipupdate/settings/setini.h"

#include <QString>

#include <optional>

namespace ipupdate {

// The account's section, the key of the check page's address that the user adds by hand, and
// the key of the provider's page address, as they stand in the file: the messages that tell the
// user what to write name them too.
inline const QString accountSection = QStringLiteral("myset");
inline const QString usernameKey = QStringLiteral("username");
inline const QString domainKey = QStringLiteral("domain");
inline const QString passwordKey = QStringLiteral("password");
inline const QString addressUrlKey = QStringLiteral("addressurl");
inline const QString providerUrlKey = QStringLiteral("providerurl");
// How the provider is spoken to, and the full host name that the update protocol updates.
inline const QString protocolKey = QStringLiteral("protocol");
inline const QString hostnameKey = QStringLiteral("hostname");
// Which of this machine's addresses are registered: ipv4, ipv6 or both.
inline const QString familyKey = QStringLiteral("family");
// For the DNS hosts' APIs: the zone that holds the host name, and the TTL of a record created.
inline const QString zoneKey = QStringLiteral("zone");
inline const QString ttlKey = QStringLiteral("ttl");
// Whether the unattended update tells the desktop when it fails and recovers: "no" turns it off.
inline const QString notifyKey = QStringLiteral("notify");

// The user's account at the provider as the settings file keeps it: one section, three keys,
// and the address check page that the user may add by hand.
struct AccountSettings {
    QString username;
    QString domain;
    QString password;
    // Read only: Ostrand never writes or removes it, so a save leaves the user's line alone.
    QString addressUrl = {};
    // The provider's page address, none when the key is not in the file (an empty line is a value).
    // The account's save leaves it alone; saveProviderSettings stores it.
    std::optional<QString> providerUrl = {};
    // How the provider is spoken to, none when the key is not in the file; the account's save
    // leaves it alone, as it does the host name.
    std::optional<QString> protocol = {};
    // The full host name to update, none when the key is not in the file.
    std::optional<QString> hostname = {};
    // Which addresses are registered, none when the key is not in the file. Read only, as the
    // check page's address is.
    std::optional<QString> family = {};
    // The zone at a DNS host, none when the key is not in the file; saveProviderSettings stores it.
    std::optional<QString> zone = {};
    // The TTL of a record that an update creates at a DNS host, none when the key is not in the
    // file. Read only.
    std::optional<QString> ttl = {};
    // Whether desktop notices are told, none when the key is not in the file. Read only.
    std::optional<QString> notify = {};

    // The values stored in `file`; the empty text for each one missing.
    static AccountSettings read(const QString &file);
    // Stores the three account values in one replace of `file`, all of them or none; the password as a
    // secret.
    [[nodiscard]] SaveResult save(const QString &file) const;
};

// Stores how the provider is spoken to, its address, the host name to update and the zone in
// `file`, all in one replace. An empty zone is written only over a zone line already there, so
// a file without one keeps its bytes.
[[nodiscard]] SaveResult saveProviderSettings(const QString &protocol, const QString &address, const QString &hostname,
                                              const QString &zone, const QString &file);

} // namespace ipupdate
