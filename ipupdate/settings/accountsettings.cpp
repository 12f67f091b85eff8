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
    // The addresses are the program's own keys, read whole: a cut one would be another address.
    const auto address = [&bytes](const QString &key) { return readWholeSettingFromBytes(bytes, accountSection, key); };
    const std::optional<QString> providerUrl = holdsSetting(bytes, accountSection, providerUrlKey)
                                                   ? std::optional(address(providerUrlKey))
                                                   : std::nullopt;
    return {value(usernameKey), value(domainKey), value(passwordKey), address(addressUrlKey), providerUrl};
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
