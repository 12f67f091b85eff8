/*
 * Drives UpdateRun without a window or command line. A factory injected into the run creates
 * StandInKind providers, whose static fields let the test steer and watch them. A FakeSocketLayer
 * supplies this machine's IPv4 address. Each test builds a run with runWith from a settings file,
 * then calls startProvider and send or sendOnceReady, watching the submitted and answered signals
 * or asking heldBack about an UpdateRecord. main first moves the process into a network namespace
 * of its own, so the IPv6 rows meet a network with no global IPv6 address.
 */
#include "fakesocketlayer.h"
#include "filebytes.h"
#include "ownnetwork.h"

#include "ipupdate/provider/providernotices.h"
#include "ipupdate/update/updaterun.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// Stays empty when entering the namespace worked. Otherwise it holds the reason, and only the rows
// that depend on IPv6 skip with it.
QString namespaceFailure;

// A kind of provider that does what the test says: ready at once, and it answers, faults or
// stays silent on a send as told.
class StandInKind : public ProviderKind {
public:
    enum class OnSend { Answer, Fault, Silence };
    // The run creates its provider through the factory, out of the test's reach, so the counts,
    // the behaviour and the sendings live in statics; init resets them before every test.
    static inline int made = 0;
    static inline OnSend onSend = OnSend::Answer;
    static inline QList<Sending> sent;

    explicit StandInKind(QObject *parent) : ProviderKind(parent) { ++made; }
    // readied goes out through a zero-time timer, so it arrives from the event loop after prepare
    // has returned rather than inside it.
    void prepare(const ProviderAddress &) override { QTimer::singleShot(0, this, [this] { emit readied(); }); }
    bool ready() const override { return true; }
    QUrl origin() const override { return QUrl(QStringLiteral("https://members.example.net")); }
    void send(const Sending &sending, Deadline) override
    {
        sent << sending;
        // In the Silence case nothing is emitted, which leaves the run's own time-out to produce
        // the answer.
        QTimer::singleShot(0, this, [this] {
            if (onSend == OnSend::Fault) {
                emit submitted(SubmitOutcome::faulted(QStringLiteral("页面上没有表单。")));
            } else if (onSend == OnSend::Answer) {
                emit submitted(SubmitOutcome::submitted());
                emit answered({true, QStringLiteral("更新成功：好了。")});
            }
        });
    }
    // Because ready always holds, waiting for readiness comes down to sending at once.
    void sendOnceReady(const Sending &sending, Deadline deadline) override { send(sending, deadline); }
    bool awaitingAnswer() const override { return false; }
    QStringList notes() const override { return {}; }
};

// The settings section that every run shares. Appending nicUpdate selects the protocol; without it
// the run uses the form, as record's protocol check shows.
const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret\r\n";
const QByteArray nicUpdate = "protocol=nicupdate\r\nproviderurl=https://members.example.net/nic/update\r\n";

} // namespace

// Lets the OnSend column in answers_data carry the enum.
Q_DECLARE_METATYPE(StandInKind::OnSend)

// The rules of one update, without a window or a command line: the run decides whether the check
// page is asked, whether there is anything to send, which provider starts, what a fault and a
// time-out say, and what the record of sends holds a send back for.
class TestUpdateRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void whatIsSent_data();
    void whatIsSent();
    void refusedProviderStartsNothing();
    void answers_data();
    void answers();
    void record_data();
    void record();

private:
    // A run over the settings `lines`, with this machine's IPv4 address `local` (none when empty).
    UpdateRun &runWith(const QByteArray &lines, const QByteArray &local);

    QTemporaryDir m_dir;
    std::unique_ptr<UpdateRun> m_run;
};

void TestUpdateRun::init()
{
    // Statics survive from one test to the next, so every test starts from no providers made,
    // answering sends and nothing sent.
    StandInKind::made = 0;
    StandInKind::onSend = StandInKind::OnSend::Answer;
    StandInKind::sent.clear();
}

UpdateRun &TestUpdateRun::runWith(const QByteArray &lines, const QByteArray &local)
{
    // The one temporary directory serves the whole test object, and each runWith rewrites the same
    // file inside it.
    const QString file = m_dir.filePath(QStringLiteral("sys.dll"));
    putFile(file, account + lines);
    // Every provider the run asks for is a StandInKind, whatever the choice;
    // refusedProviderStartsNothing relies on made staying 0 when the factory is never called.
    m_run = std::make_unique<UpdateRun>(nullptr, [](const ProviderChoice &, QObject *parent) {
        return new StandInKind(parent);
    });
    m_run->readSettings(file, QUrl(QStringLiteral("http://ddns.example.net/modify-new.htm")));
    FakeSocketLayer layer;
    // An empty local gives an empty entry, meaning no IPv4 address on this machine; otherwise the
    // entry holds the one address given.
    layer.host = local.isEmpty() ? HostEntry{} : HostEntry{4, {local}};
    (void)m_run->startSockets(layer);
    m_run->discoverAddress(layer);
    return *m_run;
}

void TestUpdateRun::whatIsSent_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<bool>("checkPageAsked");
    QTest::addColumn<QString>("nothing");
    QTest::addColumn<bool>("cannotStart");
    QTest::addColumn<QString>("asSent");

    // The check page is asked only in the IPv4 row; with family=ipv6 the same line leaves it
    // unasked.
    const QByteArray checkPage = "addressurl=http://127.0.0.1:9/ip\r\n";
    const QString noIpv4 = QStringLiteral("没有找到本机的 IPv4 地址，无法更新。");
    QTest::newRow("the form, its field's address") << QByteArray() << QByteArray("\x3a\x01\x02\x03", 4) << false
                                                   << QString() << false << "http://58.1.2.3";
    QTest::newRow("the protocol, the bare address") << nicUpdate << QByteArray("\x3a\x01\x02\x03", 4) << false
                                                    << QString() << false << "58.1.2.3";
    QTest::newRow("a check page for the IPv4 address") << checkPage << QByteArray("\x3a\x01\x02\x03", 4) << true
                                                       << QString() << false << "http://58.1.2.3";
    // These rows have no IPv4 address, so they set cannotStart. The IPv6 rows below also report
    // nothing to send, but cannotStart stays false.
    QTest::newRow("no IPv4 address: nothing sent, not even an empty one")
        << QByteArray() << QByteArray() << false << noIpv4 << true << QString();
    QTest::newRow("the protocol without an IPv4 address") << nicUpdate << QByteArray() << false << noIpv4 << true
                                                          << QString();
    // The test's own network has no global IPv6 address.
    QTest::newRow("no global IPv6 address: nothing sent, no check page")
        << nicUpdate + "family=ipv6\r\n" + checkPage << QByteArray("\x3a\x01\x02\x03", 4) << false
        << QStringLiteral("这次没有提交。") << false << QString();
    // The row still reports the IPv4 address as sent, yet because nothing is non-empty the test
    // expects no send at all.
    QTest::newRow("both, the IPv6 address missing") << nicUpdate + "family=both\r\n" << QByteArray("\x3a\x01\x02\x03", 4)
                                                    << false << QStringLiteral("这次没有提交。") << false << "58.1.2.3";
}

void TestUpdateRun::whatIsSent()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, local);
    QFETCH(bool, checkPageAsked);
    QFETCH(QString, nothing);
    QFETCH(bool, cannotStart);
    QFETCH(QString, asSent);
    // Only the namespace guarantees there is no global IPv6 address; without it the host's own
    // network could supply one.
    if (lines.contains("family=ipv6") || lines.contains("family=both")) {
        if (!namespaceFailure.isEmpty())
            QSKIP(qPrintable(namespaceFailure));
    }
    UpdateRun &run = runWith(lines, local);

    QCOMPARE(run.checkAddress(), checkPageAsked);
    const NothingToSend found = run.nothingToSend();
    // A false NothingToSend means there is something to send. Otherwise only the end of why is
    // compared, whatever stands before it.
    QVERIFY2(nothing.isEmpty() ? !found : found.why.endsWith(nothing), qPrintable(found.why));
    QCOMPARE(found.cannotStart, cannotStart);
    QCOMPARE(run.addressAsSent(), asSent);
    // A send with nothing to send leaves the provider alone.
    QVERIFY(run.startProvider());
    QSignalSpy answered(&run, &UpdateRun::answered);
    run.sendOnceReady(QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("s3cret"));
    if (!nothing.isEmpty()) {
        // The 50 ms give any zero-time timer a chance to fire before the test checks that no send
        // and no answer came.
        QTest::qWait(50);
        QVERIFY(StandInKind::sent.isEmpty());
        QVERIFY(answered.isEmpty());
        return;
    }
    QTRY_COMPARE(answered.size(), 1);
    QCOMPARE(StandInKind::sent.constFirst().ipv4, QStringLiteral("58.1.2.3"));
}

void TestUpdateRun::refusedProviderStartsNothing()
{
    // An unknown protocol makes the provider choice not accepted, so nothing may be created,
    // neither now nor after the send below.
    UpdateRun &run = runWith("protocol=carrier-pigeon\r\n", QByteArray("\x3a\x01\x02\x03", 4));
    QVERIFY(!run.provider().accepted());
    QVERIFY(!run.startProvider());
    QCOMPARE(StandInKind::made, 0);
    QVERIFY(!run.startsEngine());
    run.sendOnceReady(QStringLiteral("myhost"), QString(), QStringLiteral("s3cret"));
    // The short wait lets queued work run, in case a deferred start would still reach the factory.
    QTest::qWait(20);
    QCOMPARE(StandInKind::made, 0);
}

void TestUpdateRun::answers_data()
{
    QTest::addColumn<StandInKind::OnSend>("onSend");
    QTest::addColumn<bool>("unwatched");
    QTest::addColumn<QString>("answer");

    QTest::newRow("the provider's answer") << StandInKind::OnSend::Answer << true << "更新成功：好了。";
    QTest::newRow("a fault, nobody watching: the fault is the answer")
        << StandInKind::OnSend::Fault << true << "更新没有成功：页面上没有表单。";
    // A fault under send, the watched path, gives a submitted signal but never an answer, not even
    // the time-out one.
    QTest::newRow("a fault, the window watching: no answer, only the fault")
        << StandInKind::OnSend::Fault << false << QString();
    // With the 1 s timeout set below, a silent provider yields the time-out answer for one second.
    QTest::newRow("silence: the time-out, on the run's one clock")
        << StandInKind::OnSend::Silence << true << noAnswerInTime(1);
}

void TestUpdateRun::answers()
{
    QFETCH(StandInKind::OnSend, onSend);
    QFETCH(bool, unwatched);
    QFETCH(QString, answer);
    StandInKind::onSend = onSend;
    UpdateRun &run = runWith(nicUpdate, QByteArray("\x3a\x01\x02\x03", 4));
    QSignalSpy submitted(&run, &UpdateRun::submitted);
    QSignalSpy answered(&run, &UpdateRun::answered);
    // The one-second timeout keeps the silence row inside QTRY's 3000 ms limit.
    run.setTimeout(1s);
    QVERIFY(run.startProvider());
    if (unwatched)
        run.sendOnceReady(QStringLiteral("myhost"), QString(), QStringLiteral("s3cret"));
    else
        run.send(QStringLiteral("myhost"), QString(), QStringLiteral("s3cret"));

    if (answer.isEmpty()) {
        QTRY_COMPARE(submitted.size(), 1);
        // 1300 ms runs past the 1 s timeout, so a late time-out answer after the fault would show
        // up here.
        QTest::qWait(1300);
        QVERIFY(answered.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 3000);
    QCOMPARE(answered.constFirst().constFirst().value<UpdateAnswer>().message, answer);
    // One answer for each send, whatever comes late.
    QTest::qWait(1200);
    QCOMPARE(answered.size(), 1);
}

void TestUpdateRun::record_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("hostname");

    QTest::newRow("the form keys its sends without a host name") << QByteArray() << QString();
    QTest::newRow("the protocol keys them by host name") << nicUpdate << "myhost.dyn.example.net";
}

// What the record keeps of a send, never the password, and what it holds the next one back for.
void TestUpdateRun::record()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, hostname);
    UpdateRun &run = runWith(lines, QByteArray("\x3a\x01\x02\x03", 4));
    const Submission now = run.submission(run.sending(QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"),
                                                      QStringLiteral("s3cret")));
    // The Submission the record keeps drops the password but keeps the address, and keys form
    // sends with an empty hostname.
    QVERIFY(now.sending.password.isEmpty());
    QCOMPARE(now.sending.ipv4, QStringLiteral("58.1.2.3"));
    QCOMPARE(now.sending.hostname, hostname);
    QCOMPARE(now.protocol, lines.isEmpty() ? QStringLiteral("form") : QStringLiteral("nicupdate"));

    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    const QDateTime savedLongAgo = noon.addDays(-30);
    UpdateRecord record;
    // The fifth argument is true only where a held-back send is forced through; 25 is the
    // keep-alive age in days.
    QVERIFY(!run.heldBack(record, now, noon, savedLongAgo, false, 25));

    record.succeeded(now, noon);
    // A day after a success with the same address, the send is held as not needed rather than
    // refused.
    auto held = run.heldBack(record, now, noon.addDays(1), savedLongAgo, false, 25);
    QVERIFY(held && held->nothingNeeded);
    // At 26 days the 25-day keep-alive age has passed, so the send goes again.
    QVERIFY(!run.heldBack(record, now, noon.addDays(26), savedLongAgo, false, 25));
    QVERIFY(!run.heldBack(record, now, noon.addDays(1), savedLongAgo, true, 25));

    UpdateRecord stopped;
    stopped.failed(now, noon, NicRule::Stop, QStringLiteral("badauth"));
    held = run.heldBack(stopped, now, noon.addDays(3), savedLongAgo, false, 25);
    // A stop holds the send three days on, and the held line names the stop's reason.
    QVERIFY(held && !held->nothingNeeded && held->line.contains(QStringLiteral("badauth")));
    // A save of the settings after the stop lifts it.
    QVERIFY(!run.heldBack(stopped, now, noon.addDays(3), noon.addSecs(60), false, 25));

    UpdateRecord trouble;
    trouble.failed(now, noon, NicRule::Wait, QStringLiteral("911"));
    // A 911 wait lasts 30 minutes: held at 10, free at 31.
    QVERIFY(run.heldBack(trouble, now, noon.addSecs(10 * 60), savedLongAgo, false, 25));
    QVERIFY(!run.heldBack(trouble, now, noon.addSecs(31 * 60), savedLongAgo, false, 25));

    // A DNS host's rate limit holds even a changed address back until its moment, and says it.
    UpdateRecord limited;
    limited.retryAt = noon.addSecs(120);
    // A rate limit holds the send even though the record has no earlier send, and the held line
    // mentions --force.
    held = run.heldBack(limited, now, noon.addSecs(60), savedLongAgo, false, 25);
    QVERIFY(held && !held->nothingNeeded);
    QVERIFY2(held->line.contains(QStringLiteral("提供商要求")) && held->line.contains(QStringLiteral("--force")),
             qPrintable(held->line));
    // At 121 s the retryAt of noon+120 s has passed; with true in fifth place the send is free
    // even at 60 s.
    QVERIFY(!run.heldBack(limited, now, noon.addSecs(121), savedLongAgo, false, 25));
    QVERIFY(!run.heldBack(limited, now, noon.addSecs(60), savedLongAgo, true, 25));
}

int main(int argc, char *argv[])
{
    // The namespace is entered before QCoreApplication exists; a failure is kept rather than
    // fatal, so only the rows that need the namespace skip.
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET);
    QCoreApplication app(argc, argv);
    TestUpdateRun test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_updaterun.moc"
