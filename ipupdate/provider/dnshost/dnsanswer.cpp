/*
 * Turns a host's fault into a DnsVerdict: a line for the user, a NicRule for the unattended sends
 * that follow, and a wait for rate limits. verdictOf picks the words and the rule by the fault's
 * kind, then appends the host's own code and message in brackets through hostWords. The reply is
 * read only for a rate limit's Retry-After line and for a clock fault's Date line, and both are
 * compared with the caller's now. withoutCredentials is separate, and strips given secrets out of
 * any text.
 */
#include "ipupdate/provider/dnshost/dnsanswer.h"

#include <QTimeZone>

#include <algorithm>

namespace ipupdate {
namespace {

// The host's code and words in brackets, on one line and of a readable length.
QString hostWords(const HostFault &fault)
{
    // A code is the host's word too, and may hold anything.
    const QString code = fault.code.simplified().left(hostWordsLimit);
    // Runs of whitespace collapse to single spaces so the host's words fit on one line; only the
    // message gets an ellipsis when it is cut, the code is just cut.
    QString message = fault.message.simplified();
    if (message.size() > hostWordsLimit)
        message = message.left(hostWordsLimit) + u'…';
    // E.g. code "X" with message "bad" gives （X：bad）, and both empty gives no brackets at all.
    if (code.isEmpty() && message.isEmpty())
        return {};
    if (message.isEmpty())
        return QStringLiteral("（%1）").arg(code);
    if (code.isEmpty())
        return QStringLiteral("（%1）").arg(message);
    return QStringLiteral("（%1：%2）").arg(code, message);
}

QString durationText(qint64 seconds)
{
    // E.g. 3725 seconds give "1 小时 2 分 5 秒" and 3600 give "1 小时"; parts that are zero are left
    // out.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (hours > 0)
        text += QStringLiteral("%1 小时").arg(hours);
    if (minutes > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("%1 分").arg(minutes);
    // Zero seconds still give "0 秒", so the text is never empty.
    if (rest > 0 || text.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("%1 秒").arg(rest);
    return text;
}

// An HTTP date such as "Tue, 15 Nov 1994 08:12:31 GMT"; invalid when it is none.
QDateTime httpDate(const QByteArray &text)
{
    const QString date = QString::fromLatin1(text).trimmed();
    if (QDateTime parsed = QDateTime::fromString(date, Qt::RFC2822Date); parsed.isValid())
        return parsed;
    QDateTime parsed = QDateTime::fromString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    // The fallback's format names GMT literally, so the result is set to UTC; text that neither
    // form parses stays invalid.
    parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

// How long the host asked to wait: Retry-After in seconds or as a date, else five minutes.
std::chrono::seconds retryAfterOf(const HttpReply &reply, const QDateTime &now)
{
    const QByteArray value = reply.header("retry-after").trimmed();
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    // A number of seconds is capped at one day, e.g. 90000 gives 86400.
    if (ok && seconds >= 0)
        return std::chrono::seconds(std::min<qint64>(seconds, 24 * 3600));
    if (const QDateTime until = httpDate(value); until.isValid() && now.isValid())
        return std::chrono::seconds(std::clamp<qint64>(now.secsTo(until), 1, 24 * 3600));
    // No header, a negative number, or text that is neither form gives defaultRetryAfter.
    return defaultRetryAfter;
}

// How far this machine's clock is from the host's, by the answer's Date line.
QString clockGap(const HttpReply &reply, const QDateTime &now)
{
    const QDateTime hostTime = httpDate(reply.header("date"));
    if (!hostTime.isValid() || !now.isValid())
        return {};
    // The gap is positive when the host's clock is ahead, which means this machine runs slow; e.g.
    // 90 reads "1 分 30 秒".
    const qint64 gap = now.secsTo(hostTime);
    // No gap, or a Date line that cannot be read, leaves the clock part out of the message.
    if (gap == 0)
        return {};
    return gap > 0 ? QStringLiteral("，比服务商的时间慢了 %1").arg(durationText(gap))
                   : QStringLiteral("，比服务商的时间快了 %1").arg(durationText(-gap));
}

} // namespace

DnsVerdict verdictOf(const HostFault &fault, const HttpReply &reply, const QDateTime &now, const QString &zone)
{
    const QString host = hostWords(fault);
    switch (fault.kind) {
    // None and Duplicate both say the record already holds the address, with no rule.
    case HostFaultKind::None:
    case HostFaultKind::Duplicate:
        return {QStringLiteral("记录已是这个地址。") + host, NicRule::None, {}};
    // Credentials and ZoneMissing stop the unattended sends until the settings are changed.
    case HostFaultKind::Credentials:
        return {QStringLiteral("DNS 服务商不接受设置里的密钥，请检查 username 和 password，改好之前不再自动发送。") + host,
                NicRule::Stop,
                {}};
    case HostFaultKind::ZoneMissing:
        return {QStringLiteral("这个账号下没有域名「%1」，请检查设置里的 hostname 和 zone，改好之前不再自动发送。").arg(zone)
                    + host,
                NicRule::Stop,
                {}};
    // Clock and HostTrouble both return NicRule::Wait.
    case HostFaultKind::Clock:
        return {QStringLiteral("本机的时钟看来不准%1，请校准时间；至少半小时后再自动发送。").arg(clockGap(reply, now)) + host,
                NicRule::Wait,
                {}};
    case HostFaultKind::RateLimit: {
        // Only this kind fills retryAfter; the rule stays None.
        const std::chrono::seconds wait = retryAfterOf(reply, now);
        return {QStringLiteral("请求太频繁，DNS 服务商要求等待 %1 后再发送。").arg(durationText(wait.count())) + host,
                NicRule::None,
                wait};
    }
    case HostFaultKind::HostTrouble:
        return {QStringLiteral("DNS 服务商出了故障，至少半小时后再自动发送。") + host, NicRule::Wait, {}};
    case HostFaultKind::Refused:
        return {QStringLiteral("DNS 服务商拒绝了请求。") + host, NicRule::None, {}};
    // Unreadable falls through to the return after the switch, as would any value the switch does
    // not name.
    case HostFaultKind::Unreadable:
        break;
    }
    return {QStringLiteral("DNS 服务商的回答无法读懂，它不是预期的 JSON。") + host, NicRule::None, {}};
}

QString withoutCredentials(QString text, const QStringList &hidden)
{
    // Each piece first becomes an ellipsis, and empty pieces are skipped in both loops.
    for (const QString &piece : hidden) {
        if (!piece.isEmpty())
            text.replace(piece, QStringLiteral("…"));
    }
    // What the replacements joined up is taken out until nothing of any piece is left.
    for (bool found = true; found;) {
        found = false;
        for (const QString &piece : hidden) {
            if (!piece.isEmpty() && text.contains(piece)) {
                // A removal can join text into a new copy of some piece, so passes repeat until a
                // whole pass finds none; the loop ends because each removal shortens the text.
                text.remove(piece);
                found = true;
            }
        }
    }
    return text;
}

} // namespace ipupdate
