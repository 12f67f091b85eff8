#pragma once

#include "ipupdate/provider/nicupdate/nicupdate.h"
#include "ipupdate/update/providerkind.h"

#include <chrono>

namespace ipupdate {

// The provider that speaks the update protocol: one request per send, no page and no browser
// engine. It is ready at once.
class ProtocolProvider : public ProviderKind {
    Q_OBJECT

public:
    explicit ProtocolProvider(QObject *parent = nullptr);

    void prepare(const ProviderAddress &provider) override;
    bool ready() const override { return true; }
    QUrl origin() const override;
    void send(const Sending &sending, Deadline deadline) override;
    void sendOnceReady(const Sending &sending, Deadline deadline) override;
    bool awaitingAnswer() const override { return m_client.pending(); }
    QStringList notes() const override;

private:
    void replied(const NicResult &result);

    NicUpdate m_client;
    // The time given to the last send, which its message names.
    std::chrono::seconds m_timeout{0};
    QUrl m_address;
    QString m_password;
    NicResult m_result;
};

} // namespace ipupdate
