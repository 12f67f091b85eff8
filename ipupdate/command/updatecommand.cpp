#include "ipupdate/command/updatecommand.h"

#include "ipupdate/command/updatestate.h"

#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/settingsplace.h"
#include "ipupdate/update/updaterun.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace ipupdate {
namespace {

// The outcome of a send: how the run ends and the line that says so.
struct Sent {
    UpdateExit exit;
    QString message;
};

// Loads the provider's page, submits it once it has loaded and waits, at most timeoutSeconds
// from the start of the load, for what the run reports last: the answer, a submission that did
// not go out, or a page that could not be loaded.
Sent sendToProvider(UpdateRun &run, const ProviderAddress &provider, const AccountFields &fields, int timeoutSeconds)
{
    QEventLoop loop;
    std::optional<Sent> sent;
    const auto finish = [&](UpdateExit exit, const QString &message) {
        if (!sent)
            sent = Sent{exit, message};
        loop.quit();
    };
    QObject::connect(&run, &UpdateRun::submitted, &loop, [&](const SubmitOutcome &outcome) {
        if (!outcome.fault().isEmpty())
            finish(UpdateFailed, QStringLiteral("更新没有成功：") + outcome.fault());
    });
    QObject::connect(&run, &UpdateRun::answered, &loop, [&](const ProviderAnswer &answer) {
        finish(answer.failed() ? UpdateFailed : UpdateDone, run.answerMessage(answer));
    });
    QTimer::singleShot(std::chrono::seconds(timeoutSeconds), &loop, [&] {
        finish(UpdateFailed, QStringLiteral("更新没有成功：%1 秒内没有等到提供商的回答。").arg(timeoutSeconds));
    });
    run.loadPage(provider);
    run.submitOnceLoaded(fields);
    loop.exec();
    return *sent;
}

// Asks the check page `url`, when there is one, and waits for what it saw.
void checkAddress(UpdateRun &run, const QString &url)
{
    if (url.isEmpty())
        return;
    QEventLoop loop;
    QObject::connect(&run, &UpdateRun::addressChecked, &loop, &QEventLoop::quit);
    run.checkAddress(url);
    loop.exec();
}

} // namespace

UpdatePlaces UpdatePlaces::program()
{
    return {QUrl(builtInProviderAddress()), settingsFilePath(), stateFilePath()};
}

namespace {

// Why this run sends nothing, when it does not: the address is the one last taken and recent
// enough, or its sends keep failing and nothing has changed since.
std::optional<UpdateExit> skipSend(const UpdateOptions &options, const UpdateRecord &record, const Submission &now,
                                   const QString &settingsFile, const Console &console)
{
    if (options.force)
        return std::nullopt;
    const QDateTime clock = QDateTime::currentDateTimeUtc();
    if (record.isFresh(now, clock, options.maxAgeDays)) {
        console.out(QStringLiteral("地址 %1 没有变化，不必更新。").arg(now.address));
        return UpdateDone;
    }
    const QDateTime waitEnds = record.waitEnds(now, QFileInfo(settingsFile).lastModified().toUTC());
    if (waitEnds > clock) {
        console.err(QStringLiteral("地址 %1 已经连续 %2 次没有提交成功；为了不让提供商封掉账号，%3 之前不再提交。"
                                   "在窗口里按“确定”保存过设置，或者加上 --force，就马上再试。")
                        .arg(now.address)
                        .arg(record.failures)
                        .arg(waitEnds.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        return UpdateFailed;
    }
    return std::nullopt;
}

} // namespace

UpdateExit runUpdate(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer,
                     const Console &console)
{
    const QString settingsShown = QDir::toNativeSeparators(places.settingsFile);
    if (!QFileInfo::exists(places.settingsFile)) {
        console.err(QStringLiteral("没有设置文件 %1：请先在 Ostrand 的窗口里填好域名、密码和类型，按“确定”保存一次。")
                        .arg(settingsShown));
        return UpdateCannotStart;
    }
    const AccountSettings account = AccountSettings::read(places.settingsFile);
    const ProviderAddress provider = providerAddressInUse(account.providerUrl, places.providerAddress);
    if (!provider.accepted()) {
        console.err(provider.refusal);
        return UpdateCannotStart;
    }
    if (account.username.isEmpty()) {
        console.err(QStringLiteral("设置文件 %1 里没有域名，无法更新。").arg(settingsShown));
        return UpdateCannotStart;
    }

    UpdateRun run;
    if (const QString failure = run.startSockets(layer); !failure.isEmpty()) {
        console.err(failure);
        return UpdateCannotStart;
    }
    if (const DiscoveredAddress found = run.discoverAddress(layer); !found.failure.isEmpty())
        console.err(found.failure);
    if (run.address().local.isEmpty()) {
        console.err(QStringLiteral("没有找到本机的 IPv4 地址，无法更新。"));
        return UpdateCannotStart;
    }
    // With a check page the address to send is the one it saw; an unattended run never sends a
    // worse one in its place.
    checkAddress(run, account.addressUrl);
    if (const QString &failure = run.address().checkFailure; !failure.isEmpty()) {
        console.err(failure + QStringLiteral("这次没有提交。"));
        return UpdateFailed;
    }
    if (const QString note = run.address().note(); !note.isEmpty())
        console.err(note);

    const Submission now{run.address().dotted(), account.username, account.domain};
    // Held from reading the record to writing it: a second run at once waits, then sees this send.
    UpdateState state(places.stateFile, std::chrono::seconds(options.timeoutSeconds));
    if (!state.failure().isEmpty()) {
        console.err(state.failure());
        return UpdateCannotStart;
    }
    UpdateRecord record = state.record();
    if (const auto skipped = skipSend(options, record, now, places.settingsFile, console))
        return *skipped;

    const auto [exit, message] = sendToProvider(
        run, provider,
        {account.username, account.domain, account.password, QStringLiteral("http://") + now.address},
        options.timeoutSeconds);
    const QString line = QStringLiteral("地址 %1 ").arg(now.address) + message;
    if (exit == UpdateDone) {
        console.out(line);
        record.succeeded(now, QDateTime::currentDateTimeUtc());
    } else {
        console.err(line);
        record.failed(now, QDateTime::currentDateTimeUtc());
    }
    for (const QString &note : run.providerNotes())
        console.err(note);
    if (!state.write(record)) {
        console.err(QStringLiteral("没能把这次的地址记在 %1，下次会再提交一次。")
                        .arg(QDir::toNativeSeparators(places.stateFile)));
    }
    return exit;
}

} // namespace ipupdate
