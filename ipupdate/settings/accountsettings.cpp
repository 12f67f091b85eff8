#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {
namespace {

const QString usernameKey = QStringLiteral("username");
const QString domainKey = QStringLiteral("domain");
const QString passwordKey = QStringLiteral("password");

} // namespace

AccountSettings AccountSettings::read(const QString &file)
{
    // One read, so the five values come from one and the same file.
    const QByteArray bytes = readSettingsFile(file).value_or(QByteArray());
    const auto value = [&bytes](const QString &key) { return readSettingFromBytes(bytes, accountSection, key); };
    const std::optional<QString> providerUrl = holdsSetting(bytes, accountSection, providerUrlKey)
                                                   ? std::optional(value(providerUrlKey))
                                                   : std::nullopt;
    return {value(usernameKey), value(domainKey), value(passwordKey), value(addressUrlKey), providerUrl};
}

SaveResult AccountSettings::save(const QString &file) const
{
    return writeSettings(accountSection, {{usernameKey, username}, {domainKey, domain}, {passwordKey, password, true}},
                         file);
}

SaveResult saveProviderUrl(const QString &address, const QString &file)
{
    return writeSettings(accountSection, {{providerUrlKey, address}}, file);
}

} // namespace ipupdate
