#include "ipupdate/provider/provideranswer.h"

#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/secretecho.h"

namespace ipupdate {
namespace {

// Stands for the whole of a page that repeats the password: masking it in place would tell
// where it stood and how long it is, which gives a short one away.
const QString withheld = QStringLiteral("（回答里重复了密码，没有显示）");

// The reason in the user's words for the browser's network errors that people meet; any other
// is named by the browser's own error name.
QString networkReason(int code)
{
    switch (code) {
    case -102: return QStringLiteral("连接被拒绝");
    case -324: return QStringLiteral("提供商没有回答就断开了连接");
    case -100: return QStringLiteral("连接被关闭");
    case -101: return QStringLiteral("连接被重置");
    case -7:
    case -118: return QStringLiteral("连接超时");
    case -105:
    case -137: return QStringLiteral("找不到提供商的主机");
    case -106: return QStringLiteral("没有网络连接");
    case -109: return QStringLiteral("网络不通");
    case -3: return QStringLiteral("加载被中止");
    default: return QStringLiteral("网络错误");
    }
}

} // namespace

QString providerWords(const QString &title, const QString &visibleText, const QString &secret)
{
    const QString heading = title.simplified();
    const QString body = visibleText.simplified();
    QString text;
    // Pages often repeat their title as their first heading.
    if (body.isEmpty())
        text = heading;
    else if (heading.isEmpty() || body.startsWith(heading))
        text = body;
    else
        text = heading + QStringLiteral(" — ") + body;
    // Looked for before cutting, so that no part of it shows at the cut.
    if (repeatsSecret(text, secret))
        return withheld;
    if (text.size() > ProviderAnswer::wordsLength) {
        text.truncate(ProviderAnswer::wordsLength);
        // A character outside the basic plane is not cut in half.
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += QStringLiteral("…");
    }
    return text;
}

ProviderAnswer::ProviderAnswer(PageLoad load, const QString &title, const QString &visibleText,
                               const QString &secret)
    : m_load(std::move(load)),
      // The browser's own error page is no word of the provider's, and neither is a page from
      // elsewhere.
      m_words(m_load.result == PageLoad::Result::Loaded || m_load.result == PageLoad::Result::HttpError
                  ? providerWords(title, visibleText, secret)
                  : QString())
{
}

QString ProviderAnswer::message() const
{
    switch (m_load.result) {
    case PageLoad::Result::Failed: {
        QString reason = networkReason(m_load.code);
        if (!m_load.detail.isEmpty())
            reason += QStringLiteral("，") + m_load.detail;
        return updateFailed(QStringLiteral("连不上提供商（%1）。").arg(reason));
    }
    case PageLoad::Result::Certificate:
        return updateFailed(certificateRefusal(m_load.address, m_load.detail));
    case PageLoad::Result::HttpError: {
        QString text = updateFailed(QStringLiteral("提供商回答了 HTTP 状态 %1。").arg(m_load.code));
        if (!m_words.isEmpty())
            text += QStringLiteral("提供商的回答：") + m_words;
        return text;
    }
    case PageLoad::Result::Elsewhere:
        return QStringLiteral("没有得到提供商的回答：回答的页面来自 %1，不是提供商的，没有当作回答。").arg(m_load.detail);
    case PageLoad::Result::Ended:
        return updateFailed(QStringLiteral("显示提供商页面的进程意外结束了（%1）。").arg(m_load.detail));
    case PageLoad::Result::Refused:
        return updateFailed(QStringLiteral("填好表单后，提供商的页面要转到 %1，不是提供商的 %2，已经拦下，那里什么也没有收到。")
                                .arg(shownAddress(m_load.address), m_load.detail));
    case PageLoad::Result::Loaded:
        break;
    }
    if (m_words.isEmpty())
        return QStringLiteral("已经提交，提供商的回答页面上没有文字。");
    return QStringLiteral("已经提交，提供商的回答：") + m_words;
}

} // namespace ipupdate
