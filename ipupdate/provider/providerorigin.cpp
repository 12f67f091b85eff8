#include "ipupdate/provider/providerorigin.h"

namespace ipupdate {

QString originOf(const QUrl &address)
{
    QUrl origin = address.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (origin.port() == 80 && origin.scheme() == QLatin1String("http"))
        origin.setPort(-1);
    return origin.toString(QUrl::FullyEncoded);
}

PageLoad ProviderOrigin::judge(const PageLoad &load, const QString &origin) const
{
    const bool arrived = load.result != PageLoad::Result::Failed && load.result != PageLoad::Result::Ended;
    // Whatever another origin says is not the provider's.
    if (arrived && origin != m_text)
        return {PageLoad::Result::Elsewhere, 0, origin};
    return load;
}

} // namespace ipupdate
