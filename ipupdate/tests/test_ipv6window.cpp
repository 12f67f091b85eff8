#include "filebytes.h"
#include "frmmainfixture.h"
#include "nicstandin.h"
#include "ownnetwork.h"

#include "common/application.h"

#include <QApplication>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// The window with family=ipv6 and family=both, in a network of the test's own whose interface
// carries a home line's IPv6 addresses: the tooltip of "确定" names every address that a press
// sends, and without a global IPv6 address a press sends nothing and says why.

namespace {

// The interface that initTestCase makes; each row flushes its global addresses and adds its own.
const QString interfaceName = QStringLiteral("ostrand0");
const QString stableAddress = QStringLiteral("2409:8a00:1:2::10");
// The password contains a space. Each row appends the protocol, provider URL and family lines,
// with the same CR LF line ends.
const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";

// Why the test could not get a network of its own; empty when it has one.
QString namespaceFailure;

} // namespace

class TestIpv6Window : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void confirmSendsTheStableAddress_data();
    void confirmSendsTheStableAddress();
};

// initApplication runs first. After that, a missing network, a missing ip command or missing IPv6
// on the interface skips the whole test instead of failing it.
void TestIpv6Window::initTestCase()
{
    common::initApplication(QStringLiteral("Ostrand"), {});
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    if (systemCommand(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command (iproute2) is not installed");
    QVERIFY(ip(QStringLiteral("link set lo up")));
    QVERIFY(makeInterface(interfaceName));
    if (!hasIpv6(interfaceName))
        QSKIP("IPv6 is not available in this kernel");
}

void TestIpv6Window::confirmSendsTheStableAddress_data()
{
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<QStringList>("addresses");
    // What the tooltip and the request name; empty when nothing is sent.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("myip");
    QTest::addColumn<QString>("myipv6");

    // Only the stable address is expected to be sent, not the deprecated one of another prefix or
    // the unique-local one.
    const QStringList homeLine = {stableAddress + "/64 mngtmpaddr", "2409:8a00:9:9::5/64 preferred_lft 0",
                                  "fd12:3456:789a::1/64"};
    QTest::newRow("ipv6") << QByteArray("ipv6") << homeLine << stableAddress << stableAddress << QString();
    // With family=both, the tooltip joins the IPv4 address and the stable address. The request
    // puts each in its own item.
    QTest::newRow("both") << QByteArray("both") << homeLine << "58.1.2.3 和 " + stableAddress << "58.1.2.3"
                          << stableAddress;
    // Only a unique-local address is present, so shown stays empty and the row takes the
    // nothing-sent path.
    QTest::newRow("no global address") << QByteArray("ipv6") << QStringList{"fd12:3456:789a::1/64"} << QString()
                                       << QString() << QString();
}

void TestIpv6Window::confirmSendsTheStableAddress()
{
    QFETCH(QByteArray, family);
    QFETCH(QStringList, addresses);
    QFETCH(QString, shown);
    QFETCH(QString, myip);
    QFETCH(QString, myipv6);
    // Flushing scope global removes the previous row's addresses but keeps the link-local one.
    QVERIFY(ip(QStringLiteral("addr flush dev %1 scope global").arg(interfaceName)));
    for (const QString &address : addresses)
        QVERIFY(ip(QStringLiteral("addr add %1 dev %2").arg(address, interfaceName)));

    MainWindowRun run;
    NicStandIn provider(run.server);
    putFile(run.settingsPath(),
            account + "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\nfamily=" + family + "\r\n");
    QVERIFY(run.load());
    // The tooltip is read and the button pressed only once Command1 is enabled.
    QTRY_VERIFY(run.button("Command1")->isEnabled());
    const QString tip = run.button("Command1")->toolTip();
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    QTRY_VERIFY(run.shownBox("answerBox"));
    const QString answer = run.shownBox("answerBox")->text();

    // Both the tooltip and the answer must give the reason and name the unique-local address with
    // its label. An early return skips the success checks.
    if (shown.isEmpty()) {
        for (const QString &said : {tip, answer}) {
            QVERIFY2(said.startsWith(QStringLiteral("没有找到本机的全球 IPv6 地址")), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("fd12:3456:789a::1（唯一本地地址）")), qPrintable(said));
        }
        QVERIFY(provider.updates().isEmpty());
        return;
    }
    // The host name is username plus domain from the account, so the tooltip must contain
    // myhost.dyn.example.net followed by the row's shown text.
    QVERIFY2(tip.startsWith(QStringLiteral("按“确定”把 myhost.dyn.example.net 更新为地址 %1，").arg(shown)),
             qPrintable(tip));
    QVERIFY2(answer.startsWith(QStringLiteral("更新成功")), qPrintable(answer));
    QTRY_COMPARE(provider.updates().size(), 1);
    // For the ipv6 row, myip carries the stable address and myipv6 is expected empty.
    QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("myip")), myip);
    QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("myipv6")), myipv6);
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET);
    QApplication app(argc, argv);
    TestIpv6Window test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_ipv6window.moc"
