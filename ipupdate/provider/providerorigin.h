#pragma once

#include "ipupdate/provider/provideranswer.h"

#include <QString>
#include <QUrl>

namespace ipupdate {

// An origin as a page's location.origin writes it: scheme, host and a port other than the
// scheme's own.
QString originOf(const QUrl &address);

// The provider's origin for one load of its page: the only one that the account is filled into
// and whose pages count as the provider's. Every judgement of where a page stands is made here.
class ProviderOrigin {
public:
    ProviderOrigin() = default;
    // The origin of the address that the provider's page is loaded from.
    explicit ProviderOrigin(const QUrl &address) : m_text(originOf(address)) {}

    // As location.origin writes it; the fill compares the page's own with it.
    const QString &text() const { return m_text; }

    // `load`, or Elsewhere naming `origin` when a page arrived from another origin than the
    // provider's. A load that failed or a process that ended stays what it is.
    PageLoad judge(const PageLoad &load, const QString &origin) const;

private:
    QString m_text;
};

} // namespace ipupdate
