/*
 * Builds requests for the DNSPod API and reads its JSON answers. Every request is a signed POST to
 * the base address. signedRequest turns the action's parameters into compact JSON and builds the
 * canonical request from that payload and three signed headers. It hashes that into the string to
 * sign, then signs it with a key derived from the secret, the UTC day and the service. The
 * timestamp is the call's now, so a fixed now and call repeat the same request. read looks in the
 * Response object for an Error before it checks the status, and faultOf maps error codes to fault
 * kinds.
 */
#include "ipupdate/provider/dnshost/dnspod.h"

#include "ipupdate/provider/dnshost/hostjson.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

namespace ipupdate {
namespace {

// The service name goes into the credential scope, the string to sign and the key derivation, and
// must be the same in all three.
const QString service = QStringLiteral("dnspod");
const QByteArray contentType = "application/json; charset=utf-8";

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray utcDate(qint64 timestamp)
{
    // The day is taken in UTC, e.g. a timestamp of 86400 gives 1970-01-02; the scope and the key
    // both use this day.
    return QDateTime::fromSecsSinceEpoch(timestamp, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// The Host line that the client sends: the port only when it is not the scheme's own.
QByteArray hostOf(const QUrl &url)
{
    // Any scheme other than http is treated as https, with port 443.
    const int schemePort = url.scheme() == QStringLiteral("http") ? 80 : 443;
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // port(schemePort) returns the default when the URL sets no port, so an explicit :443 on https
    // is also left out.
    if (url.port(schemePort) != schemePort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

HttpRequest signedRequest(const DnsCall &call, const QByteArray &action, const QJsonObject &parameters)
{
    const QByteArray payload = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    const qint64 timestamp = call.now.toSecsSinceEpoch();
    // These names, in this order, are the ones the SignedHeaders list below names, and the two
    // must agree. The action is signed in lowercase, though it is sent as given.
    const QList<HttpHeader> signedHeaders = {
        {"content-type", contentType}, {"host", hostOf(call.base)}, {"x-tc-action", action.toLower()}};
    const QByteArray stringToSign = tc3StringToSign(timestamp, service, tc3CanonicalRequest(payload, signedHeaders));
    // The credential scope is the key id, the UTC day, the service and tc3_request, joined by
    // slashes.
    const QByteArray authorization = "TC3-HMAC-SHA256 Credential=" + call.keyId.toUtf8() + '/' + utcDate(timestamp)
                                     + '/' + service.toLatin1() + "/tc3_request, SignedHeaders=content-type;host;x-tc-action"
                                     + ", Signature=" + tc3Signature(call.secret, timestamp, service, stringToSign);
    // No Host line is set here, so for the signature to hold, the Host line the client sends must
    // equal hostOf(call.base).
    return {"POST",
            call.base,
            {{"Content-Type", contentType},
             {"X-TC-Action", action},
             {"X-TC-Version", "2021-03-23"},
             {"X-TC-Timestamp", QByteArray::number(timestamp)},
             {"Authorization", authorization}},
            payload};
}

HostFault faultOf(int status, const QJsonObject &error)
{
    // The narrowest codes are checked first, so AuthFailure.SignatureExpire becomes a clock fault
    // before the AuthFailure prefix can make it a credentials fault.
    const QString code = error.value(QStringLiteral("Code")).toString();
    const QString message = error.value(QStringLiteral("Message")).toString();
    if (code == QStringLiteral("AuthFailure.SignatureExpire"))
        return {HostFaultKind::Clock, code, message};
    if (code.startsWith(QStringLiteral("AuthFailure")))
        return {HostFaultKind::Credentials, code, message};
    if (code == QStringLiteral("InvalidParameterValue.DomainNotExists")
        || code == QStringLiteral("ResourceNotFound.NoDataOfDomain"))
        return {HostFaultKind::ZoneMissing, code, message};
    if (code.startsWith(QStringLiteral("RequestLimitExceeded")))
        return {HostFaultKind::RateLimit, code, message};
    if (code.startsWith(QStringLiteral("InternalError")))
        return {HostFaultKind::HostTrouble, code, message};
    // Codes that none of the checks above matches go to faultByStatus with the host's code and
    // message.
    return faultByStatus(status, code, message);
}

} // namespace

QByteArray tc3CanonicalRequest(const QByteArray &payload, const QList<HttpHeader> &signedHeaders)
{
    QByteArray headers;
    QByteArray names;
    for (const HttpHeader &header : signedHeaders) {
        // Each header becomes name:value and a newline, and the names are joined by semicolons, so
        // the three signed headers give content-type;host;x-tc-action.
        headers += header.first + ':' + header.second + '\n';
        names += (names.isEmpty() ? "" : ";") + header.first;
    }
    // The method, the path / and an empty query line are fixed, as every request is a POST to the
    // root; the hex SHA-256 of the payload ends it.
    return "POST\n/\n\n" + headers + '\n' + names + '\n' + sha256Hex(payload);
}

QByteArray tc3StringToSign(qint64 timestamp, const QString &service, const QByteArray &canonicalRequest)
{
    return "TC3-HMAC-SHA256\n" + QByteArray::number(timestamp) + '\n' + utcDate(timestamp) + '/' + service.toLatin1()
           + "/tc3_request\n" + sha256Hex(canonicalRequest);
}

QByteArray tc3Signature(const QString &secretKey, qint64 timestamp, const QString &service,
                        const QByteArray &stringToSign)
{
    // The key chain runs from the secret to the day, the service and tc3_request. The raw bytes of
    // each HMAC key the next one, and only the final signature is turned into hex.
    const QByteArray dateKey = hmac("TC3" + secretKey.toUtf8(), utcDate(timestamp));
    const QByteArray serviceKey = hmac(dateKey, service.toLatin1());
    const QByteArray signingKey = hmac(serviceKey, "tc3_request");
    return hmac(signingKey, stringToSign).toHex();
}

HttpRequest Dnspod::findRecords(const DnsCall &call, const QString &type) const
{
    // This action alone spells its parameter "Subdomain".
    return signedRequest(call, "DescribeRecordList",
                         {{QStringLiteral("Domain"), call.name.zone},
                          {QStringLiteral("Subdomain"), call.name.record},
                          {QStringLiteral("RecordType"), type}});
}

HttpRequest Dnspod::changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                                 const QString &value) const
{
    // RecordLine and TTL come from the listed record so the change keeps them, and the record id
    // is sent as a number.
    QJsonObject parameters = {{QStringLiteral("Domain"), call.name.zone},
                              {QStringLiteral("SubDomain"), call.name.record},
                              {QStringLiteral("RecordType"), type},
                              {QStringLiteral("RecordLine"), record.line},
                              {QStringLiteral("RecordId"), record.id.toLongLong()},
                              {QStringLiteral("Value"), value}};
    // A record whose ttl was read as 0 sends no TTL parameter.
    if (record.ttl > 0)
        parameters.insert(QStringLiteral("TTL"), record.ttl);
    return signedRequest(call, "ModifyRecord", parameters);
}

HttpRequest Dnspod::createRecord(const DnsCall &call, const QString &type, const QString &value) const
{
    // A new record takes the line given here and the call's ttl.
    return signedRequest(call, "CreateRecord",
                         {{QStringLiteral("Domain"), call.name.zone},
                          {QStringLiteral("SubDomain"), call.name.record},
                          {QStringLiteral("RecordType"), type},
                          {QStringLiteral("RecordLine"), QStringLiteral("默认")},
                          {QStringLiteral("Value"), value},
                          {QStringLiteral("TTL"), call.ttl}});
}

HostReading Dnspod::read(DnsStep step, const HttpReply &reply) const
{
    const std::optional<QJsonObject> answer = jsonObjectOf(reply.body);
    // A body that is not a JSON object, or that has no non-empty Response object, is Unreadable.
    const QJsonObject response = answer ? answer->value(QStringLiteral("Response")).toObject() : QJsonObject();
    if (response.isEmpty())
        return {unreadableAnswer(reply.status), {}, {}};
    // An Error object decides the fault whatever the HTTP status.
    if (const QJsonObject error = response.value(QStringLiteral("Error")).toObject(); !error.isEmpty()) {
        // An empty listing is an error in this API, but no fault for the update.
        if (step == DnsStep::Listing && error.value(QStringLiteral("Code")) == QStringLiteral("ResourceNotFound.NoDataOfRecord"))
            return {};
        return {faultOf(reply.status, error), {}, {}};
    }
    // A reply that is not 2xx and has no Error object reports its status as the code.
    if (reply.status < 200 || reply.status > 299)
        return {faultByStatus(reply.status, QStringLiteral("HTTP %1").arg(reply.status), {}), {}, {}};

    HostReading reading;
    if (step == DnsStep::Listing) {
        // recordFromFields reads each entry of RecordList; when recordsOf yields no list, the
        // answer is unreadable.
        const auto records = recordsOf(response.value(QStringLiteral("RecordList")), recordFromFields);
        if (!records)
            return {unreadableAnswer(reply.status), {}, {}};
        reading.records = *records;
    } else if (jsonText(response.value(QStringLiteral("RecordId"))).isEmpty()) {
        return {unreadableAnswer(reply.status), {}, {}};
    }
    return reading;
}

} // namespace ipupdate
