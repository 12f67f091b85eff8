/*
 * Builds signed GET requests that list, change and create DNS records, and reads their JSON
 * answers. signedRequest adds the common parameters to each action's own and sorts them. It signs
 * the canonical string from alidnsStringToSign with alidnsSignature and appends the signature as
 * the last query item. read turns error codes into HostFault kinds through faultOf; a listing
 * gives records, and a change or creation must return a record id.
 */
#include "ipupdate/provider/dnshost/alidns.h"

#include "ipupdate/provider/dnshost/hostjson.h"

#include <QJsonArray>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace ipupdate {
namespace {

// The GET request of `action` with its own items, the common ones and the signature.
HttpRequest signedRequest(const DnsCall &call, const QString &action, QList<QueryItem> items)
{
    // Common items join the action's items before sorting, so the signature covers every item
    // sent.
    items += {
        {QStringLiteral("Format"), QStringLiteral("JSON")},
        {QStringLiteral("Version"), QStringLiteral("2015-01-09")},
        {QStringLiteral("AccessKeyId"), call.keyId},
        {QStringLiteral("SignatureMethod"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("SignatureVersion"), QStringLiteral("1.0")},
        {QStringLiteral("SignatureNonce"), call.nonce},
        {QStringLiteral("Timestamp"), call.now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))},
        {QStringLiteral("Action"), action},
    };
    // The query is sent in the same sorted order that alidnsStringToSign signs.
    std::sort(items.begin(), items.end());
    const QByteArray signature = alidnsSignature(call.secret, alidnsStringToSign("GET", items));
    QByteArray query;
    for (const QueryItem &item : items)
        query += alidnsEncode(item.first) + '=' + alidnsEncode(item.second) + '&';
    // Base64 may hold '+', '/' and '=', which are percent-encoded here; '+' becomes %2B.
    query += "Signature=" + alidnsEncode(QString::fromLatin1(signature));

    QUrl url = call.base;
    // The query is already percent-encoded and is handed over as encoded text.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return {"GET", url};
}

// The host's error, where the answer is one. SignatureDoesNotMatch goes on with the server's
// string to sign, which holds the AccessKey ID: the user never sees that part.
HostFault faultOf(int status, const QJsonObject &answer)
{
    // An answer without Code gives an empty code, which reaches faultByStatus.
    const QString code = answer.value(QStringLiteral("Code")).toString();
    QString message = answer.value(QStringLiteral("Message")).toString();
    // Keeps only the text before the phrase, matched in any case, and drops the server's string to
    // sign that follows it.
    if (const qsizetype cut = message.indexOf(QStringLiteral("server string to sign is"), 0, Qt::CaseInsensitive);
        cut >= 0)
        message = message.left(cut).trimmed();

    // startsWith catches every code that begins with the given word, whatever follows it.
    if (code.startsWith(QStringLiteral("InvalidAccessKeyId")) || code == QStringLiteral("SignatureDoesNotMatch")
        || code.startsWith(QStringLiteral("Forbidden")))
        return {HostFaultKind::Credentials, code, message};
    if (code == QStringLiteral("InvalidDomainName.NoExist") || code == QStringLiteral("IncorrectDomainUser"))
        return {HostFaultKind::ZoneMissing, code, message};
    if (code == QStringLiteral("InvalidTimeStamp.Expired"))
        return {HostFaultKind::Clock, code, message};
    if (code.startsWith(QStringLiteral("Throttling")))
        return {HostFaultKind::RateLimit, code, message};
    if (code.startsWith(QStringLiteral("InternalError")) || code.startsWith(QStringLiteral("ServiceUnavailable")))
        return {HostFaultKind::HostTrouble, code, message};
    if (code == QStringLiteral("DomainRecordDuplicate"))
        return {HostFaultKind::Duplicate, code, message};
    // Any other code is judged by the HTTP status.
    return faultByStatus(status, code, message);
}

} // namespace

// A space becomes %20, not '+', and '~' stays as it is.
QByteArray alidnsEncode(const QString &text)
{
    // Qt keeps exactly the unreserved characters of RFC 3986.
    return text.toUtf8().toPercentEncoding();
}

// Takes the items by value, so the sort leaves the caller's list alone.
QByteArray alidnsStringToSign(const QByteArray &method, QList<QueryItem> items)
{
    std::sort(items.begin(), items.end());
    QByteArray canonical;
    for (const QueryItem &item : items) {
        // Items are joined by '&' with no trailing separator.
        if (!canonical.isEmpty())
            canonical += '&';
        canonical += alidnsEncode(item.first) + '=' + alidnsEncode(item.second);
    }
    // The canonical string is encoded a second time: '=' becomes %3D, '&' becomes %26, and an
    // encoded space %20 becomes %2520. %2F is the encoded "/".
    return method + "&%2F&" + canonical.toPercentEncoding();
}

QByteArray alidnsSignature(const QString &secret, const QByteArray &stringToSign)
{
    // The key is the secret followed by '&'. The 20-byte SHA-1 result becomes 28 characters of
    // base64.
    return QMessageAuthenticationCode::hash(stringToSign, secret.toUtf8() + '&', QCryptographicHash::Sha1).toBase64();
}

// Lists by the full host name within the zone, for one record type.
HttpRequest Alidns::findRecords(const DnsCall &call, const QString &type) const
{
    return signedRequest(call, QStringLiteral("DescribeSubDomainRecords"),
                         {{QStringLiteral("SubDomain"), call.name.hostname},
                          {QStringLiteral("DomainName"), call.name.zone},
                          {QStringLiteral("Type"), type}});
}

HttpRequest Alidns::changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                                 const QString &value) const
{
    // RR is the record's name within the zone, and RecordId picks the record to change.
    QList<QueryItem> items = {{QStringLiteral("RecordId"), record.id},
                              {QStringLiteral("RR"), call.name.record},
                              {QStringLiteral("Type"), type},
                              {QStringLiteral("Value"), value}};
    // The record's own TTL and line, so that the change touches the address alone.
    if (record.ttl > 0)
        items += {QStringLiteral("TTL"), QString::number(record.ttl)};
    // An empty line is left out rather than sent empty.
    if (!record.line.isEmpty())
        items += {QStringLiteral("Line"), record.line};
    return signedRequest(call, QStringLiteral("UpdateDomainRecord"), items);
}

HttpRequest Alidns::createRecord(const DnsCall &call, const QString &type, const QString &value) const
{
    // A new record gets the configured TTL, since there is no existing record to copy one from.
    return signedRequest(call, QStringLiteral("AddDomainRecord"),
                         {{QStringLiteral("DomainName"), call.name.zone},
                          {QStringLiteral("RR"), call.name.record},
                          {QStringLiteral("Type"), type},
                          {QStringLiteral("Value"), value},
                          {QStringLiteral("TTL"), QString::number(call.ttl)}});
}

HostReading Alidns::read(DnsStep step, const HttpReply &reply) const
{
    // A body that is not a JSON object is unreadable, whatever the status.
    const std::optional<QJsonObject> answer = jsonObjectOf(reply.body);
    if (!answer)
        return {unreadableAnswer(reply.status), {}, {}};
    // Any answer that carries a Code, or any status outside 2xx, is a fault even if it is
    // well-formed JSON.
    if (answer->contains(QStringLiteral("Code")) || reply.status < 200 || reply.status > 299)
        return {faultOf(reply.status, *answer), {}, {}};

    HostReading reading;
    // A listing needs DomainRecords.Record to read as records; when recordsOf gives none, the
    // answer is unreadable.
    if (step == DnsStep::Listing) {
        const auto records = recordsOf(
            answer->value(QStringLiteral("DomainRecords")).toObject().value(QStringLiteral("Record")), recordFromFields);
        if (!records)
            return {unreadableAnswer(reply.status), {}, {}};
        reading.records = *records;
    } else if (jsonText(answer->value(QStringLiteral("RecordId"))).isEmpty()) {
        return {unreadableAnswer(reply.status), {}, {}};
    }
    // No fault; for a listing, the records that were read.
    return reading;
}

} // namespace ipupdate
