#include "ipupdate/command/updatesteps.h"

#include "ipupdate/command/rootcheck.h"

#include "ipupdate/notice/noticepolicy.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/update/updaterun.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace ipupdate {
namespace {

// Gets the provider ready, sends once it is and waits for the run's answer, which comes
// whatever happens, by the run's time-out at the latest.
UpdateAnswer sendToProvider(UpdateRun &run, const AccountSettings &account, int timeoutSeconds)
{
    QEventLoop loop;
    std::optional<UpdateAnswer> sent;
    QObject::connect(&run, &UpdateRun::answered, &loop, [&](const UpdateAnswer &answer) {
        sent = answer;
        loop.quit();
    });
    run.setTimeout(std::chrono::seconds(timeoutSeconds));
    run.startProvider();
    run.sendOnceReady(account.username, account.domain, account.password);
    loop.exec();
    return *sent;
}

// Asks the check page, when the run asks one, and waits for what it saw.
void checkAddress(UpdateRun &run)
{
    QEventLoop loop;
    QObject::connect(&run, &UpdateRun::addressChecked, &loop, &QEventLoop::quit);
    if (run.checkAddress())
        loop.exec();
}

// Keeps the answer in the record, and tells the desktop when the notice rules say so.
void recordAnswer(UpdateRecord &record, const Submission &now, const UpdateAnswer &answer, bool notify)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    if (answer.succeeded)
        record.succeeded(now, at);
    else
        record.failed(now, at, answer.rule, answer.reason);
    record.retryAt = answer.retryAfter.count() > 0 ? at.addSecs(answer.retryAfter.count()) : QDateTime();

    const SendOutcome outcome{answer.succeeded, answer.rule == NicRule::Stop,
                              answer.reason.isEmpty() ? answer.message : answer.reason, answer.message};
    const NoticeDecision decision = decideNotice(record.notices, outcome, notify);
    record.notices = decision.next;
    if (decision.notice)
        showDesktopNotice(*decision.notice);
}

} // namespace

std::optional<UpdateExit> prepareUpdate(UpdateRun &run, const UpdatePlaces &places, SocketLayer &layer,
                                        const Console &console)
{
    const QString settingsShown = QDir::toNativeSeparators(places.settingsFile);
    const AccountSettings &account = run.readSettings(places.settingsFile, places.providerAddress);
    const ProviderChoice &provider = run.provider();
    // The browser engine cannot use its sandbox as root.
    if (run.startsEngine()) {
        if (const QString refusal = rootRefusal(); !refusal.isEmpty()) {
            console.err(refusal);
            return UpdateCannotStart;
        }
    }
    if (!QFileInfo::exists(places.settingsFile)) {
        console.err(QStringLiteral("没有设置文件 %1：请先在 Ostrand 的窗口里填好域名、密码和类型，按“确定”保存一次。")
                        .arg(settingsShown));
        return UpdateCannotStart;
    }
    if (!provider.accepted()) {
        console.err(provider.refusal());
        return UpdateCannotStart;
    }
    if (account.username.isEmpty()) {
        console.err(QStringLiteral("设置文件 %1 里没有域名，无法更新。").arg(settingsShown));
        return UpdateCannotStart;
    }

    if (const QString failure = run.startSockets(layer); !failure.isEmpty()) {
        console.err(failure);
        return UpdateCannotStart;
    }
    if (const DiscoveredAddress found = run.discoverAddress(layer); !found.failure.isEmpty())
        console.err(found.failure);
    if (const NothingToSend nothing = run.nothingToSend()) {
        console.err(nothing.why);
        return nothing.cannotStart ? UpdateCannotStart : UpdateFailed;
    }
    // With a check page the IPv4 address to send is the one it saw; an unattended run never
    // sends a worse one in its place.
    checkAddress(run);
    if (const QString &failure = run.address().checkFailure; !failure.isEmpty()) {
        console.err(failure + QStringLiteral("这次没有提交。"));
        return UpdateFailed;
    }
    if (const QString note = run.address().note(); !note.isEmpty())
        console.err(note);
    return std::nullopt;
}

UpdateEnd sendUnlessHeld(UpdateRun &run, const UpdateOptions &options, const UpdatePlaces &places,
                         const Console &console, UpdateState::Runner runner)
{
    const AccountSettings &account = run.settings();
    const Submission now = run.submission(run.sending(account.username, account.domain, account.password));
    // Held from reading the record to writing it: a second run at once waits, then sees this send.
    UpdateState state(places.stateFile, std::chrono::seconds(options.timeoutSeconds), runner);
    if (!state.failure().isEmpty()) {
        console.err(state.failure());
        return {state.watchSending() ? UpdateFailed : UpdateCannotStart, {}};
    }
    UpdateRecord record = state.record();
    const QDateTime settingsSaved = QFileInfo(places.settingsFile).lastModified().toUTC();
    const QDateTime clock = QDateTime::currentDateTimeUtc();
    if (const std::optional<HeldBack> held =
            run.heldBack(record, now, clock, settingsSaved, options.force, options.maxAgeDays)) {
        const QDateTime due = record.nextDue(now, clock, settingsSaved, options.maxAgeDays);
        if (held->nothingNeeded) {
            console.out(held->line);
            return {UpdateDone, due};
        }
        console.err(held->line);
        return {UpdateFailed, due};
    }

    const UpdateAnswer answer = sendToProvider(run, account, options.timeoutSeconds);
    const QString line = QStringLiteral("地址 %1 ").arg(run.address().shown()) + answer.message;
    if (answer.succeeded)
        console.out(line);
    else
        console.err(line);
    recordAnswer(record, now, answer, account.notify.value_or(QString()).trimmed() != QLatin1String("no"));
    for (const QString &note : run.notes())
        console.err(note);
    if (!state.write(record)) {
        console.err(QStringLiteral("没能把这次的地址记在 %1，下次会再提交一次。")
                        .arg(QDir::toNativeSeparators(places.stateFile)));
    }
    return {answer.succeeded ? UpdateDone : UpdateFailed,
            record.nextDue(now, QDateTime::currentDateTimeUtc(), settingsSaved, options.maxAgeDays)};
}

} // namespace ipupdate
