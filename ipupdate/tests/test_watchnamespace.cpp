#include "nicstandin.h"
#include "ownnetwork.h"
#include "programrun.h"
#include "watchrun.h"

#include "ipupdate/network/netlinkaddresses.h"

#include <QtTest>

#include <linux/if_addr.h>
#include <sys/mount.h>

using namespace ipupdate;
using namespace ipupdate::testing;

// `Ostrand --watch` in a network of the test's own: the test changes the addresses with `ip`
// as a DHCP client or a router's new prefix would, saves the settings and sends signals, and the
// update protocol's stand-in on that network's loopback counts what reaches it.

namespace {

const QString interfaceName = QStringLiteral("ostrand0");
const QString stableAddress = QStringLiteral("2409:8a00:1:2::10");

// Why the test could not get a network and mounts of its own; empty when it has them.
QString namespaceFailure;

bool giveAddresses(const QStringList &addresses)
{
    if (!ip(QStringLiteral("addr flush dev %1").arg(interfaceName)))
        return false;
    return std::all_of(addresses.begin(), addresses.end(), [](const QString &address) {
        return ip(QStringLiteral("addr add %1 dev %2").arg(address, interfaceName));
    });
}

// Runs `ip` with each of `commands`, the interface's name in place of "DEV".
bool runIp(const QStringList &commands)
{
    return std::all_of(commands.begin(), commands.end(), [](const QString &command) {
        return ip(QString(command).replace(QLatin1String("DEV"), interfaceName));
    });
}

QStringList temporaryAddresses()
{
    QStringList found;
    for (const Ipv6Record &record : kernelIpv6Addresses().records) {
        if (record.flags & IFA_F_TEMPORARY)
            found << record.address.toString();
    }
    return found;
}

} // namespace

class TestWatchNamespace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void changeSent_data();
    void changeSent();
    void temporaryAddressRotated();
    void burstSentOnce();
    void checkPageAskedAfterChange();
    void stopRuleLiftedBySave();
    void sendUnderWay();

private:
    static QByteArray settings(const NicStandIn &provider, const QByteArray &family, const QByteArray &password = "pw");
    static QString sent(const NicStandIn &provider, qsizetype request)
    {
        return NicStandIn::item(provider.updates().value(request), QStringLiteral("myip"));
    }

    QTemporaryDir m_hosts;
    TestServer m_http;
    NicStandIn m_provider{m_http};
};

QByteArray TestWatchNamespace::settings(const NicStandIn &provider, const QByteArray &family, const QByteArray &password)
{
    return "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=" + password + "\r\nfamily=" + family
           + "\r\nprotocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n";
}

void TestWatchNamespace::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    if (systemCommand(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command (iproute2) is not installed");
    QVERIFY(ip(QStringLiteral("link set lo up")));
    QVERIFY(makeInterface(interfaceName));
    // The machine's own name stands for no address here: the program finds the interface's.
    QFile hosts(m_hosts.filePath(QStringLiteral("hosts")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n");
    hosts.close();
    QCOMPARE(::mount(QFile::encodeName(hosts.fileName()).constData(), "/etc/hosts", nullptr, MS_BIND, nullptr), 0);
    m_provider.password = "pw";
}

void TestWatchNamespace::init()
{
    m_http.clearRequests();
}

void TestWatchNamespace::changeSent_data()
{
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");

    QTest::newRow("IPv4 address added") << QByteArray("ipv4") << QStringList{"192.168.1.5/24"}
                                        << QStringList{"addr add 58.1.2.3/24 dev DEV"} << "192.168.1.5" << "58.1.2.3";
    QTest::newRow("IPv4 address replaced")
        << QByteArray("ipv4") << QStringList{"58.1.2.3/24"}
        << QStringList{"addr del 58.1.2.3/24 dev DEV", "addr add 58.1.2.4/24 dev DEV"} << "58.1.2.3" << "58.1.2.4";
    QTest::newRow("IPv4 address removed") << QByteArray("ipv4") << QStringList{"192.168.1.5/24", "58.1.2.3/24"}
                                          << QStringList{"addr del 58.1.2.3/24 dev DEV"} << "58.1.2.3"
                                          << "192.168.1.5";
    QTest::newRow("IPv6 prefix replaced")
        << QByteArray("ipv6") << QStringList{stableAddress + "/64"}
        << QStringList{"addr del " + stableAddress + "/64 dev DEV", "addr add 2409:8a00:1:3::10/64 dev DEV"}
        << stableAddress << "2409:8a00:1:3::10";
}

void TestWatchNamespace::changeSent()
{
    QFETCH(QByteArray, family);
    QFETCH(QStringList, before);
    QFETCH(QStringList, change);
    QFETCH(QString, first);
    QFETCH(QString, then);
    if (family == "ipv6" && !hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
    QVERIFY(giveAddresses(before));

    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(m_provider, family)));
    QVERIFY(watch.start());
    QTRY_COMPARE_WITH_TIMEOUT(m_provider.updates().size(), 1, 20000);
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 %1 更新成功").arg(first)), watch.printed().constData());
    QCOMPARE(sent(m_provider, 0), first);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(runIp(change));
    QVERIFY2(watch.waitForLine(QStringLiteral("要提交的地址从 %1 变成了 %2").arg(first, then)), watch.printed().constData());
    QTRY_COMPARE(m_provider.updates().size(), 2);
    // Not before the change has been still for its two seconds.
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sent(m_provider, 1), then);
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 %1 更新成功").arg(then)), watch.printed().constData());

    // The change is sent once.
    QTest::qWait(3000);
    QCOMPARE(m_provider.updates().size(), 2);
}

// The kernel replaces its privacy address every few seconds here; the stable address that is
// sent stays, and nothing goes out again.
void TestWatchNamespace::temporaryAddressRotated()
{
    if (!hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
    QVERIFY(writeIpv6Setting(QStringLiteral("neigh/%1/retrans_time_ms").arg(interfaceName), "100"));
    QVERIFY(writeIpv6Setting(QStringLiteral("conf/%1/temp_prefered_lft").arg(interfaceName), "12"));
    const auto restore = qScopeGuard([] {
        writeIpv6Setting(QStringLiteral("conf/%1/temp_prefered_lft").arg(interfaceName), "86400");
    });
    QVERIFY(giveAddresses({stableAddress + "/64 mngtmpaddr"}));
    QTRY_VERIFY(!temporaryAddresses().isEmpty());
    const QStringList firstTemporaries = temporaryAddresses();

    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(m_provider, "ipv6")));
    QVERIFY(watch.start());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 %1 更新成功").arg(stableAddress)), watch.printed().constData());

    QTRY_VERIFY_WITH_TIMEOUT(temporaryAddresses() != firstTemporaries, 20000);
    QVERIFY2(watch.waitForLine(QStringLiteral("要提交的地址 %1 没有变，不必更新").arg(stableAddress)),
             watch.printed().constData());
    QCOMPARE(m_provider.updates().size(), 1);
}

// Five changes within the settle time are one change: one send, of where they ended.
void TestWatchNamespace::burstSentOnce()
{
    QVERIFY(giveAddresses({"58.1.2.3/24"}));
    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(m_provider, "ipv4")));
    QVERIFY(watch.start());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 58.1.2.3 更新成功")), watch.printed().constData());

    for (const char *command : {"addr del 58.1.2.3/24 dev DEV", "addr add 58.1.2.10/24 dev DEV",
                                "addr del 58.1.2.10/24 dev DEV", "addr add 58.1.2.11/24 dev DEV",
                                "addr add 192.168.1.5/24 dev DEV"}) {
        QVERIFY(runIp({QLatin1String(command)}));
        QTest::qWait(300);
    }
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 58.1.2.11 更新成功")), watch.printed().constData());
    QTest::qWait(3000);
    QCOMPARE(m_provider.updates().size(), 2);
    QCOMPARE(sent(m_provider, 1), QStringLiteral("58.1.2.11"));
}

// Behind NAT the public address changes without the kernel's word about it: the check page is
// asked again after any change here, even one that leaves this machine's own address alone.
void TestWatchNamespace::checkPageAskedAfterChange()
{
    QVERIFY(giveAddresses({"192.168.1.5/24"}));
    // Shared with the server, which outlives the case.
    const auto publicAddress = std::make_shared<QByteArray>("14.1.2.3");
    m_http.respond("/ip", [publicAddress](const SeenRequest &) {
        return TestServer::Page{200, "text/plain", *publicAddress + '\n'};
    });
    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(m_provider, "ipv4") + "addressurl=" + m_http.origin() + "/ip\r\n"));
    QVERIFY(watch.start());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 14.1.2.3 更新成功")), watch.printed().constData());
    const qsizetype asked = m_http.requestsTo("/ip").size();

    *publicAddress = "14.1.2.4";
    QVERIFY(runIp({"addr add 10.9.9.9/24 dev DEV"}));
    QVERIFY2(watch.waitForLine(QStringLiteral("要提交的地址从 14.1.2.3 变成了 14.1.2.4")), watch.printed().constData());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 14.1.2.4 更新成功")), watch.printed().constData());
    QCOMPARE(m_http.requestsTo("/ip").size(), asked + 1);
    QCOMPARE(m_provider.updates().size(), 2);
    QCOMPARE(sent(m_provider, 1), QStringLiteral("14.1.2.4"));
}

// A wrong password stops every send, also of a new address, until the settings are saved.
void TestWatchNamespace::stopRuleLiftedBySave()
{
    QVERIFY(giveAddresses({"58.1.2.3/24"}));
    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(m_provider, "ipv4", "wrong")));
    QVERIFY(watch.start());
    QVERIFY2(watch.waitForLine(QStringLiteral("badauth")), watch.printed().constData());
    QCOMPARE(m_provider.updates().size(), 1);

    QVERIFY(runIp({"addr del 58.1.2.3/24 dev DEV", "addr add 58.1.2.4/24 dev DEV"}));
    QVERIFY2(watch.waitForLine(QStringLiteral("提供商要求改好之前不再提交")), watch.printed().constData());
    QCOMPARE(m_provider.updates().size(), 1);

    QVERIFY(watch.writeSettings(settings(m_provider, "ipv4")));
    QVERIFY2(watch.waitForLine(QStringLiteral("设置文件")), watch.printed().constData());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 58.1.2.4 更新成功")), watch.printed().constData());
    QCOMPARE(m_provider.updates().size(), 2);
    QCOMPARE(sent(m_provider, 1), QStringLiteral("58.1.2.4"));
}

// While a send is under way: a second watch and an `--update` are refused with exit 1, and
// SIGTERM ends the watch at once, leaving the record as the last send wrote it.
void TestWatchNamespace::sendUnderWay()
{
    QVERIFY(giveAddresses({"58.1.2.3/24"}));
    TestServer http;
    NicStandIn provider(http);
    provider.password = "pw";
    QTemporaryDir dir(programFolderTemplate());
    WatchRun watch(dir);
    QVERIFY(watch.writeSettings(settings(provider, "ipv4")));
    QVERIFY(watch.start());
    QVERIFY2(watch.waitForLine(QStringLiteral("地址 58.1.2.3 更新成功")), watch.printed().constData());
    const QString recordPath = dir.filePath(QStringLiteral("state/Ostrand/last-update"));
    QFile record(recordPath);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray recorded = record.readAll();
    record.close();
    QVERIFY(recorded.contains("address=58.1.2.3\n"));

    WatchRun second(dir);
    QVERIFY(second.start());
    QVERIFY(second.process().waitForFinished(20000));
    QCOMPARE(second.process().exitCode(), 1);
    const QByteArray refused = second.process().readAllStandardError();
    QVERIFY2(refused.contains("已经有一个 Ostrand --watch") && refused.count('\n') == 1, refused.constData());

    // The provider now keeps the request without an answer.
    http.refuseToAnswer(provider.path, TestServer::NoAnswer::Silence);
    QVERIFY(runIp({"addr del 58.1.2.3/24 dev DEV", "addr add 58.1.2.4/24 dev DEV"}));
    QTRY_COMPARE_WITH_TIMEOUT(provider.updates().size(), 2, 10000);

    const Printed update = updateFrom(dir, settings(provider, "ipv4"));
    QCOMPARE(update.exit, 1);
    QVERIFY2(update.err.contains("Ostrand --watch 正在提交地址"), update.err.constData());

    QElapsedTimer clock;
    clock.start();
    watch.process().terminate();
    QVERIFY(watch.process().waitForFinished(5000));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(watch.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.process().exitCode(), 0);

    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), recorded);
    QCOMPARE(QDir(QFileInfo(recordPath).absolutePath()).entryList(QDir::Files),
             (QStringList{"last-update", "last-update.lock", "last-update.watch"}));
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET | CLONE_NEWNS);
    QCoreApplication app(argc, argv);
    TestWatchNamespace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_watchnamespace.moc"
