#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkReply;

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

// Asks a check page (http or https) at which address the internet sees this machine. A page larger than 64 KiB, one that does not answer in time, and one that gives
// no public address are failures.
class AddressCheck : public QObject {
public:
    using Done = std::function<void(const CheckedAddress &)>;

    static constexpr std::chrono::seconds longestWait{10};

    using QObject::QObject;

    // Fetches `url`, an address that isCheckPageAddress accepts, and calls `done` once, always
    // later from the event loop.
    void start(const QString &url, Done done, std::chrono::milliseconds wait = longestWait);

private:
    void readPage();
    void pageArrived();
    void finish(const CheckedAddress &checked);
    CheckedAddress failed(const QString &why) const;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QString m_url;
    QByteArray m_page;
    Done m_done;
};

} // namespace ipupdate
