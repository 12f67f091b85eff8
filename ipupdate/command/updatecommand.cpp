#include "ipupdate/command/updatecommand.h"

#include "ipupdate/command/updatestate.h"
#include "ipupdate/provider/providerpage.h"

#include "ipupdate/network/addressdiscovery.h"
#include "ipupdate/network/socketstartup.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/settingsplace.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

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
    const DiscoveredAddress found = findLocalAddress(layer);
    if (!found.failure.isEmpty())
        console.err(found.failure);
    if (found.dotted.isEmpty()) {
        console.err(QStringLiteral("没有找到本机的 IPv4 地址，无法更新。"));
        return UpdateCannotStart;
    }

    const LastUpdate now{found.dotted, account.username, account.domain};
    if (!options.force && readLastUpdate(places.stateFile) == now) {
        console.out(QStringLiteral("地址 %1 没有变化，不必更新。").arg(now.address));
        return UpdateDone;
    }

    ProviderRun run(places.providerHost,
                    {account.username, account.domain, account.password, QStringLiteral("http://") + found.dotted},
                    options.timeoutSeconds);
    const UpdateExit exit = run.wait();
    const QString line = QStringLiteral("地址 %1 ").arg(now.address) + run.message();
    if (exit != UpdateDone) {
        console.err(line);
        return exit;
    }
    console.out(line);
    if (!writeLastUpdate(places.stateFile, now)) {
        console.err(QStringLiteral("没能把这次的地址记在 %1，下次会再提交一次。")
                        .arg(QDir::toNativeSeparators(places.stateFile)));
    }
    return UpdateDone;
}

} // namespace ipupdate
