/*
 * Sends address updates through a DNS host's API, with DnsUpdate doing the record work and one
 * HttpClient carrying its requests. The constructor fixes the protocol, zone and TTL from the
 * choice, and prepare sets the host's base address. Each send fills in the credentials and host
 * name, then hands one target per address to DnsUpdate. Each request goes out under the current
 * send's deadline, which is held in m_deadline. When DnsUpdate finishes, updated clears the
 * pending flag and combinedAnswer folds the per-record results into one answer.
 */
#include "ipupdate/update/dnshostprovider.h"

#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QTimer>

#include <algorithm>

namespace ipupdate {
namespace {

// An answer's head is a few lines; a listing of one name's records stays far below a MiB.
constexpr HttpClient::Limits hostLimits{16 * 1024, 1024 * 1024};

// Ranks rules so that the combined answer keeps the strictest one. A value outside the three cases
// ranks as None.
int strictness(NicRule rule)
{
    switch (rule) {
    case NicRule::None: return 0;
    case NicRule::Wait: return 1;
    case NicRule::Stop: return 2;
    }
    return 0;
}

} // namespace

DnsHostProvider::DnsHostProvider(const ProviderChoice &choice, QObject *parent)
    : ProviderKind(parent),
      m_update([this](const HttpRequest &request, std::function<void(const HttpReply &)> done) {
          // Every request of a send shares the send's one deadline.
          m_client.send(request, m_deadline, std::move(done));
      })
{
    // m_client is declared before m_update, so it already exists when the lambda above captures
    // this.
    m_client.setLimits(hostLimits);
    m_client.setRoute(HttpClient::Route::ProxyFromEnvironment);
    m_settings.protocol = choice.dnsHost;
    m_settings.zone = choice.zone;
    m_settings.ttl = choice.ttl;
    connect(&m_update, &DnsUpdate::finished, this, &DnsHostProvider::updated);
}

void DnsHostProvider::prepare(const ProviderAddress &provider)
{
    m_settings.base = provider.address;
    // Nothing to load: ready as soon as whoever waits for it listens.
    QTimer::singleShot(0, this, [this] { emit readied(); });
}

QUrl DnsHostProvider::origin() const
{
    return QUrl(originOf(m_settings.base));
}

void DnsHostProvider::send(const Sending &sending, Deadline deadline)
{
    if (m_awaiting)
        return;
    m_awaiting = true;
    m_deadline = deadline;
    // Protocol, zone and TTL come from the constructor and base from prepare; only the per-send
    // fields are set here.
    m_settings.hostname = sending.hostname;
    m_settings.username = sending.username;
    m_settings.password = sending.password;
    QList<DnsTarget> targets;
    if (!sending.ipv4.isEmpty())
        targets += {QStringLiteral("A"), sending.ipv4};
    if (!sending.ipv6.isEmpty())
        targets += {QStringLiteral("AAAA"), sending.ipv6};
    // The A and AAAA targets are added separately, so a send carries the same record types as the
    // addresses it has.
    m_update.start(m_settings, targets);
    emit submitted(SubmitOutcome::submitted());
}

void DnsHostProvider::sendOnceReady(const Sending &sending, Deadline deadline)
{
    send(sending, deadline);
}

void DnsHostProvider::updated(const QList<DnsResult> &results)
{
    // The flag is cleared before the signals, so a listener may start the next send from them.
    m_awaiting = false;
    emit readied();
    emit answered(combinedAnswer(results));
}

UpdateAnswer combinedAnswer(const QList<DnsResult> &results)
{
    // Success starts true only when there are results, so an empty list stays a failure with no
    // lines.
    UpdateAnswer answer{!results.isEmpty(), {}, NicRule::None, {}, std::chrono::seconds(0)};
    QStringList lines;
    for (const DnsResult &result : results) {
        lines += result.message;
        answer.succeeded = answer.succeeded && result.succeeded;
        // Example: an A result with None and an AAAA result with Wait and retryAfter 60 give Wait,
        // 60 seconds, and failure if either failed.
        if (strictness(result.rule) > strictness(answer.rule))
            answer.rule = result.rule;
        answer.retryAfter = std::max(answer.retryAfter, result.retryAfter);
        // The record keeps the first code that a host gave.
        if (answer.reason.isEmpty())
            answer.reason = result.reason;
    }
    const QString words = lines.join(u'\n');
    answer.message = answer.succeeded ? updateSucceeded(words) : updateFailed(words);
    return answer;
}

} // namespace ipupdate
