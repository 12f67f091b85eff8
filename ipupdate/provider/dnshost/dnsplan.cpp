#include "ipupdate/provider/dnshost/dnsplan.h"

namespace ipupdate {

DnsPlan planFor(const QList<DnsRecord> &listing, const QString &address)
{
    if (listing.isEmpty())
        return {DnsPlan::Kind::Create, {}, 0};
    // Changing one of several would leave the others answering with old addresses.
    if (listing.size() > 1)
        return {DnsPlan::Kind::Several, {}, listing.size()};
    const DnsRecord &record = listing.first();
    // IPv6 addresses come back in the host's own letter case.
    const bool holds = record.value.compare(address, Qt::CaseInsensitive) == 0;
    return {holds ? DnsPlan::Kind::Unchanged : DnsPlan::Kind::Change, record, 1};
}

} // namespace ipupdate
