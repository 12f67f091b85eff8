#include "ipupdate/provider/providerchoice.h"

#include <QtTest>

#include <optional>

using namespace ipupdate;

using Text = std::optional<QString>;
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(AddressFamily)

// The protocol, the address and the host name as the settings choose them, and the refusals
// that name the key to mend.
class TestProviderChoice : public QObject {
    Q_OBJECT

private slots:
    void chooses_data();
    void chooses();
    void family_data();
    void family();
    void hostname_data();
    void hostname();
    void dnsHost_data();
    void dnsHost();
    void dnsHostTips();
};

void TestProviderChoice::chooses_data()
{
    QTest::addColumn<Text>("protocol");
    QTest::addColumn<Text>("providerUrl");
    QTest::addColumn<Protocol>("chosen");
    QTest::addColumn<QString>("address");
    // A key that the refusal names; empty when the choice is accepted.
    QTest::addColumn<QString>("refusedKey");

    const QString update = QStringLiteral("https://members.example.net/nic/update");
    const QString builtIn = QStringLiteral("http://ddns.example.net/modify-new.htm");
    QTest::newRow("no protocol line: the form") << Text() << Text() << Protocol::Form << builtIn << QString();
    QTest::newRow("form") << Text(QStringLiteral("form")) << Text() << Protocol::Form << builtIn << QString();
    QTest::newRow("nicupdate") << Text(QStringLiteral("nicupdate")) << Text(update) << Protocol::NicUpdate << update << QString();
    QTest::newRow("nicupdate with blanks") << Text(QStringLiteral(" nicupdate ")) << Text(update) << Protocol::NicUpdate << update
                                           << QString();
    QTest::newRow("nicupdate without providerurl") << Text(QStringLiteral("nicupdate")) << Text() << Protocol::NicUpdate << QString()
                                                   << "providerurl";
    QTest::newRow("nicupdate with a refused address")
        << Text(QStringLiteral("nicupdate")) << Text(QStringLiteral("ftp://members.example.net/")) << Protocol::NicUpdate << QString() << "providerurl";
    QTest::newRow("another protocol") << Text(QStringLiteral("dyndns")) << Text(update) << Protocol::Form << QString() << "protocol";
    QTest::newRow("a DNS host in another case") << Text(QStringLiteral("Alidns")) << Text() << Protocol::Form << QString() << "protocol";
    QTest::newRow("another case") << Text(QStringLiteral("NicUpdate")) << Text(update) << Protocol::Form << QString() << "protocol";
    QTest::newRow("an empty protocol line") << Text(QStringLiteral("")) << Text() << Protocol::Form << QString() << "protocol";
}

void TestProviderChoice::chooses()
{
    QFETCH(Text, protocol);
    QFETCH(Text, providerUrl);
    QFETCH(Protocol, chosen);
    QFETCH(QString, address);
    QFETCH(QString, refusedKey);
    AccountSettings account{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw")};
    account.protocol = protocol;
    account.providerUrl = providerUrl;
    const ProviderChoice choice = chooseProvider(account, QUrl(QStringLiteral("http://ddns.example.net/modify-new.htm")));
    QCOMPARE(choice.protocol, chosen);
    QCOMPARE(choice.accepted(), refusedKey.isEmpty());
    QCOMPARE(choice.provider.address.toString(), address);
    if (!refusedKey.isEmpty()) {
        QVERIFY2(choice.refusal().contains(u' ' + refusedKey + u' ') || choice.refusal().contains(u' ' + refusedKey + u'='),
                 qPrintable(choice.refusal()));
        // The value that was refused is not repeated.
        if (protocol && !protocol->isEmpty() && refusedKey == QLatin1String("protocol"))
            QVERIFY(!choice.refusal().contains(*protocol));
    }
}

void TestProviderChoice::family_data()
{
    QTest::addColumn<Text>("protocol");
    QTest::addColumn<Text>("family");
    QTest::addColumn<AddressFamily>("chosen");
    // Refused, in words that name the family key.
    QTest::addColumn<bool>("refused");

    const Text form;
    const Text nicUpdate(QStringLiteral("nicupdate"));
    QTest::newRow("no family line") << form << Text() << AddressFamily::Ipv4 << false;
    QTest::newRow("ipv4") << nicUpdate << Text(QStringLiteral("ipv4")) << AddressFamily::Ipv4 << false;
    QTest::newRow("ipv6 with the form") << form << Text(QStringLiteral("ipv6")) << AddressFamily::Ipv6 << false;
    QTest::newRow("ipv6 with blanks") << nicUpdate << Text(QStringLiteral(" ipv6 ")) << AddressFamily::Ipv6 << false;
    QTest::newRow("both with the update protocol") << nicUpdate << Text(QStringLiteral("both")) << AddressFamily::Both
                                                   << false;
    QTest::newRow("both with a DNS host") << Text(QStringLiteral("cloudflare")) << Text(QStringLiteral("both"))
                                          << AddressFamily::Both << false;
    QTest::newRow("both with the form") << form << Text(QStringLiteral("both")) << AddressFamily::Both << true;
    QTest::newRow("another value") << nicUpdate << Text(QStringLiteral("IPv6")) << AddressFamily::Ipv4 << true;
    QTest::newRow("an empty family line") << nicUpdate << Text(QStringLiteral("")) << AddressFamily::Ipv4 << true;
}

void TestProviderChoice::family()
{
    QFETCH(Text, protocol);
    QFETCH(Text, family);
    QFETCH(AddressFamily, chosen);
    QFETCH(bool, refused);
    AccountSettings account{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw")};
    account.protocol = protocol;
    account.providerUrl = QStringLiteral("https://members.example.net/nic/update");
    account.family = family;
    account.hostname = QStringLiteral("home.example.org");
    const ProviderChoice choice = chooseProvider(account);
    QCOMPARE(choice.family, chosen);
    QVERIFY2(choice.accepted() == !refused, qPrintable(choice.refusal()));
    if (refused)
        QVERIFY2(choice.refusal().contains(QLatin1String(" family")), qPrintable(choice.refusal()));
}

void TestProviderChoice::hostname_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("updated");

    QTest::newRow("the account's domain") << "" << "myhost" << "dyn.example.net" << "myhost.dyn.example.net";
    QTest::newRow("a domain type with its own dot") << "" << "myhost" << ".dyn.example.net" << "myhost.dyn.example.net";
    QTest::newRow("no domain type") << "" << "myhost.example.org" << "" << "myhost.example.org";
    QTest::newRow("the hostname key") << "home.example.org" << "myhost" << "dyn.example.net" << "home.example.org";
    QTest::newRow("a hostname of blanks") << "  " << "myhost" << "dyn.example.net" << "myhost.dyn.example.net";
}

void TestProviderChoice::hostname()
{
    QFETCH(QString, hostname);
    QFETCH(QString, username);
    QFETCH(QString, domain);
    QFETCH(QString, updated);
    QCOMPARE(hostnameToUpdate(hostname, username, domain), updated);
}

// A DNS host by its own name: the host name it needs, the zone that must hold it, the TTL of a
// record it creates and an API address that keeps the secret encrypted on the way.
void TestProviderChoice::dnsHost_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<Text>("hostname");
    QTest::addColumn<Text>("zone");
    QTest::addColumn<Text>("ttl");
    QTest::addColumn<Text>("providerUrl");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("chosenTtl");
    // The keys that the refusal names; empty when the choice is accepted.
    QTest::addColumn<QStringList>("refusedKeys");

    const Text home(QStringLiteral("home.example.com.cn"));
    const QStringList none;
    QTest::newRow("alidns at its own address")
        << "alidns" << home << Text() << Text() << Text() << "https://alidns.aliyuncs.com/" << 600 << none;
    QTest::newRow("dnspod at its own address")
        << "dnspod" << home << Text() << Text() << Text() << "https://dnspod.tencentcloudapi.com/" << 600 << none;
    QTest::newRow("cloudflare with a zone and a ttl")
        << "cloudflare" << home << Text(QStringLiteral("example.com.cn")) << Text(QStringLiteral(" 120 "))
        << Text() << "https://api.cloudflare.com/client/v4" << 120 << none;
    QTest::newRow("another https address")
        << "alidns" << home << Text() << Text() << Text(QStringLiteral("https://proxy.example.net/alidns/"))
        << "https://proxy.example.net/alidns/" << 600 << none;
    QTest::newRow("http to a loopback stand-in")
        << "dnspod" << home << Text() << Text() << Text(QStringLiteral("http://127.0.0.1:8053/"))
        << "http://127.0.0.1:8053/" << 600 << none;
    QTest::newRow("http to localhost")
        << "dnspod" << home << Text() << Text() << Text(QStringLiteral("http://localhost:8053/"))
        << "http://localhost:8053/" << 600 << none;
    QTest::newRow("http across the network")
        << "cloudflare" << home << Text() << Text() << Text(QStringLiteral("http://api.example.net/"))
        << QString() << 600 << QStringList{"providerurl"};
    QTest::newRow("no web address") << "alidns" << home << Text() << Text() << Text(QStringLiteral("ftp://a.example/"))
                                    << QString() << 600 << QStringList{"providerurl"};
    QTest::newRow("no hostname line") << "alidns" << Text() << Text() << Text() << Text() << QString() << 600
                                      << QStringList{"hostname"};
    QTest::newRow("a hostname of blanks") << "dnspod" << Text(QStringLiteral("  ")) << Text() << Text() << Text()
                                          << QString() << 600 << QStringList{"hostname"};
    QTest::newRow("a hostname outside the zone")
        << "cloudflare" << home << Text(QStringLiteral("example.org")) << Text() << Text() << QString() << 600
        << QStringList{"hostname", "zone"};
    QTest::newRow("a public suffix alone") << "alidns" << Text(QStringLiteral("com.cn")) << Text() << Text() << Text()
                                           << QString() << 600 << QStringList{"hostname", "zone"};
    QTest::newRow("a ttl of words") << "alidns" << home << Text() << Text(QStringLiteral("ten")) << Text() << QString()
                                    << 600 << QStringList{"ttl"};
    QTest::newRow("a ttl of nought") << "alidns" << home << Text() << Text(QStringLiteral("0")) << Text() << QString()
                                     << 600 << QStringList{"ttl"};
}

void TestProviderChoice::dnsHost()
{
    QFETCH(QString, protocol);
    QFETCH(Text, hostname);
    QFETCH(Text, zone);
    QFETCH(Text, ttl);
    QFETCH(Text, providerUrl);
    QFETCH(QString, address);
    QFETCH(int, chosenTtl);
    QFETCH(QStringList, refusedKeys);
    // A key id with a colon is no trouble for the hosts' signed requests.
    AccountSettings account{QStringLiteral("LTAI:key"), QString(), QStringLiteral("secret")};
    account.protocol = protocol;
    account.hostname = hostname;
    account.zone = zone;
    account.ttl = ttl;
    account.providerUrl = providerUrl;
    const ProviderChoice choice = chooseProvider(account);
    QCOMPARE(choice.protocol, Protocol::DnsHost);
    QCOMPARE(choice.dnsHost, protocol);
    QCOMPARE(choice.accepted(), refusedKeys.isEmpty());
    QCOMPARE(choice.provider.address.toString(), address);
    if (choice.accepted()) {
        QCOMPARE(choice.ttl, chosenTtl);
        QCOMPARE(choice.zone, zone.value_or(QString()).trimmed());
        QCOMPARE(choice.hostname, hostname->trimmed());
        return;
    }
    for (const QString &key : std::as_const(refusedKeys))
        QVERIFY2(choice.refusal().contains(u' ' + key + u' ') || choice.refusal().contains(u' ' + key + u'='),
                 qPrintable(choice.refusal()));
    QVERIFY2(choice.refusal().endsWith(QStringLiteral("提交。")), qPrintable(choice.refusal()));
}

// The account's fields named as each host names them; none for the protocols that name their own.
void TestProviderChoice::dnsHostTips()
{
    AccountSettings account{QStringLiteral("id"), QString(), QStringLiteral("secret")};
    account.hostname = QStringLiteral("home.example.org");
    const auto tips = [&account](const QString &protocol) {
        account.protocol = protocol;
        const ProviderChoice choice = chooseProvider(account);
        return std::pair(usernameTip(choice), passwordTip(choice));
    };
    QVERIFY(tips(QStringLiteral("alidns")).first.contains(QLatin1String("AccessKey ID")));
    QVERIFY(tips(QStringLiteral("alidns")).second.contains(QLatin1String("AccessKey Secret")));
    QVERIFY(tips(QStringLiteral("dnspod")).first.contains(QLatin1String("SecretId")));
    QVERIFY(tips(QStringLiteral("dnspod")).second.contains(QLatin1String("SecretKey")));
    QVERIFY(tips(QStringLiteral("cloudflare")).first.contains(QStringLiteral("留空")));
    QVERIFY(tips(QStringLiteral("cloudflare")).second.contains(QStringLiteral("API 令牌")));
    QCOMPARE(tips(QStringLiteral("form")), std::pair(QString(), QString()));
}

QTEST_GUILESS_MAIN(TestProviderChoice)
#include "test_providerchoice.moc"
