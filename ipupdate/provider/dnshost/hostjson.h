#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reading the hosts' JSON answers without trusting them: any field may be missing or of another
// type, and a body may be no JSON at all.
namespace ipupdate {

// The body's top object; none when the body is no JSON object.
std::optional<QJsonObject> jsonObjectOf(const QByteArray &body);
// A text field, or a whole number written as one (the hosts differ on ids); empty otherwise.
QString jsonText(const QJsonValue &value);
// A whole number field, or one written as text; `fallback` otherwise.
int jsonInt(const QJsonValue &value, int fallback);

// A record as Alidns and DNSPod both spell its fields: RecordId, Value, TTL and Line.
DnsRecord recordFromFields(const QJsonObject &item);

// The records of a listing, each read by `read`; none when the list is no array or a record has
// no id, as such an answer cannot be trusted to name the records to change.
std::optional<QList<DnsRecord>> recordsOf(const QJsonValue &list, DnsRecord (*read)(const QJsonObject &));

// The fault of a code that the host's own table does not name, by the answer's status.
HostFault faultByStatus(int status, const QString &code, const QString &message);
// An answer that does not have the host's form.
HostFault unreadableAnswer(int status);

} // namespace ipupdate
