#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace ipupdate {

// One header line: its name and its value.
using HttpHeader = std::pair<QByteArray, QByteArray>;

// One request as it goes out: the method, the full address and the header lines besides the
// ones that the client adds itself (User-Agent, Host, Content-Length).
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<HttpHeader> headers = {};
    QByteArray body = {};
};

// What one request gave: the server's status, header lines and body, or why there is none.
struct HttpReply {
    enum class Outcome {
        Answered,    // a whole answer came: status, headers and body
        Failed,      // no whole answer: refused, no such host, cut short; `detail` says why
        Certificate, // the server's certificate was refused; `detail` says why
        TooLarge,    // the answer's head or body went past its limit; `detail` says which
        TimedOut,    // no whole answer by the deadline
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    // Names in lower case, in the order they came.
    QList<HttpHeader> headers = {};
    QByteArray body = {};
    QString detail = {};
    // The request may have reached the server: anything but a connection that never came about.
    bool mayHaveArrived = false;

    // The value of the first header line named `name` (lower case); null when there is none.
    QByteArray header(const QByteArray &name) const
    {
        for (const HttpHeader &line : headers) {
            if (line.first == name)
                return line.second;
        }
        return {};
    }
};

} // namespace ipupdate
