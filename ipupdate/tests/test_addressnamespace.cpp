#include "ownnetwork.h"
#include "testserver.h"

#include "ipupdate/update/sendaddress.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/provider/providernotices.h"
#include "ipupdate/provider/providerorigin.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/mount.h>

using namespace ipupdate;
using namespace ipupdate::testing;

// The real program in a network of the test's own: an interface that carries a LAN address
// and a public one, the provider's stand-in and a check page on that network's loopback, and
// the provider's host name pointed there by a hosts file that only this test sees. Traffic
// never leaves the namespace.

namespace {

const QByteArray form = R"(<form action="/answer" method="post"><input name="username"><input name="domain">
    <input type="password" name="password"><input name="url"><input type="submit" name="ok3"></form>)";
const QString interfaceName = QStringLiteral("ostrand0");

// Why the test could not get a network and mounts of its own; empty when it has them.
QString namespaceFailure;

bool bindMount(const QString &from, const QString &onto)
{
    return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND,
                   nullptr)
        == 0;
}

} // namespace

class TestAddressNamespace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updateSendsWhatTheInternetReaches_data();
    void updateSendsWhatTheInternetReaches();

private:
    QTemporaryDir m_hosts;
    QUrl m_provider;
};

void TestAddressNamespace::initTestCase()
{
    if (!namespaceFailure.isEmpty())
        QSKIP(qPrintable(namespaceFailure));
    if (systemCommand(QStringLiteral("ip")).isEmpty())
        QSKIP("the ip command (iproute2) is not installed");
    QVERIFY(ip(QStringLiteral("link set lo up")));
    // No dummy interfaces on every kernel: ifb where it loads, else one end of a veth pair.
    if (!ip(QStringLiteral("link add %1 type ifb").arg(interfaceName)))
        QVERIFY(ip(QStringLiteral("link add %1 type veth peer name ostrand1").arg(interfaceName)));
    QVERIFY(ip(QStringLiteral("link set %1 up").arg(interfaceName)));

    m_provider = QUrl(QStringLiteral("http://") + QString::fromUtf16(provider::host));
    QFile hosts(m_hosts.filePath(QStringLiteral("hosts")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n127.0.0.1 " + m_provider.host().toLatin1() + "\n");
    hosts.close();
    QVERIFY(bindMount(hosts.fileName(), QStringLiteral("/etc/hosts")));
}

void TestAddressNamespace::updateSendsWhatTheInternetReaches_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QByteArray>("checkPage");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("warning");

    QTest::newRow("LAN address, then a public one")
        << QStringList{"192.168.1.5/24", "58.1.2.3/24"} << QByteArray() << "58.1.2.3" << QByteArray();
    QTest::newRow("LAN address only") << QStringList{"192.168.1.5/24"} << QByteArray() << "192.168.1.5"
                                      << notPublicWarning(QStringLiteral("192.168.1.5")).toUtf8() + '\n';
    QTest::newRow("check page") << QStringList{"192.168.1.5/24"}
                                << QByteArray("<html><body>Current IP Address: 14.1.2.3</body></html>") << "14.1.2.3"
                                << QByteArray();
}

void TestAddressNamespace::updateSendsWhatTheInternetReaches()
{
    QFETCH(QStringList, addresses);
    QFETCH(QByteArray, checkPage);
    QFETCH(QString, sent);
    QFETCH(QByteArray, warning);

    QVERIFY(ip(QStringLiteral("addr flush dev %1").arg(interfaceName)));
    for (const QString &address : addresses)
        QVERIFY(ip(QStringLiteral("addr add %1 dev %2").arg(address, interfaceName)));

    TestServer provider(quint16(m_provider.port(80)));
    provider.serve("/modify-new.htm", "<!DOCTYPE html><html><body>" + form + "</body></html>");
    provider.serve("/answer", "<title>OK</title><p>record updated</p>");
    provider.serve("/ip", checkPage, 200, "text/html");

    // The program from a folder of its own, where its settings file lies beside it.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("Ostrand"));
    QVERIFY(QFile(program).open(QIODevice::WriteOnly));
    QVERIFY(bindMount(QStringLiteral(OSTRAND_PROGRAM), program));
    QFile settings(dir.filePath(QStringLiteral("sys.dll")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\n");
    if (!checkPage.isEmpty())
        settings.write("addressurl=http://" + provider.host().toLatin1() + "/ip\r\n");
    settings.close();

    QProcess ostrand;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    ostrand.setProcessEnvironment(environment);
    ostrand.start(program, {QStringLiteral("--update")});
    QTRY_VERIFY_WITH_TIMEOUT(ostrand.state() == QProcess::NotRunning, 60000);
    const QByteArray err = ostrand.readAllStandardError();
    ::umount(QFile::encodeName(program).constData());

    QVERIFY2(ostrand.exitStatus() == QProcess::NormalExit && ostrand.exitCode() == 0, err.constData());
    // The built-in provider speaks http: the password went in clear, which the last line says.
    QCOMPARE(err, warning + clearTextNotice(QUrl(originOf(m_provider))).toUtf8() + '\n');
    QCOMPARE(ostrand.readAllStandardOutput(),
             QStringLiteral("地址 %1 已经提交，提供商的回答：OK — record updated\n").arg(sent).toUtf8());
    QCOMPARE(provider.requestsTo("/answer").size(), 1);
    QCOMPARE(provider.requestsTo("/answer").constFirst().field("url"), "http://" + sent.toLatin1());
}

int main(int argc, char *argv[])
{
    namespaceFailure = enterOwnNamespaces(CLONE_NEWNET | CLONE_NEWNS);
    QCoreApplication app(argc, argv);
    TestAddressNamespace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_addressnamespace.moc"
