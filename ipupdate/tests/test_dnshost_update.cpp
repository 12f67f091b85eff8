/*
 * Drives DnsUpdate end to end for each protocol. run() gives it a send function that logs each
 * request and delivers the chosen answer from a zero-delay timer, then waits on the finished
 * signal for the results. The standin hosts in Hosts keep records in a Zone, log each action and
 * check every signature, so tests inspect both the results and the zone left behind. Tables cover
 * unchanged, created, changed and ambiguous records. Other tests cover two families in one run,
 * the Cloudflare zone lookup, a refused key, a timeout and settings that are refused before
 * anything is sent.
 */
#include "dnshoststandins.h"

#include "ipupdate/provider/dnshost/dnsupdate.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace ipupdate;

// Whole updates against stand-in hosts that hold records and check every signature: each
// answer comes later from the event loop, as a real client's does.
class TestDnshostUpdate : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void bothFamilies();
    void cloudflareZoneOnce();
    void refusedKey();
    void noAnswer();
    void settingsRefused();
};

namespace {

// The same credentials configure both DnsUpdate and each host, so signatures match unless a test
// gives the host another secret.
const QString keyId = QStringLiteral("LTAI5tKeyIdOfUser");
const QString secret = QStringLiteral("s3cretKeyOfUser");

using Answer = std::function<HttpReply(const HttpRequest &)>;

// Holds what one update emitted with finished, and every request it handed to the send function,
// in sending order.
struct Run {
    QList<DnsResult> results;
    QList<HttpRequest> requests;
};

// Runs one update to completion and returns its results and requests. Nonces are numbered from
// nonce-1 afresh in each run. zone fills the DnsSettings field after the hostname and is empty
// unless a test sets it.
Run run(const QString &protocol, const Answer &answer, const QList<DnsTarget> &targets, const QString &zone = {})
{
    Run done;
    DnsUpdate update([&done, answer](const HttpRequest &request, std::function<void(const HttpReply &)> reply) {
        done.requests += request;
        // answer, request and reply are captured by value because the timer fires after send has
        // returned, when the enclosing call's arguments are gone.
        QTimer::singleShot(0, [answer, request, reply] { reply(answer(request)); });
    });
    int nonce = 0;
    update.setNonces([&nonce] { return QStringLiteral("nonce-%1").arg(++nonce); });
    QSignalSpy finished(&update, &DnsUpdate::finished);
    DnsSettings settings{protocol, {}, QStringLiteral("home.example.com"), zone, keyId, secret, 300};
    update.start(settings, targets);
    // QSignalSpy::wait spins the event loop, which is what delivers the replies. An update that
    // never emits finished aborts the whole test program after five seconds.
    if (!finished.wait(5000))
        qFatal("the update did not finish");
    // The first emission's first argument carries the list of results.
    done.results = finished.first().first().value<QList<DnsResult>>();
    return done;
}

// One stand-in of each host, with the records of a table row.
struct Hosts {
    standin::Alidns alidns{keyId, secret};
    standin::Dnspod dnspod{keyId, secret};
    standin::Cloudflare cloudflare{secret};

    // Any protocol other than alidns or dnspod maps to the Cloudflare host.
    standin::Zone &zone(const QString &protocol)
    {
        return protocol == QStringLiteral("alidns") ? alidns.zone
               : protocol == QStringLiteral("dnspod") ? dnspod.zone
                                                      : cloudflare.zone;
    }
    // The lambdas capture this, so a Hosts must outlive every update that uses its answer; each
    // test keeps its Hosts on the stack around the run.
    Answer answer(const QString &protocol)
    {
        if (protocol == QStringLiteral("alidns"))
            return [this](const HttpRequest &r) { return alidns.answer(r); };
        if (protocol == QStringLiteral("dnspod"))
            return [this](const HttpRequest &r) { return dnspod.answer(r); };
        return [this](const HttpRequest &r) { return cloudflare.answer(r); };
    }
};

} // namespace

void TestDnshostUpdate::records_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QList<standin::Record>>("before");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QList<standin::Record>>("after");

    // old differs from the target in its value only, and it carries a line, a proxied flag and a
    // comment. The changed row then shows that the update rewrites the value alone.
    const standin::Record old{"7", "home.example.com", "A", "1.1.1.1", 120, "telecom", true, "office"};
    standin::Record changed = old;
    changed.value = "2.2.2.2";
    const standin::Record same{"7", "home.example.com", "A", "2.2.2.2", 120, "telecom", true, "office"};
    // With only an AAAA record there is no A record, so the update creates one beside it. The
    // created row's id is never compared.
    const standin::Record sixOnly{"5", "home.example.com", "AAAA", "2001:db8::1", 600, "default", false, {}};
    const standin::Record second{"8", "home.example.com", "A", "3.3.3.3", 600, "default", false, {}};

    // Each host gets the same four rows. The same value gives Unchanged, no A record gives
    // Created, and one A record gives Changed. Two A records give a failure with NicRule::Stop and
    // leave both as they were.
    for (const QString protocol : {"alidns", "dnspod", "cloudflare"}) {
        const QByteArray p = protocol.toLatin1();
        // Each host's own default line and TTL for a record the update creates.
        const QString line = protocol == "alidns" ? "default" : protocol == "dnspod" ? "默认" : "";
        const standin::Record created{"1000", "home.example.com", "A", "2.2.2.2", 300, line, false, {}};
        QTest::newRow(p + " unchanged") << protocol << QList<standin::Record>{same} << true
                                        << int(DnsResult::Change::Unchanged) << int(NicRule::None) << "没有改动"
                                        << QList<standin::Record>{same};
        QTest::newRow(p + " created beside another type")
            << protocol << QList<standin::Record>{sixOnly} << true << int(DnsResult::Change::Created)
            << int(NicRule::None) << "已新建" << QList<standin::Record>{sixOnly, created};
        QTest::newRow(p + " changed, the rest kept") << protocol << QList<standin::Record>{old} << true
                                                     << int(DnsResult::Change::Changed) << int(NicRule::None)
                                                     << "已改为 2.2.2.2" << QList<standin::Record>{changed};
        QTest::newRow(p + " several") << protocol << QList<standin::Record>{old, second} << false
                                      << int(DnsResult::Change::None) << int(NicRule::Stop) << "有 2 条 A 记录"
                                      << QList<standin::Record>{old, second};
    }
}

void TestDnshostUpdate::records()
{
    QFETCH(QString, protocol);
    QFETCH(QList<standin::Record>, before);
    QFETCH(bool, succeeded);
    QFETCH(int, change);
    QFETCH(int, rule);
    QFETCH(QString, words);
    QFETCH(QList<standin::Record>, after);

    Hosts hosts;
    hosts.zone(protocol).records = before;
    // Only the A family is requested, so exactly one result must come back.
    const Run done = run(protocol, hosts.answer(protocol), {{"A", "2.2.2.2"}});

    QCOMPARE(done.results.size(), 1);
    const DnsResult &result = done.results.first();
    QVERIFY2(result.message.contains(words), qPrintable(result.message));
    QCOMPARE(result.succeeded, succeeded);
    QCOMPARE(int(result.change), change);
    QCOMPARE(int(result.rule), rule);

    const QList<standin::Record> &records = hosts.zone(protocol).records;
    QCOMPARE(records.size(), after.size());
    // Records are compared field by field in zone order, with ids and names left out.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].value, after[i].value);
        QCOMPARE(records[i].type, after[i].type);
        QCOMPARE(records[i].ttl, after[i].ttl);
        QCOMPARE(records[i].proxied, after[i].proxied);
        QCOMPARE(records[i].comment, after[i].comment);
        // Lines are compared only for the hosts other than Cloudflare.
        if (protocol != "cloudflare")
            QCOMPARE(records[i].line, after[i].line);
    }
}

void TestDnshostUpdate::bothFamilies()
{
    Hosts hosts;
    hosts.dnspod.zone.records = {{"7", "home.example.com", "A", "1.1.1.1", 600, "默认", false, {}}};
    // No AAAA record: DNSPod answers the listing with NoDataOfRecord, which is "none".
    const Run done = run("dnspod", hosts.answer("dnspod"), {{"A", "2.2.2.2"}, {"AAAA", "2001:db8::2"}});

    QCOMPARE(done.results.size(), 2);
    QCOMPARE(done.results[0].type, QStringLiteral("A"));
    QCOMPARE(int(done.results[0].change), int(DnsResult::Change::Changed));
    QCOMPARE(done.results[1].type, QStringLiteral("AAAA"));
    QCOMPARE(int(done.results[1].change), int(DnsResult::Change::Created));
    // The log shows the families run one after the other, each listing before it writes. The AAAA
    // listing's empty answer leads to a create rather than a failure.
    QCOMPARE(hosts.dnspod.zone.actions,
             (QStringList{"DescribeRecordList", "ModifyRecord", "DescribeRecordList", "CreateRecord"}));
    QCOMPARE(hosts.dnspod.zone.matching("home.example.com", "AAAA").first().value, QStringLiteral("2001:db8::2"));
}

void TestDnshostUpdate::cloudflareZoneOnce()
{
    Hosts hosts;
    const Run done = run("cloudflare", hosts.answer("cloudflare"), {{"A", "2.2.2.2"}, {"AAAA", "2001:db8::2"}});
    QVERIFY(done.results[0].succeeded && done.results[1].succeeded);
    const QString records = "zones/" + hosts.cloudflare.zone.zoneId + "/dns_records";
    // The zone is looked up once and its id is reused in both families' record paths; the zone
    // starts empty, so each family lists and then creates.
    QCOMPARE(hosts.cloudflare.zone.actions,
             (QStringList{"GET zones", "GET " + records, "POST " + records, "GET " + records, "POST " + records}));

    // A zone that is not on the account stops the sends and is named.
    Hosts other;
    // The host's zone becomes example.net, so the lookup for example.com finds nothing.
    other.cloudflare.zone.zone = QStringLiteral("example.net");
    const Run missing = run("cloudflare", other.answer("cloudflare"), {{"A", "2.2.2.2"}});
    QCOMPARE(int(missing.results[0].rule), int(NicRule::Stop));
    QVERIFY2(missing.results[0].message.contains("example.com"), qPrintable(missing.results[0].message));
}

void TestDnshostUpdate::refusedKey()
{
    for (const QString protocol : {"alidns", "dnspod", "cloudflare"}) {
        // The host holds another secret: every signature fails, and the host echoes what it can.
        Hosts hosts;
        // Reassigning replaces the default hosts with ones holding another secret, so every
        // signature or token the update sends is refused.
        hosts.alidns = standin::Alidns(keyId, "another");
        hosts.dnspod = standin::Dnspod(keyId, "another");
        hosts.cloudflare = standin::Cloudflare("another");
        const Run done = run(protocol, hosts.answer(protocol), {{"A", "2.2.2.2"}, {"AAAA", "2001:db8::2"}});

        QCOMPARE(done.results.size(), 2);
        for (const DnsResult &result : done.results) {
            QVERIFY(!result.succeeded);
            QCOMPARE(int(result.rule), int(NicRule::Stop));
            // Neither the message nor the reason may echo the secret, the key id or a string to
            // sign that the host sent back.
            for (const QString &piece : {secret, keyId, QStringLiteral("string to sign")})
                QVERIFY2(!result.message.contains(piece) && !result.reason.contains(piece), qPrintable(result.message));
        }
        // After the host's stop, the second family is not sent.
        QCOMPARE(done.requests.size(), 1);
    }
}

void TestDnshostUpdate::noAnswer()
{
    const Answer timedOut = [](const HttpRequest &request) {
        HttpReply reply;
        reply.outcome = HttpReply::Outcome::TimedOut;
        // A client's detail might name the address; the signed one never reaches the user.
        reply.detail = QStringLiteral("no answer from %1 within 30 s").arg(request.url.toString());
        return reply;
    };
    // The detail embeds the signed URL, so the message check below depends on how the update
    // rewrites that detail.
    const Run done = run("alidns", timedOut, {{"A", "2.2.2.2"}});
    const DnsResult &result = done.results.first();
    QVERIFY(!result.succeeded);
    // Unlike a refused key, a timeout carries no stop rule; it is reported with the reason timeout
    // and keeps the client's wording in the message.
    QCOMPARE(int(result.rule), int(NicRule::None));
    QCOMPARE(result.reason, QStringLiteral("timeout"));
    QVERIFY2(result.message.contains("within 30 s"), qPrintable(result.message));
    // The sent signature must be non-empty, or the absence check below would prove nothing.
    const QString signature = QUrlQuery(done.requests.first().url).queryItemValue("Signature", QUrl::FullyEncoded);
    QVERIFY(!signature.isEmpty());
    QVERIFY2(!result.message.contains(keyId) && !result.message.contains(signature), qPrintable(result.message));
}

void TestDnshostUpdate::settingsRefused()
{
    // Any send aborts the test program, so both settings below must be refused before the first
    // request.
    const Answer never = [](const HttpRequest &) -> HttpReply { qFatal("nothing may be sent"); };
    // A zone that the hostname does not fall under is refused with a stop and a message that
    // mentions the zone.
    const Run outside = run("alidns", never, {{"A", "2.2.2.2"}}, "example.org");
    QVERIFY(outside.results.first().message.contains("zone"));
    QCOMPARE(int(outside.results.first().rule), int(NicRule::Stop));
    // An unknown protocol still yields one result for each target, and the last one names the
    // protocol.
    const Run unknown = run("nosuchhost", never, {{"A", "2.2.2.2"}, {"AAAA", "2001:db8::2"}});
    QCOMPARE(unknown.results.size(), 2);
    QVERIFY(unknown.results.last().message.contains("nosuchhost"));
}

QTEST_GUILESS_MAIN(TestDnshostUpdate)
#include "test_dnshost_update.moc"
