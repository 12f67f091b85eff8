#pragma once

#include "ipupdate/provider/provideranswer.h"

#include <QString>
#include <QUrl>

namespace ipupdate {

// An origin as a page's location.origin writes it: scheme, host and a port other than the
// scheme's own.
QString originOf(const QUrl &address);

// Where the page went when it moved (a redirect, a script, a meta refresh), seen from the
// provider's address.
enum class PageMove {
    SameOrigin, // same scheme, host and port
    Upgrade,    // from http to https on the same host name, any port: the provider's own move
    Elsewhere,  // anything else, https to http on the same host included
};
PageMove judgeMove(const QUrl &provider, const QUrl &movedTo);

// The provider's origin for one run of its page: the only one that the account is filled into
// and whose pages count as the provider's. Every judgement of where a page stands is made here,
// by judgeMove.
class ProviderOrigin {
public:
    ProviderOrigin() = default;
    // The origin of the address that the provider's page is loaded from.
    explicit ProviderOrigin(const QUrl &address);

    // As location.origin writes it; the fill compares the page's own with it.
    const QString &text() const { return m_text; }
    // The origin as an address, "https://host:port" or "http://host:port".
    const QUrl &address() const { return m_address; }

    // `load`, or Elsewhere naming `origin` when a page arrived from another origin than the
    // provider's. A load that failed or a process that ended stays what it is.
    PageLoad judge(const PageLoad &load, const QString &origin) const;

    // Makes `address` the provider's origin when it is this http origin's upgrade to https on
    // the same host: the provider moved there itself. Whether it did.
    bool adoptUpgrade(const QUrl &address);

private:
    QUrl m_address;
    QString m_text;
};

} // namespace ipupdate
