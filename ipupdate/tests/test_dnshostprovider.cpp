#include "dnshostserver.h"
#include "testcertificates.h"

#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/update/dnshostprovider.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// send always offers these credentials. A Hosts given another held secret refuses them, which is
// how refusedCredentials gets its refusals, and that test also checks that neither string leaks
// into the answer.
const QString keyId = QStringLiteral("LTAI5tKeyIdOfUser");
const QString secret = QStringLiteral("s3cretKeyOfUser");

// One stand-in of each host, each behind its own https server on loopback.
struct Hosts {
    explicit Hosts(const TestCertificates &certificates, const QString &heldSecret = secret)
        : alidnsServer(certificates.trusted()),
          dnspodServer(certificates.trusted()),
          cloudflareServer(certificates.trusted()),
          alidns(keyId, heldSecret),
          dnspod(keyId, heldSecret),
          cloudflare(heldSecret)
    {
        serveHost(alidnsServer, alidns);
        serveHost(dnspodServer, dnspod);
        serveHost(cloudflareServer, cloudflare);
    }

    standin::Zone &zone(const QString &protocol)
    {
        // Any protocol other than alidns or dnspod falls through to cloudflare's zone, so a
        // misspelled protocol reads cloudflare's records.
        return protocol == QLatin1String("alidns") ? alidns.zone : protocol == QLatin1String("dnspod") ? dnspod.zone : cloudflare.zone;
    }
    // The providerurl line that reaches the host's stand-in.
    QString address(const QString &protocol) const
    {
        // alidns and dnspod are reached at the server root with a trailing slash, for example
        // origin plus "/". cloudflare is reached at origin plus "/client/v4" with no trailing
        // slash.
        if (protocol == QLatin1String("alidns"))
            return QString::fromLatin1(alidnsServer.origin() + '/');
        if (protocol == QLatin1String("dnspod"))
            return QString::fromLatin1(dnspodServer.origin() + '/');
        return QString::fromLatin1(cloudflareServer.origin() + "/client/v4");
    }

    TestServer alidnsServer;
    TestServer dnspodServer;
    TestServer cloudflareServer;
    standin::Alidns alidns;
    standin::Dnspod dnspod;
    standin::Cloudflare cloudflare;
};

// What one send through the kind gave: its answer, and what it said on the way.
struct Sent {
    // answer is the first answered emission. submitted counts submitted emissions.
    // awaitedWhileSending is awaitingAnswer() read right after send() returns.
    UpdateAnswer answer;
    int submitted = 0;
    bool awaitedWhileSending = false;
};

// Any setup failure goes through qFatal, which aborts the whole test run rather than failing one
// row. An empty ipv6 leaves only the A record to update.
Sent send(Hosts &hosts, const QString &protocol, const QString &ipv4, const QString &ipv6 = {})
{
    AccountSettings account{keyId, QString(), secret};
    account.protocol = protocol;
    account.hostname = QStringLiteral("home.example.com");
    account.providerUrl = hosts.address(protocol);
    account.ttl = QStringLiteral("300");
    // A refused choice aborts with its refusal text. The test relies on every protocol being
    // accepted with this hostname and providerUrl.
    const ProviderChoice choice = chooseProvider(account);
    if (!choice.accepted())
        qFatal("%s", qPrintable(choice.refusal()));
    DnsHostProvider kind(choice);
    // The spies are made before prepare(), so a readied emitted during prepare() is still counted.
    QSignalSpy readied(&kind, &ProviderKind::readied);
    QSignalSpy submitted(&kind, &ProviderKind::submitted);
    QSignalSpy answered(&kind, &ProviderKind::answered);
    kind.prepare(choice.provider);
    // If ready() is false, the short-circuit skips the wait and the run aborts at once. Otherwise
    // readied must arrive within 5 seconds.
    if (!kind.ready() || !readied.wait(5000))
        qFatal("the kind did not get ready");
    // The deadline is 20 seconds from now, matching the 20-second wait for answered below.
    kind.send({keyId, {}, secret, ipv4, ipv6, choice.hostname}, std::chrono::steady_clock::now() + 20s);
    Sent sent;
    // This is read before answered.wait() spins the event loop, so it shows the provider is
    // already waiting when send() returns.
    sent.awaitedWhileSending = kind.awaitingAnswer();
    if (!answered.wait(20000))
        qFatal("no answer");
    // The first argument of the first answered emission, carried as a QVariant holding
    // UpdateAnswer.
    sent.answer = answered.first().first().value<UpdateAnswer>();
    sent.submitted = int(submitted.size());
    return sent;
}

} // namespace

// The DNS hosts as a provider of the update run, over the program's own HTTPS client to stand-in
// hosts on loopback that check every signature.
class TestDnsHostProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void records_data();
    void records();
    void bothFamilies_data();
    void bothFamilies();
    void refusedCredentials_data();
    void refusedCredentials();

private:
    // Built in initTestCase rather than the constructor, so a certificate failure can be reported
    // there through QVERIFY2.
    std::optional<TestCertificates> m_certificates;
};

void TestDnsHostProvider::initTestCase()
{
    m_certificates.emplace();
    // Any certificate error aborts the test case with its text.
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    // The client trusts the system's authorities and, as any OpenSSL program, this file's.
    qputenv("SSL_CERT_FILE", m_certificates->authorityFile().toLocal8Bit());
    // Proxies are cleared in both spellings, so requests to the loopback servers go straight to
    // them.
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    qunsetenv("all_proxy");
    qunsetenv("ALL_PROXY");
}

void TestDnsHostProvider::records_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QList<standin::Record>>("before");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("reason");
    // The A records' values at the host afterwards.
    QTest::addColumn<QStringList>("after");

    const standin::Record old{"7", "home.example.com", "A", "1.1.1.1", 120, "default", false, {}};
    const standin::Record same{"7", "home.example.com", "A", "2.2.2.2", 120, "default", false, {}};
    const standin::Record second{"8", "home.example.com", "A", "3.3.3.3", 600, "default", false, {}};
    // Each of the three protocols gets the same four rows.
    for (const QString protocol : {"alidns", "dnspod", "cloudflare"}) {
        const QByteArray p = protocol.toLatin1();
        QTest::newRow(p + " unchanged") << protocol << QList<standin::Record>{same} << true << int(NicRule::None)
                                        << "更新成功：home.example.com 的 A 记录已是 2.2.2.2，没有改动。" << QString()
                                        << QStringList{"2.2.2.2"};
        // An empty zone gets a new A record, with the TTL 300 taken from account.ttl.
        QTest::newRow(p + " created") << protocol << QList<standin::Record>{} << true << int(NicRule::None)
                                      << "更新成功：已新建 home.example.com 的 A 记录 2.2.2.2（TTL 300）。" << QString()
                                      << QStringList{"2.2.2.2"};
        QTest::newRow(p + " changed") << protocol << QList<standin::Record>{old} << true << int(NicRule::None)
                                      << "更新成功：home.example.com 的 A 记录已改为 2.2.2.2。" << QString()
                                      << QStringList{"2.2.2.2"};
        QTest::newRow(p + " several") << protocol << QList<standin::Record>{old, second} << false
                                      << int(NicRule::Stop) << "更新没有成功：home.example.com 有 2 条 A 记录"
                                      << "several" << QStringList{"1.1.1.1", "3.3.3.3"};
    }
}

void TestDnsHostProvider::records()
{
    QFETCH(QString, protocol);
    QFETCH(QList<standin::Record>, before);
    QFETCH(bool, succeeded);
    QFETCH(int, rule);
    QFETCH(QString, words);
    QFETCH(QString, reason);
    QFETCH(QStringList, after);
    // A fresh Hosts for every row, so each zone holds exactly the row's before records.
    Hosts hosts(*m_certificates);
    hosts.zone(protocol).records = before;

    const Sent sent = send(hosts, protocol, QStringLiteral("2.2.2.2"));
    // One ipv4-only send gives exactly one submitted emission.
    QCOMPARE(sent.submitted, 1);
    QVERIFY(sent.awaitedWhileSending);
    QCOMPARE(sent.answer.succeeded, succeeded);
    // The message is only checked by prefix, because the several message goes on past the count of
    // records.
    QVERIFY2(sent.answer.message.startsWith(words), qPrintable(sent.answer.message));
    QCOMPARE(int(sent.answer.rule), rule);
    QCOMPARE(sent.answer.reason, reason);
    QStringList values;
    // after is compared in order, so the zone's matching must keep the records' stored order.
    for (const standin::Record &record : hosts.zone(protocol).matching(QStringLiteral("home.example.com"), QStringLiteral("A")))
        values += record.value;
    QCOMPARE(values, after);
}

void TestDnsHostProvider::bothFamilies_data()
{
    QTest::addColumn<QString>("protocol");
    for (const char *protocol : {"alidns", "dnspod", "cloudflare"})
        QTest::newRow(protocol) << QString::fromLatin1(protocol);
}

// Both records in one send, each on its own, in one answer: a success only when both are, with a
// line for each.
void TestDnsHostProvider::bothFamilies()
{
    QFETCH(QString, protocol);
    Hosts hosts(*m_certificates);
    // The A record already holds the sent address, TTL 600, and no AAAA record exists yet.
    hosts.zone(protocol).records = {{"7", "home.example.com", "A", "2.2.2.2", 600, "default", false, {}}};

    const Sent sent = send(hosts, protocol, QStringLiteral("2.2.2.2"), QStringLiteral("2001:db8::2"));
    QVERIFY(sent.answer.succeeded);
    // One line for each family, A first and then AAAA, joined by a newline. Only the first line
    // carries the success prefix.
    QCOMPARE(sent.answer.message, QStringLiteral("更新成功：home.example.com 的 A 记录已是 2.2.2.2，没有改动。\n"
                                                 "已新建 home.example.com 的 AAAA 记录 2001:db8::2（TTL 300）。"));
    QCOMPARE(hosts.zone(protocol).matching(QStringLiteral("home.example.com"), QStringLiteral("AAAA")).size(), 1);

    // Two A records: the A line fails and stops the sends, the AAAA one is kept, and the whole fails.
    hosts.zone(protocol).records += {"8", "home.example.com", "A", "3.3.3.3", 600, "default", false, {}};
    // The same hosts again: the AAAA record now already holds 2001:db8::2, and A has two records.
    const Sent mixed = send(hosts, protocol, QStringLiteral("2.2.2.2"), QStringLiteral("2001:db8::2"));
    QVERIFY(!mixed.answer.succeeded);
    QCOMPARE(int(mixed.answer.rule), int(NicRule::Stop));
    QVERIFY2(mixed.answer.message.startsWith(QStringLiteral("更新没有成功：")), qPrintable(mixed.answer.message));
    // Exactly one newline means two lines, so the AAAA line is still reported after the A line
    // fails.
    QCOMPARE(mixed.answer.message.count(u'\n'), 1);
}

void TestDnsHostProvider::refusedCredentials_data()
{
    // Reuses the one-column protocol rows.
    bothFamilies_data();
}

// A host that holds another secret refuses every request: the sends stop, and neither the key id
// nor the secret reaches the user's words or the record.
void TestDnsHostProvider::refusedCredentials()
{
    QFETCH(QString, protocol);
    Hosts hosts(*m_certificates, QStringLiteral("another"));
    const Sent sent = send(hosts, protocol, QStringLiteral("2.2.2.2"), QStringLiteral("2001:db8::2"));
    QVERIFY(!sent.answer.succeeded);
    QCOMPARE(int(sent.answer.rule), int(NicRule::Stop));
    QVERIFY2(sent.answer.message.startsWith(QStringLiteral("更新没有成功：")), qPrintable(sent.answer.message));
    // The refusal still gives a non-empty reason, and that reason is then checked for leaked
    // credentials.
    QVERIFY(!sent.answer.reason.isEmpty());
    for (const QString &piece : {keyId, secret}) {
        QVERIFY2(!sent.answer.message.contains(piece), qPrintable(sent.answer.message));
        QVERIFY(!sent.answer.reason.contains(piece));
    }
    // A refused send creates nothing, neither A nor AAAA.
    QVERIFY(hosts.zone(protocol).records.isEmpty());
}

// GUI-less main: only a core application, which is enough for networking and signal spies.
QTEST_GUILESS_MAIN(TestDnsHostProvider)
#include "test_dnshostprovider.moc"
