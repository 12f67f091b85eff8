/*
 * Builds the requests for Cloudflare's v4 API and reads its JSON answers. Every request goes
 * through addressOf, which appends percent-encoded path segments and query values to the call's
 * base address, and through request, which adds the bearer token and, when given a non-empty body,
 * a compact JSON body. findZone comes first, and its reading fills zoneId. findRecords,
 * changeRecord and createRecord then need that id in the DnsCall. read checks the answer's success
 * flag and status before it looks at the step's result, and turns failures into faults through
 * faultOf.
 */
#include "ipupdate/provider/dnshost/cloudflare.h"

#include "ipupdate/provider/dnshost/hostjson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ipupdate {
namespace {

// Error codes that mean the token is wrong or lacks the permission.
constexpr int invalidHeaders = 6003;
constexpr int invalidToken = 6111;
// faultOf turns this code into a Duplicate fault, which verdictOf reports as the record already
// holding the address.
constexpr int identicalRecord = 81058;

// The base address with `segments` after its path, each encoded as one segment: ids come
// from the host's answers and must not reach another path.
QUrl addressOf(const DnsCall &call, const QStringList &segments, const QList<QueryItem> &items = {})
{
    // The base's own path is kept and trailing slashes are dropped, so bases ending in /client/v4/
    // and /client/v4 both give /client/v4/zones.
    QUrl url = call.base;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const QString &segment : segments)
        path += u'/' + QString::fromLatin1(segment.toUtf8().toPercentEncoding());
    url.setPath(path, QUrl::StrictMode);
    QStringList query;
    // Item names are appended as they are and only values are encoded, so names must be plain
    // ASCII words such as type and name.
    for (const QueryItem &item : items)
        query += item.first + u'=' + QString::fromLatin1(item.second.toUtf8().toPercentEncoding());
    // With no items, any query that the base carried is cleared rather than kept.
    url.setQuery(query.isEmpty() ? QString() : query.join(u'&'), QUrl::StrictMode);
    return url;
}

HttpRequest request(const DnsCall &call, const QByteArray &method, const QUrl &url, const QJsonObject &body = {})
{
    // The token is sent as a bearer credential on every request; the call's keyId plays no part
    // for this host.
    HttpRequest request{method, url, {{"Authorization", "Bearer " + call.secret.toUtf8()}}, {}};
    // The GET requests pass no body, so they carry neither a body nor a Content-Type line.
    if (!body.isEmpty()) {
        request.headers += HttpHeader("Content-Type", "application/json");
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return request;
}

HostFault faultOf(int status, const QJsonObject &answer)
{
    // Only the first entry of the errors array is read; its code and message describe the fault.
    const QJsonObject error = answer.value(QStringLiteral("errors")).toArray().first().toObject();
    const int code = jsonInt(error.value(QStringLiteral("code")), 0);
    // Without a positive numeric code the status becomes the code text, e.g. a 502 with no errors
    // array gives "HTTP 502".
    const QString codeText = code > 0 ? QString::number(code) : QStringLiteral("HTTP %1").arg(status);
    const QString message = error.value(QStringLiteral("message")).toString();
    // Credentials is checked first: any 401 or 403 counts, but a 400 counts only with one of the
    // two token codes.
    if (status == 401 || status == 403 || (status == 400 && (code == invalidHeaders || code == invalidToken)))
        return {HostFaultKind::Credentials, codeText, message};
    if (code == identicalRecord)
        return {HostFaultKind::Duplicate, codeText, message};
    return faultByStatus(status, codeText, message);
}

DnsRecord recordOf(const QJsonObject &item)
{
    // Fields that are missing read as empty id and content, a ttl of 0 and proxied false; the line
    // stays empty.
    return {item.value(QStringLiteral("id")).toString(), item.value(QStringLiteral("content")).toString(),
            jsonInt(item.value(QStringLiteral("ttl")), 0), {}, item.value(QStringLiteral("proxied")).toBool()};
}

} // namespace

HttpRequest Cloudflare::findZone(const DnsCall &call) const
{
    // Looks the zone up by its name; the answer's result is a list, which is empty when the
    // account has no such zone.
    return request(call, "GET", addressOf(call, {QStringLiteral("zones")}, {{QStringLiteral("name"), call.name.zone}}));
}

HttpRequest Cloudflare::findRecords(const DnsCall &call, const QString &type) const
{
    // Filters by type and by the full hostname, not by the record's name within the zone.
    return request(call, "GET",
                   addressOf(call, {QStringLiteral("zones"), call.zoneId, QStringLiteral("dns_records")},
                             {{QStringLiteral("type"), type}, {QStringLiteral("name"), call.name.hostname}}));
}

// The type is unused because the record id in the path alone names the record.
HttpRequest Cloudflare::changeRecord(const DnsCall &call, const QString &, const DnsRecord &record,
                                     const QString &value) const
{
    // The content alone: TTL, proxy flag and comment stay as the user set them.
    return request(call, "PATCH",
                   addressOf(call, {QStringLiteral("zones"), call.zoneId, QStringLiteral("dns_records"), record.id}),
                   {{QStringLiteral("content"), value}});
}

HttpRequest Cloudflare::createRecord(const DnsCall &call, const QString &type, const QString &value) const
{
    // A created record is never proxied and takes the call's ttl.
    return request(call, "POST", addressOf(call, {QStringLiteral("zones"), call.zoneId, QStringLiteral("dns_records")}),
                   {{QStringLiteral("type"), type},
                    {QStringLiteral("name"), call.name.hostname},
                    {QStringLiteral("content"), value},
                    {QStringLiteral("ttl"), call.ttl},
                    {QStringLiteral("proxied"), false}});
}

HostReading Cloudflare::read(DnsStep step, const HttpReply &reply) const
{
    // A body that is not a JSON object is Unreadable, whatever the status.
    const std::optional<QJsonObject> answer = jsonObjectOf(reply.body);
    if (!answer)
        return {unreadableAnswer(reply.status), {}, {}};
    // Either condition alone makes a fault, so a 200 whose success is false, or missing, still
    // goes to faultOf.
    if (answer->value(QStringLiteral("success")) != QJsonValue(true) || reply.status < 200 || reply.status > 299)
        return {faultOf(reply.status, *answer), {}, {}};

    const QJsonValue result = answer->value(QStringLiteral("result"));
    HostReading reading;
    switch (step) {
    case DnsStep::Zone:
        if (!result.isArray())
            return {unreadableAnswer(reply.status), {}, {}};
        // An empty list says the zone is not on this account; the update names the zone.
        if (result.toArray().isEmpty())
            return {{HostFaultKind::ZoneMissing, {}, {}}, {}, {}};
        // Only the first zone in the list is used; if that entry has no id, the answer counts as
        // unreadable.
        reading.zoneId = result.toArray().first().toObject().value(QStringLiteral("id")).toString();
        if (reading.zoneId.isEmpty())
            return {unreadableAnswer(reply.status), {}, {}};
        break;
    case DnsStep::Listing: {
        // recordOf reads each entry of the result; when recordsOf yields no list, the whole answer
        // is unreadable.
        const auto records = recordsOf(result, recordOf);
        if (!records)
            return {unreadableAnswer(reply.status), {}, {}};
        reading.records = *records;
        break;
    }
    case DnsStep::Write:
        // A write needs only the written record's id back; nothing else in the record is read.
        if (result.toObject().value(QStringLiteral("id")).toString().isEmpty())
            return {unreadableAnswer(reply.status), {}, {}};
        break;
    }
    // On success the fault stays at None and only the field for this step is filled.
    return reading;
}

} // namespace ipupdate
