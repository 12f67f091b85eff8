#include "testcertificates.h"
#include "testserver.h"

#include <QGuiApplication>
#include <QProcess>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

#include <optional>

using namespace ipupdate::testing;

namespace {

// The address that the test, started again as a child, loads instead of testing.
const char childLoads[] = "OSTRAND_TEST_CHILD_LOADS";
enum ChildExit { Loaded = 0, CertificateRefused = 3, Failed = 4 };

// The child's part: one load in a fresh engine, and how it went as the exit code.
int loadAsChild(const QUrl &address)
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    bool refused = false;
    QObject::connect(&page, &QWebEnginePage::certificateError, [&refused] { refused = true; });
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&refused](bool ok) {
        QCoreApplication::exit(ok ? Loaded : refused ? CertificateRefused : Failed);
    });
    page.load(address);
    return QCoreApplication::exec();
}

} // namespace

// The engine's own certificate checks on loopback: it trusts the test CA through the NSS
// database of the home the test gives it, and refuses a certificate that no one vouches for.
class TestHttpsProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void load_data();
    void load();
    void childTrustsOnlyWithTheHome_data();
    void childTrustsOnlyWithTheHome();

private:
    std::optional<TestCertificates> m_certificates;
};

void TestHttpsProvider::initTestCase()
{
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    // Before the first page: the engine reads the database when it starts.
    m_certificates->enterHome();
}

void TestHttpsProvider::load_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("certificate from the test CA") << true;
    QTest::newRow("self-signed certificate") << false;
}

void TestHttpsProvider::load()
{
    QFETCH(bool, trusted);
    TestServer server(trusted ? m_certificates->trusted() : m_certificates->untrusted());
    server.serve("/modify-new.htm", "<html><head><title>provider</title></head><body><form></form></body></html>");

    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QList<QWebEngineCertificateError> refused;
    connect(&page, &QWebEnginePage::certificateError, this,
            [&refused](const QWebEngineCertificateError &error) { refused << error; });
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    const QUrl address(QString::fromLatin1(server.origin() + "/modify-new.htm"));
    QCOMPARE(address.scheme(), QStringLiteral("https"));
    page.load(address);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);

    QCOMPARE(finished.first().first().toBool(), trusted);
    if (trusted) {
        QVERIFY(refused.isEmpty());
        QCOMPARE(server.requestsTo("/modify-new.htm").size(), 1);
        QCOMPARE(page.title(), QStringLiteral("provider"));
    } else {
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().type(), QWebEngineCertificateError::CertificateAuthorityInvalid);
        QCOMPARE(refused.first().url(), address);
        QVERIFY(!refused.first().description().isEmpty());
        // Nothing reached the server: the request never left the refused handshake.
        QVERIFY(server.requests().isEmpty());
        QVERIFY(server.failedHandshakes() > 0);
    }
}

void TestHttpsProvider::childTrustsOnlyWithTheHome_data()
{
    QTest::addColumn<bool>("testHome");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("given the test's home") << true << int(Loaded);
    QTest::newRow("given a home of its own") << false << int(CertificateRefused);
}

// A program the test starts, as `Ostrand --update`, trusts the CA when given the same home, and
// only then.
void TestHttpsProvider::childTrustsOnlyWithTheHome()
{
    QFETCH(bool, testHome);
    QFETCH(int, exitCode);
    TestServer server(m_certificates->trusted());
    server.serve("/modify-new.htm", "<html><body>provider</body></html>");
    const QTemporaryDir otherHome;

    QProcessEnvironment environment = m_certificates->withHome();
    if (!testHome)
        environment.insert(QStringLiteral("HOME"), otherHome.path());
    environment.insert(QLatin1String(childLoads), QString::fromLatin1(server.origin() + "/modify-new.htm"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The server answers from this event loop while the child loads.
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 120000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    QCOMPARE(server.requestsTo("/modify-new.htm").size(), testHome ? 1 : 0);
}

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (const QByteArray address = qgetenv(childLoads); !address.isEmpty())
        return loadAsChild(QUrl(QString::fromLatin1(address)));
    TestHttpsProvider test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_httpsprovider.moc"
