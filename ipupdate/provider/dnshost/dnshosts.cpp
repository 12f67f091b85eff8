#include "ipupdate/provider/dnshost/dnshosts.h"

#include "ipupdate/provider/dnshost/alidns.h"
#include "ipupdate/provider/dnshost/cloudflare.h"
#include "ipupdate/provider/dnshost/dnspod.h"

namespace ipupdate {

const DnsHostEntry *dnsHostNamed(const QString &protocol)
{
    static const Alidns alidns;
    static const Dnspod dnspod;
    static const Cloudflare cloudflare;
    static const DnsHostEntry table[] = {
        {QStringLiteral("alidns"), QUrl(QStringLiteral("https://alidns.aliyuncs.com/")), alidns},
        {QStringLiteral("dnspod"), QUrl(QStringLiteral("https://dnspod.tencentcloudapi.com/")), dnspod},
        {QStringLiteral("cloudflare"), QUrl(QStringLiteral("https://api.cloudflare.com/client/v4")), cloudflare},
    };
    for (const DnsHostEntry &entry : table) {
        if (entry.protocol == protocol)
            return &entry;
    }
    return nullptr;
}

} // namespace ipupdate
