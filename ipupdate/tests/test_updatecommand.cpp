#include "fakesocketlayer.h"
#include "testserver.h"

#include "ipupdate/command/commandline.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/command/updatestate.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

const QByteArray form = R"(<!DOCTYPE html><html><body><form action="/answer" method="post">
    <input name="username"><input name="domain"><input type="password" name="password"><input name="url">
    <input type="submit" name="ok3"></form></body></html>)";
const QByteArray password = "s3cret pass";

QByteArray address(uchar a, uchar b, uchar c, uchar d)
{
    const char bytes[] = {char(a), char(b), char(c), char(d)};
    return QByteArray(bytes, 4);
}

// One unattended update against pages on a loopback server, with the settings file and the
// state file in a temporary folder and a socket library that finds the address 192.0.2.7.
struct UpdateRun {
    TestServer server;
    QTemporaryDir dir;
    FakeSocketLayer layer;
    QString providerHost = server.host();
    QStringList out;
    QStringList err;

    UpdateRun()
    {
        layer.host = HostEntry{4, {address(192, 0, 2, 7)}};
        server.serve("/modify-new.htm", form);
        server.serve("/answer", "<title>OK</title><p>record updated</p>");
    }

    QString stateFile() const { return dir.filePath(QStringLiteral("state/Ostrand/last-update")); }

    void writeSettings(const QByteArray &username)
    {
        QFile file(dir.filePath(QStringLiteral("sys.dll")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[myset]\r\nusername=" + username + "\r\ndomain=.dyn.example.net\r\npassword=" + password + "\r\n");
    }

    UpdateExit update(UpdateOptions options = {})
    {
        out.clear();
        err.clear();
        const Console console{[this](const QString &line) { out << line; }, [this](const QString &line) { err << line; }};
        return runUpdate(options, {providerHost, dir.filePath(QStringLiteral("sys.dll")), stateFile()}, layer, console);
    }

    int submissions() const { return int(server.requestsTo("/answer").size()); }
    bool passwordShown() const { return (out + err).join(u'\n').contains(QString::fromLatin1(password)); }
};

// A loopback port where nothing listens.
QString closedHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

enum class Setup { NoSettings, NoUsername, SocketCheckFails, NoAddress, Unreachable, FormMissing,
                   Status500, GoneAway, NoSubmitElement, NoAnswerInTime };

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(CommandLine::Action)

class TestUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Ostrand")); }
    void sendsOnlyWhatChanged();
    void failuresAreToldAndRetried_data();
    void failuresAreToldAndRetried();
    void providersWordsCannotSteerTheTerminal_data();
    void providersWordsCannotSteerTheTerminal();
    void argumentsAreRead_data();
    void argumentsAreRead();
    void startsWithoutDisplay_data();
    void startsWithoutDisplay();
};

void TestUpdateCommand::sendsOnlyWhatChanged()
{
    UpdateRun run;
    run.writeSettings("myhost");
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 192.0.2.7 已经提交，提供商的回答：OK — record updated")});
    QCOMPARE(run.err, QStringList());
    QCOMPARE(run.submissions(), 1);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    QCOMPARE(posted.field("username"), QByteArray("myhost"));
    QCOMPARE(posted.field("domain"), QByteArray(".dyn.example.net"));
    QCOMPARE(posted.field("password"), password);
    QCOMPARE(posted.field("url"), QByteArray("http://192.0.2.7"));
    const auto recorded = readLastUpdate(run.stateFile());
    QVERIFY(recorded);
    QCOMPARE(recorded->address, QStringLiteral("192.0.2.7"));
    QVERIFY(!QFile(run.stateFile()).readAll().contains(password));
    // Who uses which account is the user's own business.
    QCOMPARE(QFile::permissions(run.stateFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The same address for the same account: the provider is not even asked.
    const qsizetype pageLoads = run.server.requestsTo("/modify-new.htm").size();
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 192.0.2.7 没有变化，不必更新。")});
    QCOMPARE(run.server.requestsTo("/modify-new.htm").size(), pageLoads);

    QCOMPARE(run.update({.force = true}), UpdateDone);
    QCOMPARE(run.submissions(), 2);

    run.layer.host = HostEntry{4, {address(203, 0, 113, 5)}};
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.submissions(), 3);
    QCOMPARE(run.server.requestsTo("/answer").constLast().field("url"), QByteArray("http://203.0.113.5"));

    run.writeSettings("otherhost");
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.submissions(), 4);
    QVERIFY(!run.passwordShown());
}

void TestUpdateCommand::failuresAreToldAndRetried_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("error");

    QTest::newRow("no settings file") << Setup::NoSettings << 2 << QStringLiteral("没有设置文件 ");
    QTest::newRow("no domain name in the settings") << Setup::NoUsername << 2 << QStringLiteral("设置文件 ");
    QTest::newRow("failed socket check") << Setup::SocketCheckFails << 2
                                         << QStringLiteral("Winsock.dll is not responding.");
    QTest::newRow("no address") << Setup::NoAddress << 2 << QStringLiteral("没有找到本机的 IPv4 地址，无法更新。");
    QTest::newRow("unreachable provider")
        << Setup::Unreachable << 1
        << QStringLiteral("地址 192.0.2.7 更新没有成功：连不上提供商（连接被拒绝，net::ERR_CONNECTION_REFUSED）。");
    QTest::newRow("no record-change page")
        << Setup::FormMissing << 1
        << QStringLiteral("地址 192.0.2.7 更新没有成功：提供商回答了 HTTP 状态 404。提供商的回答：not found");
    QTest::newRow("answer with status 500")
        << Setup::Status500 << 1
        << QStringLiteral("地址 192.0.2.7 更新没有成功：提供商回答了 HTTP 状态 500。提供商的回答：（回答里重复了密码，没有显示）");
    QTest::newRow("provider gone away")
        << Setup::GoneAway << 1
        << QStringLiteral("地址 192.0.2.7 更新没有成功：连不上提供商（提供商没有回答就断开了连接，net::ERR_EMPTY_RESPONSE）。");
    QTest::newRow("no submit element")
        << Setup::NoSubmitElement << 1
        << QStringLiteral("地址 192.0.2.7 更新没有成功：页面的表单里没有提交按钮“ok3”，没有提交。");
    QTest::newRow("no answer in time")
        << Setup::NoAnswerInTime << 1 << QStringLiteral("地址 192.0.2.7 更新没有成功：1 秒内没有等到提供商的回答。");
}

void TestUpdateCommand::failuresAreToldAndRetried()
{
    QFETCH(Setup, setup);
    QFETCH(int, exit);
    QFETCH(QString, error);
    UpdateRun run;
    UpdateOptions options;
    if (setup != Setup::NoSettings)
        run.writeSettings(setup == Setup::NoUsername ? "" : "myhost");
    switch (setup) {
    case Setup::SocketCheckFails: run.layer.startResult = 10091; break;
    case Setup::NoAddress: run.layer.host = HostEntry{}; break;
    case Setup::Unreachable: run.providerHost = closedHost(); break;
    case Setup::FormMissing: run.server.serve("/modify-new.htm", "<p>not found</p>", 404); break;
    case Setup::Status500: run.server.serve("/answer", "<p>密码 " + password + " 不对</p>", 500); break;
    case Setup::GoneAway: run.server.refuseToAnswer("/answer", TestServer::NoAnswer::HangUp); break;
    case Setup::NoSubmitElement:
        run.server.serve("/modify-new.htm", R"(<form action="/answer" method="post"><input name="username"></form>)");
        break;
    case Setup::NoAnswerInTime:
        run.server.refuseToAnswer("/answer", TestServer::NoAnswer::Silence);
        options.timeoutSeconds = 1;
        break;
    default: break;
    }

    QCOMPARE(int(run.update(options)), exit);
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.err.size(), 1);
    QVERIFY2(run.err.constFirst().startsWith(error), qPrintable(run.err.constFirst()));
    QVERIFY(!run.passwordShown());
    // Nothing is recorded, so the next run tries again.
    QVERIFY(!QFile::exists(run.stateFile()));
}

void TestUpdateCommand::providersWordsCannotSteerTheTerminal_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("shown");

    QTest::newRow("clear screen") << QStringLiteral("\u001b[2Jhi") << QStringLiteral("␛[2Jhi");
    QTest::newRow("clipboard write") << QStringLiteral("\u001b]52;c;aGk=\u0007") << QStringLiteral("␛]52;c;aGk=␇");
    QTest::newRow("hyperlink") << QStringLiteral("\u001b]8;;http://x/\u001b\\go\u001b]8;;\u001b\\")
                               << QStringLiteral("␛]8;;http://x/␛\\go␛]8;;␛\\");
    QTest::newRow("bell") << QStringLiteral("ding\u0007") << QStringLiteral("ding␇");
    QTest::newRow("NUL") << QStringLiteral("cut\u0000here") << QStringLiteral("cut␀here");
    QTest::newRow("delete") << QStringLiteral("a\u007Fb") << QStringLiteral("a␡b");
    QTest::newRow("C1 control sequence introducer") << QStringLiteral("\u009B2J") << QStringLiteral("\uFFFD2J");
    QTest::newRow("right-to-left override") << QStringLiteral("\u202Eexe.txt") << QStringLiteral("\uFFFDexe.txt");
    QTest::newRow("isolates") << QStringLiteral("\u2067a\u2069\u2066b\u2068") << QStringLiteral("\uFFFDa\uFFFD\uFFFDb\uFFFD");
    QTest::newRow("Chinese stays") << QStringLiteral("记录已更新") << QStringLiteral("记录已更新");
}

// The page writes the text by script, so that it holds what no HTML source could carry; the
// line goes through the program's own line writer into a file.
void TestUpdateCommand::providersWordsCannotSteerTheTerminal()
{
    QFETCH(QString, said);
    QFETCH(QString, shown);
    UpdateRun run;
    run.writeSettings("myhost");
    QByteArray literal;
    for (const QChar c : said)
        literal += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    run.server.serve("/answer", "<title>OK</title><body><script>document.body.append('" + literal + "')</script>");

    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    QVERIFY(out && err);
    const UpdateExit exit = runUpdate({}, {run.providerHost, run.dir.filePath(QStringLiteral("sys.dll")), run.stateFile()},
                                      run.layer, Console::streams(out, err));
    QCOMPARE(exit, UpdateDone);
    std::rewind(out);
    QByteArray written(4096, '\0');
    written.truncate(qsizetype(std::fread(written.data(), 1, size_t(written.size()), out)));
    std::fclose(out);
    std::fclose(err);
    QCOMPARE(QString::fromUtf8(written), QStringLiteral("地址 192.0.2.7 已经提交，提供商的回答：OK — ") + shown + u'\n');
}

void TestUpdateCommand::argumentsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("text");

    using A = CommandLine::Action;
    QTest::newRow("update") << QStringList{"--update"} << A::Update << false << 60 << QString();
    QTest::newRow("forced, with a time limit")
        << QStringList{"--update", "--force", "--timeout", "5"} << A::Update << true << 5 << QString();
    QTest::newRow("help") << QStringList{"-h"} << A::Help << false << 60 << QStringLiteral("--update");
    QTest::newRow("version") << QStringList{"--version"} << A::Version << false << 60 << QStringLiteral("Ostrand 1.0.0");
    QTest::newRow("unknown option") << QStringList{"--update", "--frob"} << A::Refused << false << 60
                                    << QStringLiteral("不认识的选项：--frob");
    QTest::newRow("extra argument") << QStringList{"--update", "now"} << A::Refused << false << 60
                                    << QStringLiteral("多余的参数：now");
    QTest::newRow("force alone") << QStringList{"--force"} << A::Refused << false << 60 << QStringLiteral("--force 和 --timeout 要和 --update 一起用");
    QTest::newRow("time limit not a number") << QStringList{"--update", "--timeout", "soon"} << A::Refused << false << 60
                                             << QStringLiteral("--timeout 要一个 1 到 3600 之间的秒数");
    QTest::newRow("time limit of nothing") << QStringList{"--update", "--timeout=0"} << A::Refused << false << 60
                                           << QStringLiteral("--timeout 要一个 1 到 3600 之间的秒数");
}

void TestUpdateCommand::argumentsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(bool, force);
    QFETCH(int, timeout);
    QFETCH(QString, text);
    const CommandLine line = parseCommandLine(QStringList{QStringLiteral("Ostrand")} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.options.force, force);
    QCOMPARE(line.options.timeoutSeconds, timeout);
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
}

void TestUpdateCommand::startsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("version") << QStringList{"--version"} << 0 << QByteArray("Ostrand 1.0.0\n") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--frob"} << 2 << QByteArray()
                                    << QStringLiteral("不认识的选项：--frob\n用 Ostrand --help 看用法。\n").toUtf8();
}

// The program picks the offscreen platform itself: no display, and no platform named for it.
void TestUpdateCommand::startsWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OSTRAND_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exit);
    QCOMPARE(program.readAllStandardOutput(), out);
    QCOMPARE(program.readAllStandardError(), err);
}

QTEST_MAIN(TestUpdateCommand)
#include "test_updatecommand.moc"
