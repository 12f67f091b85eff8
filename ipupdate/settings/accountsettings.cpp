#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {
namespace {

const QString usernameKey = QStringLiteral("username");
const QString domainKey = QStringLiteral("domain");
const QString passwordKey = QStringLiteral("password");

} // namespace

AccountSettings AccountSettings::read(const QString &file)
{
    // One read, so all the values come from one and the same file.
    const QByteArray bytes = readSettingsFile(file).value_or(QByteArray());
    const auto value = [&bytes](const QString &key) { return readSettingFromBytes(bytes, accountSection, key); };
    // The program's own keys are read whole: a cut address or host name would be another one.
    const auto whole = [&bytes](const QString &key) { return readWholeSettingFromBytes(bytes, accountSection, key); };
    const auto optional = [&](const QString &key) {
        return holdsSetting(bytes, accountSection, key) ? std::optional(whole(key)) : std::nullopt;
    };
    return {value(usernameKey),        value(domainKey),     value(passwordKey),   whole(addressUrlKey),
            optional(providerUrlKey), optional(protocolKey), optional(hostnameKey), optional(familyKey)};
}

SaveResult AccountSettings::save(const QString &file) const
{
    return writeSettings(accountSection, {{usernameKey, username}, {domainKey, domain}, {passwordKey, password, true}},
                         file);
}

SaveResult saveProviderSettings(const QString &protocol, const QString &address, const QString &hostname,
                                const QString &file)
{
    return writeSettings(accountSection, {{protocolKey, protocol}, {providerUrlKey, address}, {hostnameKey, hostname}},
                         file);
}

} // namespace ipupdate
