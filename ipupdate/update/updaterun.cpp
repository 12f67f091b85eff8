#include "ipupdate/update/updaterun.h"

#include "ipupdate/network/addresscheck.h"
#include "ipupdate/network/netlinkaddresses.h"
#include "ipupdate/network/socketstartup.h"
#include "ipupdate/provider/providerpage.h"
#include "ipupdate/update/formprovider.h"
#include "ipupdate/update/protocolprovider.h"

#include <QTimer>

#include <utility>

namespace ipupdate {

UpdateRun::UpdateRun(QObject *parent) : QObject(parent) {}

UpdateRun::~UpdateRun() = default;

const AccountSettings &UpdateRun::readSettings(const QString &file, const QUrl &builtIn)
{
    m_settings = AccountSettings::read(file);
    m_choice = chooseProvider(m_settings, builtIn);
    m_address.family = m_choice.family;
    // A read of the kernel's list, no network: done with every read of the settings that ask
    // for the address, so that a send never goes without it.
    m_address.global6 = m_choice.family == AddressFamily::Ipv4 ? ChosenIpv6() : findGlobalIpv6Address();
    return m_settings;
}

QString UpdateRun::startSockets(SocketLayer &layer)
{
    return SocketsInitialize(layer);
}

DiscoveredAddress UpdateRun::discoverAddress(SocketLayer &layer)
{
    DiscoveredAddress found = findLocalAddress(layer);
    m_address.local = found.dotted;
    return found;
}

void UpdateRun::checkAddress(const QString &url)
{
    if (url.isEmpty())
        return;
    m_address.checking = true;
    // The settings name the check page, so the run says which of their values is no address.
    if (!isCheckPageAddress(QUrl(url, QUrl::StrictMode))) {
        const QString failure =
            QStringLiteral("查询公网地址没有成功：%1 的值 %2 不是 http 或 https 的网址。").arg(addressUrlKey, url);
        QTimer::singleShot(0, this, [this, failure] { addressFound({{}, failure}); });
        return;
    }
    m_addressCheck = new AddressCheck(this);
    m_addressCheck->start(url, [this](const CheckedAddress &checked) { addressFound(checked); });
}

void UpdateRun::addressFound(const CheckedAddress &checked)
{
    // Its answer is all it had to give.
    if (m_addressCheck)
        std::exchange(m_addressCheck, nullptr)->deleteLater();
    m_address.checking = false;
    m_address.checked = checked.address;
    m_address.checkFailure = checked.failure;
    emit addressChecked();
}

QString UpdateRun::formAddress() const
{
    return formFieldAddress(m_address.ipv4Sent(), m_address.ipv6Sent());
}

void UpdateRun::startProvider()
{
    // A kind of provider lives as long as its protocol is the one chosen: the page, and with it the
    // engine, goes when the update protocol takes its place.
    if (m_kind && m_kindProtocol != m_choice.protocol)
        std::exchange(m_kind, nullptr)->deleteLater();
    if (!m_kind) {
        if (m_choice.protocol == Protocol::NicUpdate)
            m_kind = new ProtocolProvider(m_timeout, this);
        else
            m_kind = new FormProvider(this);
        m_kindProtocol = m_choice.protocol;
        connect(m_kind, &ProviderKind::readied, this, &UpdateRun::DocumentComplete);
        connect(m_kind, &ProviderKind::submitted, this, &UpdateRun::submitted);
        connect(m_kind, &ProviderKind::answered, this, &UpdateRun::answered);
    }
    m_kind->prepare(m_choice.provider);
}

bool UpdateRun::providerReady() const
{
    return m_kind && m_kind->ready();
}

QUrl UpdateRun::providerOrigin() const
{
    return m_kind ? m_kind->origin() : QUrl();
}

QString UpdateRun::hostname(const QString &username, const QString &domain) const
{
    return hostnameToUpdate(m_choice.hostname, username, domain);
}

Sending UpdateRun::sending(const QString &username, const QString &domain, const QString &password) const
{
    return {username, domain, password, m_address.ipv4Sent(), hostname(username, domain), m_address.ipv6Sent()};
}

void UpdateRun::send(const QString &username, const QString &domain, const QString &password)
{
    m_kind->send(sending(username, domain, password));
}

void UpdateRun::sendOnceReady(const QString &username, const QString &domain, const QString &password)
{
    m_kind->sendOnceReady(sending(username, domain, password));
}

bool UpdateRun::awaitingAnswer() const
{
    return m_kind && m_kind->awaitingAnswer();
}

QStringList UpdateRun::notes() const
{
    return m_kind ? m_kind->notes() : QStringList();
}

} // namespace ipupdate
