#pragma once

#include "ipupdate/network/addressdiscovery.h"
#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/update/providerkind.h"
#include "ipupdate/update/providerkinds.h"
#include "ipupdate/update/sendaddress.h"
#include "ipupdate/update/updaterecord.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace ipupdate {

class AddressCheck;
struct CheckedAddress;

// Why a send would carry nothing: no IPv4 address where one is sent, after which the run cannot
// start, or no global IPv6 address where one is sent, after which this update fails.
struct NothingToSend {
    QString why;
    bool cannotStart = false;

    explicit operator bool() const { return !why.isEmpty(); }
};

// Why an unattended send is held back by the record of the sends before it, in the user's words:
// the address has not changed (nothing needed), or the provider's stop or wait rule, its rate
// limit, or failures in a row, hold it back.
struct HeldBack {
    QString line;
    bool nothingNeeded = false;
};

// One update of the provider's record, the same for the window, `Ostrand --update` and whatever
// presents it next: it owns every rule of an update, and its presenters only show its outcomes.
// Each step's outcome is data that holds the user's text. Only this run speaks to the provider.
//
// The steps; the window starts the provider first, so that it is ready when the user is, the
// command line only once it knows that the address is worth sending:
//   readSettings                   the account and the provider: provider() holds the choice,
//                                  or why none can be used; this machine's global IPv6
//                                  address when they send it (SendAddress::global6)
//   startSockets, discoverAddress  this machine's IPv4 address (SendAddress::local)
//   checkAddress                   the check page of the settings, when there is one and an IPv4
//                                  address is sent: addressChecked, then address() holds what it
//                                  saw or why not
//   nothingToSend                  whether there is an address to send at all
//   startProvider                  the page's load (a browser engine starts for it), or nothing
//                                  for the other kinds: providerReadied once it is ready
//   heldBack                       whether the record of earlier sends holds this one back
//   send / sendOnceReady           the page's fill and submission or the request: submitted,
//                                  then answered with the provider's answer
class UpdateRun : public QObject {
    Q_OBJECT

public:
    // What makes the provider's kind for a choice; the table of every kind, or a test's stand-in.
    using KindMaker = std::function<ProviderKind *(const ProviderChoice &, QObject *)>;

    explicit UpdateRun(QObject *parent = nullptr, KindMaker makeKind = makeProviderKind);
    ~UpdateRun() override;

    // Reads the account and the provider from the settings `file`; `builtIn` is the page that the
    // program names, for the form when providerurl is missing. provider() holds the choice. When
    // the settings send the IPv6 address, looks for it.
    const AccountSettings &readSettings(const QString &file, const QUrl &builtIn);
    const AccountSettings &settings() const { return m_settings; }
    const ProviderChoice &provider() const { return m_choice; }

    // The socket checks: the failed check's message, after which the run must not go on, or the
    // empty text when they pass.
    [[nodiscard]] QString startSockets(SocketLayer &layer);
    // Finds this machine's IPv4 address; address().local holds it. The discovery's failure, if
    // any, is the user's to read.
    DiscoveredAddress discoverAddress(SocketLayer &layer);
    // Asks the settings' check page which address the internet sees, when they name one and an
    // IPv4 address is sent (the IPv6 one has no NAT in front of it). Whether it asked:
    // addressChecked follows then, always later from the event loop.
    bool checkAddress();
    const SendAddress &address() const { return m_address; }
    // Why a send now would carry nothing; empty when there is an address for every family sent.
    NothingToSend nothingToSend() const;
    // The address as the chosen protocol sends it: "http://" and the address for the page's
    // field, the bare address or addresses otherwise; empty while there is none.
    QString addressAsSent() const;
    // What a confirm will send, and where, as the tooltip of "确定" says it; why nothing can be
    // sent, when so; empty while there is no address yet.
    QString confirmTip(const QString &username, const QString &domain) const;

    // The longest wait, on one clock from startProvider to the answer, for a run that nobody
    // watches; without it the page waits as long as it takes, and a request a minute.
    void setTimeout(std::chrono::seconds timeout) { m_timeout = timeout; }
    // Gets the accepted provider ready: loads its page, or nothing for the other kinds. A refused
    // one is not started. Whether it started one.
    bool startProvider();
    // Whether startProvider starts a browser engine: only for an accepted page's form.
    bool startsEngine() const { return m_choice.accepted() && m_choice.protocol == Protocol::Form; }
    // The provider is ready for a send: its page has loaded at least once, or it needs none.
    bool providerReady() const;
    // The origin that a send goes to now: the provider's, after its own move to https.
    QUrl providerOrigin() const;
    // The full host name that the update protocol updates for the account `username` and `domain`.
    QString hostname(const QString &username, const QString &domain) const;

    // What a send for the account `username`, `domain` and `password` gives the provider, and the
    // same as the record of sends keeps it.
    Sending sending(const QString &username, const QString &domain, const QString &password) const;
    Submission submission(const Sending &sending) const;
    // Whether the record of the sends before holds the send of `now` back, at `clock`, the
    // settings last saved at `settingsSaved`; `force` sends all the same, and an address last
    // taken longer than `maxAgeDays` ago is sent again.
    std::optional<HeldBack> heldBack(const UpdateRecord &record, const Submission &now, const QDateTime &clock,
                                     const QDateTime &settingsSaved, bool force, int maxAgeDays) const;

    // Sends address() for the account `username`, `domain` and `password`: submitted reports
    // whether it went out, answered what the provider said. Nothing is sent when there is
    // nothing to send.
    void send(const QString &username, const QString &domain, const QString &password);
    // For a run that nobody watches: sends as soon as the provider is ready, and answered follows
    // whatever happens: the provider's answer, a send that did not go out, or the time-out.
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
    // loading, successfully or not; or its request is ready or answered.
    void providerReadied();
    void addressChecked();
    void submitted(const SubmitOutcome &outcome);
    // What the provider answered to the send, or why no answer can come.
    void answered(const UpdateAnswer &answer);

private:
    void addressFound(const CheckedAddress &checked);
    void kindSubmitted(const SubmitOutcome &outcome);
    void finish(const UpdateAnswer &answer);
    Deadline deadline() const;

    AccountSettings m_settings;
    ProviderChoice m_choice;
    SendAddress m_address;
    QPointer<AddressCheck> m_addressCheck;
    std::optional<std::chrono::seconds> m_timeout;
    // The one clock of an unwatched run: from the provider's start to the answer.
    std::chrono::steady_clock::time_point m_started;
    QTimer m_clock;
    // A send's answer is still owed to whoever sent.
    bool m_answerOwed = false;
    bool m_unwatched = false;
    // Made by startProvider for the choice's protocol: a run that sends nothing, or speaks another
    // protocol than the page's form, starts no browser engine.
    KindMaker m_makeKind;
    ProviderKind *m_kind = nullptr;
    Protocol m_kindProtocol = Protocol::Form;
};

} // namespace ipupdate
