#pragma once

#include "dnshoststandins.h"
#include "testserver.h"

#include <functional>

// A stand-in DNS host of dnshoststandins.h behind a loopback server, so that a real client (the
// program's own, or the program itself) reaches it over the network: every request that nothing
// else answers goes to the host as it arrived; `afterEach`, when given, runs after each answer.
namespace ipupdate::testing {

template <typename Host>
void serveHost(TestServer &server, Host &host, std::function<void()> afterEach = {})
{
    server.respondToAll([&server, &host, afterEach](const SeenRequest &seen) {
        HttpRequest request{seen.method, QUrl(QString::fromLatin1(server.origin() + seen.path)), {}, seen.body};
        for (auto header = seen.headers.cbegin(); header != seen.headers.cend(); ++header)
            request.headers += {header.key(), header.value()};
        const HttpReply reply = host.answer(request);
        if (afterEach)
            afterEach();
        QByteArray contentType = "application/json";
        QByteArray lines;
        for (const HttpHeader &header : reply.headers) {
            if (header.first.compare("content-type", Qt::CaseInsensitive) == 0)
                contentType = header.second;
            else
                lines += header.first + ": " + header.second + "\r\n";
        }
        return TestServer::Page{reply.status, contentType, reply.body, {}, lines};
    });
}

} // namespace ipupdate::testing
