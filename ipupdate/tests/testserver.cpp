/*
 * Reads HTTP/1.1 requests from loopback connections, records each one and answers it from handlers
 * chosen by path. listen wires each accepted socket to readFrom. readFrom buffers that socket's
 * bytes, cuts out every complete request (head plus Content-Length body) and passes it to answer.
 * answer looks at the path without its query and tries a refusal first, then a raw writer, a
 * responder, a fixed page, the catch-all, and last a 404. When a client hangs up, its buffer is
 * dropped and its socket deleted.
 */
#include "testserver.h"

#include <QSslServer>
#include <QTcpSocket>

namespace ipupdate::testing {

QByteArray SeenRequest::field(const QByteArray &name) const
{
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = QByteArray(equals < 0 ? pair : pair.left(equals)).replace('+', ' ');
        if (QByteArray::fromPercentEncoding(key) != name)
            continue;
        QByteArray value = equals < 0 ? QByteArray("") : pair.mid(equals + 1);
        value.replace('+', ' ');
        return QByteArray::fromPercentEncoding(value);
    }
    return {};
}

// Names come in body order with duplicates kept; empty pairs, such as after a trailing '&', are
// skipped.
QList<QByteArray> SeenRequest::fieldNames() const
{
    QList<QByteArray> names;
    for (const QByteArray &pair : body.split('&')) {
        if (!pair.isEmpty())
            names << QByteArray::fromPercentEncoding(QByteArray(pair.split('=').constFirst()).replace('+', ' '));
    }
    return names;
}

TestServer::TestServer(quint16 port)
    : m_server(std::make_unique<QTcpServer>())
{
    listen(port);
}

TestServer::TestServer(const QSslConfiguration &tls, quint16 port)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // Every error the TLS server reports counts toward failedHandshakes.
    connect(server.get(), &QSslServer::errorOccurred, this, [this] { ++m_failedHandshakes; });
    m_server = std::move(server);
    listen(port);
}

void TestServer::listen(quint16 port)
{
    m_server->listen(QHostAddress::LocalHost, port);
    // Over TLS a connection is pending only once its handshake has succeeded, long after
    // newConnection.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // The loop drains every socket that is ready; nextPendingConnection gives null once none
        // are left.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // deleteLater, because the socket is still emitting its own signal.
                socket->deleteLater();
            });
            // Over TLS the request may have come with the end of the handshake, before this.
            if (socket->bytesAvailable() > 0)
                readFrom(socket);
        }
    });
}

// Cutting the sockets' connections to this object keeps a late readyRead or disconnected from
// reaching members that are already destroyed.
TestServer::~TestServer()
{
    // The open connections end with the server, after this object's own members.
    for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

void TestServer::serve(const QByteArray &path, const QByteArray &body, int status,
                       const QByteArray &contentType)
{
    // A later call for the same path replaces the page, but a responder for that path still comes
    // first in answer.
    m_pages.insert(path, {status, contentType, body});
}

void TestServer::redirect(const QByteArray &path, const QByteArray &location, int status)
{
    m_pages.insert(path, {status, "text/html; charset=utf-8", "<html><body>moved</body></html>", location});
}

void TestServer::respond(const QByteArray &path, std::function<Page(const SeenRequest &)> respond)
{
    m_responders.insert(path, std::move(respond));
}

void TestServer::answerRaw(const QByteArray &path, std::function<void(QTcpSocket *)> write)
{
    m_rawResponders.insert(path, std::move(write));
}

void TestServer::refuseToAnswer(const QByteArray &path, NoAnswer how)
{
    // A refusal outranks every other handler for its path; Silence leaves the connection open with
    // the request pending.
    m_unanswered.insert(path, how);
}

QString TestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

QByteArray TestServer::origin() const
{
    // qobject_cast tells the TLS server from the plain one.
    return (qobject_cast<QSslServer *>(m_server.get()) ? "https://" : "http://") + host().toLatin1();
}

QList<SeenRequest> TestServer::requestsTo(const QByteArray &path) const
{
    QList<SeenRequest> found;
    for (const SeenRequest &request : m_requests) {
        // This compares the whole target, query included, whereas answer strips the query.
        if (request.path == path)
            found << request;
    }
    return found;
}

void TestServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Several requests may come one after the other on a kept-alive connection.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Lines are split on '\n' and trimmed, which drops each '\r'.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        SeenRequest request;
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // With no Content-Length header the body is empty; a value that is not a number also reads
        // as 0.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // For example, with a 5-byte Content-Length and only "abc" after the blank line, it waits.
        // Once "abcde" is in, headEnd + 4 + 5 bytes are removed, leaving any next request at the
        // front of the buffer.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests << request;
        answer(socket, request);
    }
}

void TestServer::answer(QTcpSocket *socket, const SeenRequest &request)
{
    const QByteArray path = request.path.split('?').constFirst();
    if (const auto unanswered = m_unanswered.constFind(path); unanswered != m_unanswered.cend()) {
        if (*unanswered == NoAnswer::HangUp)
            socket->disconnectFromHost();
        return;
    }
    if (const auto raw = m_rawResponders.constFind(path); raw != m_rawResponders.cend()) {
        (*raw)(socket);
        return;
    }
    const auto found = m_pages.constFind(path);
    const auto responder = m_responders.constFind(path);
    // Responder, then fixed page, then catch-all, then 404.
    const Page page = responder != m_responders.cend() ? (*responder)(request)
                      : found != m_pages.cend() ? *found
                      : m_fallback             ? m_fallback(request)
                                               : Page{404, "text/html; charset=utf-8", "<html><body>not found</body></html>"};
    // Every status gets the reason phrase "Status"; clients go by the number.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(page.status) + " Status\r\n";
    response += "Content-Type: " + page.contentType + "\r\n";
    if (!page.endless)
        response += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    if (!page.location.isEmpty())
        response += "Location: " + page.location + "\r\n";
    // Each line in page.headers must already end in CR LF, because the fixed headers follow
    // directly.
    response += page.headers + "Cache-Control: no-store\r\n\r\n";
    response += page.body;
    socket->write(response);
}

} // namespace ipupdate::testing
