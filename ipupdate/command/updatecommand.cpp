#include "ipupdate/command/updatecommand.h"

#include "ipupdate/command/rootcheck.h"
#include "ipupdate/command/updatestate.h"

#include "ipupdate/provider/nicupdate.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/providerpage.h"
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

// Gets the provider ready, sends once it is and waits, at most timeoutSeconds from the start,
// for what the run reports last: the answer, a submission that did not go out, or a page that
// could not be loaded.
UpdateAnswer sendToProvider(UpdateRun &run, const AccountSettings &account, int timeoutSeconds)
{
    QEventLoop loop;
    std::optional<UpdateAnswer> sent;
    const auto finish = [&](const UpdateAnswer &answer) {
        if (!sent)
            sent = answer;
        loop.quit();
    };
    QObject::connect(&run, &UpdateRun::submitted, &loop, [&](const SubmitOutcome &outcome) {
        if (!outcome.fault().isEmpty())
            finish({false, QStringLiteral("更新没有成功：") + outcome.fault()});
    });
    QObject::connect(&run, &UpdateRun::answered, &loop, finish);
    QTimer::singleShot(std::chrono::seconds(timeoutSeconds), &loop, [&] { finish({false, noAnswerInTime(timeoutSeconds)}); });
    run.setTimeout(std::chrono::seconds(timeoutSeconds));
    run.startProvider();
    run.sendOnceReady(account.username, account.domain, account.password);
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

QString timeShown(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Why this run sends nothing, when it does not: the provider said to stop until the settings
// change, or to wait after its trouble; the address is the one last taken and recent enough; or
// its sends keep failing and nothing has changed since.
// `shown` names the addresses as the user reads them.
std::optional<UpdateExit> skipSend(const UpdateOptions &options, const UpdateRecord &record, const Submission &now,
                                   const QString &shown,
                                   const QString &settingsFile, const Console &console)
{
    if (options.force)
        return std::nullopt;
    const QDateTime clock = QDateTime::currentDateTimeUtc();
    const QDateTime settingsSaved = QFileInfo(settingsFile).lastModified().toUTC();
    if (const QString code = record.stopReason(settingsSaved); !code.isEmpty()) {
        console.err(QStringLiteral("没有提交：提供商在 %1 回答了 %2：").arg(timeShown(record.stoppedAt), code)
                    + NicAnswer{nicCodeNamed(code), 200, {}}.meaning()
                    + QStringLiteral("提供商要求改好之前不再提交：在窗口里改好设置并保存，或者加上 --force，就再试。"));
        return UpdateFailed;
    }
    if (const QDateTime troubleEnds = record.troubleEnds(); troubleEnds > clock) {
        console.err(QStringLiteral("没有提交：提供商上次回答了 %1（它那边出了故障），要求至少等 30 分钟；%2 之前不再提交。"
                                   "加上 --force 就马上再试。")
                        .arg(record.trouble, timeShown(troubleEnds)));
        return UpdateFailed;
    }
    if (record.isFresh(now, clock, options.maxAgeDays)) {
        console.out(QStringLiteral("地址 %1 没有变化，不必更新。").arg(shown));
        return UpdateDone;
    }
    const QDateTime waitEnds = record.waitEnds(now, settingsSaved);
    if (waitEnds > clock) {
        console.err(QStringLiteral("地址 %1 已经连续 %2 次没有提交成功；为了不让提供商封掉账号，%3 之前不再提交。"
                                   "在窗口里按“确定”保存过设置，或者加上 --force，就马上再试。")
                        .arg(shown)
                        .arg(record.failures)
                        .arg(timeShown(waitEnds)));
        return UpdateFailed;
    }
    return std::nullopt;
}

} // namespace

UpdateExit runUpdate(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer,
                     const Console &console)
{
    const QString settingsShown = QDir::toNativeSeparators(places.settingsFile);
    UpdateRun run;
    const AccountSettings &account = run.readSettings(places.settingsFile, places.providerAddress);
    const ProviderChoice &provider = run.provider();
    // Only the page's form needs the browser engine, which cannot use its sandbox as root.
    if (provider.accepted() && provider.protocol == Protocol::Form) {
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
    const bool sendsIpv4 = provider.family != AddressFamily::Ipv6;
    if (sendsIpv4 && run.address().local.isEmpty()) {
        console.err(QStringLiteral("没有找到本机的 IPv4 地址，无法更新。"));
        return UpdateCannotStart;
    }
    // Without the IPv6 address that the settings ask for, nothing is sent: half of an update
    // would leave the other half of the record behind.
    if (const QString missing = run.address().missing(); !missing.isEmpty()) {
        console.err(missing + QStringLiteral("这次没有提交。"));
        return UpdateFailed;
    }
    // With a check page the IPv4 address to send is the one it saw; an unattended run never
    // sends a worse one in its place.
    if (sendsIpv4)
        checkAddress(run, account.addressUrl);
    if (const QString &failure = run.address().checkFailure; !failure.isEmpty()) {
        console.err(failure + QStringLiteral("这次没有提交。"));
        return UpdateFailed;
    }
    if (const QString note = run.address().note(); !note.isEmpty())
        console.err(note);

    const bool nicUpdate = provider.protocol == Protocol::NicUpdate;
    const Submission now{run.address().ipv4Sent(),
                         account.username,
                         account.domain,
                         protocolValue(provider.protocol),
                         provider.provider.address.toString(QUrl::FullyEncoded),
                         nicUpdate ? run.hostname(account.username, account.domain) : QString(),
                         run.address().ipv6Sent()};
    // Held from reading the record to writing it: a second run at once waits, then sees this send.
    UpdateState state(places.stateFile, std::chrono::seconds(options.timeoutSeconds));
    if (!state.failure().isEmpty()) {
        console.err(state.failure());
        return UpdateCannotStart;
    }
    UpdateRecord record = state.record();
    if (const auto skipped = skipSend(options, record, now, run.address().shown(), places.settingsFile, console))
        return *skipped;

    const UpdateAnswer answer = sendToProvider(run, account, options.timeoutSeconds);
    const QString line = QStringLiteral("地址 %1 ").arg(run.address().shown()) + answer.message;
    if (answer.succeeded) {
        console.out(line);
        record.succeeded(now, QDateTime::currentDateTimeUtc());
    } else {
        console.err(line);
        record.failed(now, QDateTime::currentDateTimeUtc(), answer.rule, answer.reason);
    }
    for (const QString &note : run.notes())
        console.err(note);
    if (!state.write(record)) {
        console.err(QStringLiteral("没能把这次的地址记在 %1，下次会再提交一次。")
                        .arg(QDir::toNativeSeparators(places.stateFile)));
    }
    return answer.succeeded ? UpdateDone : UpdateFailed;
}

} // namespace ipupdate
