#pragma once

#include "ipupdate/provider/provideranswer.h"
#include "ipupdate/provider/providerorigin.h"
#include "ipupdate/provider/sending.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

namespace ipupdate {

class SubmissionGuard;

// The provider's record-change page in a browser engine that is never shown (WebBrowser1).
// Every finished load, of the page or of the answer to a submission, successful or not, is a
// document-complete. A document that grows past about a mebibyte stops loading there, drops the
// rest and counts as finished with its first part.
class ProviderPage : public QObject {
    Q_OBJECT

public:
    explicit ProviderPage(QObject *parent = nullptr);
    ~ProviderPage() override;

    // Starts loading `address` and returns at once. Its origin is the provider's: the only one
    // that the fields are filled into and whose pages count as the provider's answer, until the
    // page of an http address moves to https on its own host, whose origin then takes its place.
    // The engine's certificate checks decide; a certificate it refuses is never accepted.
    void Navigate(const QUrl &address);

    // How the last load of the main frame went, judged by where its page came from: Loaded or
    // HttpError at the provider's origin, Elsewhere for a page from another one, Failed,
    // Certificate when the engine refused the site's certificate, or Ended once the page's
    // process has ended. Read at a document-complete, it is that load's.
    PageLoad load() const;
    // The provider's origin now: the address's own, or the https one that an http address moved
    // to on its own host.
    const QUrl &origin() const { return m_origin.address(); }
    // The https page that the provider's http address moved to, once it did and arrived, before
    // any fill; empty otherwise.
    const QUrl &upgradedTo() const { return m_upgradedTo; }
    // The origins that requests which may carry the last filled form went to, in order: its post,
    // a redirect of it, the next page. Empty before a fill.
    const QList<QUrl> &sentTo() const { return m_sentTo; }

    // Fills the first form's fields named username, domain, password and url with the account of
    // `sending` and its address as the field takes it (formFieldAddress),
    // then presses every element of that form named "ok3", in element order, as one script run
    // in the page: all four fields are filled before the first press, and nothing is pressed
    // when filling fails. A page that has gone to another origin is neither filled nor pressed.
    // From the fill to the next Navigate, no request of the page leaves the provider's origin
    // (submissionguard.h); the first one that would carry the form elsewhere ends the submission
    // as Refused, with a document-complete.
    // `done` receives why it did not submit, or the empty text when it did, on the user-interface
    // thread, and not at all when the page is gone first. While a run is pending, a further call does nothing: one press of the confirm
    // button submits once.
    void FillAndSubmit(const Sending &sending, std::function<void(const QString &fault)> done);

    // Reads the page now loaded as the provider's answer: how it loaded, its title and the first
    // 64 KiB of its text, withheld when they repeat the password of the last submission. A page
    // from another origin, or one whose process has ended, answers nothing. `done` receives it on
    // the user-interface thread, and not at all when the page is gone first.
    void ReadAnswer(std::function<void(const ProviderAnswer &)> done);

signals:
    // Also when the page's process ends: nothing more will load.
    void DocumentComplete();

private:
    void loadFinished();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void certificateRefused(const QWebEngineCertificateError &error);
    void submissionBlocked(const QUrl &address);

    QWebEngineProfile *m_profile = nullptr;
    SubmissionGuard *m_guard = nullptr;
    QWebEnginePage *m_page = nullptr;
    bool m_loadedOnce = false;
    bool m_submitting = false;
    bool m_completedWhileSubmitting = false;
    ProviderOrigin m_origin;
    // The last load as the browser told it, before the origin is looked at, and its origin.
    PageLoad m_lastLoad;
    QString m_lastLoadOrigin;
    // Where the provider's http page moved to https on its own host; empty until it did.
    QUrl m_upgradedTo;
    // Where the requests that may carry the filled form went, and the first one that was stopped.
    QList<QUrl> m_sentTo;
    QUrl m_refusedTo;
    // The provider's origin as it stood when the form was filled.
    QString m_guardedOrigin;
    // The engine's reason for the last certificate it refused.
    QString m_certificateReason;
    QString m_sentPassword;
};

} // namespace ipupdate
