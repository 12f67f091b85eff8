#include "nicstandin.h"
#include "ownnetwork.h"
#include "programrun.h"

#include "ipupdate/network/netlinkaddresses.h"

#include <QtTest>

#include <linux/if_addr.h>
#include <unistd.h>

using namespace ipupdate;
using namespace ipupdate::testing;

// The kernel's own list of addresses in a network of the test's own: one end of a veth pair
// carries what a home line's machine holds, a stable address with the privacy addresses the
// kernel makes from it, a deprecated one of an old prefix, a unique-local and a link-local one.
// The other end lives in a second network, a neighbour that can claim an address first.

namespace {

const QString interfaceName = QStringLiteral("ostrand0");
const QString peerName = QStringLiteral("ostrand1");
const QString stableAddress = QStringLiteral("2409:8a00:1:2::10");

// Why the test could not get a network of its own; empty when it has one.
QString namespaceFailure;

// The network namespace that `process` is in, as the kernel names it ("net:[4026531840]").
QByteArray networkOf(const QString &process)
{
    char name[64] = {};
    const ssize_t length = ::readlink(qPrintable(QStringLiteral("/proc/%1/ns/net").arg(process)), name, sizeof name);
    return QByteArray(name, qMax<ssize_t>(length, 0));
}

// The kernel's list, read as Ostrand reads it.
QList<Ipv6Record> kernelList()
{
    const KernelIpv6List list = kernelIpv6Addresses();
    if (!list.failure.isEmpty())
        qWarning("%s", qPrintable(list.failure));
    return list.records;
}

bool hasLinkLocal()
{
    const QList<Ipv6Record> records = kernelList();
    return std::any_of(records.begin(), records.end(), [](const Ipv6Record &record) { return record.address.isLinkLocal(); });
}

// Whether the kernel has settled every duplicate check: no address is still tentative, save
// those whose check failed.
bool checksSettled()
{
    const QList<Ipv6Record> records = kernelList();
    return !records.isEmpty() && std::none_of(records.begin(), records.end(), [](const Ipv6Record &record) {
        return (record.flags & IFA_F_TENTATIVE) && !(record.flags & IFA_F_DADFAILED);
    });
}

} // namespace

class TestIpv6Namespace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void stableAddressChosen_data();
    void stableAddressChosen();

private:
    bool peerIp(const QString &arguments);

    QProcess m_peer;
};

bool TestIpv6Namespace::peerIp(const QString &arguments)
{
    QStringList command = {QStringLiteral("-t"), QString::number(m_peer.processId()), QStringLiteral("-n"),
                           systemCommand(QStringLiteral("ip"))};
    command += arguments.split(u' ');
    return QProcess::execute(systemCommand(QStringLiteral("nsenter")), command) == 0;
}

void TestIpv6Namespace::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    for (const char *name : {"ip", "unshare", "nsenter"}) {
        if (systemCommand(QLatin1String(name)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("the %1 command is not installed").arg(QLatin1String(name))));
    }
    QVERIFY(ip(QStringLiteral("link set lo up")));

    // The neighbour: a second network, held open by a process that only waits.
    m_peer.start(systemCommand(QStringLiteral("unshare")), {"-n", "sleep", "infinity"});
    QVERIFY(m_peer.waitForStarted());
    // Once started, the process may not have left this network yet; the veth end moves after.
    QTRY_VERIFY(networkOf(QString::number(m_peer.processId())) != networkOf(QStringLiteral("self")));
    if (!ip(QStringLiteral("link add %1 type veth peer name %2 netns %3").arg(interfaceName, peerName).arg(m_peer.processId())))
        QSKIP("cannot make a veth pair between two networks");
    if (!QFile::exists(QStringLiteral("/proc/sys/net/ipv6/conf/") + interfaceName))
        QSKIP("IPv6 is not available in this kernel");

    // Privacy addresses preferred, as desktop systems set them; no duplicate checks unless a
    // case asks for one, so that addresses are usable at once; a quick check when it does.
    QVERIFY(writeIpv6Setting(QStringLiteral("conf/%1/use_tempaddr").arg(interfaceName), "2"));
    QVERIFY(writeIpv6Setting(QStringLiteral("conf/%1/accept_dad").arg(interfaceName), "0"));
    QVERIFY(writeIpv6Setting(QStringLiteral("neigh/%1/retrans_time_ms").arg(interfaceName), "100"));
    QVERIFY(ip(QStringLiteral("link set %1 up").arg(interfaceName)));
    QVERIFY(peerIp(QStringLiteral("link set %1 up").arg(peerName)));
    QTRY_VERIFY_WITH_TIMEOUT(hasLinkLocal(), 10000);
}

void TestIpv6Namespace::cleanupTestCase()
{
    m_peer.kill();
    m_peer.waitForFinished();
}

void TestIpv6Namespace::init()
{
    QVERIFY(writeIpv6Setting(QStringLiteral("conf/%1/accept_dad").arg(interfaceName), "0"));
    QVERIFY(ip(QStringLiteral("-6 addr flush dev %1 scope global").arg(interfaceName)));
    QVERIFY(peerIp(QStringLiteral("-6 addr flush dev %1 scope global").arg(peerName)));
}

void TestIpv6Namespace::stableAddressChosen_data()
{
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QStringList>("neighbours");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QStringList>("passedOver");

    QTest::newRow("stable, its temporary, deprecated, unique-local, link-local")
        << QStringList{stableAddress + "/64 mngtmpaddr", "2409:8a00:9:9::5/64 preferred_lft 0", "fd12:3456:789a::1/64"}
        << QStringList{} << stableAddress << false << QStringList{};
    // The neighbour holds the stable address already: its duplicate check fails, and only the
    // privacy address made from it is left.
    QTest::newRow("only a temporary one") << QStringList{stableAddress + "/64 mngtmpaddr"}
                                          << QStringList{stableAddress + "/64"} << QString() << true << QStringList{};
    QTest::newRow("only unique-local and link-local")
        << QStringList{"fd12:3456:789a::1/64"} << QStringList{} << QString() << false
        << QStringList{"fd12:3456:789a::1（唯一本地地址）", "（链路本地地址）"};
}

void TestIpv6Namespace::stableAddressChosen()
{
    QFETCH(QStringList, own);
    QFETCH(QStringList, neighbours);
    QFETCH(QString, chosen);
    QFETCH(bool, temporary);
    QFETCH(QStringList, passedOver);

    for (const QString &address : neighbours)
        QVERIFY(peerIp(QStringLiteral("addr add %1 dev %2 nodad").arg(address, peerName)));
    if (!neighbours.isEmpty())
        QVERIFY(writeIpv6Setting(QStringLiteral("conf/%1/accept_dad").arg(interfaceName), "1"));
    for (const QString &address : own)
        QVERIFY(ip(QStringLiteral("addr add %1 dev %2").arg(address, interfaceName)));
    QTRY_VERIFY_WITH_TIMEOUT(checksSettled(), 10000);

    if (own.join(u' ').contains(QLatin1String("mngtmpaddr"))) {
        // The case holds only if the kernel made a privacy address and lists it before the
        // stable one.
        const QList<Ipv6Record> records = kernelList();
        const auto privacy = std::find_if(records.begin(), records.end(),
                                          [](const Ipv6Record &record) { return record.flags & IFA_F_TEMPORARY; });
        const auto stable = std::find_if(records.begin(), records.end(), [](const Ipv6Record &record) {
            return record.address == QHostAddress(stableAddress);
        });
        QVERIFY(privacy != records.end() && stable != records.end());
        QVERIFY(privacy < stable);
        if (temporary)
            chosen = privacy->address.toString();
    }

    const ChosenIpv6 result = findGlobalIpv6Address();
    QCOMPARE(result.address, chosen);
    QCOMPARE(result.temporary, temporary);
    QCOMPARE(result.failure.isEmpty(), passedOver.isEmpty());
    for (const QString &words : passedOver)
        QVERIFY2(result.failure.contains(words), qPrintable(result.failure));

    // The program sends a temporary address all the same, and says that it will change.
    if (temporary) {
        TestServer http;
        NicStandIn provider(http);
        provider.password = "pw";
        QTemporaryDir dir(programFolderTemplate());
        const Printed printed = updateFrom(dir, "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\n"
                                                "family=ipv6\r\nprotocol=nicupdate\r\nproviderurl="
                                                    + provider.address() + "\r\n");
        QVERIFY2(printed.exit == 0, printed.err.constData());
        QCOMPARE(provider.updates().size(), 1);
        QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("myip")), chosen);
        QVERIFY2(printed.err.contains(result.note().toUtf8()), printed.err.constData());
    }
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET);
    QCoreApplication app(argc, argv);
    TestIpv6Namespace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_ipv6namespace.moc"
