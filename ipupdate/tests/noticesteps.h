#pragma once

#include "ipupdate/notice/noticepolicy.h"

#include <QList>
#include <QString>

// Runs of the unattended update written as words, one a run: "ok" for a send that worked, the
// provider's code for one that failed ("911"), the code with a "!" for one that hit a stop rule
// ("badauth!").
namespace ipupdate::testing {

inline const QString failedSummary = QStringLiteral("Ostrand：域名没有更新");
inline const QString recoveredSummary = QStringLiteral("Ostrand：域名已恢复更新");
inline const QString sentMessage = QStringLiteral("已更新为 192.0.2.10");

// The answer box's words for a failure: two lines, as providers' answers often are.
inline QString failureMessage(const QString &code)
{
    return QStringLiteral("服务商答复：%1\n请检查设置").arg(code);
}

// The same words as a notice shows them, on one line.
inline QString failureBody(const QString &code)
{
    return QStringLiteral("服务商答复：%1 请检查设置").arg(code);
}

inline SendOutcome outcomeOf(const QString &run)
{
    if (run == QLatin1String("ok"))
        return {true, false, {}, sentMessage};
    QString code = run;
    const bool stops = code.endsWith(u'!');
    if (stops)
        code.chop(1);
    return {false, stops, code, failureMessage(code)};
}

} // namespace ipupdate::testing
