#include "ipupdate/provider/dnshost/dnsname.h"

#include <QUrl>

#include <libpsl.h>

#include <memory>

namespace ipupdate {
namespace {

// The system's list when it is newer than the one built into the library; read once, as the
// list does not change while the program runs.
const psl_ctx_t *suffixList()
{
    static const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> list(psl_latest(nullptr), &psl_free);
    return list ? list.get() : psl_builtin();
}

// The ASCII form of a name as the user typed it: trailing dot, case and Chinese full stops
// are the user's freedom; empty when no DNS name can be made of it.
QString asciiName(const QString &typed)
{
    QString name = typed.trimmed();
    if (name.endsWith(u'.') || name.endsWith(u'。'))
        name.chop(1);
    const QString ascii = QString::fromLatin1(QUrl::toAce(name)).toLower();
    if (ascii.isEmpty() || ascii.startsWith(u'.') || ascii.endsWith(u'.') || ascii.contains(QStringLiteral("..")))
        return {};
    return ascii;
}

QString registrableDomain(const QString &ascii)
{
    // The answer points into the text it was given.
    const QByteArray text = ascii.toLatin1();
    const char *domain = psl_registrable_domain(suffixList(), text.constData());
    return domain ? QString::fromLatin1(domain) : QString();
}

} // namespace

DnsNaming dnsNameFrom(const QString &hostname, const QString &zone)
{
    if (hostname.trimmed().isEmpty())
        return {{}, QStringLiteral("设置里缺少 hostname：请填写要指向本机的域名。")};
    const QString host = asciiName(hostname);
    if (host.isEmpty())
        return {{}, QStringLiteral("设置里的 hostname「%1」不是有效的域名。").arg(hostname.trimmed())};

    QString zoneName;
    if (zone.trimmed().isEmpty()) {
        zoneName = registrableDomain(host);
        if (zoneName.isEmpty())
            return {{},
                    QStringLiteral("无法从 hostname「%1」得出它所在的主域名，请在设置里填写 zone。").arg(hostname.trimmed())};
    } else {
        zoneName = asciiName(zone);
        if (zoneName.isEmpty())
            return {{}, QStringLiteral("设置里的 zone「%1」不是有效的域名。").arg(zone.trimmed())};
    }

    if (host == zoneName)
        return {{host, zoneName, QStringLiteral("@")}, {}};
    if (!host.endsWith(u'.' + zoneName))
        return {{},
                QStringLiteral("hostname「%1」不在 zone「%2」之内，请检查设置里的 hostname 和 zone。")
                    .arg(hostname.trimmed(), zone.trimmed().isEmpty() ? zoneName : zone.trimmed())};
    return {{host, zoneName, host.chopped(zoneName.size() + 1)}, {}};
}

} // namespace ipupdate
