#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <utility>

namespace ipupdate {

// An address sent for an account.
struct Submission {
    QString address;
    QString username;
    QString domain;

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

    void succeeded(const Submission &submission, const QDateTime &at);
    void failed(const Submission &submission, const QDateTime &at);

    // Whether `submission` is the one last taken, less than `maxAgeDays` before `at`.
    bool isFresh(const Submission &submission, const QDateTime &at, int maxAgeDays) const;

    // Until when a send of `submission` waits after failing: after 3 failures in a row, an hour,
    // doubling with each further one up to a day. Invalid when it need not wait, also once the
    // settings were saved after the last failure (the user may have mended the password).
    QDateTime waitEnds(const Submission &submission, const QDateTime &settingsSaved) const;

    // The record as the lines of its file, and back; lines not understood are left out.
    QByteArray toText() const;
    static UpdateRecord fromText(const QByteArray &text);

private:
    // The file's keys for the record's texts and times; the address first, as older files had it.
    std::array<std::pair<const char *, QString *>, 6> texts();
    std::array<std::pair<const char *, QDateTime *>, 2> times();
};

} // namespace ipupdate
