#pragma once

#include "ipupdate/network/httpclient.h"
#include "ipupdate/provider/dnshost/dnsupdate.h"
#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/update/providerkind.h"

namespace ipupdate {

// A DNS host's own API as a provider: each send reads the records of the host name and changes
// or creates the one that must point here, an A and an AAAA record each on its own. No page and
// no browser engine: it is ready at once.
class DnsHostProvider : public ProviderKind {
    Q_OBJECT

public:
    // Speaks to the DNS host that `choice` names, with its zone and TTL.
    explicit DnsHostProvider(const ProviderChoice &choice, QObject *parent = nullptr);

    void prepare(const ProviderAddress &provider) override;
    bool ready() const override { return true; }
    QUrl origin() const override;
    void send(const Sending &sending, Deadline deadline) override;
    void sendOnceReady(const Sending &sending, Deadline deadline) override;
    bool awaitingAnswer() const override { return m_awaiting; }
    QStringList notes() const override { return {}; }

private:
    void updated(const QList<DnsResult> &results);

    HttpClient m_client;
    DnsUpdate m_update;
    DnsSettings m_settings;
    Deadline m_deadline;
    bool m_awaiting = false;
};

// The one answer to a send of one or both records: a success only when every record's was, the
// lines of each, the strictest rule and the longest wait that the host asked for.
UpdateAnswer combinedAnswer(const QList<DnsResult> &results);

} // namespace ipupdate
