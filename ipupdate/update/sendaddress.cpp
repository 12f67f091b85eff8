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

QString SendAddress::note() const
{
    if (dotted().isEmpty())
        return {};
    if (!checkFailure.isEmpty())
        return checkFailure + QStringLiteral("这次提交的是本机地址 %1。").arg(local);
    return isPublicAddress(dotted()) ? QString() : notPublicWarning(dotted());
}

} // namespace ipupdate
