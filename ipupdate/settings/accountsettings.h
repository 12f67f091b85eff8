#pragma once

#include "ipupdate/settings/setini.h"

#include <QString>

namespace ipupdate {

// The user's account at the provider as the settings file keeps it: one section, three keys.
struct AccountSettings {
    QString username;
    QString domain;
    QString password;

    // The three values stored in `file`; the empty text for each one missing.
    static AccountSettings read(const QString &file);
    // Stores the three values in one replace of `file`, all of them or none; the password as a
    // secret.
    [[nodiscard]] SaveResult save(const QString &file) const;
};

} // namespace ipupdate
