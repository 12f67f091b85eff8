#pragma once

#include "ipupdate/network/httpexchange.h"
#include "ipupdate/provider/dnshost/dnsname.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// What a DNS host's API does for an update, as pure request builders and answer readers: the
// sender and the order of the steps belong to the update run, so each host is one small class.
namespace ipupdate {

// One item of a query: its name and its value, not yet encoded.
using QueryItem = std::pair<QString, QString>;

// One address record as the host keeps it. The fields that a change must keep are read too.
struct DnsRecord {
    QString id;
    QString value;
    int ttl = 0;
    QString line;         // the host's resolution line (Alidns, DNSPod)
    bool proxied = false; // Cloudflare's proxy flag
};

// What a request is built from: the record's name, the account and this one send's time and
// nonce (given, so that tests can repeat a request exactly).
struct DnsCall {
    DnsName name;
    QString keyId;  // AccessKey ID or SecretId; Cloudflare needs none
    QString secret; // AccessKey Secret, SecretKey or API token
    QUrl base;      // the API's base address
    int ttl = 600;  // for records that the update creates
    QString zoneId; // filled in from the host's first step, where it has one
    QDateTime now;
    QString nonce;
};

// The steps of an update, in their order.
enum class DnsStep {
    Zone,    // the host's first step, where it has one
    Listing, // the records of the name and type
    Write,   // a change or a creation
};

// How a request went wrong, by what it means for the user and for the unattended sends.
enum class HostFaultKind {
    None,
    Credentials, // the key or token was refused
    ZoneMissing, // the zone is not on this account
    Clock,       // the request's time is too far from the host's
    RateLimit,   // too many requests
    HostTrouble, // the host's own fault
    Duplicate,   // a write that the record already holds
    Refused,     // anything else the host refused
    Unreadable,  // no answer that the host's format allows
};

struct HostFault {
    HostFaultKind kind = HostFaultKind::None;
    QString code;    // the host's own code, for the record and the user
    QString message; // the host's own words
};

// What one answer said: a fault, or the records, zone id or written record it brought.
struct HostReading {
    HostFault fault;
    QList<DnsRecord> records; // the listing
    QString zoneId;           // the first step's result
};

class DnsHost {
public:
    virtual ~DnsHost() = default;

    // Whether the listing needs a first step; its result is put into DnsCall::zoneId.
    virtual bool hasZoneStep() const { return false; }
    virtual HttpRequest findZone(const DnsCall &) const { return {}; }
    // The records of the call's name of `type` ("A" or "AAAA").
    virtual HttpRequest findRecords(const DnsCall &call, const QString &type) const = 0;
    // `record` with `value`, everything else as it was.
    virtual HttpRequest changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                                     const QString &value) const = 0;
    // A new record of the call's name, with the call's ttl.
    virtual HttpRequest createRecord(const DnsCall &call, const QString &type, const QString &value) const = 0;
    // Reads the answer to the request of `step`; safe on any bytes.
    virtual HostReading read(DnsStep step, const HttpReply &reply) const = 0;
};

} // namespace ipupdate
