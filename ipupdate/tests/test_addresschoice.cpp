/*
 * Checks how the program picks and checks its public IPv4 address. The checks cover choosing among
 * the machine's addresses, telling public addresses from reserved ranges, finding the first dotted
 * address in a page's text, and a full AddressCheck run against a loopback TestServer. Each test
 * slot reads rows from its _data slot through QFETCH, so a case is one added row. The page check
 * turns each Serve case into server setup, waits for the check's callback and compares the address
 * and the failure text.
 */
#include "testserver.h"

#include "ipupdate/network/addresscheck.h"
#include "ipupdate/network/addresschoice.h"

#include <QtTest>

#include <optional>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// Runs one check of `url` to its end.
std::optional<CheckedAddress> checkNow(const QString &url, std::chrono::milliseconds wait = AddressCheck::longestWait)
{
    // The callback fills result. qWaitFor runs the event loop for up to 30 s so the check's
    // network work can proceed; if no callback comes, nullopt is returned and the caller's QVERIFY
    // fails.
    AddressCheck check;
    std::optional<CheckedAddress> result;
    check.start(url, [&](const CheckedAddress &checked) { result = checked; }, wait);
    [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] { return result.has_value(); }, 30000);
    return result;
}

// A loopback port where nothing listens.
QString closedHost()
{
    // Listening on port 0 lets the system pick a free port. The probe closes when it is destroyed
    // on return, so the port named has nothing listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

// Page serves the row's body at /ip, NotFound registers nothing there, Silence makes the server
// take the request without answering, and Nothing points the URL at a closed port.
enum class Serve { Page, NotFound, Silence, Nothing };

} // namespace

// Lets QTest::addColumn<Serve> and QFETCH carry the enum in a QVariant.
Q_DECLARE_METATYPE(Serve)

class TestAddressChoice : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void publicAddress_data();
    void publicAddress();
    void addressInPage_data();
    void addressInPage();
    void checkPage_data();
    void checkPage();
};

void TestAddressChoice::choice_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("chosen");

    // None public: the first whose first byte is above 100, else the last, as always.
    QTest::newRow("one documentation address") << QStringList{"192.0.2.7"} << "192.0.2.7";
    QTest::newRow("first above 100 among reserved ones")
        << QStringList{"10.0.0.2", "192.0.2.7", "203.0.113.5"} << "192.0.2.7";
    QTest::newRow("public 99.x after a private one") << QStringList{"10.0.0.2", "99.1.1.1"} << "99.1.1.1";
    QTest::newRow("carrier-shared, then public 101.x") << QStringList{"100.64.0.1", "101.0.0.1"} << "101.0.0.1";
    QTest::newRow("one public 9.x") << QStringList{"9.1.2.3"} << "9.1.2.3";
    // The public address wins over a local one listed before it.
    QTest::newRow("LAN, then public 58.x") << QStringList{"192.168.1.5", "58.1.2.3"} << "58.1.2.3";
    QTest::newRow("private, public 14.x, private")
        << QStringList{"10.0.0.2", "14.1.2.3", "172.20.0.1"} << "14.1.2.3";
    QTest::newRow("only local ones: the first above 100")
        << QStringList{"172.20.0.1", "192.168.1.5"} << "172.20.0.1";
    QTest::newRow("only local ones, none above 100: the last")
        << QStringList{"10.0.0.2", "100.64.0.1", "127.0.0.1"} << "127.0.0.1";
    // 169.254 is link-local. Both later addresses are public, and the first of them wins although
    // neither first byte is above 100.
    QTest::newRow("first of two public ones") << QStringList{"169.254.0.9", "27.0.0.1", "36.0.0.1"} << "27.0.0.1";
    // With no addresses the choice is an empty string.
    QTest::newRow("empty list") << QStringList{} << QString();
}

void TestAddressChoice::choice()
{
    QFETCH(QStringList, list);
    QFETCH(QString, chosen);
    QCOMPARE(chooseAddress(list), chosen);
}

void TestAddressChoice::publicAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPublic");

    // The edges of each range, and the addresses just outside them.
    const QList<std::tuple<const char *, const char *, const char *, const char *>> ranges{
        {"0.0.0.0", "0.255.255.255", nullptr, "1.0.0.0"},
        {"10.0.0.0", "10.255.255.255", "9.255.255.255", "11.0.0.0"},
        {"100.64.0.0", "100.127.255.255", "100.63.255.255", "100.128.0.0"},
        {"127.0.0.0", "127.255.255.255", "126.255.255.255", "128.0.0.0"},
        {"169.254.0.0", "169.254.255.255", "169.253.255.255", "169.255.0.0"},
        {"172.16.0.0", "172.31.255.255", "172.15.255.255", "172.32.0.0"},
        {"192.0.0.0", "192.0.0.255", "191.255.255.255", "192.0.1.0"},
        {"192.0.2.0", "192.0.2.255", "192.0.1.255", "192.0.3.0"},
        {"192.88.99.0", "192.88.99.255", "192.88.98.255", "192.88.100.0"},
        {"192.168.0.0", "192.168.255.255", "192.167.255.255", "192.169.0.0"},
        {"198.18.0.0", "198.19.255.255", "198.17.255.255", "198.20.0.0"},
        {"198.51.100.0", "198.51.100.255", "198.51.99.255", "198.51.101.0"},
        {"203.0.113.0", "203.0.113.255", "203.0.112.255", "203.0.114.0"},
        {"224.0.0.0", "239.255.255.255", "223.255.255.255", nullptr},
        {"240.0.0.0", "255.255.255.255", nullptr, nullptr},
    };
    for (const auto &[first, last, before, after] : ranges) {
        for (const char *inside : {first, last})
            QTest::addRow("%s", inside) << QString::fromLatin1(inside) << false;
        for (const char *outside : {before, after}) {
            if (outside)
                QTest::addRow("%s", outside) << QString::fromLatin1(outside) << true;
        }
    }
    // Only dotted IPv4 text can be public; other text and IPv6 are not.
    QTest::newRow("not an address") << "Text3" << false;
    QTest::newRow("IPv6") << "2001:db8::1" << false;
}

void TestAddressChoice::publicAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, isPublic);
    QCOMPARE(isPublicAddress(address), isPublic);
}

void TestAddressChoice::addressInPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("address");

    QTest::newRow("plain answer") << QByteArray("58.1.2.3\n") << "58.1.2.3";
    QTest::newRow("page with a sentence")
        << QByteArray("<html><head><title>Current IP Check</title></head><body>Current IP Address: 58.1.2.3</body></html>")
        << "58.1.2.3";
    QTest::newRow("address at a sentence's end") << QByteArray("Your address is 14.1.2.3.") << "14.1.2.3";
    QTest::newRow("numbers in the markup are not text")
        << QByteArray(R"(<meta name="v" content="1.2.3.4"><p>IP: 27.1.2.3</p>)") << "27.1.2.3";
    QTest::newRow("longer runs of numbers are no address")
        << QByteArray("build 1.2.3.4.5, 11.2.3.4567, then 36.1.2.3") << "36.1.2.3";
    QTest::newRow("a number above 255 is no address") << QByteArray("300.1.2.3 or 59.1.2.3") << "59.1.2.3";
    QTest::newRow("the first of two") << QByteArray("10.0.0.7 behind 60.1.2.3") << "10.0.0.7";
    QTest::newRow("none") << QByteArray("<p>no address today</p>") << QString();
}

void TestAddressChoice::addressInPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    QCOMPARE(firstDottedAddress(page), address);
}

void TestAddressChoice::checkPage_data()
{
    QTest::addColumn<Serve>("serve");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("failure");

    const QByteArray filler(64 * 1024 - 8, ' ');
    QTest::newRow("plain answer") << Serve::Page << QByteArray("58.1.2.3") << "58.1.2.3" << QString();
    QTest::newRow("page") << Serve::Page << QByteArray("<body>Current IP Address: 14.1.2.3</body>") << "14.1.2.3"
                          << QString();
    QTest::newRow("64 KiB, the address last") << Serve::Page << filler + "58.1.2.3" << "58.1.2.3" << QString();
    // Each failure text holds %1, which checkPage fills with the checked URL.
    QTest::newRow("one byte over 64 KiB") << Serve::Page << filler + "58.1.2.3 " << QString()
                                          << "网页 %1 回答超过了 64 KiB，不像是查询地址的网页。";
    QTest::newRow("private address") << Serve::Page << QByteArray("192.168.1.5") << QString()
                                     << "网页 %1 给出的地址 192.168.1.5 不是公网地址。";
    QTest::newRow("no address") << Serve::Page << QByteArray("<p>busy</p>") << QString()
                                << "网页 %1 回答里没有 IPv4 地址。";
    // Only the start is fixed; the error detail after the bracket varies.
    QTest::newRow("not found") << Serve::NotFound << QByteArray() << QString() << "网页 %1 打不开（";
    // The "1 秒" matches the 1 s wait that checkPage passes to the check.
    QTest::newRow("no answer in time") << Serve::Silence << QByteArray() << QString() << "网页 %1 1 秒内没有回答。";
    QTest::newRow("nothing listens") << Serve::Nothing << QByteArray() << QString() << "网页 %1 打不开（";
}

void TestAddressChoice::checkPage()
{
    QFETCH(Serve, serve);
    QFETCH(QByteArray, page);
    QFETCH(QString, address);
    QFETCH(QString, failure);

    TestServer server;
    // Only the Nothing case leaves the test server out and uses a port where nothing listens.
    const QString url = QStringLiteral("http://%1/ip").arg(serve == Serve::Nothing ? closedHost() : server.host());
    if (serve == Serve::Page)
        server.serve("/ip", page, 200, "text/plain");
    else if (serve == Serve::Silence)
        server.refuseToAnswer("/ip", TestServer::NoAnswer::Silence);

    // A 1 s limit keeps the Silence row short and matches its expected message.
    const auto checked = checkNow(url, 1s);
    QVERIFY(checked);
    QCOMPARE(checked->address, address);
    if (failure.isEmpty())
        QCOMPARE(checked->failure, QString());
    else
        QVERIFY2(checked->failure.startsWith(QStringLiteral("查询公网地址没有成功：") + failure.arg(url)),
                 qPrintable(checked->failure));
}

// No widgets are involved, so a core application's event loop is enough for the server and the
// check.
QTEST_GUILESS_MAIN(TestAddressChoice)
#include "test_addresschoice.moc"
