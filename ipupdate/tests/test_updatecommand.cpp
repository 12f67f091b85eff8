/*
 * Runs the update command against a loopback TestServer that plays the provider and a
 * FakeSocketLayer that reports the machine's address, then checks what was printed, what the
 * server received and what the state file holds. UpdateRun builds that setup in a temporary
 * folder: it writes the settings file, passes the provider page, settings path and state path to
 * runUpdate, and collects output lines through a Console. Successive update calls in one test
 * share state only through the state file and the server's request log, so counts such as
 * submissions() keep growing across runs. Other tests call parseCommandLine and UpdateRecord
 * directly, or start the built program through QProcess. ProgramCopy runs a copy in a network
 * namespace of its own, optionally as another user. Tests that need root or namespaces skip
 * themselves when these are not available.
 */
#include "fakesocketlayer.h"
#include "testserver.h"

#include "ipupdate/command/commandline.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/command/updatestate.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/providernotices.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

// The provider's record-change page. The program fills the four named inputs and posts them to
// /answer through the submit input named ok3; the NoSubmitElement case serves a form without that
// input.
const QByteArray form = R"(<!DOCTYPE html><html><body><form action="/answer" method="post">
    <input name="username"><input name="domain"><input type="password" name="password"><input name="url">
    <input type="submit" name="ok3"></form></body></html>)";
// Has a space in it, and is checked never to appear in printed lines or in the state file; the
// Status500 case puts it into the provider's answer on purpose.
const QByteArray password = "s3cret pass";

// Packs four octets, in the order given, into the raw byte form that HostEntry holds for each
// address.
QByteArray address(uchar a, uchar b, uchar c, uchar d)
{
    // The casts keep octets above 127 inside char's range without a narrowing error in the braced
    // list.
    const char bytes[] = {char(a), char(b), char(c), char(d)};
    return QByteArray(bytes, 4);
}

// One unattended update against pages on a loopback server, with the settings file and the
// state file in a temporary folder and a socket library that finds the address 58.1.2.3.
struct UpdateRun {
    // Declared before providerHost, whose initializer calls server.host(); members are built in
    // declaration order, so moving this below would read a server not yet constructed.
    TestServer server;
    QTemporaryDir dir;
    FakeSocketLayer layer;
    // A plain field so that a test can point the run at another host (closedHost) before calling
    // update.
    QString providerHost = server.host();
    // Filled by the Console in update() and cleared at its start, so each check sees only the most
    // recent run's lines.
    QStringList out;
    QStringList err;

    UpdateRun()
    {
        // The fake layer answers the address lookup with this single entry; tests replace it to
        // change the machine's address or to leave it with none.
        layer.host = HostEntry{4, {address(58, 1, 2, 3)}};
        // The default pages give a successful submission; a test calls serve again on the same
        // path to replace either one.
        server.serve("/modify-new.htm", form);
        server.serve("/answer", "<title>OK</title><p>record updated</p>");
    }

    // stateFolder is this file's parent; sendsOnlyWhatChanged checks that folder's mode.
    QString stateFile() const { return dir.filePath(QStringLiteral("state/Ostrand/last-update")); }
    QString stateFolder() const { return dir.filePath(QStringLiteral("state/Ostrand")); }

    // A new UpdateState on each call reads the file afresh, so the record reflects what the last
    // run left.
    UpdateRecord record() const { return UpdateState(stateFile(), std::chrono::seconds(1)).record(); }
    // Used to move a record back in time. QVERIFY inside a void helper only returns from the
    // helper, so the calling test goes on after a failure here.
    void writeRecord(const UpdateRecord &record) const
    {
        UpdateState state(stateFile(), std::chrono::seconds(1));
        QVERIFY(state.write(record));
    }

    // WriteOnly truncates, so each call replaces the whole file and also moves its modification
    // time forward, which repeatedFailuresWait relies on. An empty username gives the NoUsername
    // case; the addressurl line appears only when a check page is given.
    void writeSettings(const QByteArray &username, const QByteArray &addressUrl = {})
    {
        QFile file(dir.filePath(QStringLiteral("sys.dll")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[myset]\r\nusername=" + username + "\r\ndomain=.dyn.example.net\r\npassword=" + password + "\r\n");
        if (!addressUrl.isEmpty())
            file.write("addressurl=" + addressUrl + "\r\n");
    }

    // The default options describe a plain unattended run; a test passes force, timeoutSeconds or
    // maxAgeDays with designated initializers.
    UpdateExit update(UpdateOptions options = {})
    {
        out.clear();
        err.clear();
        const Console console{[this](const QString &line) { out << line; }, [this](const QString &line) { err << line; }};
        // The provider page address is built from providerHost at call time, so a host changed
        // after construction takes effect.
        return runUpdate(options, {providerPageAddress(providerHost), dir.filePath(QStringLiteral("sys.dll")), stateFile()}, layer, console);
    }

    // Counts every /answer request since the server started, across all update calls of this run.
    int submissions() const { return int(server.requestsTo("/answer").size()); }
    int pageLoads() const { return int(server.requestsTo("/modify-new.htm").size()); }
    // Searches standard output and standard error together, so a password on either stream is
    // caught.
    bool passwordShown() const { return (out + err).join(u'\n').contains(QString::fromLatin1(password)); }
    // The line on standard error after a submission: the test's provider speaks http.
    QString clearText() const { return clearTextNotice(QUrl(QString::fromLatin1(server.origin()))); }
    // removeOne drops only the first copy of the clear-text notice; every remaining line is one
    // the test has to account for.
    QStringList errBesidesClearText() const
    {
        QStringList told = err;
        told.removeOne(clearText());
        return told;
    }
};

// A loopback port where nothing listens.
QString closedHost()
{
    // Listens on a free loopback port and gives it up when the probe is destroyed on return, so a
    // connection to that port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

// A missing or unreadable file gives empty bytes, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat rather than stat, so a link reports its own mode and not its target's. Only the
// permission, setuid, setgid and sticky bits are kept; a failed lstat gives mode_t(-1), which
// matches no real mode.
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The user that the tests give planted files to, and run the program as.
constexpr uid_t nobody = 65534;

// What a test puts where the record or its folder belongs.
enum class Planting { LinkToRootsFile, DanglingLink, Pipe, Folder, HugeFile, LinkToDevZero, FolderIsLink,
                      FolderOfAnotherUser };

// Each value picks a branch of the switch in failuresAreToldAndRetried that breaks one step of the
// run.
enum class Setup { NoSettings, NoUsername, SocketCheckFails, NoAddress, Unreachable, FormMissing,
                   Status500, GoneAway, NoSubmitElement, NoAnswerInTime };

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the enums as data-table values.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Planting)
Q_DECLARE_METATYPE(CommandLine::Action)

class TestUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so code under test that asks QCoreApplication for the
    // application name gets this one.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Ostrand")); }
    void sendsOnlyWhatChanged();
    void addressToSend_data();
    void addressToSend();
    void failuresAreToldAndRetried_data();
    void failuresAreToldAndRetried();
    void plantedRecordsStopTheRun_data();
    void plantedRecordsStopTheRun();
    void repeatedFailuresWait();
    void waitsGrowToADay_data();
    void waitsGrowToADay();
    void oldRecordsAreSentAgain_data();
    void oldRecordsAreSentAgain();
    void plantedLinkStopsAnotherUser();
    void secondRunWaitsForTheFirst_data();
    void secondRunWaitsForTheFirst();
    void rootIsTurnedAway_data();
    void rootIsTurnedAway();
    void providersWordsCannotSteerTheTerminal_data();
    void providersWordsCannotSteerTheTerminal();
    void argumentsAreRead_data();
    void argumentsAreRead();
    void startsWithoutDisplay_data();
    void startsWithoutDisplay();
};

void TestUpdateCommand::sendsOnlyWhatChanged()
{
    // One run is updated five times in a row. The first update submits; the second finds nothing
    // changed; the third is forced; the fourth has a new address; the fifth has a new username.
    UpdateRun run;
    run.writeSettings("myhost");
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 58.1.2.3 已经提交，提供商的回答：OK — record updated")});
    // A successful submission adds exactly one line to standard error, the notice that the
    // provider is reached over plain http.
    QCOMPARE(run.err, QStringList{run.clearText()});
    QCOMPARE(run.submissions(), 1);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    QCOMPARE(posted.field("username"), QByteArray("myhost"));
    QCOMPARE(posted.field("domain"), QByteArray(".dyn.example.net"));
    QCOMPARE(posted.field("password"), password);
    QCOMPARE(posted.field("url"), QByteArray("http://58.1.2.3"));
    const UpdateRecord recorded = run.record();
    QCOMPARE(recorded.sent.sending.ipv4, QStringLiteral("58.1.2.3"));
    // The record is written and holds the address, but not the password.
    QVERIFY(!fileBytes(run.stateFile()).isEmpty());
    QVERIFY(!fileBytes(run.stateFile()).contains(password));
    // Who uses which account is the user's own business.
    QCOMPARE(QFile::permissions(run.stateFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The state folder is created with owner-only access, 0700.
    QCOMPARE(modeOf(run.stateFolder()), mode_t(0700));

    // The same address for the same account: the provider is not even asked.
    const qsizetype pageLoads = run.server.requestsTo("/modify-new.htm").size();
    // Same account and same address: the run ends done without even loading the provider's page.
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 58.1.2.3 没有变化，不必更新。")});
    QCOMPARE(run.server.requestsTo("/modify-new.htm").size(), pageLoads);

    // force submits again even though the address is the one already recorded.
    QCOMPARE(run.update({.force = true}), UpdateDone);
    QCOMPARE(run.submissions(), 2);

    // A new address from the socket layer counts as a change without force.
    run.layer.host = HostEntry{4, {address(203, 0, 113, 5)}};
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.submissions(), 3);
    QCOMPARE(run.server.requestsTo("/answer").constLast().field("url"), QByteArray("http://203.0.113.5"));

    // Rewriting the settings with another username makes the same address a change, so it is sent
    // again.
    run.writeSettings("otherhost");
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.submissions(), 4);
    QVERIFY(!run.passwordShown());
}

void TestUpdateCommand::addressToSend_data()
{
    // The check page's scheme, and what it answers with.
    QTest::addColumn<QString>("checkScheme");
    // A check status of 0 means no addressurl line is written at all.
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<QByteArray>("checkPage");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("error");

    // The machine itself has only a LAN address.
    QTest::newRow("no check page: the LAN address, with a warning")
        << "http" << 0 << QByteArray() << 0 << "192.168.1.5"
        << QStringLiteral("地址 192.168.1.5 是本地地址（私有、运营商共享或链路本地等），互联网上访问不到它。"
                          "要登记公网地址，请在设置文件的 [myset] 里加一行 addressurl=查询公网 IP 的网页地址。");
    // The address sits inside HTML text; the program has to pick it out of the page.
    QTest::newRow("check page answers") << "http" << 200 << QByteArray("<p>Current IP Address: 14.1.2.3</p>") << 0
                                        << "14.1.2.3" << QString();
    // %1 stands for the check page's URL, filled in by the test. Only the start of the message is
    // compared, because the reason after the opening parenthesis can vary.
    QTest::newRow("check page fails") << "http" << 503 << QByteArray("busy") << 1 << QString()
                                      << QStringLiteral("查询公网地址没有成功：网页 %1 打不开（");
    QTest::newRow("check page gives a private address")
        << "http" << 200 << QByteArray("10.1.2.3") << 1 << QString()
        << QStringLiteral("查询公网地址没有成功：网页 %1 给出的地址 10.1.2.3 不是公网地址。这次没有提交。");
    QTest::newRow("check page not a web address")
        << "ftp" << 200 << QByteArray("14.1.2.3") << 1 << QString()
        << QStringLiteral("查询公网地址没有成功：addressurl 的值 %1 不是 http 或 https 的网址。这次没有提交。");
}

// What is sent, and what counts as unchanged, is the address the check page saw when there is one.
void TestUpdateCommand::addressToSend()
{
    QFETCH(QString, checkScheme);
    QFETCH(int, checkStatus);
    QFETCH(QByteArray, checkPage);
    QFETCH(int, exit);
    QFETCH(QString, sent);
    QFETCH(QString, error);
    UpdateRun run;
    // The machine reports a private address, so what ends up sent depends on the check page.
    run.layer.host = HostEntry{4, {address(192, 168, 1, 5)}};
    const QString checkUrl = QStringLiteral("%1://%2/ip").arg(checkScheme, run.server.host());
    // A zero status leaves addressurl out of the settings, which gives the warning row.
    run.writeSettings("myhost", checkStatus ? checkUrl.toLatin1() : QByteArray());
    run.server.serve("/ip", checkPage, checkStatus, "text/html");

    QCOMPARE(int(run.update()), exit);
    // Apart from the clear-text notice, there is exactly one error line when an error is expected
    // and none otherwise.
    QCOMPARE(run.errBesidesClearText().size(), error.isEmpty() ? 0 : 1);
    // The clear-text notice goes with a submission: it appears exactly when /answer was posted.
    QCOMPARE(run.err.contains(run.clearText()), run.submissions() > 0);
    if (!error.isEmpty())
        QVERIFY2(run.err.constFirst().startsWith(error.arg(checkUrl)), qPrintable(run.err.constFirst()));
    // When nothing should be sent, the provider page is never loaded, nothing is printed on
    // standard output and no state file is created.
    if (sent.isEmpty()) {
        QVERIFY(run.server.requestsTo("/modify-new.htm").isEmpty());
        QCOMPARE(run.out, QStringList());
        QVERIFY(!QFile::exists(run.stateFile()));
        return;
    }
    QCOMPARE(run.submissions(), 1);
    QCOMPARE(run.server.requestsTo("/answer").constFirst().field("url"), "http://" + sent.toLatin1());
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 %1 已经提交，提供商的回答：OK — record updated").arg(sent)});
    // The second run finds the check page's address unchanged even though the machine's own
    // address is different, so the record compares the address that was actually sent.
    QCOMPARE(run.update(), UpdateDone);
    QCOMPARE(run.out, QStringList{QStringLiteral("地址 %1 没有变化，不必更新。").arg(sent)});
    QCOMPARE(run.submissions(), 1);
}

void TestUpdateCommand::failuresAreToldAndRetried_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("error");

    // Exit 2 goes with problems found before any contact with the provider; exit 1 goes with
    // failures while talking to it.
    QTest::newRow("no settings file") << Setup::NoSettings << 2 << QStringLiteral("没有设置文件 ");
    QTest::newRow("no domain name in the settings") << Setup::NoUsername << 2 << QStringLiteral("设置文件 ");
    QTest::newRow("failed socket check") << Setup::SocketCheckFails << 2
                                         << QStringLiteral("Winsock.dll is not responding.");
    QTest::newRow("no address") << Setup::NoAddress << 2 << QStringLiteral("没有找到本机的 IPv4 地址，无法更新。");
    QTest::newRow("unreachable provider")
        << Setup::Unreachable << 1
        << QStringLiteral("地址 58.1.2.3 更新没有成功：连不上提供商（连接被拒绝，net::ERR_CONNECTION_REFUSED）。");
    QTest::newRow("no record-change page")
        << Setup::FormMissing << 1
        << QStringLiteral("地址 58.1.2.3 更新没有成功：提供商回答了 HTTP 状态 404。提供商的回答：not found");
    QTest::newRow("answer with status 500")
        << Setup::Status500 << 1
        << QStringLiteral("地址 58.1.2.3 更新没有成功：提供商回答了 HTTP 状态 500。提供商的回答：（回答里重复了密码，没有显示）");
    QTest::newRow("provider gone away")
        << Setup::GoneAway << 1
        << QStringLiteral("地址 58.1.2.3 更新没有成功：连不上提供商（提供商没有回答就断开了连接，net::ERR_EMPTY_RESPONSE）。");
    QTest::newRow("no submit element")
        << Setup::NoSubmitElement << 1
        << QStringLiteral("地址 58.1.2.3 更新没有成功：页面的表单里没有提交按钮“ok3”，没有提交。");
    QTest::newRow("no answer in time")
        << Setup::NoAnswerInTime << 1 << QStringLiteral("地址 58.1.2.3 更新没有成功：1 秒内没有等到提供商的回答。");
}

void TestUpdateCommand::failuresAreToldAndRetried()
{
    QFETCH(Setup, setup);
    QFETCH(int, exit);
    QFETCH(QString, error);
    UpdateRun run;
    UpdateOptions options;
    // NoSettings leaves the settings file absent; NoUsername writes an empty username line.
    if (setup != Setup::NoSettings)
        run.writeSettings(setup == Setup::NoUsername ? "" : "myhost");
    switch (setup) {
    // A nonzero start result from the socket layer makes its check fail; the expected message is
    // the one the program prints for this value.
    case Setup::SocketCheckFails: run.layer.startResult = 10091; break;
    case Setup::NoAddress: run.layer.host = HostEntry{}; break;
    // Point the run at a port with no listener, so the connection is refused.
    case Setup::Unreachable: run.providerHost = closedHost(); break;
    case Setup::FormMissing: run.server.serve("/modify-new.htm", "<p>not found</p>", 404); break;
    // The 500 answer repeats the password; the expected line shows a note in its place instead.
    case Setup::Status500: run.server.serve("/answer", "<p>密码 " + password + " 不对</p>", 500); break;
    case Setup::GoneAway: run.server.refuseToAnswer("/answer", TestServer::NoAnswer::HangUp); break;
    case Setup::NoSubmitElement:
        run.server.serve("/modify-new.htm", R"(<form action="/answer" method="post"><input name="username"></form>)");
        break;
    case Setup::NoAnswerInTime:
        run.server.refuseToAnswer("/answer", TestServer::NoAnswer::Silence);
        // A one-second limit matches the "1 秒" in the expected message and keeps the silent server
        // from holding up the test.
        options.timeoutSeconds = 1;
        break;
    default: break;
    }

    QCOMPARE(int(run.update(options)), exit);
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.errBesidesClearText().size(), 1);
    QCOMPARE(run.err.contains(run.clearText()), run.submissions() > 0);
    // The first error line is the failure itself; the clear-text notice, when present, comes after
    // it.
    QVERIFY2(run.err.constFirst().startsWith(error), qPrintable(run.err.constFirst()));
    QVERIFY(!run.passwordShown());
    // Nothing is recorded as sent, so the next run tries again.
    QVERIFY(!run.record().sentAt.isValid());
}

void TestUpdateCommand::providersWordsCannotSteerTheTerminal_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("shown");

    // C0 controls and DEL are replaced by their Unicode control pictures: ESC (U+001B) is shown as
    // U+241B and BEL as U+2407. C1 controls and bidirectional overrides or isolates become U+FFFD.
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
    // Ordinary non-Latin text passes through unchanged.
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
    // The script adds the text at load time, so the answer's body holds characters such as NUL
    // that the served HTML could not carry.
    run.server.serve("/answer", "<title>OK</title><body><script>document.body.append('" + literal + "')</script>");

    // Real temporary streams, so the check covers the program's own line writer through
    // Console::streams and not just the collected strings.
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    QVERIFY(out && err);
    const UpdateExit exit = runUpdate({}, {providerPageAddress(run.providerHost), run.dir.filePath(QStringLiteral("sys.dll")), run.stateFile()},
                                      run.layer, Console::streams(out, err));
    QCOMPARE(exit, UpdateDone);
    std::rewind(out);
    // Reads at most 4096 bytes and then truncates the buffer to what fread actually returned.
    QByteArray written(4096, '\0');
    written.truncate(qsizetype(std::fread(written.data(), 1, size_t(written.size()), out)));
    std::fclose(out);
    std::fclose(err);
    // The line writer ends each line with a single newline.
    QCOMPARE(QString::fromUtf8(written), QStringLiteral("地址 58.1.2.3 已经提交，提供商的回答：OK — ") + shown + u'\n');
}

void TestUpdateCommand::argumentsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxAge");

    using A = CommandLine::Action;
    // Where a row does not set them, the timeout stays at 60 seconds and the maximum age at 25
    // days, even in refused rows.
    QTest::newRow("update") << QStringList{"--update"} << A::Update << false << 60 << QString() << 25;
    QTest::newRow("watch, forced at its start, with a time limit")
        << QStringList{"--watch", "--force", "--timeout", "5"} << A::Watch << true << 5 << QString() << 25;
    QTest::newRow("update and watch") << QStringList{"--update", "--watch"} << A::Refused << false << 60
                                      << QStringLiteral("--update 和 --watch 只能用一个") << 25;
    QTest::newRow("forced, with a time limit")
        << QStringList{"--update", "--force", "--timeout", "5"} << A::Update << true << 5 << QString() << 25;
    QTest::newRow("kept 30 days") << QStringList{"--update", "--max-age", "30"} << A::Update << false << 60 << QString() << 30;
    // The value can be given after "=" as well as separately; 0 is outside the accepted range of 1
    // to 3650 days.
    QTest::newRow("kept no days") << QStringList{"--update", "--max-age=0"} << A::Refused << false << 60
                                  << QStringLiteral("--max-age 要一个 1 到 3650 之间的天数") << 25;
    QTest::newRow("max-age alone") << QStringList{"--max-age", "3"} << A::Refused << false << 60
                                   << QStringLiteral("--max-age 要和 --update 或 --watch 一起用") << 25;
    // text is a substring that the help, version or refusal text must contain.
    QTest::newRow("help lists max-age") << QStringList{"--help"} << A::Help << false << 60 << QStringLiteral("--max-age <天>") << 25;
    QTest::newRow("help") << QStringList{"-h"} << A::Help << false << 60 << QStringLiteral("--update") << 25;
    QTest::newRow("version") << QStringList{"--version"} << A::Version << false << 60 << QStringLiteral("Ostrand 1.0.0") << 25;
    QTest::newRow("unknown option") << QStringList{"--update", "--frob"} << A::Refused << false << 60
                                    << QStringLiteral("不认识的选项：--frob") << 25;
    QTest::newRow("extra argument") << QStringList{"--update", "now"} << A::Refused << false << 60
                                    << QStringLiteral("多余的参数：now") << 25;
    QTest::newRow("force alone") << QStringList{"--force"} << A::Refused << false << 60 << QStringLiteral("--force 和 --timeout 要和 --update 或 --watch 一起用") << 25;
    QTest::newRow("time limit not a number") << QStringList{"--update", "--timeout", "soon"} << A::Refused << false << 60
                                             << QStringLiteral("--timeout 要一个 1 到 3600 之间的秒数") << 25;
    QTest::newRow("time limit of nothing") << QStringList{"--update", "--timeout=0"} << A::Refused << false << 60
                                           << QStringLiteral("--timeout 要一个 1 到 3600 之间的秒数") << 25;
}

void TestUpdateCommand::argumentsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(bool, force);
    QFETCH(int, timeout);
    QFETCH(QString, text);
    QFETCH(int, maxAge);
    // argv[0] is prepended, as the real main would pass it.
    const CommandLine line = parseCommandLine(QStringList{QStringLiteral("Ostrand")} + arguments);
    QCOMPARE(line.options.maxAgeDays, maxAge);
    QCOMPARE(line.action, action);
    QCOMPARE(line.options.force, force);
    QCOMPARE(line.options.timeoutSeconds, timeout);
    // Rows with an empty text pass this check trivially, because every string contains the empty
    // string.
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
    // The toolkit's own options neither take the update to a display nor end the program there.
    const QByteArray refusedPlatform = QStringLiteral("不认识的选项：--platform\n用 Ostrand --help 看用法。\n").toUtf8();
    // Toolkit options such as -platform are refused like any unknown option and quoted with a
    // double dash, whether they come before or after --update.
    QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb", "--update"} << 2 << QByteArray() << refusedPlatform;
    QTest::newRow("--platform=xcb") << QStringList{"--update", "--platform=xcb"} << 2 << QByteArray() << refusedPlatform;
    QTest::newRow("-display") << QStringList{"--update", "-display", ":7"} << 2 << QByteArray()
                              << QStringLiteral("不认识的选项：--display\n用 Ostrand --help 看用法。\n").toUtf8();
    // Even ahead of --version, the toolkit option wins: the exit code is 2 and no version is
    // printed.
    QTest::newRow("-qwindowgeometry before --version")
        << QStringList{"-qwindowgeometry", "10x10", "--version"} << 2 << QByteArray()
        << QStringLiteral("不认识的选项：--qwindowgeometry\n用 Ostrand --help 看用法。\n").toUtf8();
    QTest::newRow("-plugin") << QStringList{"-plugin", "evdevkeyboard", "--update"} << 2 << QByteArray()
                             << QStringLiteral("不认识的选项：--plugin\n用 Ostrand --help 看用法。\n").toUtf8();
    // A stray paste is quoted by its first 59 characters only.
    const QString paste(120 * 1024, u'x');
    const QString shown = QString(59, u'x') + QChar(0x2026);
    QTest::newRow("120 KB option") << QStringList{"--update", "--" + paste} << 2 << QByteArray()
                                   << (QStringLiteral("不认识的选项：--") + shown + QStringLiteral("\n用 Ostrand --help 看用法。\n")).toUtf8();
    QTest::newRow("120 KB argument") << QStringList{"--update", paste} << 2 << QByteArray()
                                     << (QStringLiteral("多余的参数：") + shown + QStringLiteral("\n用 Ostrand --help 看用法。\n")).toUtf8();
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
    // With no display variables and no platform chosen, only the program's own choice of platform
    // lets it start.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    // OSTRAND_PROGRAM is a path to the built program, given by the build.
    program.start(QStringLiteral(OSTRAND_PROGRAM), arguments);
    // 60 seconds for start-up and exit; a timeout fails the test instead of hanging it.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exit);
    QCOMPARE(program.readAllStandardOutput(), out);
    QCOMPARE(program.readAllStandardError(), err);
}

void TestUpdateCommand::plantedRecordsStopTheRun_data()
{
    QTest::addColumn<Planting>("planting");
    QTest::addColumn<QString>("reason");

    QTest::newRow("another user's link to root's own file") << Planting::LinkToRootsFile << QStringLiteral("是一个链接");
    QTest::newRow("link to nothing") << Planting::DanglingLink << QStringLiteral("是一个链接");
    QTest::newRow("pipe") << Planting::Pipe << QStringLiteral("不是普通文件");
    QTest::newRow("folder") << Planting::Folder << QStringLiteral("不是普通文件");
    // A 256 MiB file, refused with a message about the 4 KiB limit.
    QTest::newRow("256 MiB file") << Planting::HugeFile << QStringLiteral("大于 4 KiB");
    QTest::newRow("link to /dev/zero") << Planting::LinkToDevZero << QStringLiteral("是一个链接");
    QTest::newRow("the folder a link") << Planting::FolderIsLink << QStringLiteral("不是 Ostrand 的记录文件夹");
    QTest::newRow("the folder another user's") << Planting::FolderOfAnotherUser << QStringLiteral("属于别的用户");
}

// Whatever stands at the record's name stays as it was, the run sends nothing, and --force does
// not change that: a record that cannot be kept would make every run send.
void TestUpdateCommand::plantedRecordsStopTheRun()
{
    QFETCH(Planting, planting);
    QFETCH(QString, reason);
    // Chown to another user needs root, so these two rows skip otherwise.
    if (::geteuid() != 0 && (planting == Planting::LinkToRootsFile || planting == Planting::FolderOfAnotherUser))
        QSKIP("giving files to another user takes root");
    UpdateRun run;
    run.writeSettings("myhost");
    // The folder exists first, so every planting except FolderIsLink lands inside a real folder.
    QVERIFY(QDir().mkpath(run.stateFolder()));
    const QByteArray name = QFile::encodeName(run.stateFile());
    const QString target = run.dir.filePath(QStringLiteral("target"));
    const QByteArray targetName = QFile::encodeName(target);
    switch (planting) {
    // A 0600 file owned by the test's user, a link to it at the record's name, and lchown on the
    // link itself, so that the link belongs to nobody while its target does not.
    case Planting::LinkToRootsFile: {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("root's own\n");
        file.close();
        QVERIFY(::chmod(targetName.constData(), 0600) == 0);
        QVERIFY(::symlink(targetName.constData(), name.constData()) == 0);
        QVERIFY(::lchown(name.constData(), nobody, nobody) == 0);
        break;
    }
    // The target does not exist; the later check that it still does not exist shows the program
    // did not create it by following the link.
    case Planting::DanglingLink: QVERIFY(::symlink(targetName.constData(), name.constData()) == 0); break;
    // Opening a FIFO for reading can block until a writer appears, so the program must refuse it
    // without opening it that way.
    case Planting::Pipe: QVERIFY(::mkfifo(name.constData(), 0600) == 0); break;
    case Planting::Folder: QVERIFY(QDir().mkpath(run.stateFile())); break;
    case Planting::HugeFile: {
        QFile file(run.stateFile());
        // resize on an empty file gives a 256 MiB file without writing its bytes.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(256 * 1024 * 1024));
        break;
    }
    case Planting::LinkToDevZero: QVERIFY(::symlink("/dev/zero", name.constData()) == 0); break;
    case Planting::FolderIsLink: {
        // The real folder goes, and its name becomes a link to an empty folder elsewhere;
        // afterwards that folder has to stay empty.
        QVERIFY(QDir(run.stateFolder()).removeRecursively());
        QVERIFY(QDir().mkpath(target));
        QVERIFY(::symlink(targetName.constData(), QFile::encodeName(run.stateFolder()).constData()) == 0);
        break;
    }
    case Planting::FolderOfAnotherUser:
        // The folder stays where it is but belongs to nobody.
        QVERIFY(::chown(QFile::encodeName(run.stateFolder()).constData(), nobody, nobody) == 0);
        break;
    }
    // Taken before the run, to show afterwards that neither the target nor whatever is at the
    // record's name was touched.
    const QByteArray targetBefore = fileBytes(target);
    const mode_t targetMode = modeOf(target);
    const QFileInfo before(run.stateFile());

    // Even forced, the run stops before starting, with one error line and no output.
    QCOMPARE(run.update({.force = true}), UpdateCannotStart);
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.err.size(), 1);
    QVERIFY2(run.err.constFirst().startsWith(QStringLiteral("没有提交：")) && run.err.constFirst().contains(reason),
             qPrintable(run.err.constFirst()));
    // No page loads: the record is checked before the provider is contacted.
    QCOMPARE(run.pageLoads(), 0);
    QCOMPARE(fileBytes(target), targetBefore);
    QCOMPARE(modeOf(target), targetMode);
    if (planting == Planting::DanglingLink)
        QVERIFY(!QFileInfo::exists(target));
    if (planting == Planting::FolderIsLink)
        QCOMPARE(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    const QFileInfo after(run.stateFile());
    // The link stays a link, and the size and modification time at the record's name stay as they
    // were.
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
}

// Three failures in a row for the same account and address: the provider is left alone for an
// hour, until the settings are saved again or --force is given.
void TestUpdateCommand::repeatedFailuresWait()
{
    UpdateRun run;
    run.writeSettings("myhost");
    // Every submission gets a 403, so each run fails.
    run.server.serve("/answer", "<p>wrong password</p>", 403);
    // The first three failures each load the page and submit.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QCOMPARE(run.update(), UpdateFailed);
        QCOMPARE(run.submissions(), attempt);
    }
    QCOMPARE(run.record().failures, 3);
    // The wait ends one hour after the last failure; the message gives that moment in local time,
    // to the minute.
    const QDateTime waitEnds = run.record().failedAt.addSecs(60 * 60).toLocalTime();

    // The fourth run submits nothing and loads no page, and its single error line names the count
    // and the end of the wait.
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.submissions(), 3);
    QCOMPARE(run.pageLoads(), 3);
    QCOMPARE(run.out, QStringList());
    QCOMPARE(run.err.size(), 1);
    QVERIFY2(run.err.constFirst().contains(QStringLiteral("已经连续 3 次没有提交成功"))
                 && run.err.constFirst().contains(waitEnds.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
             qPrintable(run.err.constFirst()));

    // Another address is another matter: it is sent at once.
    run.layer.host = HostEntry{4, {address(203, 0, 113, 5)}};
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.submissions(), 4);
    // Back to the first address: its failures in a row start again.
    run.layer.host = HostEntry{4, {address(192, 0, 2, 7)}};
    // Four runs with this address: three submit and fail, the fourth waits, so the count stops at
    // seven.
    for (int attempt = 5; attempt <= 8; ++attempt)
        QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.submissions(), 7);

    // The user saves the settings, perhaps with the right password. The file's time is set past
    // the failure so that a clock's coarse step cannot hide the save.
    run.writeSettings("myhost");
    QFile settings(run.dir.filePath(QStringLiteral("sys.dll")));
    QVERIFY(settings.open(QIODevice::ReadWrite));
    QVERIFY(settings.setFileTime(run.record().failedAt.addMSecs(1), QFileDevice::FileModificationTime));
    settings.close();
    // One submission goes out, and the failure count goes on to 4 instead of starting over; with
    // four failures the next run waits again.
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.submissions(), 8);
    QCOMPARE(run.record().failures, 4);
    QCOMPARE(run.update(), UpdateFailed);
    QCOMPARE(run.submissions(), 8);

    run.server.serve("/answer", "<title>OK</title><p>record updated</p>");
    // force goes past the wait; success sets the failure count back to zero.
    QCOMPARE(run.update({.force = true}), UpdateDone);
    QCOMPARE(run.submissions(), 9);
    QCOMPARE(run.record().failures, 0);
    QVERIFY(!fileBytes(run.stateFile()).contains(password));
    QVERIFY(!run.passwordShown());
}

void TestUpdateCommand::waitsGrowToADay_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("hours");
    // Fewer than three failures mean no wait. From three on, the wait doubles: 3 gives 1 hour, 4
    // gives 2, 7 gives 16, and 8 would give 32 but is held at 24, as is every count above it.
    QTest::newRow("2 failures") << 2 << 0;
    QTest::newRow("3 failures") << 3 << 1;
    QTest::newRow("4 failures") << 4 << 2;
    QTest::newRow("7 failures") << 7 << 16;
    QTest::newRow("8 failures") << 8 << 24;
    QTest::newRow("1000 failures") << 1000 << 24;
}

void TestUpdateCommand::waitsGrowToADay()
{
    QFETCH(int, failures);
    QFETCH(int, hours);
    // The Submission holds username, domain, an empty third value and the address; waitEnds is
    // asked for this same submission.
    const Submission sending{{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), {}, QStringLiteral("58.1.2.3")}};
    // A fixed UTC time keeps the expected end times exact.
    const QDateTime failedAt(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    UpdateRecord record;
    record.failing = sending;
    record.failures = failures;
    record.failedAt = failedAt;
    // Settings saved one second before the failure do not lift the wait.
    const QDateTime savedBefore = failedAt.addSecs(-1);
    // An invalid QDateTime stands for no wait at all.
    QCOMPARE(record.waitEnds(sending, savedBefore), hours ? failedAt.addSecs(hours * 3600) : QDateTime());
    // The record's file brings the same back.
    QCOMPARE(UpdateRecord::fromText(record.toText()).waitEnds(sending, savedBefore), record.waitEnds(sending, savedBefore));
    // A save one millisecond after the failure lifts the wait.
    QCOMPARE(record.waitEnds(sending, failedAt.addMSecs(1)), QDateTime());
}

void TestUpdateCommand::oldRecordsAreSentAgain_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<int>("maxAge");
    QTest::addColumn<bool>("sent");
    // Sent again only when the days since the last send are more than the limit: 26 against 25 is
    // sent, 24 against 25 is not.
    QTest::newRow("26 days, kept 25 days") << 26 << 25 << true;
    QTest::newRow("24 days, kept 25 days") << 24 << 25 << false;
    QTest::newRow("26 days, --max-age 30") << 26 << 30 << false;
    QTest::newRow("2 days, --max-age 1") << 2 << 1 << true;
}

// Free providers drop records that are not refreshed; the same address is sent again when the
// last send is older than the limit. The test moves the record back in time.
void TestUpdateCommand::oldRecordsAreSentAgain()
{
    QFETCH(int, daysAgo);
    QFETCH(int, maxAge);
    QFETCH(bool, sent);
    UpdateRun run;
    run.writeSettings("myhost");
    QCOMPARE(run.update(), UpdateDone);
    UpdateRecord record = run.record();
    // Only sentAt moves back; the address and account stay the same, so age is the only reason
    // left to send.
    record.sentAt = record.sentAt.addDays(-daysAgo);
    run.writeRecord(record);

    QCOMPARE(run.update({.maxAgeDays = maxAge}), UpdateDone);
    QCOMPARE(run.submissions(), sent ? 2 : 1);
    // A new send replaces sentAt with the current time, which is later than the backdated one.
    QCOMPARE(run.record().sentAt > record.sentAt, sent);
}

// The real program, copied beside a settings file of its own and started in a network namespace
// of its own, where it finds the address 58.1.2.3 on a pair of virtual interfaces and can reach
// no provider.
struct ProgramCopy {
    // An installed program's prefix of its own in the system's temporary folder, where another
    // user reaches it too: the program in bin/, the engine module where the program looks for it.
    QTemporaryDir prefix;
    // The copied program's folder; its settings file and, through XDG_STATE_HOME, its state folder
    // both live under it.
    QDir dir{prefix.filePath(QStringLiteral("bin"))};
    QProcess program;

    // Builds the arguments for unshare: -n gives a new network namespace, in which sh -ec adds a
    // veth pair, gives o0 the address with a /24 prefix, brings both ends up and then execs the
    // command. The "sh" after the script becomes $0, so the command's words are "$@".
    static QStringList inNamespace(const QStringList &command)
    {
        return QStringList{QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-ec"),
                           QStringLiteral("ip link add o0 type veth peer name o1; ip address add 58.1.2.3/24 dev o0;"
                                          "ip link set o0 up; ip link set o1 up; exec \"$@\""),
                           QStringLiteral("sh")}
               + command;
    }

    // False when no such namespace can be made here.
    bool prepare()
    {
        // Running "true" this way tests whether a namespace can be made at all; without the needed
        // privilege unshare fails and the test skips.
        if (QProcess::execute(QStringLiteral("unshare"), inNamespace({QStringLiteral("true")})) != 0)
            return false;
        const QString module = prefix.filePath(QStringLiteral(OSTRAND_ENGINE_MODULE));
        QFile settings(dir.filePath(QStringLiteral("sys.dll")));
        // Owner rwx and other r-x on the prefix let another user reach the program. The && chain
        // stops at the first step that fails, and prepare then returns false.
        return QFile::setPermissions(prefix.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::ExeOther)
               && QDir().mkpath(dir.path()) && QDir().mkpath(QFileInfo(module).absolutePath())
               && QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../" OSTRAND_ENGINE_MODULE), module)
               && QFile::copy(QStringLiteral(OSTRAND_PROGRAM), dir.filePath(QStringLiteral("Ostrand")))
               && settings.open(QIODevice::WriteOnly)
               && settings.write("[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=x\r\n") > 0;
    }
    // With XDG_STATE_HOME set to dir/state in start, this is where the test expects the copy to
    // keep its record.
    QString stateFile() const { return dir.filePath(QStringLiteral("state/Ostrand/last-update")); }

    // Starts the copy with `arguments`, through `runner` (such as setpriv) when one is given.
    void start(const QStringList &arguments, const QStringList &runner = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        program.setProcessEnvironment(environment);
        // The runner goes inside the namespace in front of the program, so a setpriv change of
        // user applies only to the program.
        program.start(QStringLiteral("unshare"), inNamespace(runner + QStringList{dir.filePath(QStringLiteral("Ostrand"))} + arguments));
    }

    // Whether the program has the file `path` open: it is then waiting for, or holding, its lock.
    bool hasOpen(const QString &path) const
    {
        // unshare without forking and sh's exec both replace the process, so the pid QProcess
        // knows is the program's own. Each fd entry there is a link to the open file.
        const QString fds = QStringLiteral("/proc/%1/fd").arg(program.processId());
        for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == path)
                return true;
        }
        return false;
    }
};

// The same as plantedRecordsStopTheRun for a user who is not root: a link that root planted in
// nobody's state folder, to nobody's own file, stops nobody's run and leaves the file alone.
void TestUpdateCommand::plantedLinkStopsAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("running the program as another user takes root");
    ProgramCopy copy;
    if (!copy.prepare())
        QSKIP("no network namespace can be made here for a program that must reach nothing");
    // The state/Ostrand folder that the program writes into.
    const QString folder = QFileInfo(copy.stateFile()).absolutePath();
    const QString own = copy.dir.filePath(QStringLiteral("nobodys-own"));
    QVERIFY(QDir().mkpath(folder));
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("nobody's own\n") > 0);
    file.close();
    // state, state/Ostrand and nobody's file all belong to nobody, so only the link planted below
    // is root's.
    for (const QString &path : {QFileInfo(folder).absolutePath(), folder, own})
        QVERIFY(::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0);
    // bin must be enterable for nobody to reach its own state folder.
    QVERIFY(::chmod(QFile::encodeName(copy.dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(own).constData(), 0600) == 0);
    // The link is created by root at the record's name and points to nobody's 0600 file.
    QVERIFY(QFile::link(own, copy.stateFile()));

    // setpriv drops to uid and gid 65534 with no supplementary groups before the program starts.
    copy.start({QStringLiteral("--update"), QStringLiteral("--force")},
               {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), QStringLiteral("--")});
    QVERIFY(copy.program.waitForFinished(60000));
    const QString said = QString::fromUtf8(copy.program.readAllStandardError());
    // Exit 2 and a single line saying the record is a link; nobody's file keeps its bytes and its
    // mode.
    QCOMPARE(copy.program.exitCode(), 2);
    QVERIFY2(said.contains(QStringLiteral("是一个链接")) && said.count(u'\n') == 1, qPrintable(said));
    QCOMPARE(fileBytes(own), QByteArray("nobody's own\n"));
    QCOMPARE(modeOf(own), mode_t(0600));
}

void TestUpdateCommand::secondRunWaitsForTheFirst_data()
{
    QTest::addColumn<bool>("firstEnds");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("line");
    QTest::newRow("the first run ends and has sent the address") << true << 0 << QStringLiteral("没有变化，不必更新。");
    QTest::newRow("the first run outlasts the time-out") << false << 2
                                                         << QStringLiteral("另一个 Ostrand --update 在 2 秒内没有结束");
}

// The test holds the lock as a first run would; the real program, started meanwhile, waits and
// then reads what that run recorded, so it sends nothing.
void TestUpdateCommand::secondRunWaitsForTheFirst()
{
    QFETCH(bool, firstEnds);
    QFETCH(int, exit);
    QFETCH(QString, line);
    ProgramCopy copy;
    if (!copy.prepare())
        QSKIP("no network namespace can be made here for a program that must reach nothing");
    // Built in place so that reset() can destroy it, and with it the test's hold on the lock, at a
    // chosen moment. An empty failure() means the state was opened without trouble.
    std::optional<UpdateState> first(std::in_place, copy.stateFile(), std::chrono::seconds(1));
    QVERIFY(first->failure().isEmpty());
    // --timeout 2 also bounds the wait for the lock, as the expected "2 秒" message shows.
    copy.start({QStringLiteral("--update"), QStringLiteral("--timeout"), QStringLiteral("2")});
    QVERIFY(copy.program.waitForStarted());
    // Waits up to 20 seconds until the program has the lock file open, so the record below is
    // written while the program is waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(copy.hasOpen(copy.stateFile() + QStringLiteral(".lock")), 20000);
    if (firstEnds) {
        UpdateRecord record;
        // The record has to match what the copy would send (same account, address and built-in
        // provider page) for the program to find it unchanged.
        record.succeeded({{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), {}, QStringLiteral("58.1.2.3")},
                          QStringLiteral("form"), QUrl(builtInProviderAddress()).toString(QUrl::FullyEncoded)},
                         QDateTime::currentDateTimeUtc());
        QVERIFY(first->write(record));
        // Releases the lock. Without this, the first state lives until the function returns, and
        // the program gives up after its two seconds.
        first.reset();
    }
    QVERIFY(copy.program.waitForFinished(60000));
    QCOMPARE(copy.program.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(copy.program.readAllStandardOutput() + copy.program.readAllStandardError());
    QCOMPARE(copy.program.exitCode(), exit);
    // In both rows the program prints exactly one line, on either stream.
    QVERIFY2(said.contains(line) && said.count(u'\n') == 1, qPrintable(said));
}

void TestUpdateCommand::rootIsTurnedAway_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("the window") << QStringList();
    QTest::newRow("the update") << QStringList{QStringLiteral("--update")};
    QTest::newRow("the watch") << QStringList{QStringLiteral("--watch")};
}

// As root, the browser engine would stop the program with a line of its own about its sandbox;
// Ostrand says first, in one line, why and what to do.
void TestUpdateCommand::rootIsTurnedAway()
{
    QFETCH(QStringList, arguments);
    if (::geteuid() != 0)
        QSKIP("the tests do not run as root");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this variable the engine's sandbox stays on, the case in which root is refused.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    // offscreen lets the window row start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(OSTRAND_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromUtf8(program.readAllStandardError());
    // One newline-ended line that mentions the sandbox, running as an ordinary user, and a timer.
    QVERIFY2(said.count(u'\n') == 1 && said.endsWith(u'\n') && said.contains(QStringLiteral("沙箱"))
                 && said.contains(QStringLiteral("普通用户")) && said.contains(QStringLiteral("定时器")),
             qPrintable(said));
}

// Supplies main(), which creates the application object and runs every private slot as a test.
QTEST_MAIN(TestUpdateCommand)
#include "test_updatecommand.moc"
