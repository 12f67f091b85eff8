#include "fakesocketlayer.h"
#include "filebytes.h"
#include "nicstandin.h"
#include "testserver.h"

#include "ipupdate/command/updatecommand.h"
#include "ipupdate/command/updatestate.h"
#include "ipupdate/provider/providernotices.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

// `Ostrand --update` with protocol=nicupdate against a stand-in provider on loopback, with the
// settings file and the record in a temporary folder and a socket library that finds the
// address 58.1.2.3. The test runs without any window library: a browser engine could not even
// start here.
struct ProtocolRun {
    TestServer server;
    NicStandIn provider{server};
    QTemporaryDir dir;
    FakeSocketLayer layer;
    QStringList out;
    QStringList err;

    ProtocolRun()
    {
        layer.host = HostEntry{4, {QByteArray("\x3A\x01\x02\x03", 4)}};
        writeSettings();
        setSavedAt(QDateTime::currentDateTimeUtc().addSecs(-3600));
    }

    void setSavedAt(const QDateTime &time) const
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("sys.dll")); }
    QString stateFile() const { return dir.filePath(QStringLiteral("state/Ostrand/last-update")); }
    UpdateRecord record() const { return UpdateState(stateFile(), std::chrono::seconds(1)).record(); }

    void writeSettings(const QByteArray &extra = {}, const QByteArray &providerUrl = {})
    {
        putFile(settingsPath(), "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n"
                                "protocol=nicupdate\r\nproviderurl="
                                    + (providerUrl.isEmpty() ? provider.address() : providerUrl) + "\r\n" + extra);
        // Saved after whatever the record holds, as a coarse clock could hide the change.
        setSavedAt(QDateTime::currentDateTimeUtc().addSecs(1));
    }

    UpdateExit update(UpdateOptions options = {})
    {
        out.clear();
        err.clear();
        options.timeoutSeconds = 10;
        const Console console{[this](const QString &line) { out << line; }, [this](const QString &line) { err << line; }};
        return runUpdate(options, {QUrl(QStringLiteral("http://127.0.0.1:9/modify-new.htm")), settingsPath(), stateFile()},
                         layer, console);
    }

    int sends() const { return int(provider.updates().size()); }
    QString clearText() const { return clearTextNotice(QUrl(QString::fromLatin1(server.origin()))); }
    QString said() const { return (out + err).join(u'\n'); }
};

} // namespace

// The update protocol through `Ostrand --update`: each code's words and exit code, the
// providers' rules with the record, and the settings that choose it.
class TestNicUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Ostrand")); }
    void codes_data();
    void codes();
    void stopsUntilTheSettingsChange();
    void waitsAfterTheProvidersTrouble();
    void sendsOnlyWhatChanged();
    void refusedSettings_data();
    void refusedSettings();
    void otherOriginGetsNothing();
};

void TestNicUpdateCommand::codes_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("line");

    const QString failed = QStringLiteral("地址 58.1.2.3 更新没有成功：");
    QTest::newRow("good") << QByteArray("good") << 200 << 0
                          << QStringLiteral("地址 58.1.2.3 更新成功：提供商已经把域名指向了这个地址（good）。提供商的回答：good 58.1.2.3");
    QTest::newRow("nochg") << QByteArray("nochg") << 200 << 0
                           << QStringLiteral("地址 58.1.2.3 更新成功：提供商记的本来就是这个地址，没有变化（nochg）。提供商的回答：nochg 58.1.2.3");
    QTest::newRow("badauth") << QByteArray("badauth") << 200 << 1
                             << failed + QStringLiteral("提供商不认这个账号或密码（badauth）。提供商的回答：badauth");
    QTest::newRow("!donator") << QByteArray("!donator") << 200 << 1
                              << failed + QStringLiteral("这项功能只给付费账号用，这个账号用不了（!donator）。提供商的回答：!donator");
    QTest::newRow("notfqdn") << QByteArray("notfqdn") << 200 << 1
                             << failed + QStringLiteral("要更新的主机名不是完整的域名（notfqdn）。提供商的回答：notfqdn");
    QTest::newRow("nohost") << QByteArray("nohost") << 200 << 1
                            << failed + QStringLiteral("这个账号下没有这个主机名（nohost）。提供商的回答：nohost");
    QTest::newRow("numhost") << QByteArray("numhost") << 200 << 1
                             << failed + QStringLiteral("一次要更新的主机名太多（numhost）。提供商的回答：numhost");
    QTest::newRow("abuse") << QByteArray("abuse") << 200 << 1
                           << failed + QStringLiteral("提供商以滥用为由封了这个主机名（abuse），比如反复提交没有变化的地址；"
                                                      "请到提供商的网站上解封。提供商的回答：abuse");
    QTest::newRow("badagent") << QByteArray("badagent") << 200 << 1
                              << failed + QStringLiteral("提供商拒绝了本程序的请求（badagent）。提供商的回答：badagent");
    QTest::newRow("dnserr") << QByteArray("dnserr") << 200 << 1
                            << failed + QStringLiteral("提供商的域名服务器出了错（dnserr），至少 30 分钟以后再试。提供商的回答：dnserr");
    QTest::newRow("911") << QByteArray("911") << 200 << 1
                         << failed + QStringLiteral("提供商那边出了故障或正在维护（911），至少 30 分钟以后再试。提供商的回答：911");
    QTest::newRow("HTTP 502") << QByteArray("bad gateway") << 502 << 1
                              << failed + QStringLiteral("提供商回答了 HTTP 状态 502。提供商的回答：bad gateway");
    QTest::newRow("a code of no one's") << QByteArray("okay") << 200 << 1
                                        << failed + QStringLiteral("提供商的回答不是更新接口的回答代码。提供商的回答：okay");
}

// Each code in words of its own, the provider's line after them, the exit code, the clear-text
// line of an http provider, and the record: a success is kept, a failure is not.
void TestNicUpdateCommand::codes()
{
    QFETCH(QByteArray, code);
    QFETCH(int, status);
    QFETCH(int, exit);
    QFETCH(QString, line);
    ProtocolRun run;
    run.provider.code = code;
    run.provider.status = status;

    QCOMPARE(int(run.update()), exit);
    QCOMPARE(run.sends(), 1);
    const SeenRequest sent = run.provider.updates().constFirst();
    QCOMPARE(NicStandIn::item(sent, QStringLiteral("hostname")), QStringLiteral("myhost.dyn.example.net"));
    QCOMPARE(NicStandIn::item(sent, QStringLiteral("myip")), QStringLiteral("58.1.2.3"));
    QCOMPARE(exit == 0 ? run.out : run.err.mid(0, 1), QStringList{line});
    QCOMPARE(run.err.contains(run.clearText()), true);
    QCOMPARE(run.record().sentAt.isValid(), exit == 0);
    QVERIFY(!run.said().contains(QLatin1String("s3cret")));
    QVERIFY(!fileBytes(run.stateFile()).contains("s3cret"));
}

// After badauth nothing is sent until the settings are saved again, or --force is given; each
// run in between says why and ends with 1.
void TestNicUpdateCommand::stopsUntilTheSettingsChange()
{
    ProtocolRun run;
    run.provider.password = "another";
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.sends(), 1);
    for (int again = 0; again < 2; ++again) {
        QCOMPARE(run.update(), UpdateFailed);
        QCOMPARE(run.sends(), 1);
        QCOMPARE(run.err.size(), 1);
        QVERIFY2(run.err.constFirst().startsWith(QStringLiteral("没有提交：")) && run.err.constFirst().contains(QStringLiteral("badauth"))
                     && run.err.constFirst().contains(QStringLiteral("--force")),
                 qPrintable(run.err.constFirst()));
    }
    QCOMPARE(run.update({.force = true}), UpdateFailed);
    QCOMPARE(run.sends(), 2);

    // The user mends the password and saves.
    run.provider.password = "s3cret pass";
    run.writeSettings();
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.sends(), 3);
}

// After 911 any send waits half an hour; --force sends at once.
void TestNicUpdateCommand::waitsAfterTheProvidersTrouble()
{
    ProtocolRun run;
    run.provider.code = "911";
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.sends(), 1);
    const UpdateRecord record = run.record();
    QCOMPARE(record.troubleEnds(), record.failedAt.addSecs(30 * 60));

    run.provider.code = "good";
    // Not even a new address, nor saved settings, go before the provider's half hour is over.
    run.layer.host = HostEntry{4, {QByteArray("\x0E\x01\x02\x03", 4)}};
    run.writeSettings();
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.sends(), 1);
    QVERIFY2(run.err.constFirst().contains(QStringLiteral("911")) && run.err.constFirst().contains(QStringLiteral("30 分钟")),
             qPrintable(run.err.constFirst()));
    QCOMPARE(run.update({.force = true}), UpdateDone);
    QCOMPARE(run.sends(), 2);
    QCOMPARE(run.record().troubleEnds(), QDateTime());
}

// An unchanged address is not sent again to the same provider for the same host; another
// provider, or another host name, is sent to at once.
void TestNicUpdateCommand::sendsOnlyWhatChanged()
{
    ProtocolRun run;
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 58.1.2.3 没有变化，不必更新。")});
    QCOMPARE(run.sends(), 1);
    QCOMPARE(run.update({.force = true}), UpdateDone);
    QCOMPARE(run.sends(), 2);

    run.writeSettings("hostname=home.example.org\r\n");
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.sends(), 3);
    QCOMPARE(NicStandIn::item(run.provider.updates().constLast(), QStringLiteral("hostname")), QStringLiteral("home.example.org"));

    TestServer other;
    NicStandIn otherProvider(other);
    run.writeSettings("hostname=home.example.org\r\n", otherProvider.address());
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(otherProvider.updates().size(), 1);
}

void TestNicUpdateCommand::refusedSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("key");
    const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\n";
    QTest::newRow("another protocol") << account + "protocol=dyndns2\r\nproviderurl=http://127.0.0.1:9/nic/update\r\n"
                                      << "protocol";
    QTest::newRow("nicupdate without providerurl") << account + "protocol=nicupdate\r\n" << "providerurl";
    QTest::newRow("another address family")
        << account + "protocol=nicupdate\r\nproviderurl=http://127.0.0.1:9/nic/update\r\nfamily=ip6\r\n" << "family";
    QTest::newRow("both addresses with the form") << account + "family=both\r\n" << "family";
}

void TestNicUpdateCommand::refusedSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, key);
    ProtocolRun run;
    putFile(run.settingsPath(), settings);
    QCOMPARE(run.update({.force = true}), UpdateCannotStart);
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.err.size(), 1);
    QVERIFY2(run.err.constFirst().contains(u' ' + key + u' ') || run.err.constFirst().contains(u' ' + key + u'='),
             qPrintable(run.err.constFirst()));
    QVERIFY(!QFile::exists(run.stateFile()));
}

// A provider's address that sends the request on to another origin: not followed, nothing
// reaches that origin, and the run ends with 1.
void TestNicUpdateCommand::otherOriginGetsNothing()
{
    ProtocolRun run;
    TestServer elsewhere;
    run.server.redirect("/moved", elsewhere.origin() + "/nic/update", 307);
    run.writeSettings({}, run.server.origin() + "/moved");
    QCOMPARE(run.update(), UpdateFailed);
    QVERIFY(elsewhere.requests().isEmpty());
    QVERIFY2(run.err.constFirst().contains(QString::fromLatin1(elsewhere.origin())), qPrintable(run.err.constFirst()));
}

QTEST_GUILESS_MAIN(TestNicUpdateCommand)
#include "test_nicupdatecommand.moc"
