#include "nicstandin.h"
#include "ownnetwork.h"
#include "programrun.h"
#include "testserver.h"

#include "ipupdate/update/sendaddress.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/mount.h>

using namespace ipupdate;
using namespace ipupdate::testing;

// The real program in a network of the test's own: an interface that carries a LAN address
// and a public one, or the IPv6 addresses of a home line's machine; the provider's stand-ins
// and a check page on that network's loopback, and the provider's host name pointed there by a
// hosts file that only this test sees. Traffic never leaves the namespace.

namespace {

// Served as the provider's page by the form-based rows; the posted "url" field is where the tests
// read the address that was sent.
const QByteArray form = R"(<form action="/answer" method="post"><input name="username"><input name="domain">
    <input type="password" name="password"><input name="url"><input type="submit" name="ok3"></form>)";
const QString interfaceName = QStringLiteral("ostrand0");
// Ends in CRLF, so tests can append further keys (addressurl, family, protocol, providerurl) as
// new lines of the same section.
const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\n";
// A stable address made from the line's prefix: the kernel makes privacy addresses from it.
const QString stableAddress = QStringLiteral("2409:8a00:1:2::10");

// Why the test could not get a network and mounts of its own; empty when it has them.
QString namespaceFailure;

bool bindMount(const QString &from, const QString &onto)
{
    // Succeeds only when mount(2) returns 0; MS_BIND shows the file at `from` in place of `onto`.
    return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND,
                   nullptr)
        == 0;
}

// Gives the interface `addresses` (as `ip addr add` takes them) in place of all it had.
bool giveAddresses(const QStringList &addresses)
{
    // Flushing first keeps addresses from an earlier data row from staying on the interface and
    // being picked instead.
    if (!ip(QStringLiteral("addr flush dev %1").arg(interfaceName)))
        return false;
    // Stops at the first failed add and returns false, with the addresses added before it left on
    // the interface.
    return std::all_of(addresses.begin(), addresses.end(), [](const QString &address) {
        return ip(QStringLiteral("addr add %1 dev %2").arg(address, interfaceName));
    });
}

} // namespace

class TestAddressNamespace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updateSendsWhatTheInternetReaches_data();
    void updateSendsWhatTheInternetReaches();
    void stableIpv6AddressSent_data();
    void stableIpv6AddressSent();
    void bothAddressesSentWhenEitherChanges();

private:
    // Holds the hosts file bound over /etc/hosts; as a member it lasts across all test functions,
    // not just initTestCase.
    QTemporaryDir m_hosts;
    QUrl m_provider;
};

void TestAddressNamespace::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    // Every interface and address step goes through the ip command, so without it nothing can be
    // set up.
    if (systemCommand(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command (iproute2) is not installed");
    QVERIFY(ip(QStringLiteral("link set lo up")));
    QVERIFY(makeInterface(interfaceName));

    // provider::host is UTF-16 text, hence fromUtf16.
    m_provider = QUrl(QStringLiteral("http://") + QString::fromUtf16(provider::host));
    QFile hosts(m_hosts.filePath(QStringLiteral("hosts")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    // The localhost line is kept because this file replaces the whole /etc/hosts, not just adds to
    // it.
    hosts.write("127.0.0.1 localhost\n127.0.0.1 " + m_provider.host().toLatin1() + "\n");
    hosts.close();
    QVERIFY(bindMount(hosts.fileName(), QStringLiteral("/etc/hosts")));
}

void TestAddressNamespace::updateSendsWhatTheInternetReaches_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QByteArray>("checkPage");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("warning");

    QTest::newRow("LAN address, then a public one")
        << QStringList{"192.168.1.5/24", "58.1.2.3/24"} << QByteArray() << "58.1.2.3" << QByteArray();
    QTest::newRow("LAN address only") << QStringList{"192.168.1.5/24"} << QByteArray() << "192.168.1.5"
                                      << notPublicWarning(QStringLiteral("192.168.1.5")).toUtf8() + '\n';
    QTest::newRow("check page") << QStringList{"192.168.1.5/24"}
                                << QByteArray("<html><body>Current IP Address: 14.1.2.3</body></html>") << "14.1.2.3"
                                << QByteArray();
}

void TestAddressNamespace::updateSendsWhatTheInternetReaches()
{
    QFETCH(QStringList, addresses);
    QFETCH(QByteArray, checkPage);
    QFETCH(QString, sent);
    QFETCH(QByteArray, warning);

    QVERIFY(giveAddresses(addresses));

    // port(80) yields 80 because the provider URL is built with no port.
    TestServer provider(quint16(m_provider.port(80)));
    provider.serve("/modify-new.htm", "<!DOCTYPE html><html><body>" + form + "</body></html>");
    provider.serve("/answer", "<title>OK</title><p>record updated</p>");
    // Served in every row, even with an empty body; the program only asks for it when the settings
    // name it as addressurl.
    provider.serve("/ip", checkPage, 200, "text/html");

    // The program from a folder of its own, where its settings file lies beside it.
    QTemporaryDir dir(programFolderTemplate());
    QByteArray settings = account;
    if (!checkPage.isEmpty())
        settings += "addressurl=http://" + provider.host().toLatin1() + "/ip\r\n";
    const Printed printed = updateFrom(dir, settings);

    QVERIFY2(printed.exit == 0, printed.err.constData());
    // The built-in provider speaks http: the password went in clear, which the last line says.
    QCOMPARE(printed.err, warning + clearTextNotice(QUrl(originOf(m_provider))).toUtf8() + '\n');
    QCOMPARE(printed.out, QStringLiteral("地址 %1 已经提交，提供商的回答：OK — record updated\n").arg(sent).toUtf8());
    QCOMPARE(provider.requestsTo("/answer").size(), 1);
    QCOMPARE(provider.requestsTo("/answer").constFirst().field("url"), "http://" + sent.toLatin1());
}

void TestAddressNamespace::stableIpv6AddressSent_data()
{
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("told");

    // A public IPv4 address, the stable one flagged mngtmpaddr, one with preferred_lft 0 so the
    // kernel marks it deprecated, and a unique-local fd12:: address; only the stable one is
    // expected to be sent.
    const QStringList homeLine = {"58.1.2.3/24", stableAddress + "/64 mngtmpaddr", "2409:8a00:9:9::5/64 preferred_lft 0",
                                  "fd12:3456:789a::1/64"};
    QTest::newRow("stable among temporary, deprecated and unique-local: update protocol")
        << QByteArray("nicupdate") << homeLine << stableAddress << QString();
    QTest::newRow("stable among temporary, deprecated and unique-local: form")
        << QByteArray("form") << homeLine << stableAddress << QString();
    // With only a unique-local IPv6 address nothing is sent; the error must name that address and
    // its unique-local tag.
    QTest::newRow("only unique-local") << QByteArray("nicupdate") << QStringList{"58.1.2.3/24", "fd12:3456:789a::1/64"}
                                       << QString() << "fd12:3456:789a::1（唯一本地地址）";
}

void TestAddressNamespace::stableIpv6AddressSent()
{
    QFETCH(QByteArray, protocol);
    QFETCH(QStringList, addresses);
    QFETCH(QString, sent);
    QFETCH(QString, told);
    // Skipped per function, so IPv4-only tests still run on a kernel without IPv6.
    if (!hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
    QVERIFY(giveAddresses(addresses));

    TestServer page(quint16(m_provider.port(80)));
    page.serve("/modify-new.htm", "<!DOCTYPE html><html><body>" + form + "</body></html>");
    page.serve("/answer", "<title>OK</title><p>record updated</p>");
    TestServer http;
    NicStandIn nic(http);
    nic.password = "pw";
    // family=ipv6 makes the program look for an IPv6 address; without the protocol keys it uses
    // the built-in provider's form.
    QByteArray settings = account + "family=ipv6\r\n";
    if (protocol == "nicupdate")
        settings += "protocol=nicupdate\r\nproviderurl=" + nic.address() + "\r\n";
    QTemporaryDir dir(programFolderTemplate());
    const Printed printed = updateFrom(dir, settings);

    if (sent.isEmpty()) {
        // Nothing to send: one line that says why, and nothing reaches the provider.
        QCOMPARE(printed.exit, 1);
        QCOMPARE(printed.out, QByteArray());
        QVERIFY2(printed.err.startsWith("没有找到本机的全球 IPv6 地址"), printed.err.constData());
        QVERIFY2(printed.err.contains(told.toUtf8()), printed.err.constData());
        QCOMPARE(printed.err.count('\n'), 1);
        QVERIFY(nic.updates().isEmpty());
        return;
    }
    QVERIFY2(printed.exit == 0, printed.err.constData());
    QVERIFY2(printed.out.startsWith(QStringLiteral("地址 %1 ").arg(sent).toUtf8()), printed.out.constData());
    if (protocol == "nicupdate") {
        QCOMPARE(nic.updates().size(), 1);
        // With family=ipv6 the IPv6 address travels in myip and myipv6 stays empty.
        QCOMPARE(NicStandIn::item(nic.updates().constFirst(), QStringLiteral("myip")), sent);
        QCOMPARE(NicStandIn::item(nic.updates().constFirst(), QStringLiteral("myipv6")), QString());
    } else {
        QCOMPARE(page.requestsTo("/answer").size(), 1);
        QCOMPARE(page.requestsTo("/answer").constFirst().field("url"), "http://[" + sent.toLatin1() + ']');
    }
}

// Both addresses go in one request; a change of the IPv6 address alone is sent again, and
// no change sends nothing.
void TestAddressNamespace::bothAddressesSentWhenEitherChanges()
{
    if (!hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
    // The unique-local address is there to show it is not chosen over the stable one.
    QVERIFY(giveAddresses({"58.1.2.3/24", stableAddress + "/64 mngtmpaddr", "fd12:3456:789a::1/64"}));
    TestServer http;
    NicStandIn nic(http);
    nic.password = "pw";
    const QByteArray settings = account + "family=both\r\nprotocol=nicupdate\r\nproviderurl=" + nic.address() + "\r\n";
    QTemporaryDir dir(programFolderTemplate());
    // QList::value gives an empty update for an index past the end, so a missing request makes the
    // comparison fail instead of crashing.
    const auto sent = [&nic](qsizetype request, const QString &item) {
        return NicStandIn::item(nic.updates().value(request), item);
    };

    Printed printed = updateFrom(dir, settings);
    QVERIFY2(printed.exit == 0, printed.err.constData());
    QVERIFY2(printed.out.startsWith(QStringLiteral("地址 58.1.2.3 和 %1 ").arg(stableAddress).toUtf8()),
             printed.out.constData());
    QCOMPARE(nic.updates().size(), 1);
    QCOMPARE(sent(0, QStringLiteral("myip")), QStringLiteral("58.1.2.3"));
    QCOMPARE(sent(0, QStringLiteral("myipv6")), stableAddress);

    // The same folder is reused for every run; this second run must report no change and add no
    // request.
    printed = updateFrom(dir, settings);
    QCOMPARE(printed.exit, 0);
    QCOMPARE(printed.out, QStringLiteral("地址 58.1.2.3 和 %1 没有变化，不必更新。\n").arg(stableAddress).toUtf8());
    QCOMPARE(nic.updates().size(), 1);

    // Only the IPv6 address changes, from ::10 to ::20; the third run must still send both, the
    // unchanged IPv4 with the new IPv6.
    const QString renumbered = QStringLiteral("2409:8a00:1:2::20");
    QVERIFY(ip(QStringLiteral("addr del %1/64 dev %2").arg(stableAddress, interfaceName)));
    QVERIFY(ip(QStringLiteral("addr add %1/64 dev %2").arg(renumbered, interfaceName)));
    printed = updateFrom(dir, settings);
    QVERIFY2(printed.exit == 0, printed.err.constData());
    QCOMPARE(nic.updates().size(), 2);
    QCOMPARE(sent(1, QStringLiteral("myip")), QStringLiteral("58.1.2.3"));
    QCOMPARE(sent(1, QStringLiteral("myipv6")), renumbered);
}

int main(int argc, char *argv[])
{
    // An empty string means both namespaces were entered; otherwise initTestCase skips with this
    // reason.
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET | CLONE_NEWNS);
    QCoreApplication app(argc, argv);
    TestAddressNamespace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_addressnamespace.moc"
