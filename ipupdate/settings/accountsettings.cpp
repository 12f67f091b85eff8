#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {

AccountSettings AccountSettings::read(const QString &file)
{
    // One read, so all the values come from one and the same file.
    const QByteArray bytes = readSettingsFile(file).value_or(QByteArray());
    // Every value is read whole: a cut password, address or host name would be another one, and
    // the provider would refuse it without saying why.
    const auto whole = [&bytes](const QString &key) { return readWholeSettingFromBytes(bytes, accountSection, key); };
    const auto optional = [&](const QString &key) {
        return holdsSetting(bytes, accountSection, key) ? std::optional(whole(key)) : std::nullopt;
    };
    return {whole(usernameKey),        whole(domainKey),     whole(passwordKey),   whole(addressUrlKey),
            optional(providerUrlKey), optional(protocolKey), optional(hostnameKey), optional(familyKey),
            optional(zoneKey),        optional(ttlKey),      optional(notifyKey)};
}

SaveResult AccountSettings::save(const QString &file) const
{
    return writeSettings(accountSection, {{usernameKey, username}, {domainKey, domain}, {passwordKey, password, true}},
                         file);
}

SaveResult saveProviderSettings(const QString &protocol, const QString &address, const QString &hostname,
                                const QString &zone, const QString &file)
{
    QList<Setting> settings = {{protocolKey, protocol}, {providerUrlKey, address}, {hostnameKey, hostname}};
    if (!zone.isEmpty() || holdsSetting(readSettingsFile(file).value_or(QByteArray()), accountSection, zoneKey))
        settings += {zoneKey, zone};
    return writeSettings(accountSection, settings, file);
}

} // namespace ipupdate
