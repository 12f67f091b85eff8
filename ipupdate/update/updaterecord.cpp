/*
 * Keeps the unattended update's state between runs: the last submission that went through, the one
 * that keeps failing with its count, a stop the provider ordered and trouble it reported.
 * succeeded and failed change it after each send, and nextDue turns it into the next moment a send
 * may go. toText and fromText store it as key=value lines, and only fields listed in texts, times
 * or counts are saved.
 */
#include "ipupdate/update/updaterecord.h"

#include <QList>

#include <algorithm>

namespace ipupdate {
namespace {

// The provider tolerates a few mistakes; after that each wait is twice the last, up to a day.
constexpr int failuresBeforeWaiting = 3;
constexpr qint64 firstWaitSeconds = 60 * 60;
constexpr qint64 longestWaitSeconds = 24 * 60 * 60;
// The providers ask for at least half an hour after trouble on their side.
constexpr qint64 troubleWaitSeconds = 30 * 60;

// `first`, doubled for each of `doublings`, up to a day.
qint64 doubled(qint64 first, int doublings)
{
    // Example: doubled(3600, 2) gives 3600, 7200, 14400. The loop stops once a day is reached, and
    // min cuts the last doubling back to a day.
    qint64 wait = first;
    for (; doublings > 0 && wait < longestWaitSeconds; --doublings)
        wait *= 2;
    return std::min(wait, longestWaitSeconds);
}

QByteArray timeText(const QDateTime &time)
{
    // An invalid time is written empty and reads back invalid.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs).toUtf8() : QByteArray();
}

} // namespace

void UpdateRecord::succeeded(const Submission &submission, const QDateTime &at)
{
    sent = submission;
    sentAt = at;
    failing = {};
    failures = 0;
    failedAt = {};
    stoppedBy.clear();
    stoppedAt = {};
    trouble.clear();
}

void UpdateRecord::failed(const Submission &submission, const QDateTime &at, NicRule rule, const QString &reason)
{
    // Counts consecutive failures of the same submission; a different one starts again at 1.
    failures = failing == submission ? failures + 1 : 1;
    failing = submission;
    failedAt = at;
    // Trouble is replaced on every failure, while a stop stays until succeeded clears it.
    trouble = rule == NicRule::Wait ? reason : QString();
    if (rule == NicRule::Stop) {
        stoppedBy = reason;
        stoppedAt = at;
    }
}

QString UpdateRecord::stopReason(const QDateTime &settingsSaved) const
{
    // A stop holds until the settings are saved after it; a save at the same moment does not lift
    // it.
    return stoppedAt.isValid() && settingsSaved <= stoppedAt ? stoppedBy : QString();
}

QDateTime UpdateRecord::troubleEnds() const
{
    if (trouble.isEmpty() || !failedAt.isValid())
        return {};
    // Example: at the third failure the wait is 1800 × 4 seconds, two hours.
    return failedAt.addSecs(doubled(troubleWaitSeconds, failures - 1));
}

bool UpdateRecord::isFresh(const Submission &submission, const QDateTime &at, int maxAgeDays) const
{
    return sent == submission && sentAt.isValid() && sentAt.addDays(maxAgeDays) > at;
}

QDateTime UpdateRecord::waitEnds(const Submission &submission, const QDateTime &settingsSaved) const
{
    // There is no wait before the third failure of this submission, nor once the settings were
    // saved after the last failure.
    if (failing != submission || failures < failuresBeforeWaiting || !failedAt.isValid()
        || settingsSaved > failedAt)
        return {};
    // The third failure waits an hour, the fourth two, the fifth four, up to a day.
    return failedAt.addSecs(doubled(firstWaitSeconds, failures - failuresBeforeWaiting));
}

QDateTime UpdateRecord::nextDue(const Submission &submission, const QDateTime &clock, const QDateTime &settingsSaved,
                                int maxAgeDays) const
{
    if (!stopReason(settingsSaved).isEmpty())
        return {};
    QDateTime next;
    const QDateTime keepAlive = sent == submission && sentAt.isValid() ? sentAt.addDays(maxAgeDays) : QDateTime();
    // Takes the earliest valid moment not before clock; it returns invalid when all of them have
    // passed.
    for (const QDateTime &moment : {keepAlive, troubleEnds(), waitEnds(submission, settingsSaved), retryAt}) {
        if (moment.isValid() && moment >= clock && (!next.isValid() || moment < next))
            next = moment;
    }
    return next;
}

QByteArray UpdateRecord::toText() const
{
    QByteArray text;
    // texts, times and counts hand out non-const pointers, so this const method works on a copy.
    UpdateRecord copy = *this;
    for (const auto &[key, value] : copy.texts())
        text += key + ('=' + value->toUtf8()) + '\n';
    for (const auto &[key, time] : copy.times())
        text += key + ('=' + timeText(*time)) + '\n';
    for (const auto &[key, count] : copy.counts())
        text += key + ('=' + QByteArray::number(*count)) + '\n';
    return text;
}

UpdateRecord UpdateRecord::fromText(const QByteArray &text)
{
    UpdateRecord record;
    const auto texts = record.texts();
    const auto times = record.times();
    const auto counts = record.counts();
    for (const QByteArray &line : text.split('\n')) {
        // Lines whose key names no field, such as the empty one after the final newline, change
        // nothing.
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        for (const auto &[name, field] : texts) {
            if (key == name)
                *field = value;
        }
        for (const auto &[name, time] : times) {
            if (key == name)
                *time = QDateTime::fromString(value, Qt::ISODateWithMs);
        }
        for (const auto &[name, count] : counts) {
            if (key == name)
                *count = std::max(0, value.toInt());
        }
    }
    return record;
}

// Each entry ties a stored key to its field; the array size must match the number of entries.
std::array<std::pair<const char *, QString *>, 18> UpdateRecord::texts()
{
    return {{{"address", &sent.sending.ipv4}, {"username", &sent.sending.username}, {"domain", &sent.sending.domain},
             {"failing-address", &failing.sending.ipv4}, {"failing-username", &failing.sending.username},
             {"failing-domain", &failing.sending.domain}, {"protocol", &sent.protocol}, {"provider", &sent.provider},
             {"hostname", &sent.sending.hostname}, {"failing-protocol", &failing.protocol},
             {"failing-provider", &failing.provider}, {"failing-hostname", &failing.sending.hostname},
             {"stopped-by", &stoppedBy}, {"trouble", &trouble}, {"ipv6", &sent.sending.ipv6},
             {"failing-ipv6", &failing.sending.ipv6}, {"notice-failing", &notices.failing},
             {"notice-told", &notices.noticed}}};
}

std::array<std::pair<const char *, QDateTime *>, 4> UpdateRecord::times()
{
    return {{{"sent", &sentAt}, {"failed", &failedAt}, {"stopped", &stoppedAt}, {"retry-at", &retryAt}}};
}

std::array<std::pair<const char *, int *>, 2> UpdateRecord::counts()
{
    return {{{"failures", &failures}, {"notice-failures", &notices.failures}}};
}

} // namespace ipupdate
