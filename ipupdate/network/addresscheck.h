#pragma once

#include "ipupdate/network/httpclient.h"

#include <QUrl>

#include <chrono>
#include <functional>

namespace ipupdate {

// What a check page said: the public address that it saw this machine at, or why there is none.
struct CheckedAddress {
    QString address;
    QString failure;
};

// The first dotted IPv4 address in the text of a page, its markup left out; the empty text
// when there is none. Plain answers ("58.1.2.3") and pages ("Current IP Address: 58.1.2.3")
// both give theirs.
QString firstDottedAddress(const QByteArray &page);

// Bears out that `address` is one a check page may have: an http or https address with a host.
bool isCheckPageAddress(const QUrl &address);

// Asks a check page (http or https) at which address the internet sees this machine, directly:
// through a proxy it would see the proxy's. A page larger than 64 KiB, one that does not answer
// in time, and one that gives no public address are failures.
class AddressCheck : public QObject {
public:
    using Done = std::function<void(const CheckedAddress &)>;

    static constexpr std::chrono::seconds longestWait{10};

    explicit AddressCheck(QObject *parent = nullptr);

    // Fetches `url`, an address that isCheckPageAddress accepts, and calls `done` once, always
    // later from the event loop.
    void start(const QString &url, Done done, std::chrono::milliseconds wait = longestWait);

    // For tests: authorities in PEM trusted besides the system's.
    void trustAlso(const QByteArray &pem) { m_client.trustAlso(pem); }

private:
    CheckedAddress read(const HttpReply &reply, std::chrono::milliseconds wait) const;
    CheckedAddress failed(const QString &why) const;

    HttpClient m_client;
    QString m_url;
};

} // namespace ipupdate
