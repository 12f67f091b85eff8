#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {
namespace {

const QString section = QStringLiteral("myset");
const QString usernameKey = QStringLiteral("username");
const QString domainKey = QStringLiteral("domain");
const QString passwordKey = QStringLiteral("password");
const QString addressUrlKey = QStringLiteral("addressurl");

} // namespace

AccountSettings AccountSettings::read(const QString &file)
{
    return {ReadSetting(section, usernameKey, file), ReadSetting(section, domainKey, file),
            ReadSetting(section, passwordKey, file), ReadSetting(section, addressUrlKey, file)};
}

SaveResult AccountSettings::save(const QString &file) const
{
    return writeSettings(section, {{usernameKey, username}, {domainKey, domain}, {passwordKey, password, true}},
                         file);
}

} // namespace ipupdate
