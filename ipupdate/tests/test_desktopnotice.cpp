#include "noticesteps.h"
#include "notificationbus.h"

#include "ipupdate/notice/noticepolicy.h"

#include <QtDBus>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// Desktop notices on a session bus of the test's own, where the test stands in for the
// desktop's notification service and keeps what it is asked to show. Each notice goes out from
// a short run of its own, as from the unattended update, which exits as soon as it has sent.

class TestDesktopNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noticesShown_data();
    void noticesShown();
    void nothingWithoutService_data();
    void nothingWithoutService();

private:
    NotificationBus m_bus;
    NotificationRecorder &m_recorder = m_bus.recorder;
};

void TestDesktopNotice::initTestCase()
{
    if (const QString failure = m_bus.start(); !failure.isEmpty())
        QSKIP(qPrintable(failure));
}

void TestDesktopNotice::init()
{
    m_recorder.calls.clear();
}

void TestDesktopNotice::noticesShown_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("summaries");
    QTest::addColumn<QStringList>("bodies");

    QTest::newRow("three identical failures") << "911 911 911" << true << QStringList{failedSummary}
                                              << QStringList{failureBody("911")};
    QTest::newRow("stop rule") << "badauth!" << true << QStringList{failedSummary} << QStringList{failureBody("badauth")};
    QTest::newRow("recovery after a failure told") << "nohost! ok" << true << QStringList{failedSummary, recoveredSummary}
                                                   << QStringList{failureBody("nohost"), sentMessage};
    QTest::newRow("success after a failure not told") << "911 ok" << true << QStringList() << QStringList();
    QTest::newRow("notify off") << "badauth! 911 911 911 ok" << false << QStringList() << QStringList();
}

void TestDesktopNotice::noticesShown()
{
    QFETCH(QString, runs);
    QFETCH(bool, enabled);
    QFETCH(QStringList, summaries);
    QFETCH(QStringList, bodies);

    NoticeState state;
    for (const QString &run : runs.split(u' ')) {
        const NoticeDecision decision = decideNotice(state, outcomeOf(run), enabled);
        state = decision.next;
        if (!decision.notice)
            continue;
        const qsizetype shownBefore = m_recorder.calls.size();
        QProcess send;
        QSignalSpy finished(&send, &QProcess::finished);
        send.start(QStringLiteral(NOTICE_SEND), {decision.notice->summary, decision.notice->body});
        // The event loop runs meanwhile, so that the service here can answer.
        QVERIFY(finished.wait(10000));
        QCOMPARE(send.exitCode(), 0);
        QCOMPARE(send.readAllStandardError(), QByteArray());
        // The service had the notice before the run was over.
        QCOMPARE(m_recorder.calls.size(), shownBefore + 1);
    }

    QStringList shownSummaries;
    QStringList shownBodies;
    for (const NotificationRecorder::Call &call : std::as_const(m_recorder.calls)) {
        QCOMPARE(call.appName, QStringLiteral("Ostrand"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, QStringLiteral("ostrand"));
        QCOMPARE(call.actions, QStringList());
        QCOMPARE(call.hints, (QVariantMap{{"desktop-entry", QStringLiteral("Ostrand")}}));
        QCOMPARE(call.expireTimeout, -1);
        shownSummaries << call.notice.summary;
        shownBodies << call.notice.body;
    }
    QCOMPARE(shownSummaries, summaries);
    QCOMPARE(shownBodies, bodies);
}

void TestDesktopNotice::nothingWithoutService_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("serviceThere");

    QTest::newRow("no bus") << m_bus.nowhere() << false;
    QTest::newRow("a bus without the service") << m_bus.address() << false;
    // The service owns its name but answers nobody, as this test's own does while the test
    // waits for the run without its event loop.
    QTest::newRow("a service that never answers") << m_bus.address() << true;
}

// Without a desktop's service the run says nothing and goes on, soon: far sooner than D-Bus's
// own wait of 25 seconds.
void TestDesktopNotice::nothingWithoutService()
{
    QFETCH(QString, address);
    QFETCH(bool, serviceThere);

    QDBusConnection service(QStringLiteral("service"));
    if (!serviceThere)
        QVERIFY(service.unregisterService(notificationService));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess send;
    send.setProcessEnvironment(environment);
    send.start(QStringLiteral(NOTICE_SEND), {failedSummary, failureBody("badauth")});
    const bool ended = send.waitForFinished(10000);
    if (!serviceThere)
        QVERIFY(service.registerService(notificationService));

    QVERIFY(ended);
    QCOMPARE(send.exitStatus(), QProcess::NormalExit);
    QCOMPARE(send.exitCode(), 0);
    QCOMPARE(send.readAllStandardOutput(), QByteArray());
    QCOMPARE(send.readAllStandardError(), QByteArray());
    // The service that never answered had been asked all the same; its late answer goes nowhere.
    if (serviceThere)
        QTRY_COMPARE(m_recorder.calls.size(), 1);
}

QTEST_GUILESS_MAIN(TestDesktopNotice)
#include "test_desktopnotice.moc"
