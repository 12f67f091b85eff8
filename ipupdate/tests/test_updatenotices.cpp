#include "nicstandin.h"
#include "notificationbus.h"
#include "programrun.h"

#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// Desktop notices from the real program: runs of `Ostrand --update` against the update
// protocol's stand-in, on a session bus of the test's own where the test is the desktop's
// notification service. What the notices have to tell is kept in the record between the runs.

namespace {

const QString failedSummary = QStringLiteral("Ostrand：域名没有更新");
const QString recoveredSummary = QStringLiteral("Ostrand：域名已恢复更新");

} // namespace

class TestUpdateNotices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noticesOfRuns_data();
    void noticesOfRuns();
    void noBusAtAll();

private:
    // Runs `Ostrand --update` from `dir` as the word `run` says: "ok" sends with the right
    // password, "badauth" with a wrong one (a stop rule), "404" to an address that is not there.
    Printed update(const QTemporaryDir &dir, const QString &run, const QByteArray &extra = {});

    NotificationBus m_bus;
    TestServer m_http;
    NicStandIn m_provider{m_http};
};

void TestUpdateNotices::initTestCase()
{
    if (const QString failure = m_bus.start(); !failure.isEmpty())
        QSKIP(qPrintable(failure));
    m_provider.password = "pw";
}

void TestUpdateNotices::init()
{
    m_bus.recorder.calls.clear();
    m_http.clearRequests();
}

Printed TestUpdateNotices::update(const QTemporaryDir &dir, const QString &run, const QByteArray &extra)
{
    m_provider.status = run == QLatin1String("404") ? 404 : 200;
    const QByteArray password = run == QLatin1String("badauth") ? "wrong" : "pw";
    // Each run writes the settings again, as a save does: no failure before holds it back.
    return updateFrom(dir, "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=" + password
                               + "\r\nprotocol=nicupdate\r\nproviderurl=" + m_provider.address() + "\r\n" + extra);
}

void TestUpdateNotices::noticesOfRuns_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QStringList>("summaries");

    QTest::newRow("three failures in a row, then a fourth")
        << "404 404 404 404" << QByteArray() << QStringList{failedSummary};
    QTest::newRow("a stop rule at once") << "badauth" << QByteArray() << QStringList{failedSummary};
    QTest::newRow("recovery after the stop told")
        << "badauth ok" << QByteArray() << QStringList{failedSummary, recoveredSummary};
    QTest::newRow("two failures, then a send that works")
        << "404 404 ok" << QByteArray() << QStringList();
    QTest::newRow("notify=no") << "badauth 404 404 404 ok" << QByteArray("notify=no\r\n") << QStringList();
    QTest::newRow("notify=yes") << "badauth" << QByteArray("notify=yes\r\n") << QStringList{failedSummary};
}

void TestUpdateNotices::noticesOfRuns()
{
    QFETCH(QString, runs);
    QFETCH(QByteArray, extra);
    QFETCH(QStringList, summaries);

    QTemporaryDir dir(programFolderTemplate());
    const QStringList words = runs.split(u' ');
    for (const QString &run : words) {
        const Printed printed = update(dir, run, extra);
        QVERIFY2(printed.exit == (run == QLatin1String("ok") ? 0 : 1), printed.err.constData());
    }
    // Every run went out: notices hold none back.
    QCOMPARE(m_provider.updates().size(), words.size());

    QStringList shown;
    for (const NotificationRecorder::Call &call : std::as_const(m_bus.recorder.calls)) {
        QCOMPARE(call.appName, QStringLiteral("Ostrand"));
        QVERIFY(!call.notice.body.isEmpty());
        shown << call.notice.summary;
    }
    QCOMPARE(shown, summaries);
}

// Without a session bus the run says what it always says and records its failure: the stop
// rule holds the next run back, whose settings are not saved again.
void TestUpdateNotices::noBusAtAll()
{
    QTemporaryDir withBus(programFolderTemplate());
    const Printed told = update(withBus, QStringLiteral("badauth"));
    QCOMPARE(m_bus.recorder.calls.size(), 1);

    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.nowhere().toUtf8());
    QTemporaryDir withoutBus(programFolderTemplate());
    QElapsedTimer clock;
    clock.start();
    const Printed untold = update(withoutBus, QStringLiteral("badauth"));
    const qint64 elapsed = clock.elapsed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QCOMPARE(untold.exit, 1);
    QCOMPARE(untold.out, told.out);
    QCOMPARE(untold.err, told.err);
    QCOMPARE(m_bus.recorder.calls.size(), 1);
    // Far from D-Bus's own 25 seconds.
    QVERIFY2(elapsed < 15000, qPrintable(QString::number(elapsed)));
    QVERIFY(QFile(withoutBus.filePath(QStringLiteral("state/Ostrand/last-update"))).size() > 0);
}

QTEST_GUILESS_MAIN(TestUpdateNotices)
#include "test_updatenotices.moc"
