/*
 * Builds the user-facing lines about which address was sent and whether the internet can reach it,
 * using isPublicAddress to decide.
 */
#include "ipupdate/network/addressnotice.h"

#include "ipupdate/network/addresschoice.h"

namespace ipupdate {

QString notPublicWarning(const QString &address)
{
    return QStringLiteral("地址 %1 是本地地址（私有、运营商共享或链路本地等），互联网上访问不到它。"
                          "要登记公网地址，请在设置文件的 [myset] 里加一行 addressurl=查询公网 IP 的网页地址。")
        .arg(address);
}

QString confirmAddressTip(const QString &address)
{
    const QString tip = QStringLiteral("按“确定”提交地址 %1").arg(address);
    // A non-public address gets a note appended to the prompt rather than a separate warning.
    return isPublicAddress(address) ? tip : tip + QStringLiteral("（本地地址，互联网上访问不到）");
}

// An empty address gives no note; a failed public check takes precedence and says that the local
// address was sent instead; otherwise the warning appears only for a non-public address.
QString sentAddressNote(const QString &address, const QString &checkFailure)
{
    if (address.isEmpty())
        return {};
    if (!checkFailure.isEmpty())
        return checkFailure + QStringLiteral("这次提交的是本机地址 %1。").arg(address);
    return isPublicAddress(address) ? QString() : notPublicWarning(address);
}

} // namespace ipupdate
