/*
 * Picks the one IPv6 address to register from the kernel's records and explains the choice.
 * chooseIpv6Address drops non-IPv6 records and ::1, then asks rangeFault and, only if the range is
 * fine, stateFault for a reason to pass each address over. What passes goes to a stable or a
 * temporary list, and preferred orders the winning list. When nothing passes, the failure line
 * names every address passed over with its reason.
 */
#include "ipupdate/network/ipv6choice.h"

#include <QStringList>

#include <linux/if_addr.h>

#include <algorithm>
#include <cstring>

namespace ipupdate {
namespace {

// Why the internet cannot reach `bytes` as this machine's own address; empty when it can.
QString rangeFault(const Q_IPV6ADDR &bytes)
{
    // Compares the first bytes of the address with `prefix`, which is never longer than 16 bytes,
    // so the read stays inside the address.
    const auto startsWith = [&](std::initializer_list<quint8> prefix) {
        return std::equal(prefix.begin(), prefix.end(), bytes.c);
    };
    // fe80::/10: fe80::1 has bytes 0xfe and 0x80, and 0x80 & 0xc0 is 0x80. This is tested before
    // the global-range test so that the reason is the specific one.
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)
        return QStringLiteral("链路本地地址");
    // fc00::/7: fd12:: gives 0xfd & 0xfe = 0xfc.
    if ((bytes[0] & 0xfe) == 0xfc)
        return QStringLiteral("唯一本地地址");
    if (startsWith({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}))
        return QStringLiteral("IPv4 映射地址");
    // Only 2000::/3 is global unicast: 0x2a & 0xe0 is 0x20, but 0x3f & 0xe0 is 0x20 too, while
    // 0x40 & 0xe0 is 0x40 and is refused.
    if ((bytes[0] & 0xe0) != 0x20)
        return QStringLiteral("不是全球单播地址");
    if (startsWith({0x20, 0x01, 0x0d, 0xb8}))
        return QStringLiteral("文档示例地址");
    if (startsWith({0x20, 0x01, 0x00, 0x00}))
        return QStringLiteral("Teredo 隧道地址");
    return {};
}

// Why the kernel does not let the address be used yet or any more; empty when it does.
QString stateFault(const Ipv6Record &record)
{
    // When both bits are set, the failed duplicate check is what gets reported, not "still
    // checking".
    if (record.flags & IFA_F_DADFAILED)
        return QStringLiteral("网络上有别的机器用着同一个地址");
    if (record.flags & IFA_F_TENTATIVE)
        return QStringLiteral("还在检查网络上有没有重复");
    // A preferred lifetime of 0 counts as deprecated even without the flag.
    if ((record.flags & IFA_F_DEPRECATED) || record.preferredLifetime == 0)
        return QStringLiteral("已经弃用");
    return {};
}

bool isLoopback(const Q_IPV6ADDR &bytes)
{
    static const Q_IPV6ADDR loopback = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    return std::memcmp(bytes.c, loopback.c, sizeof bytes.c) == 0;
}

// Whether `a` is to be preferred to `b`: static first, then the longer preferred lifetime,
// then the lower address.
bool preferred(const Ipv6Record &a, const Ipv6Record &b)
{
    // IFA_F_PERMANENT marks an address that was configured rather than learned, which is what
    // "static" means here.
    const bool aStatic = a.flags & IFA_F_PERMANENT;
    const bool bStatic = b.flags & IFA_F_PERMANENT;
    if (aStatic != bStatic)
        return aStatic;
    // infiniteLifetime is the largest quint32, so an address that does not age beats any finite
    // one, for example 7200 over 3600.
    if (a.preferredLifetime != b.preferredLifetime)
        return a.preferredLifetime > b.preferredLifetime;
    // Last tie-break, by raw bytes: 2001:db9::1 sorts before 2001:db9::2. This keeps the choice
    // the same for the same list in any order.
    const Q_IPV6ADDR aBytes = a.address.toIPv6Address();
    const Q_IPV6ADDR bBytes = b.address.toIPv6Address();
    return std::memcmp(aBytes.c, bBytes.c, sizeof aBytes.c) < 0;
}

} // namespace

QString ChosenIpv6::note() const
{
    if (!temporary)
        return {};
    // Shown only for a temporary choice, with the address put into the text.
    return QStringLiteral("IPv6 地址 %1 是临时（隐私）地址，系统过一段时间就会换掉它，到时登记的地址就找不到本机了。"
                          "要登记不变的地址，请给网卡配一个固定的 IPv6 地址。")
        .arg(address);
}

ChosenIpv6 chooseIpv6Address(const QList<Ipv6Record> &records)
{
    QList<Ipv6Record> stable;
    QList<Ipv6Record> temporary;
    QStringList passedOver;
    for (const Ipv6Record &record : records) {
        if (record.address.protocol() != QAbstractSocket::IPv6Protocol)
            continue;
        // Every check below works on the 16 raw bytes.
        const Q_IPV6ADDR bytes = record.address.toIPv6Address();
        // Every machine has ::1; naming it among the addresses passed over would only distract.
        if (isLoopback(bytes))
            continue;
        // The state is asked only for addresses whose range is fine, so each passed-over address
        // carries one reason.
        QString fault = rangeFault(bytes);
        if (fault.isEmpty())
            fault = stateFault(record);
        if (!fault.isEmpty())
            passedOver.append(QStringLiteral("%1（%2）").arg(record.address.toString(), fault));
        else
            (record.flags & IFA_F_TEMPORARY ? temporary : stable).append(record);
    }

    // Temporary addresses compete only when no stable one survived.
    const QList<Ipv6Record> &candidates = stable.isEmpty() ? temporary : stable;
    if (!candidates.isEmpty()) {
        // With `preferred` as the less-than test, min_element gives the address that no other is
        // preferred to.
        const auto best = std::min_element(candidates.begin(), candidates.end(), preferred);
        // `temporary` is true exactly when the winner came from the temporary list.
        return {best->address.toString(), stable.isEmpty(), {}};
    }
    // Nothing passed over and nothing chosen means the list held no IPv6 address besides loopback.
    if (passedOver.isEmpty())
        return {{}, false, QStringLiteral("没有找到本机的全球 IPv6 地址：本机没有 IPv6 地址。")};
    return {{}, false,
            QStringLiteral("没有找到本机的全球 IPv6 地址。本机的 IPv6 地址都不能登记：%1。")
                .arg(passedOver.join(QStringLiteral("、")))};
}

QString unreadableIpv6List(const QString &why)
{
    return QStringLiteral("没有找到本机的全球 IPv6 地址：读不到内核的地址列表（%1）。").arg(why);
}

} // namespace ipupdate
