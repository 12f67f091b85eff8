#pragma once

#include "ipupdate/network/addressdiscovery.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/providerpage.h"
#include "ipupdate/update/sendaddress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ipupdate {

class AddressCheck;
struct CheckedAddress;

// One update of the provider's record, the same for the window and for `Ostrand --update`: the
// address to send, the provider's page and how it loaded, the fill and submit, and the answer.
// Each step's outcome is data that holds the user's text; the window shows it, the command line
// prints it. Only this run drives the provider's page.
//
// The steps; the window starts the page's load first, so that it is ready when the user is, the
// command line only once it knows that the address is worth sending:
//   startSockets, discoverAddress  this machine's address (SendAddress::local)
//   checkAddress                   the check page of the settings, when there is one:
//                                  addressChecked, then address() holds what it saw or why not
//   loadPage                       the provider's page: DocumentComplete at every finished load,
//                                  pageLoad() how the last one went
//   submit / submitOnceLoaded      fills in and submits the page: submitted
//   (the next document-complete)   the provider's answer to the submission: answered
class UpdateRun : public QObject {
    Q_OBJECT

public:
    explicit UpdateRun(QObject *parent = nullptr);
    ~UpdateRun() override;

    // The socket checks: the failed check's message, after which the run must not go on, or the
    // empty text when they pass.
    [[nodiscard]] QString startSockets(SocketLayer &layer);
    // Finds this machine's address; address().local holds it. The discovery's failure, if any,
    // is the user's to read.
    DiscoveredAddress discoverAddress(SocketLayer &layer);
    // Asks the check page `url` (addressurl of the settings) which address the internet sees:
    // addressChecked follows, always later from the event loop. Nothing happens for an empty url.
    void checkAddress(const QString &url);
    const SendAddress &address() const { return m_address; }

    // Starts loading the provider's record-change page from `provider`, an accepted address
    // (providerAddressInUse). Its origin is the one filled and trusted, or the https one that
    // it moves to on its own host. Loads anew at a later call. The calls below need the page,
    // so they come after this one.
    void loadPage(const ProviderAddress &provider);
    // Where the provider's page was loaded from; empty before loadPage.
    const QUrl &providerAddress() const { return m_provider.address; }
    // The origin that a submission goes to now: the provider's, after its own move to https.
    QUrl providerOrigin() const;
    // A load of the page has finished, whatever its outcome.
    bool pageLoaded() const { return m_pageLoaded; }
    // How the last load of the page went: loaded, an error status, failed and why, moved to
    // another origin, or the page's process ended.
    PageLoad pageLoad() const;

    // Fills in and submits the page that has loaded: submitted reports the outcome, and once the
    // form went out, the page that completes next is read as the answer. A page that could not
    // be loaded, or whose certificate was refused, is answered at once with that and nothing is
    // filled. A call while one is pending does nothing.
    void submit(const AccountFields &fields);
    // A submission is under way: filled and pressed, or sent, and its answer not in yet. A new
    // load of the page now would take its answer's place.
    bool awaitingAnswer() const { return m_submitPending || m_awaitingAnswer; }
    // For a run that nobody watches: submits as soon as the page has loaded. A page that could
    // not be loaded, or answered with an error status instead of its form, is answered at once
    // with that; a page that moved elsewhere is refused by the fill itself, which looks where
    // the page stands in the same script that would fill it.
    void submitOnceLoaded(const AccountFields &fields);

    // The answer's message; when the provider's page itself could not be loaded, also the
    // address tried and, for the built-in one, where the user's provider is set.
    QString answerMessage(const ProviderAnswer &answer) const;
    // The lines that go with the outcome: that the provider moved its page to https, for the
    // user to save the address that was filled, that the password went out in clear, and, after
    // a failure, where it went encrypted.
    QStringList providerNotes() const;

signals:
    // A load of the provider's page finished, successful or not: the page, the answer to a
    // submission, or the end of the page's process. pageLoad() tells how.
    void DocumentComplete();
    void addressChecked();
    void submitted(const SubmitOutcome &outcome);
    // What the provider answered to the submission, or why no answer can come.
    void answered(const ProviderAnswer &answer);

private:
    void addressFound(const CheckedAddress &checked);
    void pageCompleted();
    void readAnswer();
    void answer(const ProviderAnswer &answer);
    bool answeredByLoad();

    SendAddress m_address;
    QPointer<AddressCheck> m_addressCheck;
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
    // What submitOnceLoaded fills in, until the page has loaded.
    std::optional<AccountFields> m_fieldsWhenLoaded;
    // Made by loadPage: a run that sends nothing starts no browser engine.
    ProviderPage *m_page = nullptr;
};

} // namespace ipupdate
