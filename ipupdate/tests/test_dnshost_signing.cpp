/*
 * Checks the three DNS hosts' request builders against fixed expected bytes. It covers the Alidns
 * percent-encoding, string to sign and HMAC-SHA1 signature, then the TC3 canonical request, string
 * to sign and signature. It then checks the method, URL, headers and JSON body that Alidns, Dnspod
 * and Cloudflare build to find, change and create a record. Every request test starts from call(),
 * whose fixed clock and nonce make each signed output repeatable, and then sets the base URL and
 * credentials its host needs. The request tests recompute signatures with the same free functions
 * that the example tests pin down.
 */
#include "ipupdate/provider/dnshost/alidns.h"
#include "ipupdate/provider/dnshost/cloudflare.h"
#include "ipupdate/provider/dnshost/dnspod.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>
#include <QTimeZone>

using namespace ipupdate;

// The hosts' signatures against the worked examples that the hosts publish, byte for byte, and
// the requests that the update sends, as each API's documentation spells them.
class TestDnshostSigning : public QObject {
    Q_OBJECT

private slots:
    void alidnsEncoding_data();
    void alidnsEncoding();
    void alidnsPublishedExamples_data();
    void alidnsPublishedExamples();
    void alidnsRequests();
    void tc3PublishedExamples();
    void dnspodRequests();
    void cloudflareRequests();
};

namespace {

// Builds the shared DnsCall. The name is split as the full name, the zone and the label under it,
// which are sent as the full name, the domain and the label. The fixed UTC time and nonce make
// every signature repeat. The ttl of 300 is what each createRecord request carries when there is
// no record to copy.
DnsCall call()
{
    DnsCall call;
    call.name = {QStringLiteral("home.example.com"), QStringLiteral("example.com"), QStringLiteral("home")};
    call.keyId = QStringLiteral("testid");
    call.secret = QStringLiteral("testsecret");
    // This time is also the Timestamp of the DescribeDomainRecords row below, so alidnsRequests
    // expects 2016-03-24T16:41:54Z and dnspodRequests expects its Unix seconds.
    call.now = QDateTime(QDate(2016, 3, 24), QTime(16, 41, 54), QTimeZone::utc());
    call.nonce = QStringLiteral("f59ed6a9-83fc-473b-9cc6-99c95df3856e");
    call.ttl = 300;
    return call;
}

// A body that is not a JSON object parses to an empty QJsonObject, so a bad body fails the
// comparison instead of crashing.
QJsonObject bodyOf(const HttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Returns the value of the first header whose name matches exactly, case included, or an empty
// array when none does; a missing header then fails its comparison against any non-empty value.
QByteArray headerOf(const HttpRequest &request, const QByteArray &name)
{
    for (const HttpHeader &header : request.headers) {
        if (header.first == name)
            return header.second;
    }
    return {};
}

} // namespace

// The rows cover where this encoding differs from form encoding. Space becomes %20 rather than +,
// and the star is escaped. The tilde and the other unreserved characters pass through, and UTF-8
// bytes are escaped with capital hex digits.
void TestDnshostSigning::alidnsEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("space is %20, not +") << "a b" << QByteArray("a%20b");
    QTest::newRow("star is encoded") << "a*b" << QByteArray("a%2Ab");
    QTest::newRow("tilde is kept") << "a~b" << QByteArray("a~b");
    QTest::newRow("unreserved kept") << "Az09-_." << QByteArray("Az09-_.");
    // The colons are escaped once here; the string to sign escapes the result again, which gives
    // the %253A seen in the rows below.
    QTest::newRow("colon and slash") << "2016-03-24T16:41:54Z/" << QByteArray("2016-03-24T16%3A41%3A54Z%2F");
    QTest::newRow("utf-8 in capitals") << "默认" << QByteArray("%E9%BB%98%E8%AE%A4");
}

void TestDnshostSigning::alidnsEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(alidnsEncode(text), encoded);
}

// Each row pairs query items in arbitrary order with the expected string to sign. That string is
// the method, the encoded path and the encoded, name-sorted query, joined by ampersands, so
// TimeStamp moves from first to near last in the second row. An empty signature marks a row whose
// signature is not checked.
void TestDnshostSigning::alidnsPublishedExamples_data()
{
    QTest::addColumn<QList<QueryItem>>("items");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("stringToSign");
    QTest::addColumn<QByteArray>("signature");

    // The Alidns call illustration: DescribeDomainRecords (its final signature is not printed).
    QTest::newRow("Alidns DescribeDomainRecords")
        << QList<QueryItem>{{"Format", "XML"},
                            {"AccessKeyId", "testid"},
                            {"Action", "DescribeDomainRecords"},
                            {"SignatureMethod", "HMAC-SHA1"},
                            {"DomainName", "example.com"},
                            {"SignatureNonce", "f59ed6a9-83fc-473b-9cc6-99c95df3856e"},
                            {"SignatureVersion", "1.0"},
                            {"Version", "2015-01-09"},
                            {"Timestamp", "2016-03-24T16:41:54Z"}}
        << "testsecret"
        << QByteArray("GET&%2F&AccessKeyId%3Dtestid%26Action%3DDescribeDomainRecords%26DomainName%3Dexample.com"
                      "%26Format%3DXML%26SignatureMethod%3DHMAC-SHA1%26SignatureNonce%3Df59ed6a9-83fc-473b-9cc6-99c95df3856e"
                      "%26SignatureVersion%3D1.0%26Timestamp%3D2016-03-24T16%253A41%253A54Z%26Version%3D2015-01-09")
        << QByteArray();
    // The same RPC signature's published example with its result: DescribeRegions.
    QTest::newRow("RPC DescribeRegions")
        << QList<QueryItem>{{"TimeStamp", "2016-02-23T12:46:24Z"},
                            {"Format", "XML"},
                            {"AccessKeyId", "testid"},
                            {"Action", "DescribeRegions"},
                            {"SignatureMethod", "HMAC-SHA1"},
                            {"SignatureNonce", "3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf"},
                            {"Version", "2014-05-26"},
                            {"SignatureVersion", "1.0"}}
        << "testsecret"
        << QByteArray("GET&%2F&AccessKeyId%3Dtestid%26Action%3DDescribeRegions%26Format%3DXML"
                      "%26SignatureMethod%3DHMAC-SHA1%26SignatureNonce%3D3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf"
                      "%26SignatureVersion%3D1.0%26TimeStamp%3D2016-02-23T12%253A46%253A24Z%26Version%3D2014-05-26")
        << QByteArray("CT9X0VtwR86fNWSnsc6v8YGOjuE=");
}

void TestDnshostSigning::alidnsPublishedExamples()
{
    QFETCH(QList<QueryItem>, items);
    QFETCH(QString, secret);
    QFETCH(QByteArray, stringToSign);
    QFETCH(QByteArray, signature);
    // The string is checked before the signature, so a signature mismatch on a passing string
    // points at the HMAC step alone.
    QCOMPARE(alidnsStringToSign("GET", items), stringToSign);
    if (!signature.isEmpty())
        QCOMPARE(alidnsSignature(secret, stringToSign), signature);
}

// Builds each Alidns request from the same call and checks the items common to all actions and the
// items specific to each action. It also checks that the Signature item equals one recomputed from
// every other item read back from the URL.
void TestDnshostSigning::alidnsRequests()
{
    DnsCall c = call();
    c.base = QUrl(QStringLiteral("https://alidns.aliyuncs.com/"));
    const Alidns alidns;
    // changeRecord takes the record's id, TTL 120 and line, so the update keeps them. createRecord
    // has no record, so it falls back to call().ttl and sends 300.
    const DnsRecord record{QStringLiteral("9999985"), QStringLiteral("1.1.1.1"), 120, QStringLiteral("telecom"), false};

    struct Case {
        HttpRequest request;
        QMap<QString, QString> wanted;
    };
    // Each case lists only the items its action must carry; any other item in the URL is not ruled
    // out here.
    const QList<Case> cases = {
        {alidns.findRecords(c, QStringLiteral("AAAA")),
         {{"Action", "DescribeSubDomainRecords"}, {"SubDomain", "home.example.com"}, {"Type", "AAAA"}}},
        {alidns.changeRecord(c, QStringLiteral("A"), record, QStringLiteral("2.2.2.2")),
         {{"Action", "UpdateDomainRecord"}, {"RecordId", "9999985"}, {"RR", "home"}, {"Type", "A"},
          {"Value", "2.2.2.2"}, {"TTL", "120"}, {"Line", "telecom"}}},
        {alidns.createRecord(c, QStringLiteral("A"), QStringLiteral("2.2.2.2")),
         {{"Action", "AddDomainRecord"}, {"DomainName", "example.com"}, {"RR", "home"}, {"Type", "A"},
          {"Value", "2.2.2.2"}, {"TTL", "300"}}},
    };
    for (const Case &one : cases) {
        QCOMPARE(one.request.method, QByteArray("GET"));
        QCOMPARE(one.request.url.host(), QStringLiteral("alidns.aliyuncs.com"));
        const QUrlQuery query(one.request.url);
        // Values are compared fully decoded, so the checks see the text and not its
        // percent-encoding.
        const auto item = [&query](const QString &name) { return query.queryItemValue(name, QUrl::FullyDecoded); };
        QCOMPARE(item("Timestamp"), QStringLiteral("2016-03-24T16:41:54Z"));
        // Every request asks for JSON answers, although the DescribeDomainRecords example row uses
        // XML.
        QCOMPARE(item("Format"), QStringLiteral("JSON"));
        QCOMPARE(item("SignatureNonce"), c.nonce);
        for (auto it = one.wanted.cbegin(); it != one.wanted.cend(); ++it)
            QCOMPARE(item(it.key()), it.value());

        // The signature signs exactly the other items, as they go out.
        QList<QueryItem> items;
        // The items are collected decoded and in URL order, so alidnsStringToSign has to sort and
        // encode them itself, which the example rows already prove it does.
        for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (name != QStringLiteral("Signature"))
                items += {name, value};
        }
        // The signature is recomputed from what was sent. Any item added after signing, or any
        // encoding that differs between signing and sending, makes this comparison fail.
        QCOMPARE(item("Signature").toLatin1(),
                 alidnsSignature(c.secret, alidnsStringToSign("GET", items)));
    }
}

void TestDnshostSigning::tc3PublishedExamples()
{
    // The TC3 worked example, DescribeInstances at 1551113065: in its earlier form with
    // content-type and host signed, whose signature is printed in full.
    const QByteArray payload =
        R"({"Limit": 1, "Filters": [{"Values": ["\u672a\u547d\u540d"], "Name": "instance-name"}]})";
    // The expected canonical request is POST, the path /, an empty query line, the lowercased
    // headers as name:value, a blank line, and the signed header names joined by semicolons. A
    // final line is computed from the payload.
    const QByteArray canonical = tc3CanonicalRequest(
        payload, {{"content-type", "application/json; charset=utf-8"}, {"host", "cvm.tencentcloudapi.com"}});
    QCOMPARE(canonical, QByteArray("POST\n/\n\ncontent-type:application/json; charset=utf-8\nhost:cvm.tencentcloudapi.com\n\n"
                                   "content-type;host\n35e9c5b0e3ae67532d3c9f17ead6c90222632e5b1ff7f6e89887f1398934f064"));
    // The string to sign holds the algorithm, the timestamp, and a scope made of the timestamp's
    // UTC date, the service and tc3_request. 1551113065 falls on 2019-02-25, as the expected scope
    // shows.
    const QByteArray stringToSign = tc3StringToSign(1551113065, QStringLiteral("cvm"), canonical);
    QCOMPARE(stringToSign, QByteArray("TC3-HMAC-SHA256\n1551113065\n2019-02-25/cvm/tc3_request\n"
                                      "5ffe6a04c0664d6b969fab9a13bdab201d63ee709638e2749d62a09ca18d7031"));
    // The signature function takes the secret, timestamp and service again rather than a derived
    // key, so its timestamp and service must match those of the string to sign.
    QCOMPARE(tc3Signature(QStringLiteral("Gu4r6hREGApq02yv19foEAPJ2RIWQRRG"), 1551113065, QStringLiteral("cvm"), stringToSign),
             QByteArray("72e494ea809ad7a8c8f7a4507b9bddcbaa8e581f516e8da2f66e2c5a96525168"));

    // Its current form also signs x-tc-action, as the update does; this one's signature is
    // printed masked, its string to sign in full.
    const QByteArray withAction =
        tc3CanonicalRequest(payload, {{"content-type", "application/json; charset=utf-8"},
                                      {"host", "cvm.tencentcloudapi.com"},
                                      {"x-tc-action", "describeinstances"}});
    // Adding x-tc-action with a lowercased value changes the canonical request's header lines and
    // its signed-name list. That changes the last line of the string to sign.
    QCOMPARE(tc3StringToSign(1551113065, QStringLiteral("cvm"), withAction),
             QByteArray("TC3-HMAC-SHA256\n1551113065\n2019-02-25/cvm/tc3_request\n"
                        "7019a55be8395899b900fb5564e4200d984910f34794a27cb3fb7d10ff6a1e84"));
}

void TestDnshostSigning::dnspodRequests()
{
    DnsCall c = call();
    // TC3 credentials replace call()'s; the keyId must reappear in the Credential part of the
    // Authorization header below.
    c.keyId = QStringLiteral("AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE");
    c.secret = QStringLiteral("Gu4r6hREGApq02yv19foEAPJ2RIWQRRG");
    c.base = QUrl(QStringLiteral("https://dnspod.tencentcloudapi.com/"));
    const Dnspod dnspod;
    const DnsRecord record{QStringLiteral("556507778"), QStringLiteral("1.1.1.1"), 120, QStringLiteral("电信"), false};

    const HttpRequest list = dnspod.findRecords(c, QStringLiteral("A"));
    QCOMPARE(headerOf(list, "X-TC-Action"), QByteArray("DescribeRecordList"));
    QCOMPARE(headerOf(list, "X-TC-Version"), QByteArray("2021-03-23"));
    // 1458837714 is call.now, 2016-03-24 16:41:54 UTC, in Unix seconds, and the credential scope
    // below carries the same date.
    QCOMPARE(headerOf(list, "X-TC-Timestamp"), QByteArray("1458837714"));
    QCOMPARE(headerOf(list, "Content-Type"), QByteArray("application/json; charset=utf-8"));
    // This action alone spells it "Subdomain"; API 3.0 refuses a name it does not know.
    QCOMPARE(bodyOf(list), (QJsonObject{{"Domain", "example.com"}, {"Subdomain", "home"}, {"RecordType", "A"}}));

    // Recomputes the signature the update should send. The action is signed lowercased, while the
    // header sent keeps its original case, and the body is used exactly as it was sent.
    const QByteArray stringToSign = tc3StringToSign(
        1458837714, QStringLiteral("dnspod"),
        tc3CanonicalRequest(list.body, {{"content-type", "application/json; charset=utf-8"},
                                        {"host", "dnspod.tencentcloudapi.com"},
                                        {"x-tc-action", "describerecordlist"}}));
    // The expected value joins the algorithm, the keyId with scope date and service, the signed
    // header names in order, and the signature. A change in any one of them fails here.
    QCOMPARE(headerOf(list, "Authorization"),
             "TC3-HMAC-SHA256 Credential=AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE/2016-03-24/dnspod/tc3_request, "
             "SignedHeaders=content-type;host;x-tc-action, Signature="
                 + tc3Signature(c.secret, 1458837714, QStringLiteral("dnspod"), stringToSign));

    const HttpRequest change = dnspod.changeRecord(c, QStringLiteral("A"), record, QStringLiteral("2.2.2.2"));
    QCOMPARE(headerOf(change, "X-TC-Action"), QByteArray("ModifyRecord"));
    // RecordId and TTL must go out as JSON numbers, converted from the record's string id and its
    // TTL 120; QJsonObject equality fails on a string id. The record's line is sent unchanged as
    // RecordLine.
    QCOMPARE(bodyOf(change), (QJsonObject{{"Domain", "example.com"}, {"SubDomain", "home"}, {"RecordType", "A"},
                                          {"RecordLine", "电信"}, {"RecordId", 556507778}, {"Value", "2.2.2.2"},
                                          {"TTL", 120}}));
    const HttpRequest create = dnspod.createRecord(c, QStringLiteral("AAAA"), QStringLiteral("2001:db8::1"));
    QCOMPARE(headerOf(create, "X-TC-Action"), QByteArray("CreateRecord"));
    // With no record to copy, createRecord sends the host's default line and call().ttl.
    QCOMPARE(bodyOf(create), (QJsonObject{{"Domain", "example.com"}, {"SubDomain", "home"}, {"RecordType", "AAAA"},
                                          {"RecordLine", "默认"}, {"Value", "2001:db8::1"}, {"TTL", 300}}));
}

void TestDnshostSigning::cloudflareRequests()
{
    DnsCall c = call();
    // The secret goes out as a bearer token, and keyId plays no part in these checks.
    c.secret = QStringLiteral("token-123");
    c.base = QUrl(QStringLiteral("https://api.cloudflare.com/client/v4"));
    c.zoneId = QStringLiteral("023e105f");
    const Cloudflare cloudflare;
    // Only the id of this record reaches the requests below. The PATCH body carries the new
    // content alone, so the TTL and flag stored at the host are left as they are.
    const DnsRecord record{QStringLiteral("372e6795"), QStringLiteral("1.1.1.1"), 1, {}, true};

    const HttpRequest zone = cloudflare.findZone(c);
    QCOMPARE(zone.method, QByteArray("GET"));
    // findZone looks the zone up by name; the id found this way is what c.zoneId stands in for in
    // every record path.
    QCOMPARE(zone.url.toString(QUrl::FullyEncoded), QStringLiteral("https://api.cloudflare.com/client/v4/zones?name=example.com"));
    QCOMPARE(headerOf(zone, "Authorization"), QByteArray("Bearer token-123"));

    QCOMPARE(cloudflare.findRecords(c, QStringLiteral("AAAA")).url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://api.cloudflare.com/client/v4/zones/023e105f/dns_records?type=AAAA&name=home.example.com"));

    const HttpRequest change = cloudflare.changeRecord(c, QStringLiteral("A"), record, QStringLiteral("2.2.2.2"));
    QCOMPARE(change.method, QByteArray("PATCH"));
    QCOMPARE(change.url.path(), QStringLiteral("/client/v4/zones/023e105f/dns_records/372e6795"));
    QCOMPARE(bodyOf(change), (QJsonObject{{"content", "2.2.2.2"}}));

    const HttpRequest create = cloudflare.createRecord(c, QStringLiteral("A"), QStringLiteral("2.2.2.2"));
    QCOMPARE(create.method, QByteArray("POST"));
    QCOMPARE(create.url.path(), QStringLiteral("/client/v4/zones/023e105f/dns_records"));
    // A created record is not proxied and takes call().ttl.
    QCOMPARE(bodyOf(create), (QJsonObject{{"type", "A"}, {"name", "home.example.com"}, {"content", "2.2.2.2"},
                                          {"ttl", 300}, {"proxied", false}}));

    // An id from an answer stays one segment of the path.
    c.zoneId = QStringLiteral("../../user");
    // The slashes become %2F while the dots stay, so the path keeps exactly five segments: client,
    // v4, zones, the id and dns_records.
    QCOMPARE(cloudflare.findRecords(c, QStringLiteral("A")).url.path(QUrl::FullyEncoded),
             QStringLiteral("/client/v4/zones/..%2F..%2Fuser/dns_records"));
}

// Runs without a GUI application object; the moc include supplies the meta-object code for the
// class declared in this file.
QTEST_GUILESS_MAIN(TestDnshostSigning)
#include "test_dnshost_signing.moc"
