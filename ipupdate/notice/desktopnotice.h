#pragma once

#include <QString>

namespace ipupdate {

// A notice on the user's desktop: its title line and the line beneath.
struct DesktopNotice {
    QString summary;
    QString body;

    bool operator==(const DesktopNotice &) const = default;
};

// Shows `notice` through the notification service on the session bus, and returns once the
// service has it, so that a run may end right after; never waits more than two seconds for it.
// Without a session bus, or with no service on it, nothing is shown and nothing is said: the
// notice is a courtesy, never a reason for the run to fail.
void showDesktopNotice(const DesktopNotice &notice);

} // namespace ipupdate
