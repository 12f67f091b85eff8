/*
 * Asks one web page which IPv4 address it sees this machine at, and turns its answer into either
 * that address or a message saying why there is none. start sends a plain GET through HttpClient
 * over a direct connection, with a 64 KiB body limit and a deadline of now plus `wait`. The reply
 * goes through read, which rejects transport failures, statuses of 300 and above, pages with no
 * dotted address and addresses that are not public. Every failure is prefixed by failed with the
 * page's address, which start stores in m_url before sending.
 */
#include "ipupdate/network/addresscheck.h"

#include "ipupdate/network/addresschoice.h"

#include <QRegularExpression>
#include <QUrl>

namespace ipupdate {
namespace {

// A check page answers with a line or a short page; anything larger is not one.
constexpr qint64 pageLimit = 64 * 1024;

} // namespace

QString firstDottedAddress(const QByteArray &page)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    // Four numbers of one to three digits, not part of a longer run of numbers and points.
    static const QRegularExpression dotted(
        QStringLiteral("(?<![\\d.])(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})(?!\\.?\\d)"));
    // Latin-1 keeps each byte as one character, so decoding never fails whatever the page's
    // charset.
    const QString text = QString::fromLatin1(page).replace(markup, QStringLiteral(" "));
    for (const QRegularExpressionMatch &match : dotted.globalMatch(text)) {
        QStringList bytes;
        for (int i = 1; i <= 4 && match.captured(i).toInt() <= 255; ++i)
            bytes.append(QString::number(match.captured(i).toInt()));
        if (bytes.size() == 4)
            return bytes.join(u'.');
    }
    return {};
}

bool isCheckPageAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty()
           && (address.scheme() == u"http" || address.scheme() == u"https");
}

AddressCheck::AddressCheck(QObject *parent)
    : QObject(parent)
{
    m_client.setLimits({.body = pageLimit});
    m_client.setRoute(HttpClient::Route::Direct);
}

void AddressCheck::start(const QString &url, Done done, std::chrono::milliseconds wait)
{
    m_url = url;
    m_client.send({"GET", QUrl(url, QUrl::StrictMode)}, std::chrono::steady_clock::now() + wait,
                  [this, wait, done = std::move(done)](const HttpReply &reply) { done(read(reply, wait)); });
}

CheckedAddress AddressCheck::read(const HttpReply &reply, std::chrono::milliseconds wait) const
{
    switch (reply.outcome) {
    case HttpReply::Outcome::TimedOut:
        // The wait is shown in whole seconds, truncated: 10000 ms shows as 10 and 1500 ms as 1.
        return failed(QStringLiteral("%1 秒内没有回答。").arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    case HttpReply::Outcome::TooLarge:
        return failed(QStringLiteral("%1，不像是查询地址的网页。").arg(reply.detail));
    case HttpReply::Outcome::Failed:
    case HttpReply::Outcome::Certificate: return failed(QStringLiteral("打不开（%1）。").arg(reply.detail));
    case HttpReply::Outcome::Answered: break;
    }
    // Redirects are not followed by the client, so a 3xx answer ends here as well as a 4xx or 5xx
    // one.
    if (reply.status >= 300)
        return failed(QStringLiteral("打不开（HTTP 状态 %1）。").arg(reply.status));
    const QString address = firstDottedAddress(reply.body);
    if (address.isEmpty())
        return failed(QStringLiteral("回答里没有 IPv4 地址。"));
    if (!isPublicAddress(address))
        return failed(QStringLiteral("给出的地址 %1 不是公网地址。").arg(address));
    return {address, {}};
}

CheckedAddress AddressCheck::failed(const QString &why) const
{
    return {{}, QStringLiteral("查询公网地址没有成功：网页 %1 ").arg(m_url) + why};
}

} // namespace ipupdate
