#include "ipupdate/provider/providerchoice.h"

namespace ipupdate {
namespace {

ProviderAddress refused(const QString &refusal)
{
    return {{}, refusal};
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
    const QString protocol = account.protocol.value_or(formProtocol).trimmed();
    if (protocol == nicUpdateProtocol) {
        choice.protocol = Protocol::NicUpdate;
    } else if (protocol != formProtocol) {
        // The value itself is not repeated: the user wrote it, and the key says where.
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2 不是可用的协议：只接受 %3（网页表单）和 %4（更新接口），"
                                                 "什么也没有载入和提交。")
                                      .arg(accountSection, protocolKey, formProtocol, nicUpdateProtocol));
        return choice;
    }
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
    if (choice.family == AddressFamily::Both && choice.protocol != Protocol::NicUpdate) {
        choice.provider = refused(QStringLiteral("设置文件 [%1] 一节的 %2=both 要用更新接口（%3=%4）：网页表单只有一个地址栏，"
                                                 "带不了两个地址。什么也没有载入和提交。")
                                      .arg(accountSection, familyKey, protocolKey, nicUpdateProtocol));
        return choice;
    }
    choice.provider = providerAddressInUse(account.providerUrl, builtIn);
    return choice;
}

QString hostnameToUpdate(const QString &hostname, const QString &username, const QString &domain)
{
    if (!hostname.trimmed().isEmpty())
        return hostname.trimmed();
    if (domain.isEmpty())
        return username;
    return domain.startsWith(u'.') ? username + domain : username + u'.' + domain;
}

} // namespace ipupdate
