#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

// Cloudflare's API v4 with an API token: the zone's id first, then its records by name and type.
namespace ipupdate {

class Cloudflare : public DnsHost {
public:
    bool hasZoneStep() const override { return true; }
    HttpRequest findZone(const DnsCall &call) const override;
    HttpRequest findRecords(const DnsCall &call, const QString &type) const override;
    HttpRequest changeRecord(const DnsCall &call, const QString &type, const DnsRecord &record,
                             const QString &value) const override;
    HttpRequest createRecord(const DnsCall &call, const QString &type, const QString &value) const override;
    HostReading read(DnsStep step, const HttpReply &reply) const override;
};

} // namespace ipupdate
