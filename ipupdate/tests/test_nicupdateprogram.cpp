#include "programfolder.h"
#include "filebytes.h"
#include "nicstandin.h"
#include "testcertificates.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// How the test starts the program against the stand-in provider.
enum class Start {
    Http,
    Https,         // the test CA named to the program by SSL_CERT_FILE, as OpenSSL's programs take it
    HttpsUntrusted, // the program's own trust alone, which knows no test CA
    Form,          // the page's form, to show that an engine process would be seen
};

// What `Ostrand --update` said and how it ended, and whether a browser engine process started.
struct Printed {
    int exit = -1;
    QString out;
    QString err;
    bool engineStarted = false;
};

} // namespace

Q_DECLARE_METATYPE(Start)

// The real program with protocol=nicupdate, copied beside a settings file of its own: the
// update over http and https, and no browser engine at all. The engine's helper program is
// replaced, for the program started here only, by a script that leaves a mark when it starts.
class TestNicUpdateProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updates_data();
    void updates();

private:
    Printed run(const QByteArray &settings, Start start);

    std::optional<TestCertificates> m_certificates;
};

void TestNicUpdateProgram::initTestCase()
{
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
}

Printed TestNicUpdateProgram::run(const QByteArray &settings, Start start)
{
    QTemporaryDir dir(programFolderTemplate());
    putFile(dir.filePath(QStringLiteral("sys.dll")), settings);
    const QString mark = dir.filePath(QStringLiteral("engine-started"));
    const QString helper = dir.filePath(QStringLiteral("engine-helper"));
    putFile(helper, "#!/bin/sh\ntouch '" + mark.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile::copy(QStringLiteral(OSTRAND_PROGRAM), dir.filePath(QStringLiteral("Ostrand"))))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), helper);
    environment.remove(QStringLiteral("SSL_CERT_FILE"));
    environment.remove(QStringLiteral("SSL_CERT_DIR"));
    if (start == Start::Https)
        environment.insert(QStringLiteral("SSL_CERT_FILE"), m_certificates->authorityFile());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(dir.filePath(QStringLiteral("Ostrand")), {QStringLiteral("--update"), QStringLiteral("--force"),
                                                           QStringLiteral("--timeout"), QStringLiteral("20")});
    // The servers answer from this event loop.
    QDeadlineTimer deadline(60s);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    program.kill();
    program.waitForFinished();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError()),
            QFile::exists(mark)};
}

void TestNicUpdateProgram::updates_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("told");

    const QString good = QStringLiteral("更新成功：提供商已经把域名指向了这个地址（good）。提供商的回答：good ");
    QTest::newRow("http") << Start::Http << 0 << good;
    QTest::newRow("https") << Start::Https << 0 << good;
    QTest::newRow("https, the test CA unknown to the program") << Start::HttpsUntrusted << 1 << QStringLiteral("的证书被拒绝：");
    QTest::newRow("the form starts an engine") << Start::Form << -2 << QString();
}

void TestNicUpdateProgram::updates()
{
    QFETCH(Start, start);
    QFETCH(int, exit);
    QFETCH(QString, told);
    TestServer http;
    TestServer https(m_certificates->trusted());
    NicStandIn provider(start == Start::Http ? http : https);
    const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";
    // A form page at a port where nothing listens: the engine starts, whatever it then finds.
    const QByteArray settings = start == Start::Form ? account + "providerurl=http://127.0.0.1:9/modify-new.htm\r\n"
                                                     : account + "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n";

    const Printed printed = run(settings, start);
    const QString said = printed.out + printed.err;
    if (start == Start::Form) {
        QVERIFY2(printed.engineStarted, qPrintable(said));
        return;
    }
    QVERIFY2(printed.exit == exit, qPrintable(QString::number(printed.exit) + u' ' + said));
    QVERIFY(!printed.engineStarted);
    QVERIFY2(said.contains(told), qPrintable(said));
    QVERIFY(!said.contains(QLatin1String("s3cret")));
    QCOMPARE(printed.err.contains(QStringLiteral("明文")), start == Start::Http);
    if (exit != 0) {
        QVERIFY(provider.updates().isEmpty());
        return;
    }
    QCOMPARE(provider.updates().size(), 1);
    const SeenRequest sent = provider.updates().constFirst();
    QCOMPARE(sent.headers.value("authorization"), "Basic " + QByteArray("myhost:s3cret pass").toBase64());
    QVERIFY(sent.headers.value("user-agent").startsWith("Ostrand/"));
    QCOMPARE(NicStandIn::item(sent, QStringLiteral("hostname")), QStringLiteral("myhost.dyn.example.net"));
    // The address that the program found and said is the one sent.
    const QString address = QRegularExpression(QStringLiteral("^地址 (\\S+) ")).match(printed.out).captured(1);
    QVERIFY2(!address.isEmpty(), qPrintable(printed.out));
    QCOMPARE(NicStandIn::item(sent, QStringLiteral("myip")), address);
}

QTEST_MAIN(TestNicUpdateProgram)
#include "test_nicupdateprogram.moc"
