/*
 * Each host class keeps its records in a public Zone and takes one HttpRequest at a time. It
 * checks credentials and signature first, then dispatches on the action to list, add or change
 * records. Every action that passes the checks is appended to Zone::actions, so a test can check
 * the sequence of calls. Every reply is built by json(), so it is always Answered with a JSON
 * body; errors take each service's own shape. All state lives in the object, so a test keeps one
 * host alive across requests.
 */
#pragma once

#include "ipupdate/network/httpexchange.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QTimeZone>

#include <algorithm>
#include <cctype>

// Small in-memory DNS hosts that answer as the real APIs do and check each request's signature
// by the host's documented algorithm, written here apart from the program's own signing. Each
// takes an HttpRequest and gives the HttpReply that a client would have received, so a loopback
// HTTPS server can serve them as well as a fake sender.
namespace standin {

struct Record {
    QString id;
    QString name; // the full host name, ASCII
    QString type;
    QString value;
    // Used when a request names no TTL; Cloudflare's add defaults to 1 instead.
    int ttl = 600;
    QString line = QStringLiteral("default");
    // Only Cloudflare reads or sets this; the other hosts store false.
    bool proxied = false;
    QString comment;
};

// What every stand-in holds: one zone of one account, its records and what was asked of it.
struct Zone {
    // The one zone every host accepts; requests naming another domain are refused or find nothing.
    QString zone = QStringLiteral("example.com");
    // Used only by Cloudflare, as the zone's id in listings and as the path segment that routes
    // record requests.
    QString zoneId = QStringLiteral("023e105f4ecef8ad9ca31a8372d0c353");
    QList<Record> records;
    // Appended only after a request passes authentication, so refused credentials leave no entry.
    QStringList actions; // each request's action, in order
    // Ids start at 1000 and only grow, so they are unique within the zone and never reused: the
    // first add gets "1000", the next "1001".
    int nextId = 1000;

    // Any id already on the passed record is overwritten. Because the list holds a copy, a caller
    // that keeps its own record must take the returned id.
    QString add(Record record)
    {
        record.id = QString::number(nextId++);
        records += record;
        return record.id;
    }
    // Exact, case-sensitive match on both full name and type, in stored order.
    QList<Record> matching(const QString &name, const QString &type) const
    {
        QList<Record> found;
        std::copy_if(records.cbegin(), records.cend(), std::back_inserter(found),
                     [&](const Record &r) { return r.name == name && r.type == type; });
        return found;
    }
    // The pointer points into records and stays valid only until records is next changed.
    Record *byId(const QString &id)
    {
        const auto it = std::find_if(records.begin(), records.end(), [&](const Record &r) { return r.id == id; });
        return it == records.end() ? nullptr : &*it;
    }
    QString fullName(const QString &relative) const
    {
        return relative == QStringLiteral("@") ? zone : relative + u'.' + zone;
    }
};

inline ipupdate::HttpReply json(int status, const QJsonObject &body)
{
    ipupdate::HttpReply reply;
    reply.outcome = ipupdate::HttpReply::Outcome::Answered;
    reply.status = status;
    reply.headers = {{"content-type", "application/json"}};
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Set on every reply, as all of them come from an answering server.
    reply.mayHaveArrived = true;
    return reply;
}

// Returns the first header of that name in any letter case. A missing header and an empty one both
// give the empty array.
inline QByteArray headerOf(const ipupdate::HttpRequest &request, const QByteArray &name)
{
    for (const ipupdate::HttpHeader &header : request.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// Alidns: RPC-style GET, HMAC-SHA1 over "GET&%2F&" and the encoded sorted query.
class Alidns {
public:
    Alidns(QString keyId, QString secret) : m_keyId(std::move(keyId)), m_secret(std::move(secret)) {}

    Zone zone;

    ipupdate::HttpReply answer(const ipupdate::HttpRequest &request)
    {
        if (request.method != "GET")
            return error(400, QStringLiteral("UnsupportedHTTPMethod"), QStringLiteral("GET only"));
        // QMap keeps the parameters sorted by key, which gives the sorted order the canonical
        // string needs.
        QMap<QString, QString> items;
        QByteArray signature;
        QList<std::pair<QByteArray, QByteArray>> encoded;
        for (const QByteArray &pair : request.url.query(QUrl::FullyEncoded).toLatin1().split('&')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray name = QByteArray::fromPercentEncoding(pair.left(equals));
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
            // Signature is kept out of items, so it is never part of the text it signs.
            if (name == "Signature")
                signature = value;
            else
                items.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        }
        // The documented encoding: A-Z, a-z, 0-9, "-", "_", ".", "~" as they are, any other
        // byte of the UTF-8 as %XY in capitals.
        const auto encode = [](const QString &text) {
            QByteArray out;
            for (const char c : text.toUtf8()) {
                if (std::isalnum(uchar(c)) || QByteArrayView("-_.~").contains(c))
                    out += c;
                else
                    out += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
            }
            return out;
        };
        QByteArray canonical;
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            canonical += (canonical.isEmpty() ? "" : "&") + encode(it.key()) + '=' + encode(it.value());
        // The canonical query is encoded a second time, so "&" becomes %26, "=" becomes %3D and
        // "%" becomes %25. For example, A="b c" gives A=b%20c, and the string to sign holds
        // A%3Db%2520c.
        const QByteArray stringToSign = "GET&%2F&" + encode(QString::fromLatin1(canonical));
        // The HMAC key is the secret followed by "&", and the Base64 of the SHA-1 HMAC is what the
        // Signature parameter must equal.
        const QByteArray expected =
            QMessageAuthenticationCode::hash(stringToSign, m_secret.toUtf8() + '&', QCryptographicHash::Sha1).toBase64();
        // The key id is checked before the signature, so an unknown key gives 404 even when the
        // signature would match.
        if (items.value(QStringLiteral("AccessKeyId")) != m_keyId)
            return error(404, QStringLiteral("InvalidAccessKeyId.NotFound"), QStringLiteral("Specified access key is not found."));
        if (signature != expected)
            return error(400, QStringLiteral("SignatureDoesNotMatch"),
                         QStringLiteral("Specified signature is not matched with our calculation. server string to sign is:")
                             + QString::fromLatin1(stringToSign));
        // Common parameters are checked only after the signature passes.
        for (const QString &common : {QStringLiteral("Format"), QStringLiteral("Version"), QStringLiteral("SignatureMethod"),
                                      QStringLiteral("SignatureVersion"), QStringLiteral("Timestamp")}) {
            if (!items.contains(common))
                return error(400, QStringLiteral("MissingParameter"), common);
        }
        // The timestamp must only parse in this format; it is never compared with the current
        // time.
        if (items.value(QStringLiteral("Version")) != QStringLiteral("2015-01-09")
            || !QDateTime::fromString(items.value(QStringLiteral("Timestamp")), QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).isValid())
            return error(400, QStringLiteral("InvalidParameter"), QStringLiteral("Version or Timestamp"));
        // A request without SignatureNonce counts as the empty nonce, so only the first such
        // request passes.
        if (m_nonces.contains(items.value(QStringLiteral("SignatureNonce"))))
            return error(400, QStringLiteral("SignatureNonceUsed"), QStringLiteral("The nonce has been used."));
        m_nonces.insert(items.value(QStringLiteral("SignatureNonce")));

        const QString action = items.value(QStringLiteral("Action"));
        zone.actions += action;
        // SubDomain here is the full host name, matched as it stands; each record's RR comes back
        // relative to the zone. TotalCount is the whole list, with no paging.
        if (action == QStringLiteral("DescribeSubDomainRecords")) {
            QJsonArray list;
            for (const Record &r : zone.matching(items.value(QStringLiteral("SubDomain")), items.value(QStringLiteral("Type"))))
                list += QJsonObject{{QStringLiteral("RecordId"), r.id}, {QStringLiteral("RR"), relative(r.name)},
                                    {QStringLiteral("Type"), r.type}, {QStringLiteral("Value"), r.value},
                                    {QStringLiteral("TTL"), r.ttl}, {QStringLiteral("Line"), r.line},
                                    {QStringLiteral("DomainName"), zone.zone}};
            return json(200, {{QStringLiteral("RequestId"), QStringLiteral("r1")}, {QStringLiteral("TotalCount"), list.size()},
                              {QStringLiteral("DomainRecords"), QJsonObject{{QStringLiteral("Record"), list}}}});
        }
        // For add and update, RR is relative and is turned into the full name to store and
        // compare.
        const QString name = zone.fullName(items.value(QStringLiteral("RR")));
        const QString type = items.value(QStringLiteral("Type"));
        const QString value = items.value(QStringLiteral("Value"));
        // Runs before any action is chosen, so an update that repeats a record's current name,
        // type and value is refused as a duplicate, as is an unknown action that happens to match
        // one.
        const bool duplicate = std::any_of(zone.records.cbegin(), zone.records.cend(), [&](const Record &r) {
            return r.name == name && r.type == type && r.value == value;
        });
        if (duplicate)
            return error(400, QStringLiteral("DomainRecordDuplicate"), QStringLiteral("The DNS record already exists."));
        if (action == QStringLiteral("AddDomainRecord")) {
            // DomainName is checked only when adding; an update finds its record by id alone.
            if (items.value(QStringLiteral("DomainName")) != zone.zone)
                return error(400, QStringLiteral("InvalidDomainName.NoExist"), QStringLiteral("The domain name does not exist."));
            // A missing TTL becomes 600; a TTL that is not a number becomes 0.
            const QString id = zone.add({{}, name, type, value, items.value(QStringLiteral("TTL"), QStringLiteral("600")).toInt(),
                                         QStringLiteral("default"), false, {}});
            return json(200, {{QStringLiteral("RequestId"), QStringLiteral("r2")}, {QStringLiteral("RecordId"), id}});
        }
        if (action == QStringLiteral("UpdateDomainRecord")) {
            Record *record = zone.byId(items.value(QStringLiteral("RecordId")));
            if (!record)
                return error(400, QStringLiteral("DomainRecordNotBelongToUser"), QStringLiteral("no such record"));
            // As the real API: what is not sent falls back to its defaults.
            record->name = name;
            record->type = type;
            record->value = value;
            record->ttl = items.value(QStringLiteral("TTL"), QStringLiteral("600")).toInt();
            record->line = items.value(QStringLiteral("Line"), QStringLiteral("default"));
            return json(200, {{QStringLiteral("RequestId"), QStringLiteral("r3")}, {QStringLiteral("RecordId"), record->id}});
        }
        // The unknown action was already logged in zone.actions.
        return error(404, QStringLiteral("InvalidAction.NotFound"), action);
    }

private:
    QString relative(const QString &name) const
    {
        return name == zone.zone ? QStringLiteral("@") : name.chopped(zone.zone.size() + 1);
    }
    // Errors carry the HTTP status plus Code and Message beside a RequestId.
    static ipupdate::HttpReply error(int status, const QString &code, const QString &message)
    {
        return json(status, {{QStringLiteral("RequestId"), QStringLiteral("e1")}, {QStringLiteral("Code"), code},
                             {QStringLiteral("Message"), message}});
    }

    QString m_keyId;
    QString m_secret;
    // Kept for the object's whole life, so a nonce is refused on any later request.
    QSet<QString> m_nonces;
};

// DNSPod API 3.0: JSON posted to "/", TC3-HMAC-SHA256 in the Authorization line, and no
// parameter that the action does not know.
class Dnspod {
public:
    Dnspod(QString secretId, QString secretKey) : m_secretId(std::move(secretId)), m_secretKey(std::move(secretKey)) {}

    Zone zone;

    ipupdate::HttpReply answer(const ipupdate::HttpRequest &request)
    {
        const QByteArray action = headerOf(request, "X-TC-Action");
        const QByteArray authorization = headerOf(request, "Authorization");
        const QByteArray timestamp = headerOf(request, "X-TC-Timestamp");
        // The credential date comes from X-TC-Timestamp in UTC; a missing or non-numeric timestamp
        // reads as 0, giving "1970-01-01".
        const QByteArray date = QDateTime::fromSecsSinceEpoch(timestamp.toLongLong(), QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        // The signed-header list is fixed, so a request signed over any other header set fails the
        // prefix check.
        const QByteArray prefix = "TC3-HMAC-SHA256 Credential=" + m_secretId.toUtf8() + '/' + date
                                  + "/dnspod/tc3_request, SignedHeaders=content-type;host;x-tc-action, Signature=";
        // Only the key id is checked first, so a wrong id is told apart from a wrong date, header
        // list or method.
        if (!authorization.startsWith("TC3-HMAC-SHA256 Credential=" + m_secretId.toUtf8() + '/'))
            return error("AuthFailure.SecretIdNotFound", "The SecretId is not found.");
        if (!authorization.startsWith(prefix) || request.method != "POST")
            return error("AuthFailure.InvalidAuthorization", "Authorization is invalid.");
        QByteArray host = request.url.host().toLatin1();
        if (request.url.port(443) != 443)
            host += ':' + QByteArray::number(request.url.port());
        // Canonical request: the method, path "/", an empty query, three lower-case headers (the
        // action's value lowered too), the signed-header list and the hex SHA-256 of the body.
        const QByteArray canonical = "POST\n/\n\ncontent-type:" + headerOf(request, "Content-Type") + "\nhost:" + host
                                     + "\nx-tc-action:" + action.toLower() + "\n\ncontent-type;host;x-tc-action\n"
                                     + QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
        const QByteArray stringToSign = "TC3-HMAC-SHA256\n" + timestamp + '\n' + date + "/dnspod/tc3_request\n"
                                        + QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
        const auto hmac = [](const QByteArray &key, const QByteArray &data) {
            return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
        };
        // The signing key is derived in three steps: "TC3" plus the secret over the date, then
        // over "dnspod", then over "tc3_request".
        const QByteArray key = hmac(hmac(hmac("TC3" + m_secretKey.toUtf8(), date), "dnspod"), "tc3_request");
        // Whatever follows the prefix must be exactly the lower-case hex HMAC of the string to
        // sign.
        if (authorization.mid(prefix.size()) != hmac(key, stringToSign).toHex())
            return error("AuthFailure.SignatureFailure", "The provided credentials could not be validated.");
        if (headerOf(request, "X-TC-Version") != "2021-03-23")
            return error("NoSuchVersion", "The version does not exist.");

        // A body that is not a JSON object reads as empty, which then fails the Domain check.
        const QJsonObject p = QJsonDocument::fromJson(request.body).object();
        const QStringList known = knownParameters(action);
        // For an unknown action the known list is empty, so any parameter at all is refused.
        for (const QString &name : p.keys()) {
            if (!known.contains(name))
                return error("UnknownParameter", "The parameter `" + name.toUtf8() + "` is not recognized.");
        }
        // Logged before the Domain check, so a request for another domain still shows in actions.
        zone.actions += QString::fromLatin1(action);
        if (p.value(QStringLiteral("Domain")).toString() != zone.zone)
            return error("InvalidParameterValue.DomainNotExists", "当前域名有误，请返回重新操作。");
        // Describe takes "Subdomain" while create and modify take "SubDomain", as the
        // known-parameter lists say.
        if (action == "DescribeRecordList") {
            QJsonArray list;
            for (const Record &r : zone.matching(zone.fullName(p.value(QStringLiteral("Subdomain")).toString()),
                                                 p.value(QStringLiteral("RecordType")).toString()))
                list += QJsonObject{{QStringLiteral("RecordId"), r.id.toLongLong()}, {QStringLiteral("Value"), r.value},
                                    {QStringLiteral("Name"), r.name}, {QStringLiteral("Type"), r.type},
                                    {QStringLiteral("TTL"), r.ttl}, {QStringLiteral("Line"), r.line}};
            // An empty result is an error here, not an empty list.
            if (list.isEmpty())
                return error("ResourceNotFound.NoDataOfRecord", "记录列表为空。");
            return reply({{QStringLiteral("RecordList"), list}});
        }
        const QString name = zone.fullName(p.value(QStringLiteral("SubDomain")).toString());
        const QString type = p.value(QStringLiteral("RecordType")).toString();
        const QString value = p.value(QStringLiteral("Value")).toString();
        const int ttl = p.value(QStringLiteral("TTL")).toInt(600);
        const QString line = p.value(QStringLiteral("RecordLine")).toString();
        // RecordLine is required for both create and modify.
        if (line.isEmpty())
            return error("MissingParameter", "RecordLine");
        if (action == "CreateRecord") {
            const QString id = zone.add({{}, name, type, value, ttl, line, false, {}});
            return reply({{QStringLiteral("RecordId"), id.toLongLong()}});
        }
        // Only ModifyRecord reaches here: any other action fails the parameter or Domain check. A
        // missing RecordId reads as 0, so it looks up "0", which no record has.
        Record *record = zone.byId(QString::number(p.value(QStringLiteral("RecordId")).toInteger()));
        if (!record)
            return error("InvalidParameter.RecordIdInvalid", "记录编号错误。");
        // Every field is replaced: an omitted TTL returns to 600 and an omitted Value empties the
        // record.
        record->name = name;
        record->type = type;
        record->value = value;
        record->ttl = ttl;
        record->line = line;
        return reply({{QStringLiteral("RecordId"), record->id.toLongLong()}});
    }

private:
    // The parameters each action accepts; an action not listed accepts none.
    static QStringList knownParameters(const QByteArray &action)
    {
        if (action == "DescribeRecordList")
            return {"Domain", "DomainId", "Subdomain", "RecordType", "RecordLine", "RecordLineId", "GroupId",
                    "Keyword", "SortField", "SortType", "Offset", "Limit"};
        if (action == "ModifyRecord")
            return {"Domain", "RecordType", "RecordLine", "Value", "RecordId", "DomainId", "SubDomain",
                    "RecordLineId", "MX", "TTL", "Weight", "Status", "Remark"};
        if (action == "CreateRecord")
            return {"Domain", "RecordType", "RecordLine", "Value", "DomainId", "SubDomain", "RecordLineId",
                    "MX", "TTL", "Weight", "Status", "Remark", "GroupId"};
        return {};
    }
    // Every answer, errors included, has status 200 and sits under "Response" with a RequestId.
    static ipupdate::HttpReply reply(QJsonObject response)
    {
        response.insert(QStringLiteral("RequestId"), QStringLiteral("r1"));
        return json(200, {{QStringLiteral("Response"), response}});
    }
    static ipupdate::HttpReply error(const QByteArray &code, const QByteArray &message)
    {
        return reply({{QStringLiteral("Error"), QJsonObject{{QStringLiteral("Code"), QString::fromUtf8(code)},
                                                            {QStringLiteral("Message"), QString::fromUtf8(message)}}}});
    }

    QString m_secretId;
    QString m_secretKey;
};

// Cloudflare API v4 with a bearer token.
class Cloudflare {
public:
    explicit Cloudflare(QString token) : m_token(std::move(token)) {}

    Zone zone;

    ipupdate::HttpReply answer(const ipupdate::HttpRequest &request)
    {
        // The token must match exactly after "Bearer "; anything else gives 400.
        if (headerOf(request, "Authorization") != "Bearer " + m_token.toUtf8())
            return error(400, 6111, QStringLiteral("Invalid format for Authorization header"));
        // E.g. "/client/v4/zones/ID/dns_records/1000" gives [zones, ID, dns_records, 1000].
        const QStringList path = request.url.path().split(u'/', Qt::SkipEmptyParts).mid(2); // after client/v4
        const QUrlQuery query(request.url);
        // Logged before routing, so every authorized request appears in actions, even one that
        // matches no route.
        zone.actions += QString::fromLatin1(request.method) + u' ' + path.join(u'/');
        // Only the zone's own name finds it; any other name gives a successful empty list.
        if (path == QStringList{QStringLiteral("zones")} && request.method == "GET") {
            QJsonArray zones;
            if (query.queryItemValue(QStringLiteral("name")) == zone.zone)
                zones += QJsonObject{{QStringLiteral("id"), zone.zoneId}, {QStringLiteral("name"), zone.zone}};
            return success(zones);
        }
        // Record routes must name this zone's id; any other id cannot be routed.
        if (path.size() < 3 || path[0] != QStringLiteral("zones") || path[1] != zone.zoneId
            || path[2] != QStringLiteral("dns_records"))
            return error(404, 7003, QStringLiteral("Could not route to %1").arg(request.url.path()));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (path.size() == 3 && request.method == "GET") {
            QJsonArray list;
            // Missing name or type filters are empty texts, which match only records whose name or
            // type is empty.
            for (const Record &r : zone.matching(query.queryItemValue(QStringLiteral("name")), query.queryItemValue(QStringLiteral("type"))))
                list += recordJson(r);
            return success(list);
        }
        if (path.size() == 3 && request.method == "POST") {
            // A missing ttl becomes 1, and the line stays empty.
            Record record{{}, body.value(QStringLiteral("name")).toString(), body.value(QStringLiteral("type")).toString(),
                          body.value(QStringLiteral("content")).toString(), body.value(QStringLiteral("ttl")).toInt(1),
                          {}, body.value(QStringLiteral("proxied")).toBool(), {}};
            // Only the first record with this name and type is compared, so a duplicate further
            // down the list is not caught.
            if (!zone.matching(record.name, record.type).isEmpty()
                && zone.matching(record.name, record.type).first().value == record.value)
                return error(400, 81058, QStringLiteral("An identical record already exists."));
            // add stored a copy; taking its id here lets the reply carry the new id.
            record.id = zone.add(record);
            return success(recordJson(record));
        }
        if (path.size() == 4 && request.method == "PATCH") {
            Record *record = zone.byId(path[3]);
            if (!record)
                return error(404, 81044, QStringLiteral("Record does not exist."));
            // PATCH changes only what the body names.
            if (body.contains(QStringLiteral("content")))
                record->value = body.value(QStringLiteral("content")).toString();
            if (body.contains(QStringLiteral("ttl")))
                record->ttl = body.value(QStringLiteral("ttl")).toInt();
            if (body.contains(QStringLiteral("proxied")))
                record->proxied = body.value(QStringLiteral("proxied")).toBool();
            if (body.contains(QStringLiteral("comment")))
                record->comment = body.value(QStringLiteral("comment")).toString();
            return success(recordJson(*record));
        }
        // Any other method or path length under dns_records ends here with 405.
        return error(405, 10405, QStringLiteral("Method not allowed"));
    }

private:
    static QJsonObject recordJson(const Record &r)
    {
        return {{QStringLiteral("id"), r.id},         {QStringLiteral("name"), r.name},     {QStringLiteral("type"), r.type},
                {QStringLiteral("content"), r.value}, {QStringLiteral("ttl"), r.ttl},       {QStringLiteral("proxied"), r.proxied},
                {QStringLiteral("comment"), r.comment}};
    }
    static ipupdate::HttpReply success(const QJsonValue &result)
    {
        return json(200, {{QStringLiteral("success"), true}, {QStringLiteral("errors"), QJsonArray()},
                          {QStringLiteral("messages"), QJsonArray()}, {QStringLiteral("result"), result}});
    }
    // Errors have success false, one entry in errors and a null result.
    static ipupdate::HttpReply error(int status, int code, const QString &message)
    {
        return json(status, {{QStringLiteral("success"), false},
                             {QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("code"), code},
                                                                               {QStringLiteral("message"), message}}}},
                             {QStringLiteral("result"), QJsonValue()}});
    }

    QString m_token;
};

} // namespace standin
