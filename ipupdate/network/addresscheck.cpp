#include "ipupdate/network/addresscheck.h"

#include "ipupdate/network/addresschoice.h"

#include <QNetworkReply>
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

void AddressCheck::start(const QString &url, Done done, std::chrono::milliseconds wait)
{
    m_url = url;
    m_page.clear();
    m_done = std::move(done);
    m_reply = m_network.get(QNetworkRequest(QUrl(url, QUrl::StrictMode)));
    connect(m_reply, &QNetworkReply::readyRead, this, &AddressCheck::readPage);
    connect(m_reply, &QNetworkReply::finished, this, &AddressCheck::pageArrived);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this, wait] {
        finish(failed(QStringLiteral("%1 秒内没有回答。")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count())));
    });
    m_deadline.start(wait);
}

void AddressCheck::readPage()
{
    m_page += m_reply->read(pageLimit + 1 - m_page.size());
    if (m_page.size() > pageLimit)
        finish(failed(QStringLiteral("回答超过了 64 KiB，不像是查询地址的网页。")));
}

void AddressCheck::pageArrived()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        finish(failed(QStringLiteral("打不开（%1）。").arg(m_reply->errorString())));
        return;
    }
    readPage();
    if (!m_reply)
        return;
    const QString address = firstDottedAddress(m_page);
    if (address.isEmpty())
        finish(failed(QStringLiteral("回答里没有 IPv4 地址。")));
    else if (!isPublicAddress(address))
        finish(failed(QStringLiteral("给出的地址 %1 不是公网地址。").arg(address)));
    else
        finish({address, {}});
}

void AddressCheck::finish(const CheckedAddress &checked)
{
    m_deadline.stop();
    m_deadline.disconnect();
    // Aborting the reply would otherwise call back once more.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (Done done = std::exchange(m_done, nullptr))
        done(checked);
}

CheckedAddress AddressCheck::failed(const QString &why) const
{
    return {{}, QStringLiteral("查询公网地址没有成功：网页 %1 ").arg(m_url) + why};
}

} // namespace ipupdate
