#include "ipupdate/provider/provideraddress.h"

#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {
namespace {

const QString http = QStringLiteral("http");
const QString https = QStringLiteral("https");

ProviderAddress refused(const QString &reason)
{
    return {{},
            QStringLiteral("设置文件 [%1] 一节的 %2 不是可用的提供商页面地址：%3。"
                           "只接受以 http:// 或 https:// 开头、有主机名、不含用户名和密码的地址，"
                           "什么也没有载入和提交。")
                .arg(accountSection, providerUrlKey, reason)};
}

} // namespace

ProviderAddress judgeProviderAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return refused(QStringLiteral("它不是一个完整的网址"));
    if (url.scheme() != http && url.scheme() != https)
        return refused(QStringLiteral("它用的是 %1:，不是 http: 或 https:").arg(url.scheme()));
    if (url.host().isEmpty())
        return refused(QStringLiteral("它没有主机名"));
    // Only the presence is told: the text itself may hold the password.
    if (url.authority().contains(QLatin1Char('@')))
        return refused(QStringLiteral("它含有用户名或密码"));
    return {url, {}};
}

QUrl providerPageAddress(const QString &host)
{
    return QUrl(QStringLiteral("http://") + host + QStringLiteral("/modify-new.htm"));
}

QString builtInProviderAddress()
{
    const QString full = QString::fromUtf16(provider::url);
    return full.isEmpty() ? providerPageAddress(QString::fromUtf16(provider::host)).toString() : full;
}

ProviderAddress providerAddressInUse(const std::optional<QString> &providerUrl, const QUrl &builtIn)
{
    if (providerUrl)
        return judgeProviderAddress(*providerUrl);
    ProviderAddress inUse = judgeProviderAddress(builtIn.toString(QUrl::FullyEncoded));
    inUse.builtIn = true;
    return inUse;
}

bool isClearText(const QUrl &origin)
{
    return origin.scheme() == http;
}

} // namespace ipupdate
