#include "noticesteps.h"

#include "ipupdate/notice/noticepolicy.h"

#include <QtDBus>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// Desktop notices on a session bus of the test's own, where the test stands in for the
// desktop's notification service and keeps what it is asked to show. Each notice goes out from
// a short run of its own, as from the unattended update, which exits as soon as it has sent.

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// A bus that lets anyone own any name, and starts no service of the machine's own.
const char busConfig[] = "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:path=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\"/>\n"
                         "    <allow receive_sender=\"*\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n";

} // namespace

// The desktop's notification service: records each notice and answers with its number.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        DesktopNotice notice;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, {summary, body}, actions, hints, expireTimeout});
        return uint(calls.size());
    }
};

class TestDesktopNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void noticesShown_data();
    void noticesShown();
    void nothingWithoutService_data();
    void nothingWithoutService();

private:
    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_address;
    NotificationRecorder m_recorder;
};

void TestDesktopNotice::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_dir.isValid());
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(busConfig).arg(m_dir.filePath(QStringLiteral("bus"))).toUtf8());
    config.close();

    m_bus.start(daemon, {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY(m_bus.canReadLine());
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    // Every run the test starts finds this bus as its session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
    QVERIFY2(service.isConnected(), qPrintable(service.lastError().message()));
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_recorder,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(serviceName));
}

void TestDesktopNotice::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    m_bus.kill();
    m_bus.waitForFinished();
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

    QTest::newRow("no bus") << "unix:path=" + m_dir.filePath(QStringLiteral("nothing")) << false;
    QTest::newRow("a bus without the service") << m_address << false;
    // The service owns its name but answers nobody, as this test's own does while the test
    // waits for the run without its event loop.
    QTest::newRow("a service that never answers") << m_address << true;
}

// Without a desktop's service the run says nothing and goes on, soon: far sooner than D-Bus's
// own wait of 25 seconds.
void TestDesktopNotice::nothingWithoutService()
{
    QFETCH(QString, address);
    QFETCH(bool, serviceThere);

    QDBusConnection service(QStringLiteral("service"));
    if (!serviceThere)
        QVERIFY(service.unregisterService(serviceName));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QProcess send;
    send.setProcessEnvironment(environment);
    send.start(QStringLiteral(NOTICE_SEND), {failedSummary, failureBody("badauth")});
    const bool ended = send.waitForFinished(10000);
    if (!serviceThere)
        QVERIFY(service.registerService(serviceName));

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
