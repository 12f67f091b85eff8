#include "ipupdate/update/updaterun.h"

#include "ipupdate/network/addresscheck.h"
#include "ipupdate/network/socketstartup.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/settings/accountsettings.h"

#include <QTimer>

#include <utility>

namespace ipupdate {

UpdateRun::UpdateRun(QObject *parent) : QObject(parent) {}

UpdateRun::~UpdateRun() = default;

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

void UpdateRun::loadPage(const ProviderAddress &provider)
{
    if (!m_page) {
        m_page = new ProviderPage(this);
        // The control's name in the window, WebBrowser1, which the page has always stood for.
        m_page->setObjectName(QStringLiteral("WebBrowser1"));
        connect(m_page, &ProviderPage::DocumentComplete, this, &UpdateRun::pageCompleted);
    }
    m_provider = provider;
    m_pageLoaded = false;
    m_submittedTo.clear();
    m_page->Navigate(m_provider.address);
}

QUrl UpdateRun::providerOrigin() const
{
    return m_page ? m_page->origin() : QUrl();
}

PageLoad UpdateRun::pageLoad() const
{
    return m_page->load();
}

void UpdateRun::submit(const AccountFields &fields)
{
    if (m_submitPending || answeredByLoad())
        return;
    m_submitPending = true;
    m_answeredOk = false;
    m_page->FillAndSubmit(fields, [this](const SubmitOutcome &outcome) {
        m_submitPending = false;
        m_awaitingAnswer = outcome.fault().isEmpty();
        if (m_awaitingAnswer)
            m_submittedTo = m_page->origin();
        emit submitted(outcome);
    });
}

// No page to fill: the load's own outcome is the answer.
bool UpdateRun::answeredByLoad()
{
    const PageLoad load = pageLoad();
    if (load.result != PageLoad::Result::Failed && load.result != PageLoad::Result::Certificate)
        return false;
    answer(ProviderAnswer(load, QString(), QString(), QString()));
    return true;
}

QString UpdateRun::answerMessage(const ProviderAnswer &answer) const
{
    const PageLoad &load = answer.load();
    // The form was filled and pressed: the refusal of a certificate on the way came after that.
    if (!m_submittedTo.isEmpty() && load.result == PageLoad::Result::Certificate)
        return QStringLiteral("更新没有成功：") + certificateRefusal(load.address, load.detail, true);
    QString message = answer.message();
    // The provider's page itself did not load: where it was tried, and where to set another.
    if (!m_submittedTo.isEmpty())
        return message;
    if (load.result == PageLoad::Result::Failed && !load.address.isEmpty())
        message += QStringLiteral("试过的地址：%1。").arg(shownAddress(load.address));
    if (m_provider.builtIn && (load.result == PageLoad::Result::Failed || load.result == PageLoad::Result::Certificate))
        message += whereProviderIsSet(m_provider.address);
    return message;
}

QStringList UpdateRun::providerNotes() const
{
    QStringList notes;
    if (!m_page || m_submittedTo.isEmpty())
        return notes;
    if (!m_page->upgradedTo().isEmpty())
        notes << upgradeSuggestion(m_page->upgradedTo());
    for (const QUrl &origin : m_page->sentTo()) {
        if (isClearText(origin))
            notes << clearTextNotice(origin);
        else if (!m_answeredOk)
            notes << encryptedSendNotice(origin);
    }
    return notes;
}

void UpdateRun::submitOnceLoaded(const AccountFields &fields)
{
    m_fieldsWhenLoaded = fields;
}

void UpdateRun::pageCompleted()
{
    m_pageLoaded = true;
    emit DocumentComplete();
    // The page that completes after a submission is the provider's answer to it.
    if (std::exchange(m_awaitingAnswer, false)) {
        readAnswer();
        return;
    }
    const std::optional<AccountFields> fields = std::exchange(m_fieldsWhenLoaded, std::nullopt);
    if (!fields)
        return;
    const PageLoad load = pageLoad();
    switch (load.result) {
    case PageLoad::Result::Loaded:
    case PageLoad::Result::Elsewhere:
    case PageLoad::Result::Failed:
    case PageLoad::Result::Certificate: submit(*fields); break;
    // The provider's words on the page it sent instead of its form say why.
    case PageLoad::Result::HttpError: readAnswer(); break;
    case PageLoad::Result::Ended:
    case PageLoad::Result::Refused: answer(ProviderAnswer(load, QString(), QString(), QString())); break;
    }
}

void UpdateRun::readAnswer()
{
    m_page->ReadAnswer([this](const ProviderAnswer &answered) { answer(answered); });
}

void UpdateRun::answer(const ProviderAnswer &answer)
{
    m_answeredOk = !answer.failed();
    emit answered(answer);
}

} // namespace ipupdate
