/*
 * Keeps one static table of the DNS hosts, built on first use, with each host's protocol value,
 * title, default address, names for the account's two values and host object. dnsHostNamed
 * searches it in order by protocol.
 */
#include "ipupdate/provider/dnshost/dnshosts.h"

#include "ipupdate/provider/dnshost/alidns.h"
#include "ipupdate/provider/dnshost/cloudflare.h"
#include "ipupdate/provider/dnshost/dnspod.h"

namespace ipupdate {

const QList<DnsHostEntry> &dnsHosts()
{
    // The entries hold references to these objects; the table is built after them, so it is
    // destroyed before them.
    static const Alidns alidns;
    static const Dnspod dnspod;
    static const Cloudflare cloudflare;
    static const QList<DnsHostEntry> table = {
        {QStringLiteral("alidns"), QStringLiteral("阿里云解析 API"), QUrl(QStringLiteral("https://alidns.aliyuncs.com/")),
         QStringLiteral("AccessKey ID"), QStringLiteral("AccessKey Secret"), alidns},
        {QStringLiteral("dnspod"), QStringLiteral("DNSPod API"), QUrl(QStringLiteral("https://dnspod.tencentcloudapi.com/")),
         QStringLiteral("SecretId"), QStringLiteral("SecretKey"), dnspod},
        {QStringLiteral("cloudflare"), QStringLiteral("Cloudflare API"),
         QUrl(QStringLiteral("https://api.cloudflare.com/client/v4")), QString(), QStringLiteral("API 令牌"), cloudflare},
    };
    return table;
}

const DnsHostEntry *dnsHostNamed(const QString &protocol)
{
    for (const DnsHostEntry &entry : dnsHosts()) {
        // The match is exact and case-sensitive.
        if (entry.protocol == protocol)
            return &entry;
    }
    return nullptr;
}

} // namespace ipupdate
