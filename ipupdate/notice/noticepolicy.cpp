/*
 * Decides from the stored failure streak and one send's outcome whether to show a desktop notice,
 * and returns the state that the next run starts from.
 */
#include "ipupdate/notice/noticepolicy.h"

#include <QRegularExpression>

namespace ipupdate {
namespace {

constexpr int failuresTold = 3;

// A notice shows one line beneath its title.
QString oneLine(const QString &message)
{
    // Runs of CR and LF become one space, so "a\r\n\nb" reads "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    return QString(message).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

} // namespace

NoticeDecision decideNotice(const NoticeState &before, const SendOutcome &outcome, bool enabled)
{
    NoticeDecision decision;
    // A success leaves `next` default, which clears the streak and the failure that was told.
    if (outcome.succeeded) {
        if (enabled && !before.noticed.isEmpty())
            decision.notice = DesktopNotice{QStringLiteral("Ostrand：域名已恢复更新"), oneLine(outcome.message)};
        return decision;
    }

    decision.next = before;
    decision.next.failing = outcome.reason;
    // Repeating reason "badauth" with 2 before gives 3, which reaches failuresTold; a different
    // reason restarts the count at 1.
    decision.next.failures = before.failing == outcome.reason ? before.failures + 1 : 1;
    const bool mustTell = outcome.stops || decision.next.failures >= failuresTold;
    // A failure already told is not told again while it repeats.
    if (enabled && mustTell && before.noticed != outcome.reason) {
        decision.notice = DesktopNotice{QStringLiteral("Ostrand：域名没有更新"), oneLine(outcome.message)};
        decision.next.noticed = outcome.reason;
    }
    return decision;
}

} // namespace ipupdate
