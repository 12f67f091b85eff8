#include "ipupdate/command/watchcommand.h"

#include "ipupdate/command/rootcheck.h"
#include "ipupdate/command/stopsignals.h"
#include "ipupdate/command/updatestate.h"
#include "ipupdate/command/updatesteps.h"
#include "ipupdate/network/addresswatch.h"
#include "ipupdate/update/updaterun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <tuple>

namespace ipupdate {
namespace {

using namespace std::chrono_literals;

// A burst of the kernel's messages (an address replaced, a prefix renumbered) is one change.
constexpr auto settleTime = 2s;
// A public address behind NAT changes without a word from this machine's kernel.
constexpr auto checkPageEvery = 5min;
// A timer's interval must fit in an int of milliseconds; a longer wait wakes once on the way.
constexpr auto longestSleep = std::chrono::hours(24 * 20);

// What tells one version of the settings file from another: a save replaces the file.
using FileMark = std::tuple<bool, ino_t, qint64, qint64, off_t>;

FileMark markOf(const QString &file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {true, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
}

class Watch {
public:
    Watch(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer, const Console &console)
        : m_options(options),
          m_places(places),
          m_layer(layer),
          m_refusals(console),
          m_console{console.out, console.out}
    {
    }

    // Why it cannot watch, after saying so; nothing once it watches.
    std::optional<int> start();

private:
    void update();
    void changed() { compare(true); }
    void checkPage() { compare(false); }
    // Sends when the address to send is another than the last run's; after the kernel's word
    // (`kernelSaid`) it says so also when it is not.
    void compare(bool kernelSaid);
    void settingsTouched();
    // Runs `step` now, or after the step under way: a send waits for its answer in a loop of its
    // own, where the timers and the kernel's word still arrive.
    void whenIdle(void (Watch::*step)());
    void afterRun(const UpdateRun &run);
    void wakeAt(const QDateTime &due);

    UpdateOptions m_options;
    UpdatePlaces m_places;
    SocketLayer &m_layer;
    // Why the watch cannot start, where --update says it.
    Console m_refusals;
    // Every line of a running watch is one of its log, in order: all of them on standard output.
    Console m_console;
    std::optional<WatchLock> m_lock;
    StopSignals m_signals;
    AddressWatch m_addresses;
    QFileSystemWatcher m_files;
    FileMark m_settingsMark;
    QTimer m_settle;
    QTimer m_checkPage;
    QTimer m_due;
    // The address that the last run would send, as the user reads it.
    QString m_chosen;
    bool m_busy = false;
    void (Watch::*m_pending)() = nullptr;
};

std::optional<int> Watch::start()
{
    QObject::connect(&m_signals, &StopSignals::stopRequested, [this] {
        m_console.out(QStringLiteral("收到结束信号，Ostrand --watch 结束。"));
        // At once, also in the middle of a send: its record is never written half, or after.
        std::fflush(nullptr);
        std::_Exit(0);
    });
    // Every send by the page's form would be refused as root, where its engine has no sandbox.
    UpdateRun settings;
    settings.readSettings(m_places.settingsFile, m_places.providerAddress);
    if (const QString refusal = rootRefusal(); settings.startsEngine() && !refusal.isEmpty()) {
        m_refusals.err(refusal);
        return UpdateCannotStart;
    }
    m_lock.emplace(m_places.stateFile);
    if (!m_lock->failure().isEmpty()) {
        m_refusals.err(m_lock->failure());
        return UpdateFailed;
    }
    if (!m_addresses.failure().isEmpty()) {
        m_refusals.err(m_addresses.failure());
        return UpdateCannotStart;
    }

    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    // A coarse timer may fire a little early, before the change has been still long enough.
    m_settle.setTimerType(Qt::PreciseTimer);
    m_checkPage.setInterval(checkPageEvery);
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_addresses, &AddressWatch::addressesChanged, [this] { m_settle.start(); });
    QObject::connect(&m_settle, &QTimer::timeout, [this] { whenIdle(&Watch::changed); });
    QObject::connect(&m_checkPage, &QTimer::timeout, [this] { whenIdle(&Watch::checkPage); });
    QObject::connect(&m_due, &QTimer::timeout, [this] { whenIdle(&Watch::update); });
    // A save replaces the file, which the watch on the file alone would lose.
    const auto touched = [this] { settingsTouched(); };
    QObject::connect(&m_files, &QFileSystemWatcher::fileChanged, touched);
    QObject::connect(&m_files, &QFileSystemWatcher::directoryChanged, touched);
    m_files.addPath(QFileInfo(m_places.settingsFile).absolutePath());
    m_files.addPath(m_places.settingsFile);
    m_settingsMark = markOf(m_places.settingsFile);

    update();
    // --force sends once, at the start.
    m_options.force = false;
    return std::nullopt;
}

void Watch::whenIdle(void (Watch::*step)())
{
    if (m_busy) {
        m_pending = step;
        return;
    }
    (this->*step)();
}

// A run as `--update` makes it, made for this update alone and deleted after: with the page's
// form, the browser engine lives only while it sends.
void Watch::update()
{
    m_busy = true;
    UpdateRun run;
    if (!prepareUpdate(run, m_places, m_layer, m_console))
        wakeAt(sendUnlessHeld(run, m_options, m_places, m_console, UpdateState::Runner::Watch).nextDue);
    afterRun(run);
}

void Watch::compare(bool kernelSaid)
{
    m_busy = true;
    const QString before = m_chosen;
    UpdateRun run;
    if (!prepareUpdate(run, m_places, m_layer, m_console)) {
        const QString now = run.address().shown();
        const QString cause = kernelSaid ? QStringLiteral("本机地址有变化，") : QString();
        if (now == before && kernelSaid) {
            m_console.out(cause + QStringLiteral("要提交的地址 %1 没有变，不必更新。").arg(now));
        } else if (now != before) {
            m_console.out(cause
                          + QStringLiteral("要提交的地址从 %1 变成了 %2。")
                                .arg(before.isEmpty() ? QStringLiteral("（无）") : before, now));
            wakeAt(sendUnlessHeld(run, m_options, m_places, m_console, UpdateState::Runner::Watch).nextDue);
        }
    }
    afterRun(run);
}

void Watch::afterRun(const UpdateRun &run)
{
    m_chosen = run.address().shown();
    // The check page is asked again only while the settings name one that the run asks.
    const bool checks = !run.settings().addressUrl.isEmpty() && run.provider().family != AddressFamily::Ipv6;
    if (checks && !m_checkPage.isActive())
        m_checkPage.start();
    else if (!checks)
        m_checkPage.stop();
    m_busy = false;
    if (const auto step = std::exchange(m_pending, nullptr))
        QTimer::singleShot(0, [this, step] { whenIdle(step); });
}

void Watch::settingsTouched()
{
    // A replaced file is another one, no longer watched.
    if (!m_files.files().contains(m_places.settingsFile))
        m_files.addPath(m_places.settingsFile);
    const FileMark mark = markOf(m_places.settingsFile);
    if (mark == m_settingsMark)
        return;
    m_settingsMark = mark;
    m_console.out(QStringLiteral("设置文件 %1 改过了，按新的设置再提交一次。")
                      .arg(QDir::toNativeSeparators(m_places.settingsFile)));
    whenIdle(&Watch::update);
}

void Watch::wakeAt(const QDateTime &due)
{
    if (!due.isValid()) {
        m_due.stop();
        return;
    }
    const auto wait = std::chrono::milliseconds(std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(due)));
    m_due.start(std::min<std::chrono::milliseconds>(wait, longestSleep));
}

} // namespace

int runWatch(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer, const Console &console)
{
    Watch watch(options, places, layer, console);
    if (const std::optional<int> refused = watch.start())
        return *refused;
    return QCoreApplication::exec();
}

} // namespace ipupdate
