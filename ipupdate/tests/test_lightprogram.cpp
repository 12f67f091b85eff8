#include "programfolder.h"
#include "filebytes.h"
#include "nicstandin.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

enum class Protocol { Form, NicUpdate };

// Where the copy of the program lies.
enum class Folder {
    WithModule, // where an installed program finds the engine module
    NoModule,   // a prefix of its own, whose library folder is empty
};

const QString moduleName = QFileInfo(QStringLiteral(OSTRAND_ENGINE_MODULE)).fileName();

// The libraries that an update by the protocol must not bring in: the browser engine, widgets,
// graphics and their script engine, and the module that holds them for the window and the form.
const QStringList heavyLibraries = {QStringLiteral("libQt6WebEngine"), QStringLiteral("libQt6Widgets"),
                                    QStringLiteral("libQt6Gui"),       QStringLiteral("libQt6Quick"),
                                    QStringLiteral("libQt6Qml"),       moduleName};

const QByteArray formPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Record</title></head><body>"
                            "<form method=\"post\" action=\"/modify-new.htm\">"
                            "<input type=\"text\" name=\"username\"><input type=\"text\" name=\"domain\">"
                            "<input type=\"password\" name=\"password\"><input type=\"text\" name=\"url\">"
                            "<input type=\"submit\" name=\"ok3\" value=\"OK\"></form></body></html>";

// The file names of the libraries mapped into process `pid` now.
QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromUtf8(line.mid(slash))).fileName();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// The first of `names` that starts with `prefix`; empty when none does.
QString firstStartingWith(const QStringList &names, const QString &prefix)
{
    for (const QString &name : names) {
        if (name.startsWith(prefix))
            return name;
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(Folder)

// The real program's libraries at the moment its provider is asked: an update by the protocol
// maps the network and Qt Core alone, the form brings in the engine module and the browser
// engine, and a program without its module still updates by the protocol.
class TestLightProgram : public QObject {
    Q_OBJECT

private slots:
    void update_data();
    void update();
};

void TestLightProgram::update_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<Folder>("folder");
    // Libraries that must, and must not, be mapped when the provider is asked; with none that
    // must, the provider must not be asked at all.
    QTest::addColumn<QStringList>("mapped");
    QTest::addColumn<QStringList>("unmapped");
    // -1: the test ends the program once its provider was asked.
    QTest::addColumn<int>("exit");

    const QStringList light = {QStringLiteral("libQt6Core"), QStringLiteral("libQt6Network"),
                               QStringLiteral("libcurl")};
    const QStringList engine = {moduleName, QStringLiteral("libQt6WebEngineCore")};
    QTest::newRow("update protocol") << Protocol::NicUpdate << Folder::WithModule << light << heavyLibraries << 0;
    QTest::newRow("update protocol, no module") << Protocol::NicUpdate << Folder::NoModule << light << heavyLibraries
                                                << 0;
    // Its outcome is the form's own; here only what it maps counts, and the test ends it.
    QTest::newRow("form") << Protocol::Form << Folder::WithModule << engine << QStringList() << -1;
    QTest::newRow("form, no module") << Protocol::Form << Folder::NoModule << QStringList() << QStringList() << 2;
}

void TestLightProgram::update()
{
    QFETCH(Protocol, protocol);
    QFETCH(Folder, folder);
    QFETCH(QStringList, mapped);
    QFETCH(QStringList, unmapped);
    QFETCH(int, exit);

    // Without the module, the program lies in bin/ of a prefix whose lib/ holds nothing.
    QTemporaryDir dir(folder == Folder::WithModule ? programFolderTemplate() : QString());
    QVERIFY(dir.isValid());
    const QString programFolder = folder == Folder::WithModule ? dir.path() : dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(programFolder));
    const QString program = programFolder + QStringLiteral("/Ostrand");
    QVERIFY(QFile::copy(QStringLiteral(OSTRAND_PROGRAM), program));

    TestServer server;
    NicStandIn provider(server);
    QProcess process;
    QStringList seen;
    bool asked = false;
    const auto look = [&] {
        asked = true;
        seen = mappedLibraries(process.processId());
    };
    provider.arrived = [&](const SeenRequest &) { look(); };
    server.respond("/modify-new.htm", [&](const SeenRequest &) {
        look();
        return TestServer::Page{200, "text/html; charset=utf-8", formPage};
    });

    QByteArray settings = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";
    if (protocol == Protocol::NicUpdate)
        settings += "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n";
    else
        settings += "providerurl=" + server.origin() + "/modify-new.htm\r\n";
    putFile(programFolder + QStringLiteral("/sys.dll"), settings);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--update"), QStringLiteral("--force"), QStringLiteral("--timeout"),
                            QStringLiteral("20")});
    // The server answers from this event loop; the form's run ends once its page was asked.
    QDeadlineTimer deadline(60s);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired() && !(exit < 0 && asked))
        QTest::qWait(20);
    process.kill();
    process.waitForFinished();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString said = QString::fromUtf8(process.readAllStandardOutput()) + err;

    QVERIFY2(asked == !mapped.isEmpty(), qPrintable(said));
    QVERIFY2(!asked || !seen.isEmpty(), "the program's maps could not be read");
    for (const QString &library : mapped)
        QVERIFY2(!firstStartingWith(seen, library).isEmpty(), qPrintable(library + u' ' + seen.join(u' ')));
    for (const QString &library : unmapped)
        QVERIFY2(firstStartingWith(seen, library).isEmpty(), qPrintable(firstStartingWith(seen, library)));
    if (exit < 0)
        return;
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == exit,
             qPrintable(QString::number(process.exitCode()) + u' ' + said));
    if (protocol == Protocol::Form) {
        // The path tried, as the kernel tells the program's own folder.
        const QString tried = QDir::cleanPath(QFileInfo(programFolder).canonicalFilePath()
                                              + QStringLiteral("/../" OSTRAND_ENGINE_MODULE));
        QCOMPARE(err, QStringLiteral("无法开始：找不到窗口和网页表单所需的组件 %1。\n").arg(tried));
    } else {
        QCOMPARE(provider.updates().size(), 1);
    }
}

QTEST_MAIN(TestLightProgram)
#include "test_lightprogram.moc"
