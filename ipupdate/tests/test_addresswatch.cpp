#include "ownnetwork.h"

#include "ipupdate/network/addresswatch.h"

#include <QtTest>

#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

using namespace ipupdate;
using namespace ipupdate::testing;

// The kernel's word on address changes, in a network of the test's own where the test adds,
// replaces and removes addresses with ip as a DHCP client or the router's announcements would.

namespace {

const QString interfaceName = QStringLiteral("watch0");

// Why the test could not get a network of its own; empty when it has one.
QString namespaceFailure;

// One address message as the kernel sends it, its length field set to `length` when given.
QByteArray addressMessage(quint16 type, quint8 family, qint64 length = -1)
{
    struct {
        nlmsghdr header;
        ifaddrmsg info;
    } message{};
    message.header.nlmsg_len = quint32(length < 0 ? qint64(sizeof message) : length);
    message.header.nlmsg_type = type;
    message.info.ifa_family = family;
    return QByteArray(reinterpret_cast<const char *>(&message), sizeof message);
}

// The messages that netlink sockets of this network lost because their queue was full, as the
// kernel counts them.
qint64 droppedMessages()
{
    QFile table(QStringLiteral("/proc/net/netlink"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    qint64 drops = 0;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> columns = table.readLine().simplified().split(' ');
        if (columns.size() > 8)
            drops += columns.at(8).toLongLong();
    }
    return drops;
}

} // namespace

class TestAddressWatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void changeRead_data();
    void changeRead();
    void init();
    void changeSignalled_data();
    void changeSignalled();
    void quietWhileNothingChanges();
    void goesOnAfterDroppedMessages();
};

void TestAddressWatch::changeRead_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("change");

    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("IPv4 address added") << addressMessage(RTM_NEWADDR, AF_INET) << true;
    QTest::newRow("IPv6 address removed") << addressMessage(RTM_DELADDR, AF_INET6) << true;
    QTest::newRow("end of a dump") << addressMessage(NLMSG_DONE, AF_UNSPEC) << false;
    QTest::newRow("a link's change, then an address's")
        << addressMessage(RTM_NEWLINK, AF_UNSPEC) + addressMessage(RTM_NEWADDR, AF_INET6) << true;
    // Unreadable datagrams count as a change; the first would read past the end, the second
    // would never move on.
    QTest::newRow("length past the end") << addressMessage(RTM_NEWLINK, AF_UNSPEC, 4096) << true;
    QTest::newRow("length of zero") << addressMessage(RTM_NEWLINK, AF_UNSPEC, 0) << true;
    QTest::newRow("address message cut before its family")
        << addressMessage(RTM_NEWADDR, AF_INET6, NLMSG_HDRLEN).first(NLMSG_HDRLEN) << true;
    QTest::newRow("a link's change, then half a header")
        << addressMessage(RTM_NEWLINK, AF_UNSPEC) + QByteArray(8, '\0') << true;
}

void TestAddressWatch::changeRead()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, change);

    QCOMPARE(holdsAddressChange(datagram), change);
}

void TestAddressWatch::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    if (systemCommand(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command is not installed");
    QVERIFY(ip(QStringLiteral("link set lo up")));
    QVERIFY(makeInterface(interfaceName));
}

void TestAddressWatch::init()
{
    QVERIFY(ip(QStringLiteral("addr flush dev %1").arg(interfaceName)));
}

void TestAddressWatch::changeSignalled_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("change");

    const QString v4 = QStringLiteral("192.0.2.10/24 dev ") + interfaceName;
    const QString v6 = QStringLiteral("2001:db8:1::10/64 dev ") + interfaceName;
    // A lease renewed, or an announcement heard again, gives the address new lifetimes.
    const QString lifetimes = QStringLiteral(" valid_lft 600 preferred_lft 300");
    QTest::newRow("IPv4 added") << QStringList() << "addr add " + v4;
    QTest::newRow("IPv4 replaced") << QStringList{"addr add " + v4} << "addr replace " + v4 + lifetimes;
    QTest::newRow("IPv4 removed") << QStringList{"addr add " + v4} << "addr del " + v4;
    QTest::newRow("IPv6 added") << QStringList() << "addr add " + v6;
    QTest::newRow("IPv6 replaced") << QStringList{"addr add " + v6} << "addr replace " + v6 + lifetimes;
    QTest::newRow("IPv6 removed") << QStringList{"addr add " + v6} << "addr del " + v6;
}

void TestAddressWatch::changeSignalled()
{
    QFETCH(QStringList, before);
    QFETCH(QString, change);

    if (change.contains(u':') && !hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
    for (const QString &command : before)
        QVERIFY(ip(command));
    AddressWatch watch;
    QVERIFY2(watch.failure().isEmpty(), qPrintable(watch.failure()));
    QSignalSpy changed(&watch, &AddressWatch::addressesChanged);

    QCoreApplication::processEvents();
    QVERIFY(changed.isEmpty());
    QVERIFY(ip(change));
    QVERIFY(changed.wait(5000));
}

void TestAddressWatch::quietWhileNothingChanges()
{
    QVERIFY(ip(QStringLiteral("addr add 192.0.2.10/24 dev ") + interfaceName));
    AddressWatch watch;
    QVERIFY2(watch.failure().isEmpty(), qPrintable(watch.failure()));
    QSignalSpy changed(&watch, &AddressWatch::addressesChanged);

    QVERIFY(!changed.wait(1000));
}

// More changes come at once than the socket's queue holds, while the program is busy elsewhere:
// the kernel drops some, which is still a change, and the watch goes on with the next ones.
void TestAddressWatch::goesOnAfterDroppedMessages()
{
    AddressWatch watch;
    QVERIFY2(watch.failure().isEmpty(), qPrintable(watch.failure()));
    QSignalSpy changed(&watch, &AddressWatch::addressesChanged);

    QTemporaryFile batch;
    QVERIFY(batch.open());
    for (int address = 0; address < 4000; ++address)
        batch.write(QStringLiteral("addr add 10.9.%1.%2/32 dev %3\n").arg(address / 250).arg(address % 250 + 1).arg(interfaceName).toUtf8());
    batch.close();
    const qint64 droppedBefore = droppedMessages();
    // ip runs to its end before the event loop gets to the watch's socket again.
    QVERIFY(ip(QStringLiteral("-batch ") + batch.fileName()));
    QVERIFY2(droppedMessages() > droppedBefore, "the kernel dropped no message: the case does not hold");

    QVERIFY(changed.wait(5000));
    changed.clear();
    QVERIFY(ip(QStringLiteral("addr add 192.0.2.10/24 dev ") + interfaceName));
    QVERIFY(changed.wait(5000));
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET);
    QCoreApplication app(argc, argv);
    TestAddressWatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_addresswatch.moc"
