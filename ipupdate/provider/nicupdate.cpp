#include "ipupdate/provider/nicupdate.h"

#include "common/credits.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/provideranswer.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace ipupdate {
namespace {

const QString hostnameItem = QStringLiteral("hostname");
const QString addressItem = QStringLiteral("myip");
const QString ipv6Item = QStringLiteral("myipv6");

// Enough for a provider that moved its address and then its scheme; a loop ends here.
constexpr int mostRedirects = 5;

// Providers block anonymous clients and borrowed browser names: the program names itself.
QByteArray userAgent()
{
    return "Ostrand/" + QString::fromUtf16(common::credits::versionText).toLatin1();
}

// Whether `path` is one of `places`, links followed.
bool isOneOf(const QString &path, const QStringList &places)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && std::any_of(places.cbegin(), places.cend(), [&canonical](const QString &place) {
        return QFileInfo(place).canonicalFilePath() == canonical;
    });
}

// The system's own bundles of authorities, which the network library knows through their folder.
const QStringList systemBundles = {QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), QStringLiteral("/etc/ssl/cert.pem"),
                                   QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt")};
// The folders that the network library itself reads the system's authorities from, by the
// hashed names that OpenSSL looks them up by.
const QStringList systemFolders = {QStringLiteral("/etc/ssl/certs"),     QStringLiteral("/usr/lib/ssl/certs"),
                                   QStringLiteral("/usr/share/ssl"),     QStringLiteral("/usr/local/ssl"),
                                   QStringLiteral("/var/ssl/certs"),     QStringLiteral("/usr/local/ssl/certs"),
                                   QStringLiteral("/etc/openssl/certs"), QStringLiteral("/opt/openssl/certs"),
                                   QStringLiteral("/etc/ssl")};

// The system's authorities, and those that SSL_CERT_FILE and SSL_CERT_DIR name, which the
// network library does not read itself; the system's own files among them are left to it, as
// reading them all would cost every https update a third of a second.
QSslConfiguration systemTrust()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (const QString file = qEnvironmentVariable("SSL_CERT_FILE"); !file.isEmpty() && !isOneOf(file, systemBundles))
        tls.addCaCertificates(QSslCertificate::fromPath(file));
    for (const QString &folder : qEnvironmentVariable("SSL_CERT_DIR").split(u':', Qt::SkipEmptyParts)) {
        if (!isOneOf(folder, systemFolders))
            tls.addCaCertificates(QSslCertificate::fromPath(QDir(folder).filePath(QStringLiteral("*")), QSsl::Pem,
                                                            QSslCertificate::PatternSyntax::Wildcard));
    }
    return tls;
}

// `address` without the items that the request added to its query.
QUrl withoutRequestItems(QUrl address)
{
    QUrlQuery query(address);
    query.removeAllQueryItems(hostnameItem);
    query.removeAllQueryItems(addressItem);
    query.removeAllQueryItems(ipv6Item);
    // A null text leaves no "?" behind.
    address.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return address;
}

// The reason in the user's words for the network errors that people meet; any other is named
// by the library's own words.
QString networkReason(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("连接被拒绝");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("提供商没有回答就断开了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到提供商的主机");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("没有网络连接");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("加密连接没有建立起来");
    default: return QStringLiteral("网络错误");
    }
}

// Whether the request may have reached the provider before the error: everything but a
// connection that never came about.
bool mayHaveArrived(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::ConnectionRefusedError && error != QNetworkReply::HostNotFoundError
           && error != QNetworkReply::SslHandshakeFailedError;
}

} // namespace

QString noAnswerInTime(int seconds)
{
    return QStringLiteral("更新没有成功：%1 秒内没有等到提供商的回答。").arg(seconds);
}

QUrl nicRequestAddress(const NicRequest &request)
{
    QUrl address = withoutRequestItems(request.provider);
    QUrlQuery query(address);
    const auto add = [&query](const QString &item, const QString &value) {
        query.addQueryItem(item, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(hostnameItem, request.hostname);
    if (request.address.isEmpty()) {
        add(addressItem, request.ipv6);
    } else {
        add(addressItem, request.address);
        if (!request.ipv6.isEmpty())
            add(ipv6Item, request.ipv6);
    }
    address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return address;
}

QString NicResult::message(const QString &password, int timeoutSeconds) const
{
    switch (outcome) {
    case Outcome::Answered: {
        QString text = answer.words();
        if (!answer.line.isEmpty())
            text += QStringLiteral("提供商的回答：") + providerWords(QString(), answer.line, password);
        return text;
    }
    case Outcome::Failed:
        return QStringLiteral("更新没有成功：连不上提供商（%1）。试过的地址：%2。").arg(detail, shownAddress(address));
    case Outcome::Certificate:
        // "Nothing sent" only when true: after a move from http, the credentials went out before.
        return QStringLiteral("更新没有成功：") + certificateRefusal(address, detail, !sentInClear.isEmpty());
    case Outcome::Elsewhere:
        return QStringLiteral("没有得到提供商的回答：提供商的更新地址转到了 %1，不是它自己的网站；"
                              "没有跟过去，账号和密码没有发给它。")
            .arg(detail);
    case Outcome::TimedOut: return noAnswerInTime(timeoutSeconds);
    }
    return {};
}

NicUpdate::NicUpdate(QObject *parent)
    : QObject(parent),
      m_manager(new QNetworkAccessManager(this))
{
    // Every move is judged here, and credentials never follow one on their own.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NicUpdate::~NicUpdate()
{
    if (m_reply)
        m_reply->disconnect(this);
}

void NicUpdate::trustAlso(const QList<QSslCertificate> &authorities)
{
    m_alsoTrusted += authorities;
}

void NicUpdate::send(const NicRequest &request, std::chrono::seconds timeout,
                     std::function<void(const NicResult &)> done)
{
    if (m_done)
        return;
    m_done = std::move(done);
    m_request = request;
    m_result = {};
    m_redirects = 0;
    // The providers send no challenge: the credentials go with the first request.
    m_credentials = "Basic " + (request.username + u':' + request.password).toUtf8().toBase64();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_result.outcome = NicResult::Outcome::TimedOut;
        finish();
    });
    m_timer->start(timeout);
    ask(nicRequestAddress(request));
}

void NicUpdate::ask(const QUrl &address)
{
    m_result.address = withoutRequestItems(address);
    m_received.clear();
    m_certificateReason.clear();
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Authorization", m_credentials);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Made for the first https request only: plain http loads no TLS library at all.
    if (address.scheme() == QLatin1String("https")) {
        if (!m_tls) {
            m_tls = systemTrust();
            m_tls->addCaCertificates(m_alsoTrusted);
        }
        request.setSslConfiguration(*m_tls);
    }
    m_reply = m_manager->get(request);
    // The library reads no further ahead than what is wanted here.
    m_reply->setReadBufferSize(nicAnswerLimit);
    connect(m_reply, &QNetworkReply::readyRead, this, &NicUpdate::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &NicUpdate::replied);
    // Never ignored: the request fails with the first reason.
    connect(m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        if (!errors.isEmpty() && m_certificateReason.isEmpty())
            m_certificateReason = errors.constFirst().errorString();
    });
}

void NicUpdate::readSome()
{
    m_received += m_reply->read(nicAnswerLimit - m_received.size());
    // The first 64 KiB decide, however much more the provider would send.
    if (m_received.size() < nicAnswerLimit)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    sentTo(m_reply->url());
    m_result.outcome = NicResult::Outcome::Answered;
    m_result.answer = readNicAnswer(status.toInt(), m_received);
    finish();
}

void NicUpdate::replied()
{
    QNetworkReply *reply = m_reply;
    readSome();
    if (!m_done)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (status.isValid() || mayHaveArrived(error))
        sentTo(reply->url());
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status.isValid() && !target.isEmpty()) {
        const QUrl movedTo = reply->url().resolved(target);
        const PageMove move = judgeMove(reply->url(), movedTo);
        if (move == PageMove::Elsewhere) {
            m_result.outcome = NicResult::Outcome::Elsewhere;
            m_result.detail = originOf(movedTo);
            finish();
            return;
        }
        if (++m_redirects > mostRedirects) {
            m_result.outcome = NicResult::Outcome::Failed;
            m_result.detail = QStringLiteral("转向了太多次");
            finish();
            return;
        }
        if (move == PageMove::Upgrade)
            m_result.upgradedTo = withoutRequestItems(movedTo);
        reply->deleteLater();
        ask(movedTo);
        return;
    }
    if (status.isValid()) {
        m_result.outcome = NicResult::Outcome::Answered;
        m_result.answer = readNicAnswer(status.toInt(), m_received);
    } else if (!m_certificateReason.isEmpty()) {
        m_result.outcome = NicResult::Outcome::Certificate;
        m_result.detail = m_certificateReason;
    } else {
        m_result.outcome = NicResult::Outcome::Failed;
        m_result.detail = networkReason(error) + QStringLiteral("，") + reply->errorString();
    }
    finish();
}

void NicUpdate::sentTo(const QUrl &address)
{
    QUrl &origin = isClearText(address) ? m_result.sentInClear : m_result.sentEncrypted;
    origin = QUrl(originOf(address));
}

void NicUpdate::finish()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        std::exchange(m_reply, nullptr)->deleteLater();
    }
    if (m_timer) {
        m_timer->stop();
        std::exchange(m_timer, nullptr)->deleteLater();
    }
    const NicResult result = m_result;
    // Always later from the event loop, also when the answer was already at hand.
    QTimer::singleShot(0, this, [this, result, done = std::exchange(m_done, nullptr)] { done(result); });
}

} // namespace ipupdate
