#include "ipupdate/command/updatecommand.h"

#include "ipupdate/command/updatestate.h"
#include "ipupdate/provider/providerpage.h"

#include "ipupdate/network/addresscheck.h"
#include "ipupdate/network/addresschoice.h"
#include "ipupdate/network/addressdiscovery.h"
#include "ipupdate/network/addressnotice.h"
#include "ipupdate/network/socketstartup.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/settingsplace.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace ipupdate {
namespace {

// The provider's page from loading to its answer: loads it, fills and submits it once it has
// loaded, and reads the page that the submission brings.
class ProviderRun {
public:
    ProviderRun(const QString &host, AccountFields fields, int timeoutSeconds)
        : m_fields(std::move(fields))
    {
        QObject::connect(&m_page, &ProviderPage::DocumentComplete, &m_loop, [this] { documentComplete(); });
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, [this, timeoutSeconds] {
            finish(UpdateFailed,
                   QStringLiteral("更新没有成功：%1 秒内没有等到提供商的回答。").arg(timeoutSeconds));
        });
        m_deadline.start(timeoutSeconds * 1000);
        m_page.Navigate(providerPageAddress(host));
    }

    // Waits for the outcome; `message` then says what it was.
    UpdateExit wait()
    {
        m_loop.exec();
        return m_exit;
    }
    const QString &message() const { return m_message; }

private:
    enum class Stage { LoadingForm, ReadingForm, Submitting, AwaitingAnswer, ReadingAnswer, Done };

    void documentComplete()
    {
        if (m_stage == Stage::LoadingForm) {
            m_stage = Stage::ReadingForm;
            m_page.ReadAnswer([this](const ProviderAnswer &answer) { formLoaded(answer); });
        } else if (m_stage == Stage::AwaitingAnswer) {
            m_stage = Stage::ReadingAnswer;
            m_page.ReadAnswer([this](const ProviderAnswer &answer) {
                finish(answer.failed() ? UpdateFailed : UpdateDone, answer.message());
            });
        }
    }

    void formLoaded(const ProviderAnswer &answer)
    {
        // A page that went elsewhere is refused by the fill itself, which looks where the page
        // is in the same run that would fill it.
        if (answer.failed() && answer.load().result != PageLoad::Result::Elsewhere) {
            finish(UpdateFailed, answer.message());
            return;
        }
        m_stage = Stage::Submitting;
        m_page.FillAndSubmit(m_fields, [this](const SubmitOutcome &outcome) {
            if (!outcome.fault().isEmpty()) {
                finish(UpdateFailed, QStringLiteral("更新没有成功：") + outcome.fault());
                return;
            }
            m_stage = Stage::AwaitingAnswer;
        });
    }

    void finish(UpdateExit exit, const QString &message)
    {
        if (m_stage == Stage::Done)
            return;
        m_stage = Stage::Done;
        m_exit = exit;
        m_message = message;
        m_deadline.stop();
        m_loop.quit();
    }

    AccountFields m_fields;
    QEventLoop m_loop;
    QTimer m_deadline;
    Stage m_stage = Stage::LoadingForm;
    UpdateExit m_exit = UpdateFailed;
    QString m_message;
    // Goes first, while everything that its last answers reach still stands.
    ProviderPage m_page;
};

} // namespace

UpdatePlaces UpdatePlaces::program()
{
    return {QString::fromUtf16(provider::host), settingsFilePath(), stateFilePath()};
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
    if (account.username.isEmpty()) {
        console.err(QStringLiteral("设置文件 %1 里没有域名，无法更新。").arg(settingsShown));
        return UpdateCannotStart;
    }

    if (const QString failure = SocketsInitialize(layer); !failure.isEmpty()) {
        console.err(failure);
        return UpdateCannotStart;
    }
    DiscoveredAddress found = findLocalAddress(layer);
    if (!found.failure.isEmpty())
        console.err(found.failure);
    if (found.dotted.isEmpty()) {
        console.err(QStringLiteral("没有找到本机的 IPv4 地址，无法更新。"));
        return UpdateCannotStart;
    }
    // With a check page the address to send is the one it saw; an unattended run never sends a
    // worse one in its place.
    if (!account.addressUrl.isEmpty()) {
        const CheckedAddress checked = checkPublicAddress(account.addressUrl);
        if (!checked.failure.isEmpty()) {
            console.err(checked.failure + QStringLiteral("这次没有提交。"));
            return UpdateFailed;
        }
        found.dotted = checked.address;
    } else if (!isPublicAddress(found.dotted)) {
        console.err(notPublicWarning(found.dotted));
    }

    const Submission now{found.dotted, account.username, account.domain};
    // Held from reading the record to writing it: a second run at once waits, then sees this send.
    UpdateState state(places.stateFile, std::chrono::seconds(options.timeoutSeconds));
    if (!state.failure().isEmpty()) {
        console.err(state.failure());
        return UpdateCannotStart;
    }
    UpdateRecord record = state.record();
    if (const auto skipped = skipSend(options, record, now, places.settingsFile, console))
        return *skipped;

    ProviderRun run(places.providerHost,
                    {account.username, account.domain, account.password, QStringLiteral("http://") + found.dotted},
                    options.timeoutSeconds);
    const UpdateExit exit = run.wait();
    const QString line = QStringLiteral("地址 %1 ").arg(now.address) + run.message();
    if (exit == UpdateDone) {
        console.out(line);
        record.succeeded(now, QDateTime::currentDateTimeUtc());
    } else {
        console.err(line);
        record.failed(now, QDateTime::currentDateTimeUtc());
    }
    if (!state.write(record)) {
        console.err(QStringLiteral("没能把这次的地址记在 %1，下次会再提交一次。")
                        .arg(QDir::toNativeSeparators(places.stateFile)));
    }
    return exit;
}

} // namespace ipupdate
