/*
 * Updates each target record in turn at a DNS host's API. start() resolves the host and the name,
 * then next() sends either a zone lookup or a listing for the target at index m_results.size();
 * answered() reads the reply and either stores a result through succeed() or fail(), or hands the
 * records to listed(), which plans at most one write. Each stored result moves the index on, and
 * next() runs again until every target has a result, when finish() queues the finished signal.
 * m_sequence is raised on each start, each accepted answer and each finish, so callbacks left over
 * from an earlier step or run are ignored.
 */
#include "ipupdate/provider/dnshost/dnsupdate.h"

#include "ipupdate/provider/dnshost/dnsanswer.h"
#include "ipupdate/provider/dnshost/dnshosts.h"
#include "ipupdate/provider/dnshost/dnsname.h"

#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

namespace ipupdate {
namespace {

// The short code stored as a result's reason when no HTTP answer came; Answered gives an empty
// string, though answered() calls this only for the other outcomes.
QString outcomeReason(HttpReply::Outcome outcome)
{
    switch (outcome) {
    case HttpReply::Outcome::Answered:
        break;
    case HttpReply::Outcome::Failed:
        return QStringLiteral("failed");
    case HttpReply::Outcome::Certificate:
        return QStringLiteral("certificate");
    case HttpReply::Outcome::TooLarge:
        return QStringLiteral("toolarge");
    case HttpReply::Outcome::TimedOut:
        return QStringLiteral("timeout");
    }
    return {};
}

} // namespace

DnsUpdate::DnsUpdate(HttpSender sender, QObject *parent)
    : QObject(parent)
    , m_sender(std::move(sender))
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
    , m_nonces([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })
{
}

void DnsUpdate::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void DnsUpdate::setNonces(std::function<QString()> nonces)
{
    m_nonces = std::move(nonces);
}

void DnsUpdate::start(const DnsSettings &settings, const QList<DnsTarget> &targets)
{
    // A new run makes any callback or queued finish of the previous run stale.
    ++m_sequence;
    m_targets = targets;
    m_results.clear();
    // The trimmed name is only used in the messages for the user.
    m_shownName = settings.hostname.trimmed();

    const DnsHostEntry *entry = dnsHostNamed(settings.protocol);
    const DnsNaming naming = dnsNameFrom(settings.hostname, settings.zone);
    if (!entry) {
        refuseAll(QStringLiteral("设置里的 protocol「%1」不是支持的 DNS 服务商。").arg(settings.protocol));
        return;
    }
    // Both refusals give every target a failed result with the Stop rule, and nothing is sent.
    if (!naming.ok()) {
        refuseAll(naming.refusal);
        return;
    }
    m_host = &entry->host;
    // An empty base falls back to the host's default. The zone id starts empty, so a host with a
    // zone step looks it up once, for the first target, and later targets reuse it.
    m_call = {naming.name,
              settings.username,
              settings.password,
              settings.base.isEmpty() ? entry->defaultBase : settings.base,
              settings.ttl,
              {},
              {},
              {}};
    next();
}

void DnsUpdate::next()
{
    // The result count is the index of the current target. With no targets this finishes at once,
    // though still queued.
    if (m_results.size() == m_targets.size()) {
        finish();
        return;
    }
    // After a host's rule, the rest waits as the first one does.
    if (!m_results.isEmpty() && (m_results.last().rule != NicRule::None || m_results.last().retryAfter.count() > 0)) {
        const DnsResult &before = m_results.last();
        const DnsTarget &target = m_targets[m_results.size()];
        // For example, if the A result carries Stop, the AAAA target gets an unsent result with
        // the same rule, wait and reason; the recursion repeats this for every remaining target.
        m_results += {target.type,
                      target.address,
                      false,
                      QStringLiteral("%1 记录没有发送，因为 DNS 服务商对 %2 记录的回答要求暂停发送。")
                          .arg(target.type, before.type),
                      before.rule,
                      before.retryAfter,
                      before.reason,
                      DnsResult::Change::None};
        next();
        return;
    }
    if (m_host->hasZoneStep() && m_call.zoneId.isEmpty())
        send(DnsStep::Zone, m_host->findZone(callNow()));
    else
        send(DnsStep::Listing, m_host->findRecords(callNow(), m_targets[m_results.size()].type));
}

DnsCall DnsUpdate::callNow()
{
    // Each request gets a fresh time and nonce for its signature, and the caller gets a copy of
    // the call.
    m_call.now = m_clock();
    m_call.nonce = m_nonces();
    return m_call;
}

void DnsUpdate::send(DnsStep step, const HttpRequest &request)
{
    const quint64 sequence = m_sequence;
    QPointer<DnsUpdate> self(this);
    // A late, repeated or stray answer changes nothing.
    m_sender(request, [self, sequence, step, request](const HttpReply &reply) {
        // The QPointer drops the answer if this object was destroyed before the sender called
        // back.
        if (self && self->m_sequence == sequence) {
            // Raised before answered() runs, so a second call of this same callback no longer
            // matches.
            ++self->m_sequence;
            self->answered(step, request, reply);
        }
    });
}

void DnsUpdate::answered(DnsStep step, const HttpRequest &request, const HttpReply &reply)
{
    if (reply.outcome != HttpReply::Outcome::Answered) {
        // Details are passed through shown() so that no credential reaches the message.
        const QString detail = reply.detail.simplified().isEmpty() ? QStringLiteral("没有回答") : reply.detail.simplified();
        fail(QStringLiteral("没有得到 DNS 服务商的回答：%1").arg(shown(detail, request)), NicRule::None, {},
             outcomeReason(reply.outcome));
        return;
    }
    const HostReading reading = m_host->read(step, reply);
    // A write refused as a duplicate means the record already holds the address, so it counts as
    // unchanged rather than failed.
    if (reading.fault.kind == HostFaultKind::Duplicate && step == DnsStep::Write) {
        const DnsTarget &target = m_targets[m_results.size()];
        succeed(DnsResult::Change::Unchanged,
                QStringLiteral("%1 的 %2 记录已是 %3，没有改动。").arg(m_shownName, target.type, target.address));
        return;
    }
    if (reading.fault.kind != HostFaultKind::None) {
        // The host's fault becomes the user's words, a rule and a wait; its code is filtered like
        // the words.
        const DnsVerdict verdict = verdictOf(reading.fault, reply, m_call.now, m_call.name.zone);
        fail(shown(verdict.words, request), verdict.rule, verdict.retryAfter, shown(reading.fault.code, request));
        return;
    }
    switch (step) {
    case DnsStep::Zone:
        // With the zone id stored, next() goes on to the listing for the same target.
        m_call.zoneId = reading.zoneId;
        next();
        break;
    case DnsStep::Listing:
        listed(reading.records);
        break;
    case DnsStep::Write: {
        const DnsTarget &target = m_targets[m_results.size()];
        // m_writing was set by listed() just before this write was sent.
        if (m_writing == DnsPlan::Kind::Create)
            succeed(DnsResult::Change::Created, QStringLiteral("已新建 %1 的 %2 记录 %3（TTL %4）。")
                                                    .arg(m_shownName, target.type, target.address)
                                                    .arg(m_call.ttl));
        else
            succeed(DnsResult::Change::Changed,
                    QStringLiteral("%1 的 %2 记录已改为 %3。").arg(m_shownName, target.type, target.address));
        break;
    }
    }
}

void DnsUpdate::listed(const QList<DnsRecord> &records)
{
    const DnsTarget &target = m_targets[m_results.size()];
    const DnsPlan plan = planFor(records, target.address);
    m_writing = plan.kind;
    switch (plan.kind) {
    case DnsPlan::Kind::Unchanged:
        succeed(DnsResult::Change::Unchanged,
                QStringLiteral("%1 的 %2 记录已是 %3，没有改动。").arg(m_shownName, target.type, target.address));
        break;
    case DnsPlan::Kind::Several:
        // Because this carries Stop, next() gives every remaining target an unsent result with
        // Stop as well.
        fail(QStringLiteral("%1 有 %2 条 %3 记录，不知道该改哪一条；请在 DNS 服务商那里只留一条，改好之前不再自动发送。")
                 .arg(m_shownName)
                 .arg(plan.count)
                 .arg(target.type),
             NicRule::Stop, {}, QStringLiteral("several"));
        break;
    case DnsPlan::Kind::Create:
        send(DnsStep::Write, m_host->createRecord(callNow(), target.type, target.address));
        break;
    case DnsPlan::Kind::Change:
        send(DnsStep::Write, m_host->changeRecord(callNow(), target.type, plan.record, target.address));
        break;
    }
}

void DnsUpdate::succeed(DnsResult::Change change, const QString &words)
{
    const DnsTarget &target = m_targets[m_results.size()];
    m_results += {target.type, target.address, true, words, NicRule::None, {}, {}, change};
    next();
}

void DnsUpdate::fail(const QString &words, NicRule rule, std::chrono::seconds retryAfter, const QString &reason)
{
    // The target is the one at the current index, so succeed() and fail() must be called exactly
    // once per target.
    const DnsTarget &target = m_targets[m_results.size()];
    m_results += {target.type, target.address, false, words, rule, retryAfter, reason, DnsResult::Change::None};
    next();
}

void DnsUpdate::refuseAll(const QString &words)
{
    for (const DnsTarget &target : std::as_const(m_targets))
        m_results += {target.type, target.address, false, words, NicRule::Stop, {}, {}, DnsResult::Change::None};
    finish();
}

void DnsUpdate::finish()
{
    // Queued so that finished() never comes before start() returns; a newer start() changes the
    // sequence and suppresses this emission.
    const quint64 sequence = ++m_sequence;
    QMetaObject::invokeMethod(
        this,
        [this, sequence] {
            if (m_sequence == sequence)
                emit finished(m_results);
        },
        Qt::QueuedConnection);
}

// What the user and the record may see of a host's or a client's words: never the secret, the
// key id, the signature or the signed address.
QString DnsUpdate::shown(const QString &text, const HttpRequest &request) const
{
    const QUrlQuery query(request.url);
    // Hidden are the secret, the key id, the Signature parameter in both encodings, the whole
    // query in three forms and any Authorization header value.
    QStringList hidden = {m_call.secret,
                          m_call.keyId,
                          query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyEncoded),
                          query.queryItemValue(QStringLiteral("Signature"), QUrl::FullyDecoded)};
    for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyEncoded, QUrl::PrettyDecoded, QUrl::FullyDecoded})
        hidden += request.url.query(form);
    for (const HttpHeader &header : request.headers) {
        if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            hidden += QString::fromUtf8(header.second);
    }
    return withoutCredentials(text, hidden);
}

} // namespace ipupdate
