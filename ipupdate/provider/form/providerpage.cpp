#include "ipupdate/provider/form/providerpage.h"

#include "ipupdate/provider/form/pagescripts.h"
#include "ipupdate/provider/form/submissionguard.h"

#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <utility>

namespace ipupdate {

namespace {

QString howProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("进程被结束");
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("进程崩溃");
    default: return QStringLiteral("进程退出，退出码 %1").arg(exitCode);
    }
}

PageLoad pageLoadOf(const QWebEngineLoadingInfo &info, const QString &certificateReason)
{
    PageLoad load;
    load.address = info.url();
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain) {
        load.result = PageLoad::Result::Certificate;
        load.code = info.errorCode();
        load.detail = certificateReason.isEmpty() ? info.errorString() : certificateReason;
    } else if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        load.code = info.errorCode();
        load.result = load.code >= 400 ? PageLoad::Result::HttpError : PageLoad::Result::Loaded;
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        load.result = PageLoad::Result::Failed;
        load.code = info.errorCode();
        load.detail = info.errorString();
    }
    return load;
}

// A page that opens its answer in a new window (target="_blank", window.open) has no window
// to open here: the answer loads in this same page instead, with the posted form. Where the page
// and its frames may go once the form is filled, `guard` says.
class UnseenPage : public QWebEnginePage {
public:
    UnseenPage(QWebEngineProfile *profile, SubmissionGuard *guard, QObject *parent)
        : QWebEnginePage(profile, parent),
          m_guard(guard)
    {
        setUrlRequestInterceptor(guard);
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return this; }
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return m_guard->admitNavigation(url);
    }

private:
    SubmissionGuard *m_guard;
};

} // namespace

ProviderPage::ProviderPage(QObject *parent)
    : QObject(parent),
      // A profile of its own, kept in memory only, that ends with this page and not at exit.
      m_profile(new QWebEngineProfile(this)),
      m_guard(new SubmissionGuard(this)),
      m_page(new UnseenPage(m_profile, m_guard, this))
{
    connect(m_guard, &SubmissionGuard::carried, this, [this](const QUrl &address) {
        const QUrl origin(originOf(address));
        if (!m_sentTo.contains(origin))
            m_sentTo << origin;
    });
    connect(m_guard, &SubmissionGuard::blocked, this, &ProviderPage::submissionBlocked);
    // A load that fails is told by its outcome; the browser's own error page would only be
    // drawn for no one to see.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->scripts().insert(documentBound());
    // The engine tells how a load went just after it says that the load finished: the
    // document-complete waits for that, so that load() answers for the load just finished.
    connect(m_page, &QWebEnginePage::loadFinished, this, &ProviderPage::loadFinished, Qt::QueuedConnection);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &ProviderPage::loadingChanged);
    connect(m_page, &QWebEnginePage::certificateError, this, &ProviderPage::certificateRefused);
    // A page whose process has ended will load nothing more: it counts as done, so that no one
    // waits for it.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                m_lastLoad = {PageLoad::Result::Ended, exitCode, howProcessEnded(status, exitCode)};
                loadFinished();
            });
}

ProviderPage::~ProviderPage()
{
    // The page must go before its profile. A script still pending is answered (empty) by the
    // engine right here; its callback finds the page gone and does nothing, as whoever it would
    // report to may be going too.
    delete std::exchange(m_page, nullptr);
}

void ProviderPage::Navigate(const QUrl &address)
{
    m_origin = ProviderOrigin(address);
    m_upgradedTo.clear();
    m_guard->disarm();
    m_sentTo.clear();
    m_refusedTo.clear();
    m_page->load(address);
}

PageLoad ProviderPage::load() const
{
    if (!m_refusedTo.isEmpty())
        return {PageLoad::Result::Refused, 0, m_guardedOrigin, m_refusedTo};
    return m_origin.judge(m_lastLoad, m_lastLoadOrigin);
}

void ProviderPage::FillAndSubmit(const Sending &sending, std::function<void(const QString &fault)> done)
{
    if (m_submitting)
        return;
    if (!m_loadedOnce) {
        done(QStringLiteral("提供商的页面还没有打开，没有提交。"));
        return;
    }
    if (m_lastLoad.result == PageLoad::Result::Ended) {
        done(QStringLiteral("显示提供商页面的进程已经结束了，没有提交。"));
        return;
    }
    m_submitting = true;
    m_completedWhileSubmitting = false;
    m_sentPassword = sending.password;
    m_sentTo.clear();
    m_refusedTo.clear();
    m_guardedOrigin = m_origin.text();
    m_guard->arm(m_origin.address());
    const QString source = fillAndPressScript(sending, m_origin.text());
    QPointer<ProviderPage> self(this);
    m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld,
                          [self, done = std::move(done)](const QVariant &answer) {
                              if (!self || !self->m_page)
                                  return;
                              self->m_submitting = false;
                              done(faultOf(answer));
                              // An answer page that was quicker than the script's own answer
                              // still counts, after the confirm has finished.
                              if (self && std::exchange(self->m_completedWhileSubmitting, false))
                                  emit self->DocumentComplete();
                          });
}

void ProviderPage::ReadAnswer(std::function<void(const ProviderAnswer &)> done)
{
    // No page is left to ask, or the submission never reached the provider.
    if (m_lastLoad.result == PageLoad::Result::Ended || !m_refusedTo.isEmpty()) {
        done(ProviderAnswer(load(), QString(), QString(), QString()));
        return;
    }
    QPointer<ProviderPage> self(this);
    m_page->runJavaScript(readAnswerScript(), QWebEngineScript::ApplicationWorld,
                          [self, done = std::move(done)](const QVariant &answer) {
                              if (!self || !self->m_page)
                                  return;
                              const QVariantList texts = answer.toList();
                              // Judged by where the page that is read stands now.
                              const PageLoad load = self->m_origin.judge(self->m_lastLoad, texts.value(2).toString());
                              done(ProviderAnswer(load, texts.value(0).toString(), texts.value(1).toString(),
                                                  self->m_sentPassword));
                          });
}

void ProviderPage::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_lastLoad = {};
        m_certificateReason.clear();
    } else {
        m_lastLoad = pageLoadOf(info, m_certificateReason);
        // The provider's http page that went to https on its own host and arrived there: that
        // origin is the provider's from now on, so its pages are filled and read, and nothing
        // goes back to http. Only the page that is filled is the address to save, not where a
        // submission's answer lies.
        const bool arrived = m_lastLoad.result == PageLoad::Result::Loaded || m_lastLoad.result == PageLoad::Result::HttpError;
        if (arrived && m_origin.adoptUpgrade(info.url()) && !m_guard->armed())
            m_upgradedTo = info.url();
    }
    m_lastLoadOrigin = originOf(info.url());
}

// Never accepted: the engine refuses the certificate once this returns, and the load fails
// with its reason.
void ProviderPage::certificateRefused(const QWebEngineCertificateError &error)
{
    m_certificateReason = error.description();
}

// The first request that would have taken the form off the provider's origin ends the
// submission: the page may well go on waiting for it, so its completion is told here.
void ProviderPage::submissionBlocked(const QUrl &address)
{
    if (!m_refusedTo.isEmpty())
        return;
    m_refusedTo = address;
    QMetaObject::invokeMethod(this, &ProviderPage::loadFinished, Qt::QueuedConnection);
}

void ProviderPage::loadFinished()
{
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        // A page that is never shown counts as hidden and gets its timers slowed to about one
        // a second; the provider's scripts should run as they would in a browser window.
        m_page->setVisible(true);
    }
    if (m_submitting) {
        m_completedWhileSubmitting = true;
        return;
    }
    emit DocumentComplete();
}

} // namespace ipupdate
