#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

#include <QList>
#include <QString>
#include <QUrl>

// The DNS hosts by the settings' protocol value: the one table that names them, so that the
// settings, the dialog and the update learn of a new host from its one row.
namespace ipupdate {

struct DnsHostEntry {
    QString protocol; // the settings' value: alidns, dnspod, cloudflare
    QString title;    // how the dialog offers it
    QUrl defaultBase; // the API's address unless the settings give another
    // What the host calls the account's two values; no key id for a host that takes a token alone.
    QString keyIdName;
    QString secretName;
    const DnsHost &host;
};

// Every host, in the order the dialog offers them.
const QList<DnsHostEntry> &dnsHosts();

// The entry of `protocol`; none for a protocol that is no DNS host's.
const DnsHostEntry *dnsHostNamed(const QString &protocol);

} // namespace ipupdate
