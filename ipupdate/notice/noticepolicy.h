#pragma once

#include "ipupdate/notice/desktopnotice.h"

#include <QString>

#include <optional>

namespace ipupdate {

// What the unattended runs keep between them to decide on notices; stored with the record of
// sends.
struct NoticeState {
    // The reason of the last run's failure, and how many runs in a row failed for it; empty and
    // 0 after a send that worked.
    QString failing;
    int failures = 0;
    // The failure the user was last told of; empty when none was told since the sends last
    // worked.
    QString noticed;

    bool operator==(const NoticeState &) const = default;
};

// How one unattended send ended.
struct SendOutcome {
    bool succeeded = false;
    // The provider refused the account or the host name, or named abuse: no send goes until the
    // user mends the settings.
    bool stops = false;
    // What tells one failure from another, such as the provider's answer code; never empty for
    // a failure.
    QString reason;
    // What the run says of the outcome, as the answer box shows it; the notice's body.
    QString message;
};

struct NoticeDecision {
    NoticeState next;
    std::optional<DesktopNotice> notice;
};

// A failure is told once the user must act (a stop) or once it has come three times in a row,
// so that a provider's passing trouble bothers no one; each failure once, not at every run,
// and a failure told is followed by word that the sends work again. `enabled` is the settings'
// notify key: when off, nothing is told, and nothing is owed later.
NoticeDecision decideNotice(const NoticeState &before, const SendOutcome &outcome, bool enabled);

} // namespace ipupdate
