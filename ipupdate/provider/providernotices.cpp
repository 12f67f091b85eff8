/*
 * Builds the Chinese lines that tell the user how an update went and where the provider's address
 * stands, each as a ready QString. Every address goes through `shown`, fully encoded.
 * `shownAddress` also drops the user part, query and fragment, and `certificateRefusal` uses it.
 * The password notices show the origin they are given whole. The lines that point at the settings
 * file fill in `accountSection` and `providerUrlKey`.
 */
#include "ipupdate/provider/providernotices.h"

#include "ipupdate/settings/accountsettings.h"

namespace ipupdate {
namespace {

QString shown(const QUrl &address)
{
    return address.toString(QUrl::FullyEncoded);
}

} // namespace

QString updateFailed(const QString &why)
{
    return QStringLiteral("更新没有成功：") + why;
}

QString updateSucceeded(const QString &what)
{
    return QStringLiteral("更新成功：") + what;
}

QString noAnswerInTime(int seconds)
{
    return updateFailed(QStringLiteral("%1 秒内没有等到提供商的回答。").arg(seconds));
}

QString shownAddress(const QUrl &address)
{
    const QUrl bare = address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    const bool cut = address.hasQuery() || address.hasFragment();
    return shown(bare) + (cut ? QStringLiteral("?…") : QString());
}

QString clearTextNotice(const QUrl &origin)
{
    return QStringLiteral("密码以明文发送到了 %1：这是 http 地址，密码没有加密，在网络上经过的地方都能读到。")
        .arg(shown(origin));
}

QString encryptedSendNotice(const QUrl &origin)
{
    return QStringLiteral("密码已经加密发送到了 %1。").arg(shown(origin));
}

QString certificateRefusal(const QUrl &address, const QString &reason, bool afterFill)
{
    // The engine's reason is a sentence of its own, whose full stop would stand before ours.
    QString said = reason.trimmed();
    // Only one trailing full stop is dropped, so "expired." reads "expired" before the Chinese
    // full stop is added.
    if (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    const QString refusal = QStringLiteral("提供商 %1 的证书被拒绝：%2。").arg(shownAddress(address), said);
    // Before a fill, the line adds that nothing was filled in or submitted.
    return afterFill ? refusal : refusal + QStringLiteral("什么也没有填写和提交。");
}

QString upgradeSuggestion(const QUrl &httpsAddress)
{
    return QStringLiteral("提供商的页面从 http 转到了它自己的 https 地址 %1。"
                          "把这个地址写进设置文件 [%2] 一节的 %3（或用右键菜单的“提供商设置…”），"
                          "密码从一开始就走加密连接。")
        .arg(shown(httpsAddress), accountSection, providerUrlKey);
}

QString whereProviderIsSet(const QUrl &builtIn)
{
    return QStringLiteral("这是程序内置的提供商页面地址 %1。你的提供商的地址可以用窗口右键菜单的“提供商设置…”设置，"
                          "或写在设置文件 [%2] 一节的 %3= 里。")
        .arg(shown(builtIn), accountSection, providerUrlKey);
}

} // namespace ipupdate
