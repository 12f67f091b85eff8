#include "ipupdate/update/protocolprovider.h"

#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QTimer>

namespace ipupdate {

ProtocolProvider::ProtocolProvider(QObject *parent)
    : ProviderKind(parent)
{
}

void ProtocolProvider::prepare(const ProviderAddress &provider)
{
    m_address = provider.address;
    m_result = {};
    // Nothing to load: ready as soon as whoever waits for it listens.
    QTimer::singleShot(0, this, [this] { emit readied(); });
}

QUrl ProtocolProvider::origin() const
{
    return QUrl(originOf(m_address));
}

void ProtocolProvider::send(const Sending &sending, Deadline deadline)
{
    if (m_client.pending())
        return;
    m_password = sending.password;
    m_result = {};
    // Whole seconds, as the user gave them: the line names them.
    m_timeout = std::chrono::round<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    m_client.send(m_address, sending, deadline, [this](const NicResult &result) { replied(result); });
    emit submitted(SubmitOutcome::submitted());
}

void ProtocolProvider::sendOnceReady(const Sending &sending, Deadline deadline)
{
    send(sending, deadline);
}

void ProtocolProvider::replied(const NicResult &result)
{
    m_result = result;
    QString reason = nicCodeName(result.answer.code);
    if (result.outcome == NicResult::Outcome::Answered && reason.isEmpty())
        reason = QStringLiteral("HTTP %1").arg(result.answer.status);
    emit readied();
    emit answered({result.succeeded(), result.message(m_password, int(m_timeout.count())), result.rule(), reason});
}

QStringList ProtocolProvider::notes() const
{
    QStringList notes;
    // Only an https address that answered is worth saving.
    if (!m_result.upgradedTo.isEmpty() && m_result.outcome == NicResult::Outcome::Answered)
        notes << upgradeSuggestion(m_result.upgradedTo);
    if (!m_result.sentInClear.isEmpty())
        notes << clearTextNotice(m_result.sentInClear);
    // After a failure the user should know that the password left all the same.
    if (!m_result.succeeded() && !m_result.sentEncrypted.isEmpty())
        notes << encryptedSendNotice(m_result.sentEncrypted);
    return notes;
}

} // namespace ipupdate
