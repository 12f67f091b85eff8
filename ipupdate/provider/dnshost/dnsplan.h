#pragma once

#include "ipupdate/provider/dnshost/dnshost.h"

// Read before write: what the listing of a name and type asks of the update.
namespace ipupdate {

struct DnsPlan {
    enum class Kind {
        Unchanged, // the one record holds the address already: nothing is written
        Create,    // no record: one is created
        Change,    // one record with another address: its value alone changes
        Several,   // more than one: nothing is written, the user keeps one
    };
    Kind kind = Kind::Create;
    DnsRecord record; // the record to change or the one that holds the address
    qsizetype count = 0;
};

DnsPlan planFor(const QList<DnsRecord> &listing, const QString &address);

} // namespace ipupdate
