#pragma once

#include <QString>

#include <optional>

namespace ipupdate {

// What the unattended update last sent with success: the address, and the account it was sent
// for, so that a changed account is sent again. Never the password.
struct LastUpdate {
    QString address;
    QString username;
    QString domain;

    bool operator==(const LastUpdate &) const = default;
};

// Ostrand/last-update in the user's state folder: $XDG_STATE_HOME, by default ~/.local/state.
QString stateFilePath();

// The last update recorded in `file`; none when the file is missing or unreadable.
std::optional<LastUpdate> readLastUpdate(const QString &file);

// Records `update` in `file`, creating its folder; the file replaces the old one whole and is
// readable by its owner only. False when it could not be written.
[[nodiscard]] bool writeLastUpdate(const QString &file, const LastUpdate &update);

} // namespace ipupdate
