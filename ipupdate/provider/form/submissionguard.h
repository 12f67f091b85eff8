#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace ipupdate {

// Keeps a filled form on the provider's origin. Once armed, every request of the page that would
// go anywhere else, another origin or http from an https provider, is stopped before it leaves:
// the form's own action, a redirect of its post, a script's navigation, a request of the page's
// scripts. The provider's own move from http to https on its host stays open, as it does for the
// page's load.
//
// A request that may carry the form, a navigation of the page or of a frame or any request with
// a body, is told: where it went (carried) or where it was stopped (blocked). The engine asks on
// the user-interface thread.
class SubmissionGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // From now on only `origin` may be asked, until disarm().
    void arm(const QUrl &origin) { m_origin = origin; }
    void disarm() { m_origin.clear(); }
    bool armed() const { return !m_origin.isEmpty(); }

    // Whether a navigation of the page or of a frame to `address` may go; each of its redirects
    // is asked too, before it is followed. The interceptor below hears of a navigation's
    // redirect only once the engine has followed it, so navigations are held here.
    bool admitNavigation(const QUrl &address);

    // Every other request, before it is sent.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void carried(const QUrl &address);
    void blocked(const QUrl &address);

private:
    bool admit(const QUrl &address, bool mayCarryForm);

    QUrl m_origin;
};

} // namespace ipupdate
