/*
 * Turns an update-protocol reply into a NicAnswer and maps codes to the protocol's names and back.
 * readNicAnswer keeps the first non-blank line of the body and picks a code from the HTTP status
 * or that line's first word. rule, meaning and words then derive from that code and status what
 * follows and what the user reads. One names table serves both directions of lookup.
 */
#include "ipupdate/provider/nicupdate/nicanswer.h"

#include "ipupdate/provider/providernotices.h"

#include <QList>

#include <array>
#include <utility>

namespace ipupdate {
namespace {

// The codes as the protocol writes them.
constexpr std::array<std::pair<NicCode, const char *>, 11> names = {{
    {NicCode::Good, "good"},
    {NicCode::NoChange, "nochg"},
    {NicCode::BadAuth, "badauth"},
    {NicCode::NotDonator, "!donator"},
    {NicCode::NotFqdn, "notfqdn"},
    {NicCode::NoHost, "nohost"},
    {NicCode::NumHost, "numhost"},
    {NicCode::Abuse, "abuse"},
    {NicCode::BadAgent, "badagent"},
    {NicCode::DnsError, "dnserr"},
    {NicCode::Trouble, "911"},
}};

QString firstLine(const QByteArray &body)
{
    // A lone carriage return ends a line as well, so that none is left inside the line kept.
    const QByteArray read = body.left(nicAnswerLimit).replace('\r', '\n');
    for (const QByteArray &line : read.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

NicAnswer readNicAnswer(int status, const QByteArray &body)
{
    // The status outranks the line: 401 is BadAuth whatever the body says, and any status outside
    // 200–299 is HttpError. Only a 2xx status reads the code from the line's first word, so "good"
    // under status 500 is HttpError.
    NicAnswer answer;
    answer.status = status;
    answer.line = firstLine(body);
    // Some providers refuse the credentials with the status alone.
    if (status == 401)
        answer.code = NicCode::BadAuth;
    else if (status < 200 || status >= 300)
        answer.code = NicCode::HttpError;
    else
        answer.code = nicCodeNamed(answer.line.section(u' ', 0, 0, QString::SectionSkipEmpty));
    return answer;
}

NicRule NicAnswer::rule() const
{
    switch (code) {
    case NicCode::BadAuth:
    case NicCode::NotDonator:
    case NicCode::NotFqdn:
    case NicCode::NoHost:
    case NicCode::NumHost:
    case NicCode::Abuse:
    case NicCode::BadAgent: return NicRule::Stop;
    case NicCode::DnsError:
    case NicCode::Trouble: return NicRule::Wait;
    // Only a 5xx status asks to wait; 404, for one, falls to None, as do Good, NoChange and
    // Unknown.
    case NicCode::HttpError: return status >= 500 && status < 600 ? NicRule::Wait : NicRule::None;
    case NicCode::Good:
    case NicCode::NoChange:
    case NicCode::Unknown: break;
    }
    return NicRule::None;
}

QString NicAnswer::meaning() const
{
    switch (code) {
    case NicCode::Good: return QStringLiteral("提供商已经把域名指向了这个地址（good）。");
    case NicCode::NoChange:
        return QStringLiteral("提供商记的本来就是这个地址，没有变化（nochg）。");
    case NicCode::BadAuth:
        return status == 401 ? QStringLiteral("提供商不认这个账号或密码（HTTP 状态 401，即 badauth）。")
                             : QStringLiteral("提供商不认这个账号或密码（badauth）。");
    case NicCode::NotDonator:
        return QStringLiteral("这项功能只给付费账号用，这个账号用不了（!donator）。");
    case NicCode::NotFqdn:
        return QStringLiteral("要更新的主机名不是完整的域名（notfqdn）。");
    case NicCode::NoHost: return QStringLiteral("这个账号下没有这个主机名（nohost）。");
    case NicCode::NumHost: return QStringLiteral("一次要更新的主机名太多（numhost）。");
    case NicCode::Abuse:
        return QStringLiteral("提供商以滥用为由封了这个主机名（abuse），"
                              "比如反复提交没有变化的地址；请到提供商的网站上解封。");
    case NicCode::BadAgent: return QStringLiteral("提供商拒绝了本程序的请求（badagent）。");
    case NicCode::DnsError:
        return QStringLiteral("提供商的域名服务器出了错（dnserr），至少 30 分钟以后再试。");
    case NicCode::Trouble:
        return QStringLiteral("提供商那边出了故障或正在维护（911），至少 30 分钟以后再试。");
    case NicCode::HttpError: return QStringLiteral("提供商回答了 HTTP 状态 %1。").arg(status);
    case NicCode::Unknown: break;
    }
    return QStringLiteral("提供商的回答不是更新接口的回答代码。");
}

QString NicAnswer::words() const
{
    return succeeded() ? updateSucceeded(meaning()) : updateFailed(meaning());
}

QString nicCodeName(NicCode code)
{
    // A linear search of the eleven pairs; HttpError and Unknown have no entry, so they yield the
    // empty text.
    for (const auto &[named, name] : names) {
        if (named == code)
            return QString::fromLatin1(name);
    }
    return {};
}

NicCode nicCodeNamed(const QString &name)
{
    // The comparison is exact and case-sensitive, so "Good" gives Unknown; readNicAnswer passes
    // only the line's first word.
    for (const auto &[code, text] : names) {
        if (name == QLatin1String(text))
            return code;
    }
    return NicCode::Unknown;
}

} // namespace ipupdate
