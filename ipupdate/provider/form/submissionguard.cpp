/*
 * Admits a page's requests against the armed origin: navigations and requests other than GET or
 * HEAD may carry the form, so each is reported as carried or blocked, while others are stopped
 * silently.
 */
#include "ipupdate/provider/form/submissionguard.h"

#include "ipupdate/provider/providerorigin.h"

namespace ipupdate {

bool SubmissionGuard::admitNavigation(const QUrl &address)
{
    return admit(address, true);
}

void SubmissionGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QByteArray method = info.requestMethod();
    if (!admit(info.requestUrl(), method != "GET" && method != "HEAD"))
        info.block(true);
}

bool SubmissionGuard::admit(const QUrl &address, bool mayCarryForm)
{
    // Disarmed, every request passes and nothing is reported.
    if (!armed())
        return true;
    const bool allowed = judgeMove(m_origin, address) != PageMove::Elsewhere;
    if (mayCarryForm) {
        if (allowed)
            emit carried(address);
        else
            emit blocked(address);
    }
    return allowed;
}

} // namespace ipupdate
