#pragma once

#include "ipupdate/notice/noticepolicy.h"
#include "ipupdate/provider/providerrule.h"
#include "ipupdate/provider/sending.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <utility>

namespace ipupdate {

// What a send gave the provider, and how and where it went: a change of any of it, of either
// address too, is a send of its own.
struct Submission {
    // The account, the addresses and the host name; its password is always empty, as the record
    // never holds it.
    Sending sending;
    // The settings' protocol value and the provider's address that it went to.
    QString protocol = {};
    QString provider = {};

    bool operator==(const Submission &) const = default;
};

// What the unattended update keeps between runs: the last send the provider took, and the sends
// that failed since, so that a wrong password does not knock at the provider's door every ten
// minutes until it blocks the account. Never the password, nor anything made from it.
struct UpdateRecord {
    Submission sent;
    QDateTime sentAt;     // invalid when nothing was ever taken
    Submission failing;   // what the failures in a row were sending
    int failures = 0;
    QDateTime failedAt;
    // The provider's code after which nothing is sent until the settings change (badauth …),
    // and when it came; empty when there is none.
    QString stoppedBy;
    QDateTime stoppedAt;
    // Why the provider asked to be left alone after the last failure (911, dnserr, an HTTP 5xx
    // status); empty when it did not.
    QString trouble;
    // Before when a DNS host that limits its callers asked not to be called again; invalid when
    // none asked.
    QDateTime retryAt;
    // What the unattended runs told the desktop, and what they owe it.
    NoticeState notices;

    void succeeded(const Submission &submission, const QDateTime &at);
    // A failure; `rule` is what the provider's answer asks of the next sends, `reason` the
    // answer's code (or HTTP status) that the later runs name.
    void failed(const Submission &submission, const QDateTime &at, NicRule rule = NicRule::None,
                const QString &reason = {});

    // The code that stops every send now: there was one, and the settings have not been saved
    // since. Empty otherwise.
    QString stopReason(const QDateTime &settingsSaved) const;
    // Until when any send waits after the provider's trouble: half an hour after it, doubling
    // with each further failure in a row up to a day. Invalid when it need not wait.
    QDateTime troubleEnds() const;

    // Whether `submission` is the one last taken, less than `maxAgeDays` before `at`.
    bool isFresh(const Submission &submission, const QDateTime &at, int maxAgeDays) const;

    // Until when a send of `submission` waits after failing: after 3 failures in a row, an hour,
    // doubling with each further one up to a day. Invalid when it need not wait, also once the
    // settings were saved after the last failure (the user may have mended the password).
    QDateTime waitEnds(const Submission &submission, const QDateTime &settingsSaved) const;

    // The next moment at `clock` or later when the record lets `submission` go out again by
    // itself: the end of a wait, or the day it is sent again so that the provider keeps it.
    // Invalid while a stop rule holds every send, or when nothing but a change would send.
    QDateTime nextDue(const Submission &submission, const QDateTime &clock, const QDateTime &settingsSaved,
                      int maxAgeDays) const;

    // The record as the lines of its file, and back; lines not understood are left out.
    QByteArray toText() const;
    static UpdateRecord fromText(const QByteArray &text);

private:
    // The file's keys for the record's texts and times; the address first, as older files had it.
    std::array<std::pair<const char *, QString *>, 18> texts();
    std::array<std::pair<const char *, QDateTime *>, 4> times();
    std::array<std::pair<const char *, int *>, 2> counts();
};

} // namespace ipupdate
