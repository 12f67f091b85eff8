#include "filebytes.h"
#include "nicstandin.h"
#include "ownnetwork.h"
#include "testcertificates.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <sys/mount.h>
#include <sys/resource.h>

#include <optional>

using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

QString namespaceFailure;

struct Printed {
    int exit = -1;
    QString said;
    qint64 milliseconds = 0;
};

// The largest resident size, in KiB, of any child process that has ended so far.
long childrenPeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

// The real program, as a user's machine runs it: the test CA lies where a real authority lies,
// in the system's store (a copy of /etc/ssl/certs mounted over it in the test's own mount
// namespace), and no variable names it. The update protocol's request and the check page both
// trust it; SSL_CERT_FILE adds to it and never replaces it. In the test's own network, a name
// server that never answers does not keep the program past its time-out, and an answer whose
// head never ends does not grow it.
class TestSystemTrust : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void trustsTheSystemsAuthorities_data();
    void trustsTheSystemsAuthorities();
    void silentNameServerEndsWithTheTimeOut();
    void endlessHeadKeepsMemoryBounded();

private:
    Printed run(const QByteArray &settings, const QStringList &arguments,
                const QProcessEnvironment &extra = QProcessEnvironment());

    std::optional<TestCertificates> m_certificates;
    QTemporaryDir m_store;
    QTemporaryDir m_program;
};

void TestSystemTrust::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    QVERIFY(ip(QStringLiteral("link set lo up")));
    // The machine's own public address, found on its interface without asking a name server.
    QVERIFY(makeInterface(QStringLiteral("trust0")));
    QVERIFY(ip(QStringLiteral("addr add 58.1.2.3/24 dev trust0")));
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));

    // The system's store with the test CA added, as ca-certificates adds a local authority.
    const QString store = m_store.filePath(QStringLiteral("certs"));
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("/etc/ssl/certs"), store}), 0);
    const QString bundle = store + QStringLiteral("/ca-certificates.crt");
    putFile(bundle, fileBytes(bundle) + fileBytes(m_certificates->authorityFile()));
    QVERIFY(::mount(qPrintable(store), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) == 0);
    // Names are asked of a server on this network's loopback that never answers.
    const QString resolv = m_store.filePath(QStringLiteral("resolv.conf"));
    putFile(resolv, "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
    QVERIFY(::mount(qPrintable(resolv), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0);

    QVERIFY(QFile::copy(QStringLiteral(OSTRAND_PROGRAM), m_program.filePath(QStringLiteral("Ostrand"))));
}

Printed TestSystemTrust::run(const QByteArray &settings, const QStringList &arguments, const QProcessEnvironment &extra)
{
    putFile(m_program.filePath(QStringLiteral("sys.dll")), settings);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_program.filePath(QStringLiteral("state")));
    for (const char *name : {"SSL_CERT_FILE", "SSL_CERT_DIR", "http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(m_program.filePath(QStringLiteral("Ostrand")), QStringList{QStringLiteral("--update"), QStringLiteral("--force")} + arguments);
    // The servers answer from this event loop.
    QDeadlineTimer deadline(60s);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    const qint64 elapsed = clock.elapsed();
    program.kill();
    program.waitForFinished();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError()), elapsed};
}

void TestSystemTrust::trustsTheSystemsAuthorities_data()
{
    QTest::addColumn<bool>("checkPage");
    QTest::addColumn<bool>("otherFileNamed");
    QTest::newRow("the update's request") << false << false;
    QTest::newRow("the update's request, SSL_CERT_FILE naming another authority") << false << true;
    QTest::newRow("the check page") << true << false;
    QTest::newRow("the check page, SSL_CERT_FILE naming another authority") << true << true;
}

void TestSystemTrust::trustsTheSystemsAuthorities()
{
    QFETCH(bool, checkPage);
    QFETCH(bool, otherFileNamed);
    TestServer https(m_certificates->trusted());
    TestServer http;
    NicStandIn provider(checkPage ? http : https);
    https.serve("/ip", "Current IP Address: 14.1.2.3", 200, "text/plain");
    QByteArray settings = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n"
                          "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n";
    if (checkPage)
        settings += "addressurl=" + https.origin() + "/ip\r\n";
    QProcessEnvironment extra;
    if (otherFileNamed) {
        const QString other = m_program.filePath(QStringLiteral("other.pem"));
        putFile(other, m_certificates->untrusted().localCertificate().toPem());
        extra.insert(QStringLiteral("SSL_CERT_FILE"), other);
    }

    const Printed printed = run(settings, {}, extra);
    QVERIFY2(printed.exit == 0, qPrintable(QString::number(printed.exit) + u' ' + printed.said));
    QCOMPARE(provider.updates().size(), 1);
    if (checkPage)
        QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("myip")), QStringLiteral("14.1.2.3"));
}

void TestSystemTrust::silentNameServerEndsWithTheTimeOut()
{
    QUdpSocket nameServer;
    QVERIFY(nameServer.bind(QHostAddress::LocalHost, 53));
    int asked = 0;
    connect(&nameServer, &QUdpSocket::readyRead, this, [&] {
        while (nameServer.hasPendingDatagrams()) {
            nameServer.receiveDatagram();
            ++asked;
        }
    });
    const QByteArray settings = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n"
                                "protocol=nicupdate\r\nproviderurl=https://members.example.net/nic/update\r\n";

    const Printed printed = run(settings, {QStringLiteral("--timeout"), QStringLiteral("2")});
    QVERIFY2(printed.exit == 1, qPrintable(QString::number(printed.exit) + u' ' + printed.said));
    QVERIFY2(printed.said.contains(QStringLiteral("2 秒内没有等到提供商的回答")), qPrintable(printed.said));
    QVERIFY(asked > 0);
    // Its time-out and a second; the rest is the program's own start, slower under the sanitizers.
    QVERIFY2(printed.milliseconds < 4500, qPrintable(QString::number(printed.milliseconds)));
}

void TestSystemTrust::endlessHeadKeepsMemoryBounded()
{
    TestServer https(m_certificates->trusted());
    NicStandIn provider(https);
    const QByteArray settings = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n"
                                "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n";
    const Printed plain = run(settings, {});
    QCOMPARE(plain.exit, 0);
    const long plainPeak = childrenPeakKiB();

    https.answerRaw(provider.path, [](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nX-Filler: ");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
            if (socket->bytesToWrite() < 1024 * 1024)
                socket->write(QByteArray(64 * 1024, 'x'));
        });
        timer->start(1);
    });
    const Printed flooded = run(settings, {QStringLiteral("--timeout"), QStringLiteral("20")});
    QVERIFY2(flooded.exit == 1, qPrintable(flooded.said));
    // Generous: the flood would take hundreds of mebibytes if the head were not bounded.
    QVERIFY2(childrenPeakKiB() - plainPeak < 50 * 1024,
             qPrintable(QStringLiteral("%1 KiB after %2 KiB").arg(childrenPeakKiB()).arg(plainPeak)));
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET | CLONE_NEWNS);
    QCoreApplication app(argc, argv);
    TestSystemTrust test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_systemtrust.moc"
