/*
 * Turns the hosts' JSON answers into texts, numbers, records and faults, giving an empty, fallback
 * or missing value wherever a field is absent or of the wrong kind.
 */
#include "ipupdate/provider/dnshost/hostjson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace ipupdate {

std::optional<QJsonObject> jsonObjectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that does not parse, or whose top level is an array, gives no object.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only whole, finite numbers below 1e15 become text, so 12345.0 gives "12345" while 1.5
        // gives an empty string.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return {};
}

int jsonInt(const QJsonValue &value, int fallback)
{
    bool ok = false;
    const qint64 number = jsonText(value).toLongLong(&ok);
    // Negative values and values beyond int give the fallback, so "-1" and 3000000000 both give
    // it.
    if (!ok || number < 0 || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

HostFault faultByStatus(int status, const QString &code, const QString &message)
{
    if (status == 429)
        return {HostFaultKind::RateLimit, code, message};
    if (status >= 500)
        return {HostFaultKind::HostTrouble, code, message};
    return {HostFaultKind::Refused, code, message};
}

HostFault unreadableAnswer(int status)
{
    // A 429 or 5xx status keeps its rate-limit or host-trouble kind even when the body is
    // unreadable; any other status, such as 404, gives Unreadable with the code "HTTP 404".
    if (status == 429 || status >= 500)
        return faultByStatus(status, QStringLiteral("HTTP %1").arg(status), {});
    return {HostFaultKind::Unreadable, QStringLiteral("HTTP %1").arg(status), {}};
}

DnsRecord recordFromFields(const QJsonObject &item)
{
    return {jsonText(item.value(QStringLiteral("RecordId"))), item.value(QStringLiteral("Value")).toString(),
            jsonInt(item.value(QStringLiteral("TTL")), 0), item.value(QStringLiteral("Line")).toString(), false};
}

std::optional<QList<DnsRecord>> recordsOf(const QJsonValue &list, DnsRecord (*read)(const QJsonObject &))
{
    if (!list.isArray())
        return std::nullopt;
    QList<DnsRecord> records;
    for (const QJsonValue &item : list.toArray()) {
        records += read(item.toObject());
        // A single item without an id rejects the whole listing.
        if (records.constLast().id.isEmpty())
            return std::nullopt;
    }
    return records;
}

} // namespace ipupdate
