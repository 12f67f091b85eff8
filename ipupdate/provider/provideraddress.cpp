#include "ipupdate/provider/provideraddress.h"

#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"

#include <QStringList>

#include <algorithm>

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

// Kinds of address that people write where a web address belongs: named in the refusal by the
// program's own words. Anything else before a colon may be part of a user name or password.
bool isKnownScheme(const QString &scheme)
{
    static const QStringList known = {QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("javascript"),
                                      QStringLiteral("data"), QStringLiteral("mailto"), QStringLiteral("ws"),
                                      QStringLiteral("wss")};
    return known.contains(scheme);
}

bool holdsControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// No refusal repeats the text: any part of it may be a user name, a password or a token.
ProviderAddress judgeProviderAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A NUL or a line break would be cut or dropped on the way and another address loaded.
    if (holdsControl(trimmed))
        return refused(QStringLiteral("它含有控制字符"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return refused(QStringLiteral("它不是一个完整的网址"));
    if (url.scheme() != http && url.scheme() != https) {
        return refused(isKnownScheme(url.scheme()) ? QStringLiteral("它用的是 %1:，不是 http: 或 https:").arg(url.scheme())
                                                   : QStringLiteral("它不是 http: 或 https: 的地址"));
    }
    if (url.host().isEmpty())
        return refused(QStringLiteral("它没有主机名"));
    // The page would stand at the dotted name, and nothing filled at the provider's.
    if (url.host().endsWith(QLatin1Char('.')))
        return refused(QStringLiteral("它的主机名以点结尾"));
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

QString formFieldAddress(const QString &ipv4, const QString &ipv6)
{
    return ipv4.isEmpty() ? QStringLiteral("http://[%1]").arg(ipv6) : QStringLiteral("http://") + ipv4;
}

} // namespace ipupdate
