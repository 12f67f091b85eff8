#pragma once

#include "ipupdate/provider/form/providerpage.h"
#include "ipupdate/update/providerkind.h"

#include <optional>

namespace ipupdate {

// The provider's record-change page in the unseen browser engine (WebBrowser1): loaded by
// prepare, filled and submitted by a send, its next page read as the answer. The engine starts
// with this object.
class FormProvider : public ProviderKind {
    Q_OBJECT

public:
    explicit FormProvider(QObject *parent = nullptr);

    // Starts loading the page from `provider`. Its origin is the one filled and trusted, or the
    // https one that it moves to on its own host. Loads anew at a later call.
    void prepare(const ProviderAddress &provider) override;
    bool ready() const override { return m_pageLoaded; }
    QUrl origin() const override { return m_page->origin(); }
    // Fills in and submits the page that has loaded; once the form went out, the page that
    // completes next is read as the answer. A load that is itself the answer is answered at once
    // and nothing is filled. The page takes as long as it takes: the run keeps the time.
    void send(const Sending &sending, Deadline) override;
    // Sends once the page has loaded.
    void sendOnceReady(const Sending &sending, Deadline) override;
    bool awaitingAnswer() const override { return m_submitPending || m_awaitingAnswer; }
    QStringList notes() const override;

private:
    void pageCompleted();
    bool answeredByLoad();
    void readAnswer();
    void answer(const ProviderAnswer &answer);
    QString answerMessage(const ProviderAnswer &answer) const;

    ProviderPage *m_page;
    ProviderAddress m_provider;
    // The origin that the last submission went to; empty until one went out.
    QUrl m_submittedTo;
    bool m_pageLoaded = false;
    // The page is being filled and pressed.
    bool m_submitPending = false;
    // A submission went out and its answer page has not completed yet.
    bool m_awaitingAnswer = false;
    // The last answer said the update went through.
    bool m_answeredOk = false;
    // What sendOnceReady sends, until the page has loaded.
    std::optional<Sending> m_sendWhenLoaded;
};

} // namespace ipupdate
