#pragma once

#include "ipupdate/provider/providerrule.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/sending.h"
#include "ipupdate/update/submitoutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace ipupdate {

// What the provider answered to a send, or why no answer came, ready for the user and for the
// record of the unattended update.
struct UpdateAnswer {
    bool succeeded = false;
    // One line for the user, in Chinese: whether the update went through, and the provider's words.
    QString message;
    // What the providers' rules ask of the sends that follow, and the code that the record names.
    NicRule rule = NicRule::None;
    QString reason = {};
    // How long a provider that limits its callers asked to be left alone; zero when it did not.
    std::chrono::seconds retryAfter{0};
};

using Deadline = std::chrono::steady_clock::time_point;

// One kind of provider behind the update run: the record-change page's form in a browser engine,
// the update protocol's request, or a DNS host's API. The run drives it and reports what it says;
// the kind knows how to send, the run decides when and whether.
class ProviderKind : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Gets ready to send to `provider`, an accepted address: loads the page, or nothing at all.
    // readied() follows, always later from the event loop; a later call starts anew.
    virtual void prepare(const ProviderAddress &provider) = 0;
    // Whether the provider is ready for a send: its page has loaded at least once, or at once.
    virtual bool ready() const = 0;
    // The origin that a send goes to now.
    virtual QUrl origin() const = 0;
    // Sends `sending`, answering by `deadline` at the latest: submitted reports whether it went
    // out, answered what came back. A call while one is pending does nothing.
    virtual void send(const Sending &sending, Deadline deadline) = 0;
    // For a run that nobody watches: sends as soon as the provider is ready.
    virtual void sendOnceReady(const Sending &sending, Deadline deadline) = 0;
    // A send is under way and its answer not in yet.
    virtual bool awaitingAnswer() const = 0;
    // The lines that go with the last answer: the https address to save, the password in clear
    // and, after a failure, where it went encrypted.
    virtual QStringList notes() const = 0;

signals:
    // The provider is ready, or has finished a load, a send or an answer.
    void readied();
    void submitted(const SubmitOutcome &outcome);
    void answered(const UpdateAnswer &answer);
};

} // namespace ipupdate
