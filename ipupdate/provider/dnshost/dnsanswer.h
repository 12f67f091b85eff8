#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"
#include "ipupdate/provider/providerrule.h"

#include <QDateTime>
#include <QStringList>

#include <chrono>

// What a host's refusal means for the user and for the unattended sends that follow it.
namespace ipupdate {

// When a host asks for no sends for a while and names no time.
constexpr std::chrono::seconds defaultRetryAfter{5 * 60};
// The most of a host's own words that a message keeps.
constexpr qsizetype hostWordsLimit = 300;

struct DnsVerdict {
    QString words; // one line for the user, with the host's code and message
    NicRule rule = NicRule::None;
    // When above zero, the host asked for no sends for this long.
    std::chrono::seconds retryAfter{0};
};

// The verdict on `fault`, a kind other than None, in the answer `reply` to a request sent at
// `now`, for the record of `zone`.
DnsVerdict verdictOf(const HostFault &fault, const HttpReply &reply, const QDateTime &now, const QString &zone);

// `text` with every piece of `hidden` (secrets, key ids, signatures) taken out, so that
// whatever a host or a client echoes, the user's message and the record never hold them.
QString withoutCredentials(QString text, const QStringList &hidden);

} // namespace ipupdate
