#pragma once

#include "ipupdate/network/httpexchange.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace ipupdate {

// Sends one http or https request at a time with libcurl, inside Qt's event loop, and holds
// every bound by itself, whatever the server does:
// - https trusts the system's certificate authorities (Debian's ca-certificates), and those that
//   SSL_CERT_FILE and SSL_CERT_DIR name besides them; a certificate error is never ignored;
// - at most `Limits::head` bytes of the answer's head and `Limits::body` of its body are read;
// - the deadline covers everything, the name's lookup included, and a lookup that hangs does
//   not keep the program alive after it;
// - http and https only, and no redirect is followed: the caller judges each move itself;
// - the proxy variables are honoured, unless the caller asks for a direct connection (a check
//   page behind a proxy would see the proxy's address).
class HttpClient : public QObject {
public:
    struct Limits {
        qsizetype head = 16 * 1024;
        qsizetype body = 64 * 1024;
    };
    enum class Route { ProxyFromEnvironment, Direct };
    using Done = std::function<void(const HttpReply &)>;

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    void setLimits(Limits limits) { m_limits = limits; }
    void setRoute(Route route) { m_route = route; }
    // For tests: authorities in PEM trusted besides the system's, by this client alone.
    void trustAlso(const QByteArray &pem) { m_alsoTrusted += pem; }

    // Sends `request`; `done` receives the reply once, always later from the event loop, and not
    // at all when this client goes first. A call while a request is pending does nothing.
    void send(const HttpRequest &request, std::chrono::steady_clock::time_point deadline, Done done);
    bool pending() const { return bool(m_done); }

private:
    struct Transfer;
    friend struct CurlCallbacks;
    void watch(int socket, int what);
    void act(int socket, int events);
    void finishIfDone();
    void finish(HttpReply reply);

    // libcurl's multi handle, as an opaque pointer so that no caller includes its header.
    void *m_multi;
    std::unique_ptr<Transfer> m_transfer;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_readers;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_writers;
    QTimer m_curlTimer;
    Limits m_limits;
    Route m_route = Route::ProxyFromEnvironment;
    QByteArray m_alsoTrusted;
    Done m_done;
};

} // namespace ipupdate
