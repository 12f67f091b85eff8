#include "ipupdate/provider/nicupdate/nicupdate.h"

#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/provideranswer.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrlQuery>

#include <utility>

namespace ipupdate {
namespace {

const QString hostnameItem = QStringLiteral("hostname");
const QString addressItem = QStringLiteral("myip");
const QString ipv6Item = QStringLiteral("myipv6");

// Enough for a provider that moved its address and then its scheme; a loop ends here.
constexpr int mostRedirects = 5;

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

// The addresses that a good or nochg line names: every word after the code that reads as one.
QList<QHostAddress> namedAddresses(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QList<QHostAddress> named;
    const QStringList words = line.split(separators, Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (const QHostAddress address(words.at(i)); !address.isNull())
            named.append(address);
    }
    return named;
}

// The first address that `answer` names besides those of `sending`; empty when there is none.
QString otherAddressNamed(const NicAnswer &answer, const Sending &sending)
{
    if (!answer.succeeded())
        return {};
    const QHostAddress ipv4(sending.ipv4);
    const QHostAddress ipv6(sending.ipv6);
    for (const QHostAddress &named : namedAddresses(answer.line)) {
        if (!named.isEqual(ipv4) && !named.isEqual(ipv6))
            return named.toString();
    }
    return {};
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

QUrl nicRequestAddress(const QUrl &provider, const Sending &sending)
{
    QUrl address = withoutRequestItems(provider);
    QUrlQuery query(address);
    const auto add = [&query](const QString &item, const QString &value) {
        query.addQueryItem(item, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(hostnameItem, sending.hostname);
    if (sending.ipv4.isEmpty()) {
        add(addressItem, sending.ipv6);
    } else {
        add(addressItem, sending.ipv4);
        if (!sending.ipv6.isEmpty())
            add(ipv6Item, sending.ipv6);
    }
    address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return address;
}

QString NicResult::message(const QString &password, int timeoutSeconds) const
{
    switch (outcome) {
    case Outcome::Answered: {
        QString text = answeredAddress.isEmpty()
                           ? answer.words()
                           : updateFailed(QStringLiteral("提供商说域名指向 %1，不是发去的 %2。").arg(answeredAddress, sentAddress));
        if (!answer.line.isEmpty())
            text += QStringLiteral("提供商的回答：") + providerWords(QString(), answer.line, password);
        return text;
    }
    case Outcome::Failed:
        return updateFailed(QStringLiteral("连不上提供商（%1）。试过的地址：%2。").arg(detail, shownAddress(address)));
    case Outcome::Unreadable:
        return updateFailed(QStringLiteral("提供商的回答读不了（%1），不能当作它的回答。试过的地址：%2。")
                                .arg(detail, shownAddress(address)));
    case Outcome::Certificate:
        // "Nothing sent" only when true: after a move from http, the credentials went out before.
        return updateFailed(certificateRefusal(address, detail, !sentInClear.isEmpty()));
    case Outcome::Elsewhere:
        return QStringLiteral("没有得到提供商的回答：提供商的更新地址转到了 %1，不是它自己的网站；"
                              "没有跟过去，账号和密码没有发给它。")
            .arg(detail);
    case Outcome::TimedOut: return noAnswerInTime(timeoutSeconds);
    }
    return {};
}

NicUpdate::NicUpdate(QObject *parent)
    : QObject(parent)
{
    m_client.setLimits({.body = nicAnswerLimit});
}

void NicUpdate::send(const QUrl &provider, const Sending &sending, std::chrono::steady_clock::time_point deadline,
                     std::function<void(const NicResult &)> done)
{
    if (m_done)
        return;
    m_done = std::move(done);
    m_sending = sending;
    m_result = {};
    m_redirects = 0;
    // One clock for the whole exchange, every move included.
    m_deadline = deadline;
    // The providers send no challenge: the credentials go with the first request.
    m_credentials = "Basic " + (sending.username + u':' + sending.password).toUtf8().toBase64();
    ask(nicRequestAddress(provider, sending));
}

void NicUpdate::ask(const QUrl &address)
{
    m_result.address = withoutRequestItems(address);
    m_client.send({"GET", address, {{"Authorization", m_credentials}}}, m_deadline,
                  [this, address](const HttpReply &reply) { replied(address, reply); });
}

void NicUpdate::replied(const QUrl &address, const HttpReply &reply)
{
    // Whatever came after, the credentials went out once the request did.
    if (reply.mayHaveArrived)
        sentTo(address);
    const QByteArray location = reply.header("location");
    if (reply.outcome == HttpReply::Outcome::Answered && isRedirect(reply.status) && !location.isEmpty()) {
        const QUrl movedTo = address.resolved(QUrl(QString::fromUtf8(location)));
        const PageMove move = judgeMove(address, movedTo);
        if (move == PageMove::Elsewhere) {
            m_result.outcome = NicResult::Outcome::Elsewhere;
            // An address without an origin, such as one that turns its text around, is shown
            // as it came.
            const QString origin = originOf(movedTo);
            m_result.detail = origin.isEmpty() ? QString::fromUtf8(location) : origin;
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
        ask(movedTo);
        return;
    }
    switch (reply.outcome) {
    case HttpReply::Outcome::Answered:
        m_result.outcome = NicResult::Outcome::Answered;
        break;
    case HttpReply::Outcome::TooLarge:
        // The first 64 KiB of the body decide, however much more the provider would send; a head
        // past its bound is no answer.
        m_result.outcome = reply.body.size() < nicAnswerLimit ? NicResult::Outcome::Unreadable : NicResult::Outcome::Answered;
        break;
    case HttpReply::Outcome::Certificate: m_result.outcome = NicResult::Outcome::Certificate; break;
    case HttpReply::Outcome::TimedOut: m_result.outcome = NicResult::Outcome::TimedOut; break;
    case HttpReply::Outcome::Failed:
        // A status came, and then the answer broke off: the provider may have taken the update or
        // not, and an answer cut short is never taken as its word.
        m_result.outcome = reply.status > 0 ? NicResult::Outcome::Unreadable : NicResult::Outcome::Failed;
        break;
    }
    if (m_result.outcome == NicResult::Outcome::Answered) {
        m_result.answer = readNicAnswer(reply.status, reply.body);
        m_result.answeredAddress = otherAddressNamed(m_result.answer, m_sending);
        m_result.sentAddress = m_sending.ipv4.isEmpty() ? m_sending.ipv6 : m_sending.ipv4;
    } else {
        m_result.detail = reply.detail;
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
    // The client has already called back from the event loop: the result goes on at once.
    const NicResult result = m_result;
    std::exchange(m_done, nullptr)(result);
}

} // namespace ipupdate
