/*
 * Turns an account's settings into a ProviderChoice: its protocol, address family and address, and
 * for a DNS host also the zone and TTL. chooseProvider checks in a fixed order (protocol value,
 * then the update protocol's address and user name, then family, then family against protocol) and
 * returns at the first refusal, so the choice then holds only that refusal text. Only when every
 * check passes is an address judged, by chooseDnsHost for a DNS host or by providerAddressInUse
 * otherwise. The tip helpers and hostnameToUpdate only read a finished choice or plain values.
 */
#include "ipupdate/provider/providerchoice.h"

#include "ipupdate/provider/dnshost/dnshosts.h"
#include "ipupdate/provider/dnshost/dnsname.h"

#include <QStringList>

namespace ipupdate {
namespace {

ProviderAddress refused(const QString &refusal)
{
    // The address stays empty; callers always pass a non-empty text, so accepted() is false.
    return {{}, refusal};
}

QString protocolNames()
{
    // One item per entry of dnsHosts(), in that order, as "protocol（title）", joined by 、.
    QStringList names;
    for (const DnsHostEntry &entry : dnsHosts())
        names += QStringLiteral("%1（%2）").arg(entry.protocol, entry.title);
    return names.join(u'、');
}

// Local stand-ins and proxies listen on loopback, where no one reads the secret on the way.
bool isLoopbackHost(const QString &host)
{
    // QUrl::host() gives IPv6 without brackets, so "::1" matches as written; the "127." prefix
    // takes the whole 127.x.x.x range.
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || host.startsWith(QLatin1String("127."));
}

// The API's address: the host's own unless providerurl names another, which must be https, for
// the requests carry the account's secret or signature.
ProviderAddress dnsHostAddress(const std::optional<QString> &providerUrl, const DnsHostEntry &entry)
{
    // No providerurl line: the entry's own base, flagged as built in.
    if (!providerUrl)
        return {entry.defaultBase, {}, true};
    const ProviderAddress judged = judgeProviderAddress(*providerUrl);
    if (!judged.accepted() || judged.address.scheme() == QLatin1String("https") || isLoopbackHost(judged.address.host()))
        return judged;
    return refused(QStringLiteral("设置文件 [%1] 一节的 %2 要用 https:// 地址：%3=%4 的请求带着账号的密钥，"
                                  "不加密就会在路上被人读到。也可以删掉这一行，用 %4 自己的地址。什么也没有提交。")
                       .arg(accountSection, providerUrlKey, protocolKey, entry.protocol));
}

// The DNS host's part of the choice: the host name and zone that name the record, the TTL and
// the API's address.
void chooseDnsHost(const AccountSettings &account, const DnsHostEntry &entry, ProviderChoice &choice)
{
    choice.zone = account.zone.value_or(QString()).trimmed();
    // chooseProvider has already trimmed the hostname, so blanks alone count as empty.
    if (choice.hostname.isEmpty()) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2=%3 要有 %4：写上要指向本机的完整域名，"
                                                 "例如 %4=home.example.com。什么也没有提交。")
                                      .arg(accountSection, protocolKey, entry.protocol, hostnameKey));
        return;
    }
    // The zone may be empty here; dnsNameFrom then decides the split itself.
    if (const DnsNaming naming = dnsNameFrom(choice.hostname, choice.zone); !naming.ok()) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 和 %3 用不了：%4什么也没有提交。")
                                      .arg(accountSection, hostnameKey, zoneKey, naming.refusal));
        return;
    }
    // Without a ttl line the choice keeps defaultTtl (600). " 3600 " is taken after trimming; "0",
    // "86401" and "1h" are refused.
    if (account.ttl) {
        bool number = false;
        const int ttl = account.ttl->trimmed().toInt(&number);
        if (!number || ttl < 1 || ttl > 86400) {
            choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 不是可用的秒数：只接受 1 到 86400 的整数，"
                                                     "不写就是 %3。什么也没有提交。")
                                          .arg(accountSection, ttlKey)
                                          .arg(defaultTtl));
            return;
        }
        choice.ttl = ttl;
    }
    // Judged last, so a hostname, zone or TTL refusal is the one shown, even when the address is
    // bad too.
    choice.provider = dnsHostAddress(account.providerUrl, entry);
}

} // namespace

QString protocolValue(Protocol protocol)
{
    return protocol == Protocol::NicUpdate ? nicUpdateProtocol : formProtocol;
}

ProviderChoice chooseProvider(const AccountSettings &account, const QUrl &builtIn)
{
    ProviderChoice choice;
    choice.hostname = account.hostname.value_or(QString()).trimmed();
    // No protocol line reads as form.
    const QString protocol = account.protocol.value_or(formProtocol).trimmed();
    const DnsHostEntry *dnsHost = dnsHostNamed(protocol);
    // The nicupdate value is compared before the DNS host lookup is used.
    if (protocol == nicUpdateProtocol) {
        choice.protocol = Protocol::NicUpdate;
    } else if (dnsHost) {
        choice.protocol = Protocol::DnsHost;
        choice.dnsHost = dnsHost->protocol;
    } else if (protocol != formProtocol && !dnsHost) {
        // The value itself is not repeated: the user wrote it, and the key says where.
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 不是可用的协议：只接受 %3（网页表单）、%4（更新接口）"
                                                 "和 DNS 服务商的 %5，什么也没有载入和提交。")
                                      .arg(accountSection, protocolKey, formProtocol, nicUpdateProtocol, protocolNames()));
        return choice;
    }
    // The built-in address is a form page, so the update protocol needs its own providerurl.
    if (choice.protocol == Protocol::NicUpdate && !account.providerUrl) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2=%3 要有 %4：写上提供商的更新地址，例如 %4=%5。"
                                                 "什么也没有提交。")
                                      .arg(accountSection, protocolKey, nicUpdateProtocol, providerUrlKey,
                                           exampleUpdateAddress));
        return choice;
    }
    // Basic credentials end the user name at its first colon: the provider would read another one.
    if (choice.protocol == Protocol::NicUpdate && account.username.contains(u':')) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 里有冒号“:”：更新接口的用户名不能带冒号，"
                                                 "提供商会只读到冒号前的部分。什么也没有提交。")
                                      .arg(accountSection, usernameKey));
        return choice;
    }
    // No family line reads as ipv4.
    const QString family = account.family.value_or(QStringLiteral("ipv4")).trimmed();
    if (family == QLatin1String("ipv6")) {
        choice.family = AddressFamily::Ipv6;
    } else if (family == QLatin1String("both")) {
        choice.family = AddressFamily::Both;
    } else if (family != QLatin1String("ipv4")) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 不是可用的地址类型：只接受 ipv4、ipv6 和 both，"
                                                 "什么也没有载入和提交。")
                                      .arg(accountSection, familyKey));
        return choice;
    }
    // both passes for the update protocol and the DNS hosts, which carry two addresses.
    if (choice.family == AddressFamily::Both && choice.protocol == Protocol::Form) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2=both 要用更新接口（%3=%4）或 DNS 服务商的接口："
                                                 "网页表单只有一个地址栏，带不了两个地址。什么也没有载入和提交。")
                                      .arg(accountSection, familyKey, protocolKey, nicUpdateProtocol));
        return choice;
    }
    // The branch follows the lookup result, not choice.protocol.
    if (dnsHost)
        chooseDnsHost(account, *dnsHost, choice);
    else
        choice.provider = providerAddressInUse(account.providerUrl, builtIn);
    return choice;
}

QString usernameTip(const ProviderChoice &choice)
{
    const DnsHostEntry *entry = dnsHostNamed(choice.dnsHost);
    // Both tips are empty unless the protocol is a DNS host that the table still names.
    if (choice.protocol != Protocol::DnsHost || !entry)
        return {};
    // A host without a key id name authenticates by its secret alone, so the user name field is
    // unused.
    if (entry->keyIdName.isEmpty())
        return QStringLiteral("%1 只用 %2，这一栏可以留空").arg(entry->title, entry->secretName);
    return QStringLiteral("%1 的 %2").arg(entry->title, entry->keyIdName);
}

QString passwordTip(const ProviderChoice &choice)
{
    const DnsHostEntry *entry = dnsHostNamed(choice.dnsHost);
    if (choice.protocol != Protocol::DnsHost || !entry)
        return {};
    return QStringLiteral("%1 的 %2；请用只能改这个域名解析记录的最小权限").arg(entry->title, entry->secretName);
}

QString hostnameToUpdate(const QString &hostname, const QString &username, const QString &domain)
{
    // A hostname of " a.b " gives "a.b"; blanks alone fall through to the domain.
    if (!hostname.trimmed().isEmpty())
        return hostname.trimmed();
    if (domain.isEmpty())
        return username;
    // username "home" with "example.com" or ".example.com" both give "home.example.com"; with no
    // domain, just "home".
    return domain.startsWith(u'.') ? username + domain : username + u'.' + domain;
}

} // namespace ipupdate
