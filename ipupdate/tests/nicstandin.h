#pragma once

#include "testserver.h"

#include <QByteArray>
#include <QUrlQuery>

#include <functional>

namespace ipupdate::testing {

// A provider's update address on a TestServer, speaking the update protocol as the large
// providers do: it checks the Basic credentials (401 and badauth without them, or with wrong
// ones), the program's User-Agent (badagent for any other) and the host name (notfqdn without
// a dot), then answers `code`: "good" and "nochg" followed by the address it was given.
struct NicStandIn {
    TestServer &server;
    QByteArray path = "/nic/update";
    QByteArray username = "myhost";
    QByteArray password = "s3cret pass";
    QByteArray code = "good";
    int status = 200;
    // Called as each update arrives, while the program still waits for its answer.
    std::function<void(const SeenRequest &)> arrived;

    explicit NicStandIn(TestServer &on) : server(on)
    {
        server.respond(path, [this](const SeenRequest &request) { return answer(request); });
    }

    QByteArray address() const { return server.origin() + path; }
    QList<SeenRequest> updates() const
    {
        QList<SeenRequest> found;
        for (const SeenRequest &request : server.requests()) {
            if (request.path.startsWith(path))
                found << request;
        }
        return found;
    }
    static QString item(const SeenRequest &request, const QString &name)
    {
        return QUrlQuery(QString::fromLatin1(request.path.mid(request.path.indexOf('?') + 1)))
            .queryItemValue(name, QUrl::FullyDecoded);
    }

private:
    TestServer::Page answer(const SeenRequest &request) const
    {
        if (arrived)
            arrived(request);
        const auto plain = [](int status, const QByteArray &body) {
            return TestServer::Page{status, "text/plain; charset=utf-8", body + '\n'};
        };
        if (request.headers.value("authorization") != "Basic " + (username + ':' + password).toBase64()) {
            TestServer::Page refused = plain(401, "badauth");
            refused.headers = "WWW-Authenticate: Basic realm=\"update\"\r\n";
            return refused;
        }
        if (!request.headers.value("user-agent").startsWith("Ostrand/"))
            return plain(200, "badagent");
        if (!item(request, QStringLiteral("hostname")).contains(u'.'))
            return plain(200, "notfqdn");
        if (code == "good" || code == "nochg")
            return plain(status, code + ' ' + item(request, QStringLiteral("myip")).toLatin1());
        return plain(status, code);
    }
};

} // namespace ipupdate::testing
