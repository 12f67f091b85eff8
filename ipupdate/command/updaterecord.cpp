/*
 * Keeps the last submission the provider took and the streak of failures of one submission, and
 * stores them as key=value lines. succeeded clears the streak, and failed counts up only while the
 * same submission keeps failing. isFresh and waitEnds read these fields to decide whether a send
 * is skipped. toText and fromText both walk the tables from texts() and times(), so a key added
 * there is both written and read.
 */
#include "ipupdate/command/updaterecord.h"

#include <QList>

#include <algorithm>

namespace ipupdate {
namespace {

// The provider tolerates a few mistakes; after that each wait is twice the last, up to a day.
constexpr int failuresBeforeWaiting = 3;
constexpr qint64 firstWaitSeconds = 60 * 60;
constexpr qint64 longestWaitSeconds = 24 * 60 * 60;

QByteArray timeText(const QDateTime &time)
{
    // An invalid time is written as an empty value, which fromString reads back as invalid, so
    // "never" survives the round trip.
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
}

void UpdateRecord::failed(const Submission &submission, const QDateTime &at)
{
    // Example: A fails twice (2), then B fails once, and the count restarts at 1 for B.
    failures = failing == submission ? failures + 1 : 1;
    failing = submission;
    failedAt = at;
}

bool UpdateRecord::isFresh(const Submission &submission, const QDateTime &at, int maxAgeDays) const
{
    // Example: sent on day 0 with maxAgeDays 25, it is fresh on day 24 but not at exactly day 25,
    // since the comparison is strict.
    return sent == submission && sentAt.isValid() && sentAt.addDays(maxAgeDays) > at;
}

QDateTime UpdateRecord::waitEnds(const Submission &submission, const QDateTime &settingsSaved) const
{
    // No wait unless this same submission failed at least 3 times in a row at a known time, with
    // no settings save after the last failure.
    if (failing != submission || failures < failuresBeforeWaiting || !failedAt.isValid()
        || settingsSaved > failedAt)
        return {};
    // Example: 3 failures wait 1 h, 4 wait 2 h, 5 wait 4 h; at 8 the doubling reaches 32 h and is
    // capped to 24 h. The loop stops once a day is reached, so a huge count cannot overflow.
    qint64 wait = firstWaitSeconds;
    for (int extra = failures - failuresBeforeWaiting; extra > 0 && wait < longestWaitSeconds; --extra)
        wait *= 2;
    return failedAt.addSecs(std::min(wait, longestWaitSeconds));
}

QByteArray UpdateRecord::toText() const
{
    QByteArray text;
    // texts() and times() hand out pointers to fields and are not const, so this const method
    // walks a copy.
    UpdateRecord copy = *this;
    for (const auto &[key, value] : copy.texts())
        text += key + ('=' + value->toUtf8()) + '\n';
    for (const auto &[key, time] : copy.times())
        text += key + ('=' + timeText(*time)) + '\n';
    return text + "failures=" + QByteArray::number(failures) + '\n';
}

UpdateRecord UpdateRecord::fromText(const QByteArray &text)
{
    UpdateRecord record;
    const auto texts = record.texts();
    const auto times = record.times();
    for (const QByteArray &line : text.split('\n')) {
        // A line without '=' gives -1 here, and the whole line becomes the key; keys matching no
        // name are skipped, and a repeated key takes its last line's value.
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
        if (key == "failures")
            record.failures = std::max(0, value.toInt());
    }
    return record;
}

std::array<std::pair<const char *, QString *>, 6> UpdateRecord::texts()
{
    return {{{"address", &sent.address}, {"username", &sent.username}, {"domain", &sent.domain},
             {"failing-address", &failing.address}, {"failing-username", &failing.username},
             {"failing-domain", &failing.domain}}};
}

std::array<std::pair<const char *, QDateTime *>, 2> UpdateRecord::times()
{
    return {{{"sent", &sentAt}, {"failed", &failedAt}}};
}

} // namespace ipupdate
