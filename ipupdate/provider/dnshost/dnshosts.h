#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

#include <QUrl>

// The DNS hosts by the settings' protocol value.
namespace ipupdate {

struct DnsHostEntry {
    QString protocol; // the settings' value: alidns, dnspod, cloudflare
    QUrl defaultBase; // the API's address unless the settings give another
    const DnsHost &host;
};

// The entry of `protocol`; none for a protocol that is no DNS host's.
const DnsHostEntry *dnsHostNamed(const QString &protocol);

} // namespace ipupdate
