// `Ostrand --watch` by the update protocol in a network namespace of its own, against the tests'
// stand-in on loopback: the time from an address changed with `ip` to the stand-in receiving
// the request (median of 5 changes), then the watch's wake-ups and resident memory while it has
// nothing to do for 60 seconds. Needs root, for the namespace.
//
//   bench_watch PROGRAM

#include "nicstandin.h"
#include "ownnetwork.h"

#include "table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/mount.h>

using namespace ipupdate::testing;

namespace {

const QString interfaceName = QStringLiteral("bench0");
constexpr double settleSeconds = 2.0;

// Runs the event loop, where the stand-in answers, until `done` or `milliseconds` have passed.
template <typename Done>
bool spinUntil(Done done, qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    return true;
}

// A figure of the process's status file, summed over its threads.
qint64 statusSum(qint64 pid, const QList<QByteArray> &keys, bool threads)
{
    QStringList files;
    if (threads) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            files << tasks.filePath(task + QStringLiteral("/status"));
    } else {
        files << QStringLiteral("/proc/%1/status").arg(pid);
    }
    qint64 sum = 0;
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            for (const QByteArray &key : keys) {
                if (line.startsWith(key + ':'))
                    sum += line.mid(key.size() + 1).trimmed().split(' ').constFirst().toLongLong();
            }
        }
    }
    return sum;
}

bool setUpNetwork(const QTemporaryDir &dir)
{
    QFile hosts(dir.filePath(QStringLiteral("hosts")));
    if (!hosts.open(QIODevice::WriteOnly) || hosts.write("127.0.0.1 localhost\n") < 0)
        return false;
    hosts.close();
    return ip(QStringLiteral("link set lo up")) && makeInterface(interfaceName)
           && ::mount(QFile::encodeName(hosts.fileName()).constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0
           && ip(QStringLiteral("addr add 58.1.2.1/24 dev %1").arg(interfaceName));
}

} // namespace

int main(int argc, char *argv[])
{
    const QString failure = enterOwnNamespaces(CLONE_NEWNET | CLONE_NEWNS);
    QCoreApplication application(argc, argv);
    if (!failure.isEmpty() || argc != 2) {
        std::fprintf(stderr, "bench_watch: %s\nusage: bench_watch PROGRAM (as root)\n",
                     failure.isEmpty() ? "no program named" : qPrintable(failure));
        return 2;
    }
    QTemporaryDir dir;
    if (!setUpNetwork(dir)) {
        std::fprintf(stderr, "bench_watch: cannot set up the network\n");
        return 1;
    }
    TestServer http;
    NicStandIn provider(http);
    provider.password = "pw";
    const QString program = dir.filePath(QStringLiteral("Ostrand"));
    QFile settings(dir.filePath(QStringLiteral("sys.dll")));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), program) || !settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write("[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\nprotocol=nicupdate\r\n"
                   "providerurl="
                   + provider.address() + "\r\n");
    settings.close();

    QProcess watch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    watch.setProcessEnvironment(environment);
    watch.setStandardOutputFile(QProcess::nullDevice());
    watch.start(program, {QStringLiteral("--watch")});
    if (!spinUntil([&] { return provider.updates().size() == 1; }, 30000)) {
        std::fprintf(stderr, "bench_watch: the watch's first update did not come\n");
        return 1;
    }

    QList<double> latencies;
    for (int change = 1; change <= 5; ++change) {
        spinUntil([] { return false; }, 1000);
        const qsizetype before = provider.updates().size();
        // From the first command on: the address is gone from then.
        QElapsedTimer clock;
        clock.start();
        ip(QStringLiteral("addr del 58.1.2.%1/24 dev %2").arg(change).arg(interfaceName));
        ip(QStringLiteral("addr add 58.1.2.%1/24 dev %2").arg(change + 1).arg(interfaceName));
        if (!spinUntil([&] { return provider.updates().size() > before; }, 15000)) {
            std::fprintf(stderr, "bench_watch: change %d was not sent\n", change);
            return 1;
        }
        latencies << clock.nsecsElapsed() / 1e9;
    }
    std::sort(latencies.begin(), latencies.end());

    // Idle: the last send's answer is in, and nothing changes for a minute.
    spinUntil([] { return false; }, 3000);
    const QList<QByteArray> switches = {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"};
    const qint64 pid = watch.processId();
    const qint64 switchesBefore = statusSum(pid, switches, true);
    spinUntil([] { return false; }, 60000);
    const qint64 wakeUps = statusSum(pid, switches, true) - switchesBefore;
    const double residentMiB = double(statusSum(pid, {"VmRSS"}, false)) / 1024.0;
    watch.kill();
    watch.waitForFinished();

    bench::printRow("--watch, ip addr to request, median of 5", "protocol", latencies.at(2), settleSeconds, "s",
                    "<= 2.5 s (2 s settle + 0.5)");
    bench::printRow("--watch, wake-ups idle for 60 s", "protocol", double(wakeUps), 0, "", "<= 2");
    bench::printRow("--watch, resident memory idle", "protocol", residentMiB, 0, "MB", "-");
    return 0;
}
