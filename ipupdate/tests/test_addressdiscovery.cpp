/*
 * Checks findLocalAddress over a FakeSocketLayer. It covers which address of the host record is
 * picked, the failure messages for a failed host-name call or a missing record, and how the host
 * name is cut before the lookup. It also checks how ownHostAddresses merges interface and resolved
 * addresses. A last run uses the real systemSocketLayer, checking the result's form only when
 * getifaddrs shows a non-loopback IPv4 interface up.
 */
#include "ipupdate/network/addressdiscovery.h"
#include "fakesocketlayer.h"

#include <QRegularExpression>
#include <QtTest>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

QByteArray address(const QString &dotted)
{
    QByteArray bytes;
    for (const QString &part : dotted.split(u'.'))
        bytes.append(char(part.toInt()));
    return bytes;
}

QList<QByteArray> addresses(const QStringList &dotted)
{
    QList<QByteArray> list;
    for (const QString &text : dotted)
        list.append(address(text));
    return list;
}

// Whether an interface other than loopback is up with an IPv4 address, asked of the system
// apart from the layer under test.
bool nonLoopbackInterfaceUp()
{
    ifaddrs *list = nullptr;
    // If the interface list cannot be read, the answer is false, and thisMachine then keeps only
    // its loose check.
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP)
            && !(entry->ifa_flags & IFF_LOOPBACK)) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
            // An interface not flagged as loopback still does not count if its address starts with
            // 127.
            found = found || (ntohl(in->sin_addr.s_addr) >> 24) != 127;
        }
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace

class TestAddressDiscovery : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void failures_data();
    void failures();
    void hostNameAsTheBufferHoldsIt();
    void ownAddresses_data();
    void ownAddresses();
    void thisMachine();
};

void TestAddressDiscovery::walk_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("one address that passes") << QStringList{"192.0.2.7"} << QStringLiteral("192.0.2.7");
    QTest::newRow("stops at the first that passes")
        << QStringList{"10.0.0.2", "192.0.2.7", "203.0.113.5"} << QStringLiteral("192.0.2.7");
    // Neither 10 nor 99 is above 100, so the walk ends on the last address.
    QTest::newRow("none passes: the last stays")
        << QStringList{"10.0.0.2", "99.1.1.1"} << QStringLiteral("99.1.1.1");
    QTest::newRow("100 does not pass, 101 does")
        << QStringList{"100.64.0.1", "101.0.0.1", "102.0.0.1"} << QStringLiteral("101.0.0.1");
    // The first byte 9 has one digit, and the address is still read and returned whole.
    QTest::newRow("one-digit first byte reads as 9.1") << QStringList{"9.1.2.3"} << QStringLiteral("9.1.2.3");
    QTest::newRow("255 passes") << QStringList{"10.2.3.4", "255.0.0.0", "240.1.1.1"}
                                << QStringLiteral("255.0.0.0");
    QTest::newRow("a public address before them all")
        << QStringList{"192.168.1.5", "10.0.0.2", "58.1.2.3"} << QStringLiteral("58.1.2.3");
    QTest::newRow("empty list: no address") << QStringList{} << QString();
}

void TestAddressDiscovery::walk()
{
    QFETCH(QStringList, list);
    QFETCH(QString, chosen);

    FakeSocketLayer layer;
    layer.host = HostEntry{4, addresses(list)};
    const DiscoveredAddress found = findLocalAddress(layer);

    QCOMPARE(found.failure, QString());
    QCOMPARE(found.dotted, chosen);
}

void TestAddressDiscovery::failures_data()
{
    QTest::addColumn<int>("hostNameResult");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("recordFound");
    QTest::addColumn<QString>("message");

    // SOCKET_ERROR from gethostname makes the message carry WSAGetLastError's code. Codes 10093
    // and 0 follow two spaces, while -5 follows one, its sign taking the second space.
    QTest::newRow("host name fails") << SOCKET_ERROR << 10093 << true << "Windows Sockets error  10093";
    QTest::newRow("host name fails with 0") << SOCKET_ERROR << 0 << true << "Windows Sockets error  0";
    QTest::newRow("host name fails with a negative code")
        << SOCKET_ERROR << -5 << true << "Windows Sockets error -5";
    // The host-name call succeeds, but the lookup finds no record.
    QTest::newRow("no host record") << 0 << 0 << false << "Winsock.dll is not responding.";
}

void TestAddressDiscovery::failures()
{
    QFETCH(int, hostNameResult);
    QFETCH(int, code);
    QFETCH(bool, recordFound);
    QFETCH(QString, message);

    FakeSocketLayer layer;
    layer.hostNameResult = hostNameResult;
    layer.lastError = code;
    layer.host = recordFound ? std::optional(HostEntry{4, addresses({"192.0.2.7"})}) : std::nullopt;
    const DiscoveredAddress found = findLocalAddress(layer);

    QCOMPARE(found.failure, message);
    QCOMPARE(found.dotted, QString());
}

void TestAddressDiscovery::hostNameAsTheBufferHoldsIt()
{
    FakeSocketLayer layer;
    // The length of 27 is passed so the embedded NUL stays in the array. The name the lookup
    // receives is cut at the NUL and stripped of spaces, giving "workstation".
    layer.hostName = QByteArray("  workstation\0stale bytes  ", 27);
    findLocalAddress(layer);
    QCOMPARE(layer.askedName, QByteArray("workstation"));
}

void TestAddressDiscovery::ownAddresses_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<QStringList>("listed");

    // The interfaces' addresses are listed in their order and the resolved ones are ignored. With
    // no interface, resolved addresses are used without those starting with 127, so loopback alone
    // leaves the list empty.
    QTest::newRow("interfaces in their order")
        << QStringList{"10.0.0.2", "192.168.1.5"} << QStringList{"127.0.1.1"}
        << QStringList{"10.0.0.2", "192.168.1.5"};
    QTest::newRow("resolved names when no interface is up")
        << QStringList{} << QStringList{"127.0.1.1", "203.0.113.9"} << QStringList{"203.0.113.9"};
    QTest::newRow("loopback only: nothing") << QStringList{} << QStringList{"127.0.1.1", "127.0.0.1"}
                                            << QStringList{};
}

void TestAddressDiscovery::ownAddresses()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, resolved);
    QFETCH(QStringList, listed);

    QCOMPARE(ownHostAddresses(addresses(interfaces), addresses(resolved)), addresses(listed));
}

void TestAddressDiscovery::thisMachine()
{
    const DiscoveredAddress found = findLocalAddress(systemSocketLayer());

    // Without a non-loopback interface the result may be empty or a failure, so its form is
    // checked only when one is up.
    if (nonLoopbackInterfaceUp()) {
        QCOMPARE(found.failure, QString());
        // Four parts of one to three digits. The loop below then requires each part to be at most
        // 255, with no leading zero except a lone "0".
        QVERIFY2(QRegularExpression(QStringLiteral("^(\\d{1,3})(\\.\\d{1,3}){3}$")).match(found.dotted).hasMatch(),
                 qPrintable(found.dotted));
        for (const QString &part : found.dotted.split(u'.'))
            QVERIFY(part.toInt() <= 255 && (part == u"0" || !part.startsWith(u'0')));
    }
    // This holds in every case, also when no interface is up: an empty result passes, and a 127.
    // address never does.
    QVERIFY2(!found.dotted.startsWith(QStringLiteral("127.")), qPrintable(found.dotted));
}

QTEST_GUILESS_MAIN(TestAddressDiscovery)
#include "test_addressdiscovery.moc"
