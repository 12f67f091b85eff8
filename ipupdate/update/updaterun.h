#pragma once

#include "ipupdate/network/addressdiscovery.h"
#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/update/providerkind.h"
#include "ipupdate/update/sendaddress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace ipupdate {

class AddressCheck;
class SubmitOutcome;
struct CheckedAddress;

// One update of the provider's record, the same for the window and for `Ostrand --update`: the
// settings and the provider they choose, the address to send, the page's load and submission or
// the update protocol's request, and the answer with its notes. Each step's outcome is data that
// holds the user's text; the window shows it, the command line prints it. Only this run speaks
// to the provider.
//
// The steps; the window starts the provider first, so that it is ready when the user is, the
// command line only once it knows that the address is worth sending:
//   readSettings                   the account and the provider: provider() holds the choice,
//                                  or why none can be used; this machine's global IPv6
//                                  address when they send it (SendAddress::global6)
//   startSockets, discoverAddress  this machine's IPv4 address (SendAddress::local)
//   checkAddress                   the check page of the settings, when there is one:
//                                  addressChecked, then address() holds what it saw or why not
//   startProvider                  the page's load (a browser engine starts for it), or nothing
//                                  for the update protocol: DocumentComplete once it is ready
//   send / sendOnceReady           the page's fill and submission or the protocol's request:
//                                  submitted, then answered with the provider's answer
class UpdateRun : public QObject {
    Q_OBJECT

public:
    explicit UpdateRun(QObject *parent = nullptr);
    ~UpdateRun() override;

    // Reads the account and the provider from the settings `file`; `builtIn` is the page that the
    // program names, for the form when providerurl is missing. provider() holds the choice. When
    // the settings send the IPv6 address, looks for it: address().missing() says why there is none.
    const AccountSettings &readSettings(const QString &file, const QUrl &builtIn);
    const AccountSettings &settings() const { return m_settings; }
    const ProviderChoice &provider() const { return m_choice; }

    // The socket checks: the failed check's message, after which the run must not go on, or the
    // empty text when they pass.
    [[nodiscard]] QString startSockets(SocketLayer &layer);
    // Finds this machine's IPv4 address; address().local holds it. The discovery's failure, if
    // any, is the user's to read.
    DiscoveredAddress discoverAddress(SocketLayer &layer);
    // Asks the check page `url` (addressurl of the settings) which address the internet sees:
    // addressChecked follows, always later from the event loop. Nothing happens for an empty url.
    void checkAddress(const QString &url);
    const SendAddress &address() const { return m_address; }
    // The address as the page's field takes it: "http://" and the address to send.
    QString formAddress() const;

    // The longest wait for the update protocol's answer; the page waits as long as it takes.
    void setTimeout(std::chrono::seconds timeout) { m_timeout = timeout; }
    // Gets the accepted provider ready: loads its page, or nothing for the update protocol.
    void startProvider();
    // The provider is ready for a send: its page has loaded at least once, or it needs none.
    bool providerReady() const;
    // The origin that a send goes to now: the provider's, after its own move to https.
    QUrl providerOrigin() const;
    // The full host name that the update protocol updates for the account `username` and `domain`.
    QString hostname(const QString &username, const QString &domain) const;

    // Sends address() for the account `username`, `domain` and `password`: submitted reports
    // whether it went out, answered what the provider said, or why nothing could be sent.
    void send(const QString &username, const QString &domain, const QString &password);
    // For a run that nobody watches: sends as soon as the provider is ready.
    void sendOnceReady(const QString &username, const QString &domain, const QString &password);
    // A send is under way: filled and pressed, or sent, and its answer not in yet. Another
    // provider now would take its answer's place.
    bool awaitingAnswer() const;
    // The lines that go with the answer: that the provider moved to https, for the user to save
    // the address that was used, that the password went out in clear, and, after a failure,
    // where it went encrypted.
    QStringList notes() const;

signals:
    // The provider is ready for a send: its page, or the page after a submission, has finished
    // loading, successfully or not; or the update protocol's request is ready or answered.
    void DocumentComplete();
    void addressChecked();
    void submitted(const SubmitOutcome &outcome);
    // What the provider answered to the send, or why no answer can come.
    void answered(const UpdateAnswer &answer);

private:
    void addressFound(const CheckedAddress &checked);
    Sending sending(const QString &username, const QString &domain, const QString &password) const;

    AccountSettings m_settings;
    ProviderChoice m_choice;
    SendAddress m_address;
    QPointer<AddressCheck> m_addressCheck;
    std::chrono::seconds m_timeout{60};
    // Made by startProvider for the choice's protocol: a run that sends nothing, or speaks the
    // update protocol, starts no browser engine.
    ProviderKind *m_kind = nullptr;
    Protocol m_kindProtocol = Protocol::Form;
};

} // namespace ipupdate
