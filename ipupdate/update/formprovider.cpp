#include "ipupdate/update/formprovider.h"

#include "ipupdate/provider/providernotices.h"

#include <utility>

namespace ipupdate {

FormProvider::FormProvider(QObject *parent)
    : ProviderKind(parent),
      m_page(new ProviderPage(this))
{
    // The control's name in the window, WebBrowser1, which the page has always stood for.
    m_page->setObjectName(QStringLiteral("WebBrowser1"));
    connect(m_page, &ProviderPage::DocumentComplete, this, &FormProvider::pageCompleted);
}

void FormProvider::prepare(const ProviderAddress &provider)
{
    m_provider = provider;
    m_pageLoaded = false;
    m_submittedTo.clear();
    m_page->Navigate(m_provider.address);
}

void FormProvider::send(const Sending &sending, Deadline)
{
    if (m_submitPending || answeredByLoad())
        return;
    m_submitPending = true;
    m_answeredOk = false;
    m_page->FillAndSubmit(sending, [this](const QString &fault) {
        m_submitPending = false;
        m_awaitingAnswer = fault.isEmpty();
        if (m_awaitingAnswer)
            m_submittedTo = m_page->origin();
        emit submitted(m_awaitingAnswer ? SubmitOutcome::submitted() : SubmitOutcome::faulted(fault));
    });
}

void FormProvider::sendOnceReady(const Sending &sending, Deadline)
{
    m_sendWhenLoaded = sending;
}

// The one rule for when the page's load is itself the answer, and there is no form to fill: it
// failed, its certificate was refused, its process ended, a submission was refused on its way
// off the provider's origin, or the provider sent an error status instead of its form, whose
// words say why. Answers it when so.
bool FormProvider::answeredByLoad()
{
    const PageLoad load = m_page->load();
    switch (load.result) {
    case PageLoad::Result::Loaded:
    // A page that moved elsewhere is refused by the fill itself, which looks where the page
    // stands in the same script that would fill it.
    case PageLoad::Result::Elsewhere: return false;
    case PageLoad::Result::HttpError: readAnswer(); return true;
    case PageLoad::Result::Failed:
    case PageLoad::Result::Certificate:
    case PageLoad::Result::Ended:
    case PageLoad::Result::Refused: answer(ProviderAnswer(load, QString(), QString(), QString())); return true;
    }
    return false;
}

void FormProvider::pageCompleted()
{
    m_pageLoaded = true;
    emit readied();
    // The page that completes after a submission is the provider's answer to it.
    if (std::exchange(m_awaitingAnswer, false)) {
        readAnswer();
        return;
    }
    if (const std::optional<Sending> sending = std::exchange(m_sendWhenLoaded, std::nullopt))
        send(*sending, {});
}

void FormProvider::readAnswer()
{
    m_page->ReadAnswer([this](const ProviderAnswer &read) { answer(read); });
}

void FormProvider::answer(const ProviderAnswer &answer)
{
    m_answeredOk = !answer.failed();
    emit answered({!answer.failed(), answerMessage(answer)});
}

QString FormProvider::answerMessage(const ProviderAnswer &answer) const
{
    const PageLoad &load = answer.load();
    // The form was filled and pressed: the refusal of a certificate on the way came after that.
    if (!m_submittedTo.isEmpty() && load.result == PageLoad::Result::Certificate)
        return updateFailed(certificateRefusal(load.address, load.detail, true));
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

QStringList FormProvider::notes() const
{
    QStringList notes;
    if (m_submittedTo.isEmpty())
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

} // namespace ipupdate
