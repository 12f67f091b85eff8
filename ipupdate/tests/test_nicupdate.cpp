#include "nicstandin.h"
#include "testcertificates.h"
#include "testserver.h"

#include "ipupdate/provider/nicupdate/nicupdate.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// Where the update address lies, and where it moves.
enum class Place { Http, Https, SameOriginMove, OtherOrigin, HttpToHttps, HttpsToHttp, Untrusted };

} // namespace

// Place values must be declared as a metatype before QTest::addColumn and QFETCH can carry them in
// the data rows.
Q_DECLARE_METATYPE(Place)

// The update protocol's request against a stand-in provider on loopback, over http and https:
// what goes where, and what the user is told.
class TestNicUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sends_data();
    void sends();
    void addressItems_data();
    void addressItems();
    void answerIsReadUpToItsLimit();
    void failures_data();
    void failures();

private:
    // Sends the stand-in's account from `address` and waits for the result.
    NicResult send(const QByteArray &address, std::chrono::seconds timeout = 10s,
                   const QByteArray &password = "s3cret pass");

    // Kept empty until initTestCase, so that a failure to make the certificates is reported as a
    // test failure; every later use dereferences it.
    std::optional<TestCertificates> m_certificates;
};

void TestNicUpdate::initTestCase()
{
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
}

NicResult TestNicUpdate::send(const QByteArray &address, std::chrono::seconds timeout, const QByteArray &password)
{
    NicUpdate client;
    // The test CA for this client alone.
    client.trustAlso(m_certificates->authority().constFirst().toPem());
    std::optional<NicResult> result;
    // The fields are positional, like those of the Sending in addressItems, so the IPv6 field is
    // empty here and only myip is sent; the first field is the user in the Basic credentials
    // checked later.
    const Sending sending{QStringLiteral("myhost"), {}, QString::fromLatin1(password), QStringLiteral("58.1.2.3"), {},
                          QStringLiteral("myhost.dyn.example.net")};
    // The deadline is absolute, on the steady clock, so the default gives the client ten seconds
    // from this call.
    client.send(QUrl(QString::fromLatin1(address)), sending, std::chrono::steady_clock::now() + timeout,
                [&result](const NicResult &r) { result = r; });
    // The QTRY macros return from the enclosing function on failure, so they are wrapped in a void
    // lambda inside this value-returning function. The wait runs the event loop for up to 30
    // seconds; if it runs out, the test is already failed and a default NicResult is returned.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000); }();
    return result.value_or(NicResult{});
}

void TestNicUpdate::sends_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("inClear");
    QTest::addColumn<bool>("upgraded");
    // inClear means the first request went over http; upgraded means a move took it to https.
    QTest::newRow("http") << Place::Http << true << false;
    QTest::newRow("https") << Place::Https << false << false;
    QTest::newRow("a move on its own origin") << Place::SameOriginMove << false << false;
    QTest::newRow("http moving to https on its host") << Place::HttpToHttps << true << true;
}

// The credentials, the host name, the address and the program's name reach the provider with
// the first request, and its answer is told with its words.
void TestNicUpdate::sends()
{
    QFETCH(Place, place);
    QFETCH(bool, inClear);
    QFETCH(bool, upgraded);
    TestServer http;
    TestServer https(m_certificates->trusted());
    // The provider sits on http only in the Http row, so the http move rows end at the https
    // provider.
    NicStandIn provider(place == Place::Http ? http : https);
    QByteArray address = provider.address() + "?key=k1";
    // The moves keep the whole request, as web servers that move an address do.
    const auto moveTo = [](TestServer &from, const QByteArray &path, const QByteArray &origin, int status) {
        // The move keeps the query: "/old/update?key=k1&hostname=…" becomes the origin plus
        // "/nic/update?key=k1&hostname=…", so the provider still receives every item.
        from.respond(path, [path, origin, status](const SeenRequest &request) {
            return TestServer::Page{status, "text/plain", "moved", origin + QByteArray(request.path).replace(path, "/nic/update")};
        });
    };
    if (place == Place::SameOriginMove) {
        moveTo(https, "/old/update", https.origin(), 307);
        address = https.origin() + "/old/update?key=k1";
    } else if (place == Place::HttpToHttps) {
        // A permanent move from the http origin to the https origin on the same host: the client
        // is expected to follow it, report upgradedTo, and still report the http leg as sent in
        // clear.
        moveTo(http, "/nic/update", https.origin(), 301);
        address = http.origin() + "/nic/update?key=k1";
    }

    const NicResult result = send(address);
    // The first argument of message is the text to withhold, as the failures row with the repeated
    // password shows.
    QVERIFY2(result.succeeded(), qPrintable(result.message(QString(), 10)));
    QCOMPARE(result.message(QStringLiteral("s3cret pass"), 10),
             QStringLiteral("更新成功：提供商已经把域名指向了这个地址（good）。提供商的回答：good 58.1.2.3"));
    QCOMPARE(provider.updates().size(), 1);
    const SeenRequest request = provider.updates().constFirst();
    // The items already in the address come first, and hostname and myip are appended after them.
    QCOMPARE(request.path, QByteArray("/nic/update?key=k1&hostname=myhost.dyn.example.net&myip=58.1.2.3"));
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("authorization"), "Basic " + QByteArray("myhost:s3cret pass").toBase64());
    QCOMPARE(request.headers.value("user-agent"), QByteArray("Ostrand/1.0.0"));
    QCOMPARE(result.sentInClear.isEmpty(), !inClear);
    // sentInClear names only the http origin, without the path or the query.
    if (inClear)
        QCOMPARE(result.sentInClear, QUrl(QString::fromLatin1(http.origin())));
    // upgradedTo is the address as given, moved to https, without the hostname and myip items that
    // were added to the request.
    QCOMPARE(result.upgradedTo, upgraded ? QUrl(QString::fromLatin1(https.origin()) + "/nic/update?key=k1") : QUrl());
}

void TestNicUpdate::addressItems_data()
{
    QTest::addColumn<QString>("ipv4");
    QTest::addColumn<QString>("ipv6");
    QTest::addColumn<QString>("query");

    QTest::newRow("IPv4") << "58.1.2.3" << QString() << "hostname=h.example.net&myip=58.1.2.3";
    // In the fully encoded query, the IPv6 colons appear as %3A.
    QTest::newRow("IPv6 alone") << QString() << "2409:8a00::10" << "hostname=h.example.net&myip=2409%3A8a00%3A%3A10";
    QTest::newRow("both") << "58.1.2.3" << "2409:8a00::10"
                          << "hostname=h.example.net&myip=58.1.2.3&myipv6=2409%3A8a00%3A%3A10";
}

void TestNicUpdate::addressItems()
{
    QFETCH(QString, ipv4);
    QFETCH(QString, ipv6);
    QFETCH(QString, query);
    // Items of an earlier request in the address give way to this one's.
    const QUrl provider(QStringLiteral("https://members.example.net/nic/update?myipv6=1%3A%3A1&myip=1.1.1.1"));
    const QUrl sent = nicRequestAddress(provider, {{}, {}, {}, ipv4, ipv6, QStringLiteral("h.example.net")});
    QCOMPARE(sent.query(QUrl::FullyEncoded), query);
}

// The first 64 KiB decide, also of an answer that never ends.
void TestNicUpdate::answerIsReadUpToItsLimit()
{
    TestServer http;
    http.respond("/nic/update", [](const SeenRequest &) {
        // The code line comes first, followed by 1 MiB of filler; the result must still be
        // Answered with NoChange, so the client decides from the head of the answer.
        return TestServer::Page{200, "text/plain", "nochg 58.1.2.3\n" + QByteArray(1024 * 1024, 'x'), {}, {}, true};
    });
    const NicResult result = send(http.origin() + "/nic/update");
    QCOMPARE(int(result.outcome), int(NicResult::Outcome::Answered));
    QCOMPARE(result.answer.code, NicCode::NoChange);
}

void TestNicUpdate::failures_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("told");

    // The %1 is filled in at the check with the origin that the move pointed to.
    QTest::newRow("another origin gets nothing")
        << Place::OtherOrigin << QByteArray("good") << QByteArray("s3cret pass")
        << QStringLiteral("没有得到提供商的回答：提供商的更新地址转到了 %1，不是它自己的网站；没有跟过去，账号和密码没有发给它。");
    QTest::newRow("https to http is not followed")
        << Place::HttpsToHttp << QByteArray("good") << QByteArray("s3cret pass")
        << QStringLiteral("没有得到提供商的回答：提供商的更新地址转到了 %1，不是它自己的网站；没有跟过去，账号和密码没有发给它。");
    QTest::newRow("untrusted certificate") << Place::Untrusted << QByteArray("good") << QByteArray("s3cret pass")
                                           << QStringLiteral("更新没有成功：提供商 %1/nic/update 的证书被拒绝：");
    QTest::newRow("wrong password: 401") << Place::Https << QByteArray("good") << QByteArray("wrong")
                                         << QStringLiteral("更新没有成功：提供商不认这个账号或密码（HTTP 状态 401，即 badauth）。提供商的回答：badauth");
    QTest::newRow("the password repeated is withheld")
        << Place::Https << QByteArray("nohost s3cret pass") << QByteArray("s3cret pass")
        << QStringLiteral("更新没有成功：这个账号下没有这个主机名（nohost）。提供商的回答：（回答里重复了密码，没有显示）");
}

void TestNicUpdate::failures()
{
    QFETCH(Place, place);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, password);
    QFETCH(QString, told);
    TestServer http;
    TestServer https(m_certificates->trusted());
    // This server's certificate does not come from the test CA that send() trusts, so the client
    // must refuse it before sending anything.
    TestServer untrusted(m_certificates->untrusted());
    TestServer elsewhere;
    // The provider is always on https here; the other servers exist only to prove that nothing
    // reaches them.
    NicStandIn provider(https);
    provider.code = code;
    QByteArray address = provider.address();
    QByteArray movedTo;
    switch (place) {
    case Place::OtherOrigin:
        movedTo = elsewhere.origin() + "/nic/update";
        https.redirect("/moved", movedTo, 307);
        address = https.origin() + "/moved";
        break;
    case Place::HttpsToHttp:
        movedTo = http.origin() + "/nic/update";
        https.redirect("/moved", movedTo, 301);
        address = https.origin() + "/moved";
        break;
    case Place::Untrusted:
        address = untrusted.origin() + "/nic/update";
        // Set so that the %1 in the certificate row names the untrusted server's origin.
        movedTo = untrusted.origin();
        break;
    default: break;
    }

    const NicResult result = send(address, 10s, password);
    QVERIFY(!result.succeeded());
    const QString message = result.message(QStringLiteral("s3cret pass"), 10);
    QVERIFY2(message.startsWith(movedTo.isEmpty() ? told : told.arg(QString::fromLatin1(movedTo).section(u'/', 0, 2))),
             qPrintable(message));
    // No row may send in clear: each refusal happens before the credentials leave over http.
    QVERIFY(result.sentInClear.isEmpty());
    // Nothing at all reached the origin that the provider's address moved to.
    QVERIFY(elsewhere.requests().isEmpty());
    QVERIFY(http.requests().isEmpty());
    QVERIFY(untrusted.requests().isEmpty());
}

// Only a QCoreApplication is made, since these tests need an event loop but no widgets.
QTEST_GUILESS_MAIN(TestNicUpdate)
#include "test_nicupdate.moc"
