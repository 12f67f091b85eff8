#pragma once

#include <QString>

// Which record an update changes: the settings' host name and zone in the ASCII form that the
// DNS hosts' APIs take, and the record's name within the zone.
namespace ipupdate {

struct DnsName {
    QString hostname; // e.g. home.example.com.cn, punycode for names in Chinese
    QString zone;     // e.g. example.com.cn
    QString record;   // e.g. home; "@" for the zone itself
};

// A name, or the sentence for the user that says why the settings give none.
struct DnsNaming {
    DnsName name;
    QString refusal;

    bool ok() const { return refusal.isEmpty(); }
};

// Names the record from the settings' `hostname` and optional `zone`. Without a zone, the zone
// is the registrable domain by the public suffix list.
DnsNaming dnsNameFrom(const QString &hostname, const QString &zone);

} // namespace ipupdate
