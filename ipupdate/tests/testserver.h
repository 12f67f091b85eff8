#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace ipupdate::testing {

// One request as the server received it.
struct SeenRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // The value of `name` in an application/x-www-form-urlencoded body, percent-decoded into
    // bytes (the page's own encoding: UTF-8 or GBK); null when the field was not sent.
    QByteArray field(const QByteArray &name) const;
    QList<QByteArray> fieldNames() const;
};

// A small HTTP/1.1 server on loopback: serves fixed pages by path and records every request
// with its body, so tests see exactly what a browser sent. It speaks plain http, or https with
// the certificate it is given (testcertificates.h makes them).
class TestServer : public QObject {
public:
    // One answer of the server.
    struct Page {
        int status;
        QByteArray contentType;
        QByteArray body;
        QByteArray location = {};
        // Further header lines, each ending in CR LF.
        QByteArray headers = {};
        // Sent without a length and never ended: the body goes on until the client hangs up.
        bool endless = false;
    };

    // Listens on `port` of 127.0.0.1, by default on any free one.
    explicit TestServer(quint16 port = 0);
    // The same over TLS with `tls`, the server's certificate and key.
    explicit TestServer(const QSslConfiguration &tls, quint16 port = 0);
    ~TestServer() override;

    // Serves `body` at `path` with the given status and content type.
    void serve(const QByteArray &path, const QByteArray &body, int status = 200,
               const QByteArray &contentType = "text/html; charset=utf-8");

    // Requests to `path` are sent on to `location` with a 302, or `status` (307 and 308 keep a
    // post's method and body).
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);

    // Requests to `path` are answered by `respond`, which sees each of them.
    void respond(const QByteArray &path, std::function<Page(const SeenRequest &)> respond);
    // Requests to any path that nothing else answers are answered by `respond`: an API whose
    // paths hold ids.
    void respondToAll(std::function<Page(const SeenRequest &)> respond) { m_fallback = std::move(respond); }

    // Requests to `path` get whatever `write` puts on their connection, at any pace: broken and
    // hostile answers.
    void answerRaw(const QByteArray &path, std::function<void(QTcpSocket *)> write);

    // Requests to `path` get no answer: the server hangs up on them, or keeps them waiting.
    enum class NoAnswer { HangUp, Silence };
    void refuseToAnswer(const QByteArray &path, NoAnswer how);

    // "127.0.0.1:<port>"
    QString host() const;
    // "http://127.0.0.1:<port>", or "https://" over TLS
    QByteArray origin() const;
    // Connections whose TLS handshake failed, as when the browser refused the certificate.
    int failedHandshakes() const { return m_failedHandshakes; }
    const QList<SeenRequest> &requests() const { return m_requests; }
    QList<SeenRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }

private:
    void listen(quint16 port);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const SeenRequest &request);

    std::unique_ptr<QTcpServer> m_server;
    int m_failedHandshakes = 0;
    QHash<QByteArray, Page> m_pages;
    QHash<QByteArray, std::function<Page(const SeenRequest &)>> m_responders;
    std::function<Page(const SeenRequest &)> m_fallback;
    QHash<QByteArray, std::function<void(QTcpSocket *)>> m_rawResponders;
    QHash<QByteArray, NoAnswer> m_unanswered;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<SeenRequest> m_requests;
};

} // namespace ipupdate::testing
