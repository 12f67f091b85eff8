/*
 * Works out which addresses a send carries and what to tell the user about them. The family
 * decides whether IPv4, IPv6 or both are sent. The notes warn about a failed check page, a
 * non-public IPv4 address or a temporary IPv6 one.
 */
#include "ipupdate/update/sendaddress.h"

#include "ipupdate/network/addresschoice.h"
#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {

QString notPublicWarning(const QString &address)
{
    return QStringLiteral("地址 %1 是本地地址（私有、运营商共享或链路本地等），互联网上访问不到它。"
                          "要登记公网地址，请在设置文件的 [%2] 里加一行 %3=查询公网 IP 的网页地址。")
        .arg(address, accountSection, addressUrlKey);
}

QString SendAddress::ipv4Sent() const
{
    return family == AddressFamily::Ipv6 ? QString() : dotted();
}

QString SendAddress::ipv6Sent() const
{
    return family == AddressFamily::Ipv4 ? QString() : global6.address;
}

QString SendAddress::shown() const
{
    QStringList sent = {ipv4Sent(), ipv6Sent()};
    sent.removeAll(QString());
    // Unsent addresses are dropped first, so one address shows alone and two are joined.
    return sent.join(QStringLiteral(" 和 "));
}

QString SendAddress::missing() const
{
    // An IPv4-only family never reports anything missing.
    return family != AddressFamily::Ipv4 && global6.address.isEmpty() ? global6.failure : QString();
}

QString SendAddress::note() const
{
    QStringList lines;
    const QString ipv4 = ipv4Sent();
    // A failed check wins, so the not-public warning is skipped even when the local address is
    // private.
    if (!ipv4.isEmpty() && !checkFailure.isEmpty())
        lines.append(checkFailure + QStringLiteral("这次提交的是本机地址 %1。").arg(local));
    else if (!ipv4.isEmpty() && !isPublicAddress(ipv4))
        lines.append(notPublicWarning(ipv4));
    if (!ipv6Sent().isEmpty() && global6.temporary)
        lines.append(global6.note());
    return lines.join(u'\n');
}

} // namespace ipupdate
