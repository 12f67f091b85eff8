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
    const ProviderChoice choice = chooseProvider(account);
    QCOMPARE(choice.family, chosen);
    QCOMPARE(choice.accepted(), !refused);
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

QTEST_GUILESS_MAIN(TestProviderChoice)
#include "test_providerchoice.moc"
