#pragma once

#include "ipupdate/network/httpexchange.h"
#include "ipupdate/provider/dnshost/dnshost.h"
#include "ipupdate/provider/dnshost/dnsplan.h"
#include "ipupdate/provider/providerrule.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>

// One update of the address records at a DNS host's API: the zone's id where the host needs
// it, the listing, the decision and the one write, over a sender that the program gives (the
// HTTPS client) or a test (a stand-in host).
namespace ipupdate {

// Sends one request and calls back once with what came of it.
using HttpSender = std::function<void(const HttpRequest &, std::function<void(const HttpReply &)>)>;

struct DnsSettings {
    QString protocol; // alidns, dnspod or cloudflare
    QUrl base;        // the API's address; the host's own when empty
    QString hostname;
    QString zone;
    QString username; // AccessKey ID or SecretId
    QString password; // AccessKey Secret, SecretKey or API token
    int ttl = 600;    // for records that the update creates
};

// One record to keep up to date: its type ("A" or "AAAA") and this machine's address.
struct DnsTarget {
    QString type;
    QString address;
};

struct DnsResult {
    enum class Change { None, Created, Changed, Unchanged };

    QString type;
    QString address;
    bool succeeded = false;
    QString message; // one line for the user: what became of the record, or why nothing did
    NicRule rule = NicRule::None;
    // When above zero, the host asked for no sends for this long.
    std::chrono::seconds retryAfter{0};
    QString reason; // the host's code, for the record
    Change change = Change::None;
};

class DnsUpdate : public QObject {
    Q_OBJECT

public:
    explicit DnsUpdate(HttpSender sender, QObject *parent = nullptr);

    // The time and the nonce that each request is signed with; the system's by default.
    void setClock(std::function<QDateTime()> clock);
    void setNonces(std::function<QString()> nonces);

    // Updates the targets one after the other; finished() follows, never before this returns.
    void start(const DnsSettings &settings, const QList<DnsTarget> &targets);

signals:
    void finished(const QList<ipupdate::DnsResult> &results);

private:
    void next();
    void send(DnsStep step, const HttpRequest &request);
    void answered(DnsStep step, const HttpRequest &request, const HttpReply &reply);
    void listed(const QList<DnsRecord> &records);
    void succeed(DnsResult::Change change, const QString &words);
    void fail(const QString &words, NicRule rule, std::chrono::seconds retryAfter, const QString &reason);
    void refuseAll(const QString &words);
    void finish();
    DnsCall callNow();
    QString shown(const QString &text, const HttpRequest &request) const;

    HttpSender m_sender;
    std::function<QDateTime()> m_clock;
    std::function<QString()> m_nonces;
    const DnsHost *m_host = nullptr;
    DnsCall m_call;
    QString m_shownName;
    QList<DnsTarget> m_targets;
    QList<DnsResult> m_results;
    DnsPlan::Kind m_writing = DnsPlan::Kind::Create;
    quint64 m_sequence = 0;
};

} // namespace ipupdate
