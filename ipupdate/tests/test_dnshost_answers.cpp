/*
 * Exercises the pure parts of the DNS-host providers without any network. names() checks how
 * dnsNameFrom splits a hostname into ASCII hostname, zone and record, or that its refusal names
 * the offending inputs. plans() checks what planFor decides from a listing of records and the
 * wanted address. answers() builds an HttpReply by hand, lets the named host read it for one step,
 * then turns any fault into a verdict with verdictOf against a fixed send time.
 * hiddenCredentials() checks how withoutCredentials masks secret pieces.
 */
#include "ipupdate/provider/dnshost/dnsanswer.h"
#include "ipupdate/provider/dnshost/dnshosts.h"
#include "ipupdate/provider/dnshost/dnsname.h"
#include "ipupdate/provider/dnshost/dnsplan.h"

#include <QtTest>
#include <QTimeZone>

using namespace ipupdate;

// The names of record and zone, the choice between change and create, and what the hosts'
// answers mean for the user and the unattended sends, never with a credential in the words.
class TestDnshostAnswers : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void plans_data();
    void plans();
    void answers_data();
    void answers();
    void hiddenCredentials_data();
    void hiddenCredentials();
};

void TestDnshostAnswers::names_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("zoneName");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("refusalNames"); // keys that the refusal must name; empty when none

    // With no zone given, the zone comes from the public-suffix list: com.cn counts as one suffix,
    // so the zone is example.com.cn and the record is whatever lies before it.
    QTest::newRow("zone by the suffix list") << "home.example.com.cn" << "" << "home.example.com.cn" << "example.com.cn"
                                             << "home" << QStringList();
    QTest::newRow("deeper record") << "a.b.example.com" << "" << "a.b.example.com" << "example.com" << "a.b" << QStringList();
    // Letter case and a trailing dot are dropped, and a hostname equal to its zone gets the record
    // "@".
    QTest::newRow("zone itself is @") << "Example.COM." << "" << "example.com" << "example.com" << "@" << QStringList();
    // A given zone overrides the suffix list, which leaves the single label "a" as the record.
    QTest::newRow("zone given") << "a.b.example.com" << "b.example.com" << "a.b.example.com" << "b.example.com" << "a"
                                << QStringList();
    // Non-ASCII labels come back in their ACE form for the hostname, the zone and the record
    // alike.
    QTest::newRow("chinese by punycode") << "主页.例子.中国" << "" << "xn--tiqp32p.xn--fsqu00a.xn--fiqs8s"
                                         << "xn--fsqu00a.xn--fiqs8s" << "xn--tiqp32p" << QStringList();
    // For a hostname outside the given zone, the refusal names both keys and both values.
    QTest::newRow("outside the zone") << "home.example.org" << "example.com" << "" << "" << ""
                                      << QStringList{"hostname", "zone", "home.example.org", "example.com"};
    // Containment is by whole labels: "badexample.com" ends with the zone's text but is still
    // refused.
    QTest::newRow("suffix of a label is not inside") << "badexample.com" << "example.com" << "" << "" << ""
                                                     << QStringList{"hostname", "zone"};
    // A hostname made only of spaces counts as missing.
    QTest::newRow("missing hostname") << "  " << "example.com" << "" << "" << "" << QStringList{"hostname"};
    // A bare public suffix leaves no zone to find, so the refusal names "zone".
    QTest::newRow("a public suffix alone") << "com.cn" << "" << "" << "" << "" << QStringList{"zone"};
}

void TestDnshostAnswers::names()
{
    QFETCH(QString, hostname);
    QFETCH(QString, zone);
    QFETCH(QString, ascii);
    QFETCH(QString, zoneName);
    QFETCH(QString, record);
    QFETCH(QStringList, refusalNames);

    const DnsNaming naming = dnsNameFrom(hostname, zone);
    // A naming is ok exactly when the row expects no refusal words, and each expected word must
    // appear somewhere in the refusal text.
    QCOMPARE(naming.ok(), refusalNames.isEmpty());
    for (const QString &name : refusalNames)
        QVERIFY2(naming.refusal.contains(name), qPrintable(naming.refusal));
    if (naming.ok()) {
        QCOMPARE(naming.name.hostname, ascii);
        QCOMPARE(naming.name.zone, zoneName);
        QCOMPARE(naming.name.record, record);
    }
}

void TestDnshostAnswers::plans_data()
{
    QTest::addColumn<QList<DnsRecord>>("listing");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");

    // Records are built positionally with the id and the address first; the plan is judged only on
    // its kind, the chosen id and the count.
    const DnsRecord one{"7", "1.2.3.4", 600, "default", true};
    const DnsRecord other{"8", "5.6.7.8", 600, "default", false};
    // An empty listing plans a create and names no record id.
    QTest::newRow("none: create") << QList<DnsRecord>{} << "1.2.3.4" << int(DnsPlan::Kind::Create) << "";
    QTest::newRow("holds it: unchanged") << QList<DnsRecord>{one} << "1.2.3.4" << int(DnsPlan::Kind::Unchanged) << "7";
    QTest::newRow("another address: change") << QList<DnsRecord>{other} << "1.2.3.4" << int(DnsPlan::Kind::Change) << "8";
    // Letter case does not make an IPv6 address differ: "2001:DB8::1" matches "2001:db8::1".
    QTest::newRow("ipv6 in other case: unchanged") << QList<DnsRecord>{{"9", "2001:DB8::1", 600, {}, false}}
                                                   << "2001:db8::1" << int(DnsPlan::Kind::Unchanged) << "9";
    // With two records the plan is Several and names no id, even though one of them already holds
    // the address.
    QTest::newRow("several, one holding it") << QList<DnsRecord>{one, other} << "1.2.3.4" << int(DnsPlan::Kind::Several)
                                             << "";
}

void TestDnshostAnswers::plans()
{
    QFETCH(QList<DnsRecord>, listing);
    QFETCH(QString, address);
    QFETCH(int, kind);
    QFETCH(QString, id);
    const DnsPlan plan = planFor(listing, address);
    QCOMPARE(int(plan.kind), kind);
    QCOMPARE(plan.record.id, id);
    // count reports the listing's size for every kind in these rows.
    QCOMPARE(plan.count, listing.size());
}

void TestDnshostAnswers::answers_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<HttpHeader>>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("retryAfter");
    QTest::addColumn<QString>("words"); // a part that the message must hold

    const int listing = int(DnsStep::Listing);
    const int write = int(DnsStep::Write);
    const int stop = int(NicRule::Stop);
    const int wait = int(NicRule::Wait);
    const int none = int(NicRule::None);
    const QList<HttpHeader> noHeaders;
    // ali, pod and cf build error bodies in the three hosts' JSON shapes, with the code and the
    // message spliced in.
    const auto ali = [](const char *code, const char *message) {
        return QByteArray(R"({"RequestId":"x","Code":")") + code + R"(","Message":")" + message + R"("})";
    };
    const auto pod = [](const char *code, const char *message) {
        return QByteArray(R"({"Response":{"Error":{"Code":")") + code + R"(","Message":")" + message
               + R"("},"RequestId":"x"}})";
    };
    const auto cf = [](int code, const char *message) {
        return QByteArray(R"({"success":false,"errors":[{"code":)") + QByteArray::number(code) + R"(,"message":")"
               + message + R"("}],"result":null})";
    };

    QTest::newRow("alidns key unknown") << "alidns" << listing << 404 << noHeaders
                                        << ali("InvalidAccessKeyId.NotFound", "Specified access key is not found.")
                                        << int(HostFaultKind::Credentials) << stop << 0
                                        << "InvalidAccessKeyId.NotFound：Specified access key is not found.";
    // The host's message echoes the string to sign, which holds the key id. The expected words end
    // right after "calculation." and a closing full-width parenthesis, so the message is cut
    // before that echo.
    QTest::newRow("alidns signature, string to sign cut off")
        << "alidns" << listing << 400 << noHeaders
        << ali("SignatureDoesNotMatch", "Specified signature is not matched with our calculation. server string to sign "
                                        "is:GET&%2F&AccessKeyId%3DLTAI5tKeyIdOfUser%26Action")
        << int(HostFaultKind::Credentials) << stop << 0 << "not matched with our calculation.）";
    QTest::newRow("alidns forbidden") << "alidns" << write << 403 << noHeaders << ali("Forbidden.RAM", "no permission")
                                      << int(HostFaultKind::Credentials) << stop << 0 << "Forbidden.RAM";
    QTest::newRow("alidns zone elsewhere") << "alidns" << write << 400 << noHeaders
                                           << ali("InvalidDomainName.NoExist", "The domain name does not exist.")
                                           << int(HostFaultKind::ZoneMissing) << stop << 0 << "example.com";
    // The reply's date is 1 h 2 min 40 s earlier than `sent` (09:52:17 minus 08:49:37), so the
    // local clock is reported as fast by that gap.
    QTest::newRow("alidns clock, with the gap")
        << "alidns" << listing << 400 << QList<HttpHeader>{{"date", "Sun, 06 Nov 2022 08:49:37 GMT"}}
        << ali("InvalidTimeStamp.Expired", "expired") << int(HostFaultKind::Clock) << wait << 0 << "快了 1 小时 2 分 40 秒";
    // With no retry time in the reply, the rate-limit verdict uses 300 seconds, worded as "5 分".
    QTest::newRow("alidns throttled, no time") << "alidns" << listing << 400 << noHeaders
                                               << ali("Throttling.User", "Request was denied due to user flow control.")
                                               << int(HostFaultKind::RateLimit) << none << 300 << "5 分";
    QTest::newRow("alidns duplicate") << "alidns" << write << 400 << noHeaders
                                      << ali("DomainRecordDuplicate", "The DNS record already exists.")
                                      << int(HostFaultKind::Duplicate) << none << 0 << "DomainRecordDuplicate";
    QTest::newRow("alidns 503") << "alidns" << listing << 503 << noHeaders << ali("ServiceUnavailable", "try later")
                                << int(HostFaultKind::HostTrouble) << wait << 0 << "ServiceUnavailable";
    QTest::newRow("alidns other") << "alidns" << write << 400 << noHeaders << ali("InvalidRR.Format", "bad RR")
                                  << int(HostFaultKind::Refused) << none << 0 << "InvalidRR.Format：bad RR";
    QTest::newRow("alidns html") << "alidns" << listing << 502 << noHeaders << QByteArray("<html>bad gateway</html>")
                                 << int(HostFaultKind::HostTrouble) << wait << 0 << "HTTP 502";
    // A success status whose listing has no record array is unreadable, not an empty listing.
    QTest::newRow("alidns listing without records") << "alidns" << listing << 200 << noHeaders
                                                    << QByteArray(R"({"TotalCount":1,"DomainRecords":{}})")
                                                    << int(HostFaultKind::Unreadable) << none << 0 << "无法读懂";

    QTest::newRow("dnspod auth") << "dnspod" << listing << 200 << noHeaders
                                 << pod("AuthFailure.SecretIdNotFound", "The SecretId is not found.")
                                 << int(HostFaultKind::Credentials) << stop << 0 << "AuthFailure.SecretIdNotFound";
    // Here the host's date is 7 min 43 s after `sent`, so the local clock is reported as slow.
    QTest::newRow("dnspod clock, behind")
        << "dnspod" << listing << 200 << QList<HttpHeader>{{"date", "Sun, 06 Nov 2022 10:00:00 GMT"}}
        << pod("AuthFailure.SignatureExpire", "expired") << int(HostFaultKind::Clock) << wait << 0 << "慢了 7 分 43 秒";
    // A numeric retry-after of 120 is taken as seconds and worded as "2 分".
    QTest::newRow("dnspod rate, retry-after") << "dnspod" << write << 200
                                              << QList<HttpHeader>{{"retry-after", "120"}}
                                              << pod("RequestLimitExceeded.UinLimitExceeded", "too many")
                                              << int(HostFaultKind::RateLimit) << none << 120 << "2 分";
    QTest::newRow("dnspod zone elsewhere") << "dnspod" << listing << 200 << noHeaders
                                           << pod("InvalidParameterValue.DomainNotExists", "当前域名有误")
                                           << int(HostFaultKind::ZoneMissing) << stop << 0 << "example.com";
    QTest::newRow("dnspod internal") << "dnspod" << write << 200 << noHeaders << pod("InternalError", "内部错误")
                                     << int(HostFaultKind::HostTrouble) << wait << 0 << "InternalError";
    // On the listing step, this code reads as an empty listing, so there is no fault and the test
    // returns before any verdict.
    QTest::newRow("dnspod no records is no fault") << "dnspod" << listing << 200 << noHeaders
                                                   << pod("ResourceNotFound.NoDataOfRecord", "记录列表为空。")
                                                   << int(HostFaultKind::None) << none << 0 << "";
    QTest::newRow("dnspod no records on a write is") << "dnspod" << write << 200 << noHeaders
                                                     << pod("ResourceNotFound.NoDataOfRecord", "记录列表为空。")
                                                     << int(HostFaultKind::Refused) << none << 0 << "NoDataOfRecord";

    QTest::newRow("cloudflare 403") << "cloudflare" << listing << 403 << noHeaders << cf(10000, "Authentication error")
                                    << int(HostFaultKind::Credentials) << stop << 0 << "10000：Authentication error";
    // This 400 counts as a credentials fault for its header-format code, while the other 400 row
    // below is a refusal.
    QTest::newRow("cloudflare 400 token format") << "cloudflare" << listing << 400 << noHeaders
                                                 << cf(6111, "Invalid format for Authorization header")
                                                 << int(HostFaultKind::Credentials) << stop << 0 << "6111";
    QTest::newRow("cloudflare 400 other") << "cloudflare" << write << 400 << noHeaders << cf(9005, "Content for A record is invalid")
                                          << int(HostFaultKind::Refused) << none << 0 << "9005";
    QTest::newRow("cloudflare identical") << "cloudflare" << write << 400 << noHeaders
                                          << cf(81058, "An identical record already exists.")
                                          << int(HostFaultKind::Duplicate) << none << 0 << "81058";
    // A date-form retry-after one minute after `sent` gives 60 seconds.
    QTest::newRow("cloudflare 429 date") << "cloudflare" << listing << 429
                                         << QList<HttpHeader>{{"retry-after", "Sun, 06 Nov 2022 09:53:17 GMT"}}
                                         << QByteArray("rate limited") << int(HostFaultKind::RateLimit) << none << 60
                                         << "1 分";
    // A zone lookup that succeeds with an empty result means the zone is missing, and it gets the
    // stop rule like the other ZoneMissing rows.
    QTest::newRow("cloudflare no zone") << "cloudflare" << int(DnsStep::Zone) << 200 << noHeaders
                                        << QByteArray(R"({"success":true,"errors":[],"result":[]})")
                                        << int(HostFaultKind::ZoneMissing) << stop << 0 << "example.com";
    QTest::newRow("cloudflare truncated") << "cloudflare" << listing << 200 << noHeaders
                                          << QByteArray(R"({"success":true,"result":[{"id":"1","con)")
                                          << int(HostFaultKind::Unreadable) << none << 0 << "JSON";
}

void TestDnshostAnswers::answers()
{
    QFETCH(QString, protocol);
    QFETCH(int, step);
    QFETCH(int, status);
    QFETCH(QList<HttpHeader>, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(int, rule);
    QFETCH(int, retryAfter);
    QFETCH(QString, words);

    HttpReply reply;
    reply.outcome = HttpReply::Outcome::Answered;
    reply.status = status;
    reply.headers = headers;
    reply.body = body;
    // A fixed UTC send time; the date and retry-after headers in the rows are measured against it.
    const QDateTime sent(QDate(2022, 11, 6), QTime(9, 52, 17), QTimeZone::utc());

    const HostReading reading = dnsHostNamed(protocol)->host.read(DnsStep(step), reply);
    QCOMPARE(int(reading.fault.kind), kind);
    if (reading.fault.kind == HostFaultKind::None)
        return;
    // "example.com" is the zone that the ZoneMissing words are expected to name.
    const DnsVerdict verdict = verdictOf(reading.fault, reply, sent, QStringLiteral("example.com"));
    QCOMPARE(int(verdict.rule), rule);
    QCOMPARE(int(verdict.retryAfter.count()), retryAfter);
    QVERIFY2(verdict.words.contains(words), qPrintable(verdict.words));
    // The key id echoed in the signature row must never reach the words, in any row.
    QVERIFY2(!verdict.words.contains(QStringLiteral("LTAI5tKeyIdOfUser")), qPrintable(verdict.words));
    QVERIFY(!verdict.words.contains(u'\n'));
}

void TestDnshostAnswers::hiddenCredentials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("shown");

    // Every occurrence of a piece is replaced by the mark "…".
    QTest::newRow("each occurrence") << "key s3cr3t and s3cr3t" << QStringList{"s3cr3t"} << "key … and …";
    // Only the inner occurrence matches, so its outer letters stay around the mark.
    QTest::newRow("nested in itself") << "s3s3cr3tcr3t" << QStringList{"s3cr3t"} << "s3…cr3t";
    // Once "abcd" is masked, "cdef" no longer occurs, so the result is "…ef" and neither piece
    // survives.
    QTest::newRow("overlapping pieces") << "abcdef" << QStringList{"abcd", "cdef"} << "…ef";
    // When a piece itself contains the mark, the whole text comes back empty.
    QTest::newRow("a piece holding the mark") << "aa…bb" << QStringList{"a…b"} << "";
    // An empty piece is skipped instead of matching everywhere.
    QTest::newRow("empty pieces are no pieces") << "text" << QStringList{"", "y"} << "text";
}

void TestDnshostAnswers::hiddenCredentials()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hidden);
    QFETCH(QString, shown);
    const QString result = withoutCredentials(text, hidden);
    QCOMPARE(result, shown);
    for (const QString &piece : hidden)
        QVERIFY(piece.isEmpty() || !result.contains(piece));
}

QTEST_GUILESS_MAIN(TestDnshostAnswers)
#include "test_dnshost_answers.moc"
