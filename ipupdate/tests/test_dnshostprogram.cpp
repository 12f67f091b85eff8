/*
 * Runs the built Ostrand program with --update --force against a standin host served over https on
 * loopback, then checks its exit code, its output and the record the host holds. run() puts the
 * settings beside a copy of the program in a temporary directory, points certificate trust at the
 * test authority and clears proxies. It also swaps in an engine helper that leaves a mark if
 * started. Host ties one standin to a TestServer and builds the settings text that aims the
 * program at it. The event loop that run() spins is what lets that server answer.
 */
#include "dnshostserver.h"
#include "filebytes.h"
#include "testcertificates.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

const QString keyId = QStringLiteral("LTAI5tKeyIdOfUser");
const QString secret = QStringLiteral("s3cretKeyOfUser");

// What `Ostrand --update --force` said and how it ended, and whether a browser engine started.
struct Printed {
    int exit = -1;
    QString out;
    QString err;
    bool engineStarted = false;
};

// The real program, copied beside `settings`, trusting the test CA by SSL_CERT_FILE. The engine's
// helper is a script that leaves a mark, so that an engine's start would be seen.
Printed run(const QByteArray &settings, const QString &authorityFile)
{
    QTemporaryDir dir;
    // The settings are written as sys.dll in the same directory as the copied program.
    putFile(dir.filePath(QStringLiteral("sys.dll")), settings);
    const QString mark = dir.filePath(QStringLiteral("engine-started"));
    const QString helper = dir.filePath(QStringLiteral("engine-helper"));
    // The helper exits 1 after creating the mark, so an engine start both fails and leaves the
    // file behind.
    putFile(helper, "#!/bin/sh\ntouch '" + mark.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile::copy(QStringLiteral(OSTRAND_PROGRAM), dir.filePath(QStringLiteral("Ostrand"))))
        return {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // State goes into the temporary directory, so runs share nothing and do not touch the user's
    // own state.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), helper);
    environment.insert(QStringLiteral("SSL_CERT_FILE"), authorityFile);
    // Without SSL_CERT_DIR, trust comes from the test authority file rather than a directory of
    // certificates.
    environment.remove(QStringLiteral("SSL_CERT_DIR"));
    // Proxy variables are removed so requests go straight to the loopback server.
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(dir.filePath(QStringLiteral("Ostrand")), {QStringLiteral("--update"), QStringLiteral("--force"),
                                                           QStringLiteral("--timeout"), QStringLiteral("20")});
    // The stand-in answers from this event loop.
    QDeadlineTimer deadline(60s);
    // Polling with qWait rather than waitForFinished keeps this event loop running, which the
    // server needs in order to answer. The 60 seconds outlast the program's own 20-second timeout.
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    program.kill();
    program.waitForFinished();
    // A program that crashed or had to be killed reports exit -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError()),
            QFile::exists(mark)};
}

// One stand-in host behind an https server on loopback, holding `heldSecret`.
struct Host {
    // All three standins are built with the held secret, but only the one matching protocol is
    // served.
    Host(const QString &protocol, const QSslConfiguration &tls, const QString &heldSecret)
        : server(tls),
          alidns(keyId, heldSecret),
          dnspod(keyId, heldSecret),
          cloudflare(heldSecret),
          protocol(protocol)
    {
        if (protocol == QLatin1String("alidns"))
            serveHost(server, alidns);
        else if (protocol == QLatin1String("dnspod"))
            serveHost(server, dnspod);
        else
            serveHost(server, cloudflare);
    }
    standin::Zone &zone()
    {
        return protocol == QLatin1String("alidns") ? alidns.zone : protocol == QLatin1String("dnspod") ? dnspod.zone : cloudflare.zone;
    }
    QByteArray settings()
    {
        // Cloudflare's API lives under /client/v4 and the others at the root. The settings always
        // carry the user's secret, so a held secret of another makes every request fail.
        const QByteArray base = protocol == QLatin1String("cloudflare") ? "/client/v4" : "/";
        return "[myset]\r\nprotocol=" + protocol.toLatin1() + "\r\nusername=" + keyId.toLatin1() + "\r\npassword="
               + secret.toLatin1() + "\r\nhostname=home.example.com\r\nproviderurl=" + server.origin() + base + "\r\n";
    }

    TestServer server;
    standin::Alidns alidns;
    standin::Dnspod dnspod;
    standin::Cloudflare cloudflare;
    QString protocol;
};

} // namespace

// The real program with protocol=alidns, dnspod or cloudflare: the record changed at the host's
// API over https, a refused key told with the exit code of a failure, and no browser engine.
class TestDnsHostProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updates_data();
    void updates();

private:
    std::optional<TestCertificates> m_certificates;
};

void TestDnsHostProgram::initTestCase()
{
    // Certificates are made once for all rows; a failure here stops the test case before any run.
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
}

void TestDnsHostProgram::updates_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("heldSecret");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("told");

    // Each protocol gets a row that must succeed with exit 0. It also gets a row whose host holds
    // another secret, which must end with exit 1 and the failure words.
    for (const QString protocol : {"alidns", "dnspod", "cloudflare"}) {
        const QByteArray p = protocol.toLatin1();
        QTest::newRow(p + " changed") << protocol << secret << 0 << QStringLiteral("更新成功：home.example.com 的 A 记录已改为 ");
        QTest::newRow(p + " credentials refused") << protocol << QStringLiteral("another") << 1 << QStringLiteral("更新没有成功：");
    }
}

void TestDnsHostProgram::updates()
{
    QFETCH(QString, protocol);
    QFETCH(QString, heldSecret);
    QFETCH(int, exit);
    QFETCH(QString, told);
    Host host(protocol, m_certificates->trusted(), heldSecret);
    host.zone().records = {{"7", "home.example.com", "A", "192.0.2.1", 600, "default", false, {}}};

    const Printed printed = run(host.settings(), m_certificates->authorityFile());
    const QString said = printed.out + printed.err;
    QVERIFY2(printed.exit == exit, qPrintable(QString::number(printed.exit) + u' ' + said));
    QVERIFY(!printed.engineStarted);
    QVERIFY2(said.contains(told), qPrintable(said));
    // Neither credential may appear in anything the program printed.
    QVERIFY2(!said.contains(secret) && !said.contains(keyId), qPrintable(said));
    const QList<standin::Record> records = host.zone().matching(QStringLiteral("home.example.com"), QStringLiteral("A"));
    QCOMPARE(records.size(), 1);
    if (exit != 0) {
        QCOMPARE(records.first().value, QStringLiteral("192.0.2.1"));
        return;
    }
    // The address that the program found and said is the one the record now holds.
    const QString address = QRegularExpression(QStringLiteral("^地址 (\\S+) ")).match(printed.out).captured(1);
    QVERIFY2(!address.isEmpty(), qPrintable(printed.out));
    QCOMPARE(records.first().value, address);
    QVERIFY2(said.contains(QStringLiteral("已改为 ") + address), qPrintable(said));
}

QTEST_MAIN(TestDnsHostProgram)
#include "test_dnshostprogram.moc"
