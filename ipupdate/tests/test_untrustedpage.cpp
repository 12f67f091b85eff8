#include "filebytes.h"
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/testing/waits.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/provider/providernotices.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <numeric>
#include <unistd.h>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// The form as the provider serves it, with a picture whose request tells the test that the page
// has arrived in the browser.
const QByteArray form = R"(<form action="/answer" method="post"><input name="username"><input name="domain">
    <input type="password" name="password"><input name="url"><input type="submit" name="ok3"></form>
    <img src="/arrived.png">)";

const QByteArray settings = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";

struct CommandResult {
    UpdateExit exit;
    QStringList lines; // apart from the one that says the password went in clear
    bool inClear = false;
};

// The line that follows a submission to the test's provider, which speaks http.
QString clearText(const MainWindowRun &run)
{
    return clearTextNotice(QUrl(QString::fromLatin1(run.server.origin())));
}

// The unattended update against the window's provider, with the window's settings file.
CommandResult updateFrom(MainWindowRun &run, int timeoutSeconds = 20)
{
    CommandResult result;
    const auto line = [&](const QString &text) { result.lines << text; };
    result.exit = runUpdate({.force = true, .timeoutSeconds = timeoutSeconds},
                            {providerPageAddress(run.server.host()), run.settingsPath(), run.dir.filePath(QStringLiteral("last-update"))},
                            run.layer, {line, line});
    result.inClear = result.lines.removeOne(clearText(run));
    return result;
}

void confirm(MainWindowRun &run)
{
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
}

pid_t parentOf(pid_t pid)
{
    const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The parent follows the state, after the name in parentheses that may hold anything.
    return pid_t(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

// The processes that this test started, and theirs: the browser engine's.
QList<pid_t> descendants()
{
    QHash<pid_t, pid_t> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const pid_t pid = pid_t(entry.toInt());
        if (pid > 0)
            parents.insert(pid, parentOf(pid));
    }
    QList<pid_t> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (pid_t up = it.value(); up > 1; up = parents.value(up)) {
            if (up == ::getpid()) {
                found << it.key();
                break;
            }
        }
    }
    return found;
}

// The engine's page processes that this test started: its zygotes, the test's children, fork
// them.
QList<pid_t> rendererProcesses()
{
    QList<pid_t> found;
    for (const pid_t pid : descendants()) {
        if (parentOf(parentOf(pid)) == ::getpid())
            found << pid;
    }
    return found;
}

// Ends the page's processes once the provider has the submission and keeps its answer back.
struct KillAfterSubmission : QObject {
    QTimer poll;
    QList<pid_t> killed;

    explicit KillAfterSubmission(const TestServer &server)
    {
        connect(&poll, &QTimer::timeout, this, [this, &server] {
            if (server.requestsTo("/answer").isEmpty())
                return;
            poll.stop();
            killed = rendererProcesses();
            for (const pid_t pid : std::as_const(killed))
                ::kill(pid, SIGKILL);
        });
        poll.start(20);
    }
};

// The most memory that a process has held so far, in kibibytes; 0 once it has gone.
qint64 peakKiB(pid_t pid)
{
    for (const QByteArray &line : fileBytes(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The memory that the engine's processes started since held, each at its own peak, and what
// this process, the program's side of the engine, took on top of what it held at the start;
// sampled while it runs, as the engine's processes are gone when their page is. Processes of
// earlier pages that are still about do not count.
struct PeakMemory : QObject {
    QTimer poll;
    const QList<pid_t> before = descendants();
    const qint64 startKiB = peakKiB(::getpid());
    QHash<pid_t, qint64> peaks;

    PeakMemory()
    {
        connect(&poll, &QTimer::timeout, this, [this] {
            QList<pid_t> processes = descendants();
            processes.removeIf([this](pid_t pid) { return before.contains(pid); });
            processes << ::getpid();
            for (const pid_t pid : std::as_const(processes))
                peaks[pid] = std::max(peaks.value(pid), peakKiB(pid));
        });
        poll.start(20);
    }

    qint64 totalKiB() const
    {
        return std::accumulate(peaks.cbegin(), peaks.cend(), qint64(0)) - startKiB;
    }
};

enum class Move { RedirectElsewhere, ReplaceElsewhere, RefreshElsewhere, RedirectWithin };

} // namespace

Q_DECLARE_METATYPE(Move)

class TestUntrustedPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void errorPageIsTheAnswerInBoth();
    void passwordGoesOnlyToTheProvidersOrigin_data();
    void passwordGoesOnlyToTheProvidersOrigin();
    void pageWhoseProcessIsKilledDidNotGoThrough();
    void hugeAnswerIsReadInItsFirstPart();
};

// A provider that answers its page's address with an error status: the same words in the
// window and in --update, as the page that loaded is itself the answer, and nothing is filled.
void TestUntrustedPage::errorPageIsTheAnswerInBoth()
{
    MainWindowRun run;
    run.server.serve("/modify-new.htm", providerPage("<p>not found</p>"), 404);
    putFile(run.settingsPath(), settings);
    const QString said = QStringLiteral("更新没有成功：提供商回答了 HTTP 状态 404。提供商的回答：modify — not found");

    const CommandResult result = updateFrom(run);
    QCOMPARE(result.exit, UpdateFailed);
    QCOMPARE(result.lines, QStringList{QStringLiteral("地址 58.1.2.3 ") + said});

    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    confirm(run);
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox"), 20000);
    QCOMPARE(run.shownBox("answerBox")->text(), said);
    QVERIFY(run.messages.seen().isEmpty());
    QVERIFY(run.server.requestsTo("/answer").isEmpty());
}

void TestUntrustedPage::passwordGoesOnlyToTheProvidersOrigin_data()
{
    QTest::addColumn<Move>("move");
    QTest::newRow("302 to another origin") << Move::RedirectElsewhere;
    QTest::newRow("location.replace to another origin") << Move::ReplaceElsewhere;
    QTest::newRow("meta refresh to another origin") << Move::RefreshElsewhere;
    QTest::newRow("302 within the provider's origin") << Move::RedirectWithin;
}

void TestUntrustedPage::passwordGoesOnlyToTheProvidersOrigin()
{
    QFETCH(Move, move);
    MainWindowRun run;
    TestServer elsewhere;
    putFile(run.settingsPath(), settings);
    const QByteArray target = elsewhere.origin() + "/modify-new.htm";
    elsewhere.serve("/modify-new.htm", providerPage(form));
    elsewhere.serve("/answer", providerPage("<p>thanks</p>"));
    run.server.serve("/answer", providerPage("<p>record updated</p>"));
    switch (move) {
    case Move::RedirectElsewhere: run.server.redirect("/modify-new.htm", target); break;
    case Move::ReplaceElsewhere:
        run.server.serve("/modify-new.htm", "<script>location.replace('" + target + "')</script>");
        break;
    case Move::RefreshElsewhere:
        run.server.serve("/modify-new.htm", "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">");
        break;
    case Move::RedirectWithin:
        run.server.redirect("/modify-new.htm", "/form.htm");
        run.server.serve("/form.htm", providerPage(form));
        break;
    }
    const bool within = move == Move::RedirectWithin;
    TestServer &landing = within ? run.server : elsewhere;
    const QString refusal = QStringLiteral("提供商的页面转到了 %1，什么也没有填写和提交。").arg(QString::fromLatin1(elsewhere.origin()));

    // The unattended run fills as soon as the first page is done, which may be before a refresh
    // moves it: which of the two pages it finds is the race's, that the other origin gets
    // nothing is not.
    const CommandResult command = updateFrom(run);
    QCOMPARE(command.exit, within ? UpdateDone : UpdateFailed);
    QCOMPARE(command.lines.size(), 1);
    QCOMPARE(command.inClear, within);
    if (!within) {
        QVERIFY2(command.lines.constFirst().startsWith(QStringLiteral("地址 58.1.2.3 更新没有成功：")),
                 qPrintable(command.lines.constFirst()));
    }
    QCOMPARE(elsewhere.requestsTo("/answer").size(), 0);
    QCOMPARE(run.server.requestsTo("/answer").size(), within ? 1 : 0);

    run.server.clearRequests();
    elsewhere.clearRequests();
    QVERIFY(run.load());
    // The user confirms once the page has moved.
    QTRY_VERIFY_WITH_TIMEOUT(!landing.requestsTo("/arrived.png").isEmpty() && run.button("Command1")->isEnabled(),
                             20000);
    confirm(run);
    if (within) {
        QTRY_COMPARE_WITH_TIMEOUT(run.server.requestsTo("/answer").size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox"), 20000);
        QCOMPARE(run.shownBox("answerBox")->text(),
                 QStringLiteral("已经提交，提供商的回答：modify — record updated\n") + clearText(run));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(run.messages.seen().size(), 1, 20000);
        QCOMPARE(run.messages.seen().constFirst().text, refusal + QStringLiteral("设置未保存。"));
        QVERIFY(common::testing::holdsFor(300ms, [&] {
            return elsewhere.requestsTo("/answer").isEmpty() && run.server.requestsTo("/answer").isEmpty();
        }));
    }
}

// The provider has the form and keeps its answer back; then the page's process ends.
void TestUntrustedPage::pageWhoseProcessIsKilledDidNotGoThrough()
{
    const QString ended = QStringLiteral("更新没有成功：显示提供商页面的进程意外结束了（进程被结束）。");
    MainWindowRun run;
    putFile(run.settingsPath(), settings);
    run.server.serve("/modify-new.htm", providerPage(form));
    run.server.refuseToAnswer("/answer", TestServer::NoAnswer::Silence);

    {
        KillAfterSubmission killer(run.server);
        // Long enough that a run which waits it out says so instead.
        const CommandResult command = updateFrom(run, 120);
        QVERIFY(!killer.killed.isEmpty());
        QCOMPARE(command.exit, UpdateFailed);
        QCOMPARE(command.lines, QStringList{QStringLiteral("地址 58.1.2.3 ") + ended});
        QVERIFY(command.inClear);
    }

    run.server.clearRequests();
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    KillAfterSubmission killer(run.server);
    ButtonStates states(run.button("Command1"), run.button("Command3"));
    confirm(run);
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox"), 20000);
    QVERIFY(!killer.killed.isEmpty());
    QCOMPARE(run.shownBox("answerBox")->text(), ended + u'\n' + clearText(run));
    // Both buttons come back, as after an answer page.
    QCOMPARE(states.now(), QStringLiteral("+ +"));
    QVERIFY(run.messages.seen().isEmpty());
}

// An answer of 50 MB: a page that drew and laid it all out would take gigabytes.
void TestUntrustedPage::hugeAnswerIsReadInItsFirstPart()
{
    MainWindowRun run;
    putFile(run.settingsPath(), settings);
    run.server.serve("/modify-new.htm", providerPage(form));
    const QByteArray line = "<p>and the same again, line after line, to the end of the page</p>\n";
    run.server.serve("/answer", providerPage("<p>record updated</p>\n" + line.repeated(50'000'000 / line.size())));

    PeakMemory memory;
    const CommandResult command = updateFrom(run, 60);
    QCOMPARE(command.exit, UpdateDone);
    QCOMPARE(command.lines.size(), 1);
    QVERIFY(command.inClear);
    const QString &said = command.lines.constFirst();
    QVERIFY2(said.startsWith(QStringLiteral("地址 58.1.2.3 已经提交，提供商的回答：modify — record updated")),
             qPrintable(said.left(200)));
    QVERIFY2(said.size() < 70 * 1024, qPrintable(QString::number(said.size())));
    // On a quiet machine the engine stays near half a gigabyte. Under heavy load its parser runs
    // much further before the first pause that lets the bound act, and the page's process has
    // reached about 2 GB; an unbounded page passes 5 GB and misses the time-out.
    QVERIFY2(memory.totalKiB() < 4 * 1024 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(memory.totalKiB())));
}

QTEST_MAIN(TestUntrustedPage)
#include "test_untrustedpage.moc"
