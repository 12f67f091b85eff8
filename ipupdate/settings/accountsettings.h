#pragma once

#include "ipupdate/settings/setini.h"

#include <QString>

namespace ipupdate {

// The account's section, and the key of the check page's address that the user adds by hand,
// as they stand in the file: the messages that tell the user what to write name them too.
inline const QString accountSection = QStringLiteral("myset");
inline const QString addressUrlKey = QStringLiteral("addressurl");

// The user's account at the provider as the settings file keeps it: one section, three keys,
// and the address check page that the user may add by hand.
struct AccountSettings {
    QString username;
    QString domain;
    QString password;
    // Read only: Ostrand never writes or removes it, so a save leaves the user's line alone.
    QString addressUrl = {};

    // The values stored in `file`; the empty text for each one missing.
    static AccountSettings read(const QString &file);
    // Stores the three account values in one replace of `file`, all of them or none; the password as a
    // secret.
    [[nodiscard]] SaveResult save(const QString &file) const;
};

} // namespace ipupdate
