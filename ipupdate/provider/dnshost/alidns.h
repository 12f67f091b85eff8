#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

#include <QByteArray>
#include <QList>
#include <QString>

// 阿里云 DNS (Alidns): signed GET requests in the RPC style, HMAC-SHA1 over the sorted query.
namespace ipupdate {

// RFC 3986 encoding of UTF-8, as the signature takes it: space %20, * %2A, ~ kept.
QByteArray alidnsEncode(const QString &text);
// "GET&%2F&" and the encoded canonical query of `items`, sorted by name.
QByteArray alidnsStringToSign(const QByteArray &method, QList<QueryItem> items);
// Base64 of HMAC-SHA1 under the secret and "&".
QByteArray alidnsSignature(const QString &secret, const QByteArray &stringToSign);

class Alidns : public DnsHost {
public:
    HttpRequest findRecords(const DnsCall &call, const QString &type) const override;
    HttpRequest changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                             const QString &value) const override;
    HttpRequest createRecord(const DnsCall &call, const QString &type, const QString &value) const override;
    HostReading read(DnsStep step, const HttpReply &reply) const override;
};

} // namespace ipupdate
