#pragma once

#include "ipupdate/network/httpclient.h"
#include "ipupdate/provider/nicupdate/nicanswer.h"
#include "ipupdate/provider/sending.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace ipupdate {

// How one request ended.
struct NicResult {
    enum class Outcome {
        Answered,    // the provider answered with a status and a body: `answer`
        Failed,      // no answer: refused, no such host, closed; `detail` says why
        Unreadable,  // an answer came but cannot be read: cut short, or a head past its bound
        Certificate, // the certificate was refused; `detail` says why, in the network library's words
        Elsewhere,   // the provider sent the request on to another origin, `detail`; not followed
        TimedOut,    // no answer within the time given
    };
    Outcome outcome = Outcome::Failed;
    NicAnswer answer = {};
    // An address that the provider's good or nochg named, other than the one sent: the domain
    // points elsewhere, and the update did not go through. Empty when it named none or the one
    // sent; `sentAddress` is then the address it should have named.
    QString answeredAddress = {};
    QString sentAddress = {};
    QString detail = {};
    // The address asked last, without the query that the request added.
    QUrl address = {};
    // The http origin that the credentials went to in clear, and the https one that they went to
    // encrypted; empty when they did not.
    QUrl sentInClear = {};
    QUrl sentEncrypted = {};
    // The https update address that the provider's http one moved to on its own host; empty
    // when it did not.
    QUrl upgradedTo = {};

    bool succeeded() const { return outcome == Outcome::Answered && answer.succeeded() && answeredAddress.isEmpty(); }
    NicRule rule() const { return outcome == Outcome::Answered ? answer.rule() : NicRule::None; }
    // One line for the user: the code's words, then the provider's own line with the password
    // withheld, or why no answer came. `timeoutSeconds` is the time that was given.
    QString message(const QString &password, int timeoutSeconds) const;
};

// The update address `provider` with the request's items added to its own query: hostname, myip
// with the IPv4 address and myipv6 with the IPv6 one, or myip with the IPv6 address when it goes
// alone.
QUrl nicRequestAddress(const QUrl &provider, const Sending &sending);

// Sends update-protocol requests with the http client; no browser engine. The credentials go
// with the first request and to the provider's origin alone: a redirect on that origin, or from
// http to https on its host, is followed with them; any other is not followed at all. The
// client holds the trust and the bounds: at most nicAnswerLimit bytes of an answer are read,
// and the time-out covers every request and move.
class NicUpdate : public QObject {
public:
    explicit NicUpdate(QObject *parent = nullptr);

    // Sends `sending` to the update address `provider`; `done` receives how it ended by
    // `deadline`, always later from the event loop, and not at all when this object goes first.
    // A call while a request is pending does nothing.
    void send(const QUrl &provider, const Sending &sending, std::chrono::steady_clock::time_point deadline,
              std::function<void(const NicResult &)> done);
    bool pending() const { return bool(m_done); }

    // For tests: authorities in PEM trusted besides the system's, for this client alone.
    void trustAlso(const QByteArray &pem) { m_client.trustAlso(pem); }

private:
    void ask(const QUrl &address);
    void replied(const QUrl &address, const HttpReply &reply);
    // The request to `address` carried the credentials, or may have.
    void sentTo(const QUrl &address);
    void finish();

    HttpClient m_client;
    Sending m_sending;
    QByteArray m_credentials;
    std::chrono::steady_clock::time_point m_deadline;
    int m_redirects = 0;
    NicResult m_result;
    std::function<void(const NicResult &)> m_done;
};

} // namespace ipupdate
