/*
 * Stands in for the socket library. Each override hands back what a test put in the public fields
 * and records what it was asked (the version and the looked-up name), so a test arranges answers
 * first and checks the arguments after.
 */
#pragma once

#include "ipupdate/network/socketlayer.h"

#include <QByteArray>

namespace ipupdate::testing {

// A socket library that answers what each test sets.
class FakeSocketLayer : public SocketLayer {
public:
    int startResult = 0;
    WsaData offered{257, 257, 100, 0};
    quint16 requestedVersion = 0;

    int hostNameResult = 0;
    QByteArray hostName = "workstation";
    int lastError = 0;
    // By default the lookup finds a record built as HostEntry{}; setting std::nullopt makes it
    // find none.
    std::optional<HostEntry> host = HostEntry{};
    QByteArray askedName;

    int WSAStartup(quint16 version, WsaData &data) override
    {
        requestedVersion = version;
        data = offered;
        return startResult;
    }
    int gethostname(QByteArray &name) override
    {
        name = hostName;
        return hostNameResult;
    }
    int WSAGetLastError() override { return lastError; }
    std::optional<HostEntry> gethostbyname(const QByteArray &name) override
    {
        askedName = name;
        return host;
    }
};

} // namespace ipupdate::testing
