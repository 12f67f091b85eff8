/*
 * Reduces the provider's address to its origin and classifies where a page moved. `ProviderOrigin`
 * keeps the origin text and a QUrl parsed back from it. `judge` and `adoptUpgrade` compare against
 * that QUrl through `judgeMove`, so the provider's path, query and user never matter.
 */
#include "ipupdate/provider/providerorigin.h"

namespace ipupdate {
namespace {

int portOf(const QUrl &url)
{
    // Any scheme other than https defaults to 80.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QString originOf(const QUrl &address)
{
    QUrl origin = address.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if ((origin.scheme() == QLatin1String("http") || origin.scheme() == QLatin1String("https"))
        && origin.port() == portOf(origin.adjusted(QUrl::RemovePort)))
        origin.setPort(-1);
    return origin.toString(QUrl::FullyEncoded);
}

PageMove judgeMove(const QUrl &provider, const QUrl &movedTo)
{
    // An empty provider host never matches, so two host-less addresses are never the same origin.
    const bool sameHost = !provider.host().isEmpty() && provider.host().compare(movedTo.host(), Qt::CaseInsensitive) == 0;
    if (sameHost && provider.scheme() == movedTo.scheme() && portOf(provider) == portOf(movedTo))
        return PageMove::SameOrigin;
    if (sameHost && provider.scheme() == QLatin1String("http") && movedTo.scheme() == QLatin1String("https"))
        return PageMove::Upgrade;
    return PageMove::Elsewhere;
}

ProviderOrigin::ProviderOrigin(const QUrl &address) : m_text(originOf(address))
{
    m_address = QUrl(m_text);
}

PageLoad ProviderOrigin::judge(const PageLoad &load, const QString &origin) const
{
    // Only results other than these four count as an arrived page; a failed load from another
    // origin is returned unchanged.
    const bool arrived = load.result != PageLoad::Result::Failed && load.result != PageLoad::Result::Certificate
                         && load.result != PageLoad::Result::Ended && load.result != PageLoad::Result::Refused;
    // Whatever another origin says is not the provider's.
    if (arrived && judgeMove(m_address, QUrl(origin)) != PageMove::SameOrigin)
        return {PageLoad::Result::Elsewhere, 0, origin, load.address};
    return load;
}

bool ProviderOrigin::adoptUpgrade(const QUrl &address)
{
    if (judgeMove(m_address, address) != PageMove::Upgrade)
        return false;
    *this = ProviderOrigin(address);
    return true;
}

} // namespace ipupdate
