#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

#include <QByteArray>
#include <QList>
#include <QString>

// 腾讯云 DNSPod, API 3.0: JSON posted to "/", signed with TC3-HMAC-SHA256.
namespace ipupdate {

// The canonical request of a POST to "/" with `payload`; `signedHeaders` are lower-case names
// with their values as sent, in the order of their names.
QByteArray tc3CanonicalRequest(const QByteArray &payload, const QList<HttpHeader> &signedHeaders);
// The string to sign for a request at `timestamp` (seconds since 1970) to `service`.
QByteArray tc3StringToSign(qint64 timestamp, const QString &service, const QByteArray &canonicalRequest);
// The hex signature by the key chain from "TC3" and the secret key over date, service and
// "tc3_request".
QByteArray tc3Signature(const QString &secretKey, qint64 timestamp, const QString &service,
                        const QByteArray &stringToSign);

class Dnspod : public DnsHost {
public:
    HttpRequest findRecords(const DnsCall &call, const QString &type) const override;
    HttpRequest changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                             const QString &value) const override;
    HttpRequest createRecord(const DnsCall &call, const QString &type, const QString &value) const override;
    HostReading read(DnsStep step, const HttpReply &reply) const override;
};

} // namespace ipupdate
