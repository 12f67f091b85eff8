#include "testcertificates.h"
#include "testserver.h"

#include "ipupdate/provider/nicupdate/nicupdate.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

using Write = std::function<void(QTcpSocket *)>;

// Writes `bytes` one at a time, one every `gap`, for as long as the connection lasts.
Write dribble(const QByteArray &bytes, std::chrono::milliseconds gap)
{
    return [bytes, gap](QTcpSocket *socket) {
        auto *timer = new QTimer(socket);
        // The count is shared because the lambda is copied into the connection; after the last
        // byte the timer keeps firing but sends nothing, so the connection stays open.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes, sent] {
            if (*sent < bytes.size())
                socket->write(bytes.mid((*sent)++, 1));
        });
        timer->start(gap);
    };
}

// Writes `bytes`, then `chunk` again and again while the connection lasts and the client reads.
Write endless(const QByteArray &bytes, const QByteArray &chunk)
{
    return [bytes, chunk](QTcpSocket *socket) {
        socket->write(bytes);
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, chunk] {
            // Refills only while under 1 MiB is waiting, so a client that stops reading does not
            // make the server's buffer grow without end.
            if (socket->bytesToWrite() < 1024 * 1024)
                socket->write(chunk);
        });
        timer->start(1);
    };
}

Write once(const QByteArray &bytes, bool close)
{
    return [bytes, close](QTcpSocket *socket) {
        socket->write(bytes);
        // Closing after the write lets the client see the end of the connection before the answer
        // is complete.
        if (close)
            socket->disconnectFromHost();
    };
}

} // namespace

// Both types become QTest data columns, which need them declared as metatypes.
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(NicResult::Outcome)

// Providers that break off, stall, dribble, flood or lie, over http and https: the request ends
// by its deadline with a true account of what went out, reads no more than its bounds, and takes
// nothing but a whole answer naming the address sent as success.
class TestBrokenAnswers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void movesAreShownAsTheyCame();

private:
    NicResult send(TestServer &server, std::chrono::seconds timeout = 2s);

    // Kept optional so the certificates are made in initTestCase, where their error can fail the
    // run.
    std::optional<TestCertificates> m_certificates;
};

void TestBrokenAnswers::initTestCase()
{
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
}

NicResult TestBrokenAnswers::send(TestServer &server, std::chrono::seconds timeout)
{
    NicUpdate client;
    // Trusting the test authority's first certificate lets the https rows reach the test server at
    // all.
    client.trustAlso(m_certificates->authority().constFirst().toPem());
    std::optional<NicResult> result;
    const Sending sending{QStringLiteral("myhost"), {}, QStringLiteral("s3cret"), QStringLiteral("58.1.2.3"), {},
                          QStringLiteral("h.example.net")};
    client.send(QUrl(QString::fromLatin1(server.origin() + "/nic/update")), sending,
                std::chrono::steady_clock::now() + timeout, [&result](const NicResult &r) { result = r; });
    // Wrapped in a lambda because QTRY_VERIFY returns on failure, which send, returning a value,
    // could not do itself.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000); }();
    // A default NicResult comes back when no callback arrived, so the row's comparisons fail
    // instead of the test crashing.
    return result.value_or(NicResult{});
}

void TestBrokenAnswers::answers_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<Write>("write");
    QTest::addColumn<NicResult::Outcome>("outcome");
    QTest::addColumn<QString>("told");

    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    const QByteArray good = head + "Content-Length: 14\r\n\r\ngood 58.1.2.3\n";
    for (const bool tls : {false, true}) {
        const char *scheme = tls ? "https: " : "http: ";
        // Each row name starts with its scheme and each row's first column is tls, so the http and
        // https rows stay apart.
        const auto row = [&](const char *name) -> QTestData & { return QTest::newRow((QByteArray(scheme) + name).constData()) << tls; };
        row("a whole answer") << once(good, false) << NicResult::Outcome::Answered << QStringLiteral("更新成功");
        row("silence after the request") << Write([](QTcpSocket *) {}) << NicResult::Outcome::TimedOut
                                         << QStringLiteral("2 秒内没有等到提供商的回答");
        row("the head alone, then silence") << once(head + "Content-Length: 14\r\n\r\n", false)
                                            << NicResult::Outcome::TimedOut << QStringLiteral("2 秒内没有等到");
        // The whole answer is 79 bytes, so at 300 ms a byte it would need about 24 seconds, far
        // past the 2-second deadline.
        row("an answer dribbled") << dribble(good, 300ms) << NicResult::Outcome::TimedOut
                                  << QStringLiteral("2 秒内没有等到");
        row("a header line that never ends") << endless(head + "X-Filler: ", QByteArray(4096, 'x'))
                                             << NicResult::Outcome::Unreadable << QStringLiteral("提供商的回答读不了");
        // Each line ends properly, but together they pass the header limit the message names.
        row("header lines without end") << endless(head, "X-Filler: " + QByteArray(100, 'x') + "\r\n")
                                        << NicResult::Outcome::Unreadable << QStringLiteral("头部超过了 16 KiB");
        row("a status line that never ends") << endless("HTTP/1.1 200 ", QByteArray(4096, 'x'))
                                             << NicResult::Outcome::Failed << QStringLiteral("连不上提供商");
        row("a chunk size that never ends") << endless(head + "Transfer-Encoding: chunked\r\n\r\n", QByteArray(4096, 'f'))
                                            << NicResult::Outcome::Unreadable << QStringLiteral("提供商的回答读不了");
        // Content-Length promises 100 bytes, but only 14 come before the server closes.
        row("fewer bytes than the length said") << once(head + "Content-Length: 100\r\n\r\ngood 58.1.2.3\n", true)
                                                << NicResult::Outcome::Unreadable << QStringLiteral("提供商的回答读不了");
        // One chunk of 0xe (14) bytes, then the connection closes with no closing zero-size chunk.
        row("chunks without their end") << once(head + "Transfer-Encoding: chunked\r\n\r\ne\r\ngood 58.1.2.3\n\r\n", true)
                                        << NicResult::Outcome::Unreadable << QStringLiteral("提供商的回答读不了");
        // A whole answer counts as Answered, yet naming an address other than the one sent keeps
        // it from success.
        row("good naming another address")
            << once(head + "Content-Length: 14\r\n\r\ngood 6.6.6.6\r\n", false) << NicResult::Outcome::Answered
            << QStringLiteral("更新没有成功：提供商说域名指向 6.6.6.6，不是发去的 58.1.2.3。提供商的回答：good 6.6.6.6");
        row("nochg naming the address sent, and another")
            << once(head + "Content-Length: 23\r\n\r\nnochg 58.1.2.3,6.6.6.6\n", false) << NicResult::Outcome::Answered
            << QStringLiteral("更新没有成功：提供商说域名指向 6.6.6.6");
    }
}

void TestBrokenAnswers::answers()
{
    QFETCH(bool, tls);
    QFETCH(Write, write);
    QFETCH(NicResult::Outcome, outcome);
    QFETCH(QString, told);
    std::optional<TestServer> server;
    // The https server uses the certificate that the client was told to trust.
    if (tls)
        server.emplace(m_certificates->trusted());
    else
        server.emplace();
    server->answerRaw("/nic/update", write);

    const NicResult result = send(*server);
    const QString message = result.message(QStringLiteral("s3cret"), 2);
    QVERIFY2(message.contains(told), qPrintable(message));
    QCOMPARE(result.outcome, outcome);
    // Success is expected only in rows whose text starts with "更新成功".
    QCOMPARE(result.succeeded(), told.startsWith(QStringLiteral("更新成功")));
    // Exactly one request must arrive, whatever the answer: a broken answer is not retried.
    QCOMPARE(server->requests().size(), 1);
    // The password went out with the request, whatever came after: the user is told where, and
    // whether in clear.
    QCOMPARE(result.sentInClear.isEmpty(), tls);
    QCOMPARE(result.sentEncrypted.isEmpty(), !tls);
}

// A move to an address that turns its text around is shown as it came, for the presenters to
// show its controls as visible stand-ins, never as an empty origin.
void TestBrokenAnswers::movesAreShownAsTheyCame()
{
    TestServer server;
    // U+202E in the host turns the following text around when it is shown.
    server.redirect("/nic/update", QStringLiteral("http://evil\u202Emoc.example/").toUtf8(), 302);
    const NicResult result = send(server);
    // Compared as ints, since the comparison only needs the enum's value.
    QCOMPARE(int(result.outcome), int(NicResult::Outcome::Elsewhere));
    QVERIFY2(result.message(QString(), 2).contains(QStringLiteral("转到了 http://evil\u202Emoc.example/，")),
             qPrintable(result.message(QString(), 2)));
}

QTEST_GUILESS_MAIN(TestBrokenAnswers)
#include "test_brokenanswers.moc"
