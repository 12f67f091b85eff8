/*
 * Runs the provider address from the settings through both entry points, the command line and the
 * window, against local http and https test servers whose certificates come from a test CA. The
 * command line is run either as a copy of the real program started with `--update --force`, or
 * in-process through `runUpdate`. Each test checks which server received posts to /answer, the
 * exit code and printed text, and the notices about the password being sent in clear or encrypted.
 * `m_certificates` is created and its home entered in `initTestCase`, before the application
 * starts. Servers are cleared between the command-line part and the window part of a test, so each
 * part's counts start at zero.
 */
#include "programfolder.h"
#include "filebytes.h"
#include "frmmainfixture.h"
#include "testcertificates.h"

#include "common/application.h"
#include "common/testing/waits.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/provider/providernotices.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <optional>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

// Every server in these tests serves this same form, so only the address decides which server gets
// the post.
const QByteArray form = providerPage(R"(<form action="/answer" method="post"><input name="username">
    <input name="domain"><input type="password" name="password"><input name="url">
    <input type="submit" name="ok3"></form>)");
// The account uses CRLF line endings; tests append a providerurl line in the same style when they
// need one.
const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";

// Where the settings' providerurl points, and what is served there.
enum class Provider { Https, Http, Untrusted, Upgrade, Downgrade };

// How the provider's filled form tries to leave its origin, or fails after it has left.
enum class Sending {
    // The form's action names the http server's /answer directly.
    ActionToHttp,
    // The https provider's /answer answers the post with a 307 to the http server.
    RedirectToHttp,
    ActionElsewhere,
    RedirectElsewhere,
    ScriptElsewhere,
    // A script posts the password with fetch to the provider's /answer, which 307s elsewhere, then
    // goes to /done whatever the outcome.
    FetchRedirectedElsewhere,
    // The provider is http, so the post reaches it in clear before the 307 to the server with the
    // refused certificate.
    RefusedAfterHttp,
};

// What `Ostrand --update` said and how it ended.
struct Printed {
    // -1 stays when the copy of the program fails or the program does not exit normally.
    int exit = -1;
    QString out;
    QString err;
};

// The real program, copied beside a settings file of its own, started in the home that trusts
// the test CA, so that its engine checks certificates as the window's does.
Printed updateAsProgram(const TestCertificates &certificates, const QByteArray &settings)
{
    QTemporaryDir dir(programFolderTemplate());
    // The settings go in a file named sys.dll beside the program copy, the same file name the
    // window uses in the failed-save test.
    putFile(dir.filePath(QStringLiteral("sys.dll")), settings);
    // If the program cannot be copied, an empty `Printed` with exit -1 is returned, so the
    // caller's exit check fails.
    if (!QFile::copy(QStringLiteral(OSTRAND_PROGRAM), dir.filePath(QStringLiteral("Ostrand"))))
        return {};
    QProcessEnvironment environment = certificates.withHome();
    // Whatever state the program writes goes into the temporary folder and is removed with it.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(dir.filePath(QStringLiteral("Ostrand")), {QStringLiteral("--update"), QStringLiteral("--force")});
    // The servers answer from this event loop.
    QDeadlineTimer deadline(60s);
    // Polls with `qWait` rather than blocking, so the test servers in this process keep answering;
    // the limit is 60 seconds.
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(50);
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
}

} // namespace

// The enums are table columns, so they must be metatypes.
Q_DECLARE_METATYPE(Provider)
Q_DECLARE_METATYPE(Sending)

// The provider's address from the settings, over https and http, through the window and the
// command line alike: what is sent where, and what the user is told.
class TestProviderUrl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void providerUrlIsUsed_data();
    void providerUrlIsUsed();
    void refusedProviderUrlLoadsNothing();
    void failedLoadSaysWhereItTried();
    void menuSetsTheProviderAndLoadsItsPage();
    void submissionStaysOnTheProvidersOrigin_data();
    void submissionStaysOnTheProvidersOrigin();
    void dialogWaitsForTheAnswerToASubmission();

private:
    // Held in an optional so it is built in `initTestCase`, where a setup error can be reported
    // with `QVERIFY2` instead of in the constructor.
    std::optional<TestCertificates> m_certificates;
};

void TestProviderUrl::initTestCase()
{
    // The certificate error is checked before anything uses the certificates.
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    // Before the first page: the engine reads the trusted CA when it starts.
    m_certificates->enterHome();
    common::initApplication(QStringLiteral("Ostrand"), {});
}

// Exit 0 means submitted, 1 means the update failed; a refused address exits 2, as
// `refusedProviderUrlLoadsNothing` shows.
void TestProviderUrl::providerUrlIsUsed_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::addColumn<int>("exit");
    // The server that gets the submission: "https", "http" or none.
    QTest::addColumn<QString>("sentTo");
    QTest::addColumn<QString>("told");

    QTest::newRow("https") << Provider::Https << 0 << "https" << QStringLiteral("已经提交，提供商的回答：modify — done");
    QTest::newRow("http, in clear") << Provider::Http << 0 << "http" << QStringLiteral("已经提交，提供商的回答：modify — done");
    QTest::newRow("untrusted certificate") << Provider::Untrusted << 1 << QString() << QStringLiteral("的证书被拒绝：");
    QTest::newRow("http moving to https on its host") << Provider::Upgrade << 0 << "https"
                                                     << QStringLiteral("已经提交，提供商的回答：modify — done");
    QTest::newRow("https moving to http on its host") << Provider::Downgrade << 1 << QString()
                                                      << QStringLiteral("什么也没有填写和提交。");
}

void TestProviderUrl::providerUrlIsUsed()
{
    QFETCH(Provider, provider);
    QFETCH(int, exit);
    QFETCH(QString, sentTo);
    QFETCH(QString, told);
    MainWindowRun run;
    TestServer &http = run.server;
    // `http` is the fixture's own plain server; these two use the trusted and the untrusted test
    // certificate.
    TestServer https(m_certificates->trusted());
    TestServer untrusted(m_certificates->untrusted());
    for (TestServer *server : {&http, &https, &untrusted}) {
        server->serve("/modify-new.htm", form);
        server->serve("/answer", providerPage("<p>done</p>"));
    }
    // The https server is the default; each case below changes only the address or adds a
    // redirect.
    QByteArray address = https.origin() + "/modify-new.htm";
    switch (provider) {
    case Provider::Https: break;
    case Provider::Http: address = http.origin() + "/modify-new.htm"; break;
    case Provider::Untrusted: address = untrusted.origin() + "/modify-new.htm"; break;
    case Provider::Upgrade:
        // Upgrade: the settings name the http page, which redirects to the same page on https.
        http.redirect("/modify-new.htm", https.origin() + "/modify-new.htm");
        address = http.origin() + "/modify-new.htm";
        break;
    // Downgrade: the settings keep the https address, whose page redirects to http; the expected
    // outcome is that nothing is filled.
    case Provider::Downgrade: https.redirect("/modify-new.htm", http.origin() + "/modify-new.htm"); break;
    }
    const QByteArray settings = account + "providerurl=" + address + "\r\n";
    // Start of the clear-text notice for the http server, checked only as a substring.
    const QString clearText = QStringLiteral("密码以明文发送到了 ") + QString::fromLatin1(http.origin());
    // The https address suggested to the user when the provider moved to https.
    const QString suggestion = QStringLiteral("https 地址 %1/modify-new.htm。").arg(QString::fromLatin1(https.origin()));
    // Counts of posts to /answer in the order http, https, untrusted; for example, "0 1 0" means
    // only the https server got the form.
    const auto sent = [&] {
        return QStringLiteral("%1 %2 %3")
            .arg(http.requestsTo("/answer").size())
            .arg(https.requestsTo("/answer").size())
            .arg(untrusted.requestsTo("/answer").size());
    };
    const QString sentExpected = sentTo == QLatin1String("http") ? "1 0 0" : sentTo == QLatin1String("https") ? "0 1 0" : "0 0 0";

    // The command line runs first, on its own copy of the settings, before the window is loaded.
    const Printed printed = updateAsProgram(*m_certificates, settings);
    const QString said = printed.out + printed.err;
    QVERIFY2(printed.exit == exit, qPrintable(QString::number(printed.exit) + u' ' + said));
    QVERIFY2(said.contains(told), qPrintable(said));
    // Only the plain http provider gets the clear-text notice; after an upgrade nothing went in
    // clear.
    QCOMPARE(printed.err.contains(clearText), provider == Provider::Http);
    QCOMPARE(printed.err.contains(suggestion), provider == Provider::Upgrade);
    // The password is never printed, in either stream.
    QVERIFY(!said.contains(QLatin1String("s3cret")));
    QCOMPARE(sent(), sentExpected);
    // Failed handshakes show that the untrusted server was contacted and refused at TLS, not that
    // it was never tried.
    if (provider == Provider::Untrusted)
        QVERIFY(untrusted.failedHandshakes() > 0);
    // The engine's own account of the refused certificate is not the program's to print.
    QVERIFY2(!printed.err.contains(QLatin1String("Certificate i=")), qPrintable(printed.err));

    // Requests from the command-line run are cleared so that the window's run is counted alone.
    for (TestServer *server : {&http, &https, &untrusted})
        server->clearRequests();
    putFile(run.settingsPath(), settings);
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    // Before the press, "确定" says where the password would go in clear.
    QCOMPARE(run.button("Command1")->toolTip().contains(QStringLiteral("明文")), provider == Provider::Http);
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    // A page that moved elsewhere is refused by the confirm, in a message of its own.
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox") || !run.messages.seen().isEmpty(), 20000);
    // A refused move comes as a message rather than in the answer box, so whichever is shown is
    // checked.
    const QString shown = run.shownBox("answerBox") ? run.shownBox("answerBox")->text()
                                                    : run.messages.seen().constFirst().text;
    QVERIFY2(shown.contains(told), qPrintable(shown));
    QCOMPARE(shown.contains(clearText), provider == Provider::Http);
    QCOMPARE(shown.contains(suggestion), provider == Provider::Upgrade);
    // The counts must stay as expected for 300 ms, so a late post would still be caught.
    QVERIFY(common::testing::holdsFor(300ms, [&] { return sent() == sentExpected; }));
}

// The same refusal at the start of both: the key named, nothing loaded, "确定" off.
void TestProviderUrl::refusedProviderUrlLoadsNothing()
{
    MainWindowRun run;
    run.server.serve("/modify-new.htm", form);
    // The scheme is ftp, so the address is refused before anything is loaded.
    const QByteArray settings = account + "providerurl=ftp://" + run.server.host().toLatin1() + "/modify-new.htm\r\n";
    // The expected text is taken from `judgeProviderAddress` for another ftp address, so the
    // refusal does not depend on the host.
    const QString refusal = judgeProviderAddress(QStringLiteral("ftp://h/")).refusal;

    const Printed printed = updateAsProgram(*m_certificates, settings);
    // Exit 2, nothing on stdout, and exactly the refusal followed by a newline on stderr.
    QCOMPARE(printed.exit, 2);
    QCOMPARE(printed.out, QString());
    QCOMPARE(printed.err, refusal + u'\n');

    putFile(run.settingsPath(), settings);
    QVERIFY(run.load());
    QCOMPARE(run.messages.seen().size(), 1);
    QCOMPARE(run.messages.seen().constFirst().text, refusal);
    // `Command1` must stay off for the whole 500 ms, not just at one moment.
    QVERIFY(common::testing::holdsFor(500ms, [&] { return !run.button("Command1")->isEnabled(); }));
    // Not even the page was requested from the server.
    QVERIFY(run.server.requests().isEmpty());
    // The settings frame's tooltip names the key that holds the address.
    QVERIFY(run.control<QWidget>("Frame1")->toolTip().contains(QStringLiteral("providerurl")));
}

// The built-in address that cannot be reached: the window says why, where it tried, and where
// the user's provider is set, instead of a page that "moved".
void TestProviderUrl::failedLoadSaysWhereItTried()
{
    MainWindowRun run;
    // A port is reserved and then released, so nothing is listening at this address when the
    // window tries it.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    putFile(run.settingsPath(), account);
    run.window = new frmmain({providerPageAddress(closed), [&run] { return run.settingsPath(); }});
    QVERIFY(run.window->load(run.layer));
    // `Command1` is still enabled after the failed load, so the press is what reports the failure.
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox"), 20000);
    const QString address = providerPageAddress(closed).toString();
    QCOMPARE(run.shownBox("answerBox")->text(),
             QStringLiteral("更新没有成功：连不上提供商（连接被拒绝，net::ERR_CONNECTION_REFUSED）。试过的地址：%1。")
                     .arg(address)
                 + whereProviderIsSet(QUrl(address)));
    QVERIFY(run.messages.seen().isEmpty());
}

// 提供商设置… in the settings frame's menu: the dialog saves the address, the page loads from it,
// and "确定" waits for that load.
void TestProviderUrl::menuSetsTheProviderAndLoadsItsPage()
{
    MainWindowRun run;
    // A second server stands for the user's own provider, so a load from the new address can be
    // told apart from a load from the old one.
    TestServer own;
    run.server.serve("/modify-new.htm", form);
    own.serve("/modify-new.htm", form);
    putFile(run.settingsPath(), account);
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);

    auto *frame = run.control<QWidget>("Frame1");
    // Both the frame and the window use their actions as the context menu, and they share the same
    // action, so either right-click offers it.
    QCOMPARE(frame->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(run.window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *item = frame->actions().value(0);
    QVERIFY(item && run.window->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("提供商设置…"));
    item->trigger();
    QDialog *dialog = nullptr;
    // The assignment inside the condition keeps the found dialog for the steps that follow.
    QTRY_VERIFY((dialog = run.window->findChild<QDialog *>(QStringLiteral("ProviderUrlDialog"))) && dialog->isVisible());
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
    // The dialog opens with the address currently in use.
    QCOMPARE(edit->text(), providerPageAddress(run.server.host()).toString());
    const QString address = QString::fromLatin1(own.origin()) + QStringLiteral("/modify-new.htm");
    // Everything is selected first, so the typed address replaces the old one.
    edit->selectAll();
    QTest::keyClicks(edit, address);
    // Recording starts just before OK, so the first recorded state is the one the press leads to.
    ButtonStates states(run.button("Command1"), run.button("Command3"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);

    // Checked right after the click with no wait, so the address is written before OK returns, as
    // its own CRLF line.
    QVERIFY(fileBytes(run.settingsPath()).contains("\r\nproviderurl=" + address.toLatin1() + "\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    // `Command1` goes off while the new page loads.
    QCOMPARE(states.seen.value(0), QStringLiteral("- +"));
    // The page was loaded from the new address exactly once.
    QCOMPARE(own.requestsTo("/modify-new.htm").size(), 1);
    QVERIFY2(frame->toolTip().contains(address), qPrintable(frame->toolTip()));
}

void TestProviderUrl::submissionStaysOnTheProvidersOrigin_data()
{
    QTest::addColumn<Sending>("sending");
    QTest::newRow("https form posting to http") << Sending::ActionToHttp;
    QTest::newRow("https post answered by 307 to http") << Sending::RedirectToHttp;
    QTest::newRow("form posting to another https origin") << Sending::ActionElsewhere;
    QTest::newRow("post answered by 307 to another origin") << Sending::RedirectElsewhere;
    QTest::newRow("script sending the password elsewhere") << Sending::ScriptElsewhere;
    QTest::newRow("script's post answered by 307 to another origin") << Sending::FetchRedirectedElsewhere;
    QTest::newRow("http post moved to https with a refused certificate") << Sending::RefusedAfterHttp;
}

// Once filled, the form goes to the provider's origin or nowhere, and what the user is told of
// the password is true: where it went, and whether in clear.
void TestProviderUrl::submissionStaysOnTheProvidersOrigin()
{
    QFETCH(Sending, sending);
    MainWindowRun run;
    TestServer &http = run.server;
    TestServer https(m_certificates->trusted());
    TestServer elsewhere(m_certificates->trusted());
    TestServer untrusted(m_certificates->untrusted());
    // By default the provider is https, the form posts to its own /answer, and nothing redirects.
    QByteArray provider = https.origin();
    QByteArray action = "/answer";
    QByteArray target; // where the form was stopped; empty when it left
    // The provider's answer to the post, moved on.
    TestServer *answering = &https;
    QByteArray movedTo;
    switch (sending) {
    // An absolute action to the http server; the form should be stopped there, so target names it.
    case Sending::ActionToHttp: action = target = http.origin() + "/answer"; break;
    case Sending::RedirectToHttp: movedTo = target = http.origin() + "/answer"; break;
    case Sending::ActionElsewhere: action = target = elsewhere.origin() + "/answer"; break;
    case Sending::RedirectElsewhere: movedTo = target = elsewhere.origin() + "/answer"; break;
    // The expected target ends in "?…", so the refusal message shortens the query, which carries
    // the password.
    case Sending::ScriptElsewhere: target = elsewhere.origin() + "/answer?…"; break;
    case Sending::FetchRedirectedElsewhere: movedTo = target = elsewhere.origin() + "/answer"; break;
    // target stays empty here: the post has already left to the http provider, and the failure is
    // the certificate, which `checkTold` expects instead of a refusal.
    case Sending::RefusedAfterHttp:
        provider = http.origin();
        answering = &http;
        movedTo = untrusted.origin() + "/answer";
        break;
    }
    // The https provider received the post only in the redirect cases, because it answered the
    // post itself before moving it on.
    const bool sentEncrypted = answering == &https && !movedTo.isEmpty();
    QByteArray button = R"(<input type="submit" name="ok3">)";
    if (sending == Sending::ScriptElsewhere) {
        // The script puts the password in the query of another origin's address.
        button = R"(<input type="button" name="ok3" onclick="location.href = ')" + elsewhere.origin()
                 + R"html(/answer?p=' + encodeURIComponent(this.form.password.value)">)html";
    } else if (sending == Sending::FetchRedirectedElsewhere) {
        button = R"html(<input type="button" name="ok3" onclick="fetch('/answer', {method: 'POST', body: this.form.password.value})
                 .finally(function () { location.href = '/done'; })">)html";
    }
    // The untrusted server serves no pages, because it is only ever a redirect target.
    for (TestServer *server : {&http, &https, &elsewhere}) {
        server->serve("/modify-new.htm", providerPage(R"(<form method="post" action=")" + action + R"("><input name="username">
            <input name="domain"><input type="password" name="password"><input name="url">)" + button + "</form>"));
        server->serve("/answer", providerPage("<p>done</p>"));
    }
    // A 307 keeps the method and body, so following it would post the password again to the new
    // address.
    if (!movedTo.isEmpty())
        answering->redirect("/answer", movedTo, 307);
    const QByteArray settings = account + "providerurl=" + provider + "/modify-new.htm\r\n";
    const QString refusal = QStringLiteral("更新没有成功：填好表单后，提供商的页面要转到 %1，不是提供商的 %2，已经拦下，那里什么也没有收到。")
                                .arg(QString::fromUtf8(target), QString::fromLatin1(provider));
    const QString clearText = clearTextNotice(QUrl(QString::fromLatin1(http.origin())));
    const QString encrypted = encryptedSendNotice(QUrl(QString::fromLatin1(https.origin())));
    // Only the provider's own origin ever sees the form: http for the http provider, else https.
    const auto arrived = [&] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(http.requestsTo("/answer").size())
            .arg(https.requestsTo("/answer").size())
            .arg(elsewhere.requests().size())
            .arg(untrusted.requests().size());
    };
    // The untrusted server must see no request at all: the http provider gets the one post, and
    // the refused handshake stops the 307.
    const QString arrivedExpected = sending == Sending::RefusedAfterHttp ? "1 0 0 0" : sentEncrypted ? "0 1 0 0" : "0 0 0 0";
    const auto checkTold = [&](const QString &told) {
        if (target.isEmpty())
            QVERIFY2(told.contains(QStringLiteral("的证书被拒绝：")), qPrintable(told));
        else
            QVERIFY2(told.contains(refusal), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("什么也没有填写和提交")), qPrintable(told));
        // The page that was filled is the one to save, never where its answer was to come from.
        QVERIFY2(!told.contains(QStringLiteral("把这个地址写进")), qPrintable(told));
        // The clear-text notice belongs only to the case in which the http provider received the
        // post.
        QCOMPARE(told.contains(clearText), sending == Sending::RefusedAfterHttp);
        QCOMPARE(told.contains(encrypted), sentEncrypted);
        QVERIFY(!told.contains(QLatin1String("s3cret")));
    };

    putFile(run.settingsPath(), settings);
    QStringList lines;
    const auto line = [&](const QString &text) { lines << text; };
    const UpdateExit exit = runUpdate({.force = true, .timeoutSeconds = 20},
                                      {QUrl(), run.settingsPath(), run.dir.filePath(QStringLiteral("last-update"))},
                                      run.layer, {line, line});
    QCOMPARE(exit, UpdateFailed);
    checkTold(lines.join(u'\n'));
    QCOMPARE(arrived(), arrivedExpected);

    for (TestServer *server : {&http, &https, &elsewhere, &untrusted})
        server->clearRequests();
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("answerBox"), 20000);
    checkTold(run.shownBox("answerBox")->text());
    // The window's run must give the same counts as the command line's, and keep them for 300 ms.
    QVERIFY2(common::testing::holdsFor(300ms, [&] { return arrived() == arrivedExpected; }), qPrintable(arrived()));
}

// The dialog's OK waits while a submission awaits its answer, so the answer is the one to the
// form that was sent, and the line that it went in clear stays.
void TestProviderUrl::dialogWaitsForTheAnswerToASubmission()
{
    MainWindowRun run;
    TestServer own;
    // The provider's page takes a moment to send its form once pressed.
    run.server.serve("/modify-new.htm", providerPage(R"(<form action="/answer" method="post"><input name="username">
        <input name="domain"><input type="password" name="password"><input name="url">
        <input type="button" name="ok3" onclick="var form = this.form; setTimeout(function () { form.submit(); }, 2500);">
        </form>)"));
    run.server.serve("/answer", providerPage("<p>done</p>"));
    own.serve("/modify-new.htm", form);
    putFile(run.settingsPath(), account);
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    // `Command1` going off shows the press is in progress before the dialog opens.
    QTRY_VERIFY_WITH_TIMEOUT(!run.button("Command1")->isEnabled(), 20000);

    run.control<QWidget>("Frame1")->actions().value(0)->trigger();
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = run.window->findChild<QDialog *>(QStringLiteral("ProviderUrlDialog"))) && dialog->isVisible());
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
    // While the post awaits its answer, OK is off and the wait label is shown.
    QVERIFY(!ok->isEnabled());
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("waitLabel"))->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(own.origin()) + QStringLiteral("/modify-new.htm"));
    // Typing a new address does not turn OK back on while the answer is still due.
    QVERIFY(!ok->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(ok->isEnabled(), 20000);
    // run.server is plain http, so the answer carries the clear-text notice on its own line.
    const QString answer = QStringLiteral("已经提交，提供商的回答：modify — done\n")
                           + clearTextNotice(QUrl(QString::fromLatin1(run.server.origin())));
    QVERIFY(run.shownBox("answerBox"));
    QCOMPARE(run.shownBox("answerBox")->text(), answer);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(own.requestsTo("/modify-new.htm").size(), 1, 20000);
    // Loading the new address does not replace the answer to the form that was sent.
    QCOMPARE(run.shownBox("answerBox")->text(), answer);
    // Still exactly one post, made before the provider changed.
    QCOMPARE(run.server.requestsTo("/answer").size(), 1);
}

QTEST_MAIN(TestProviderUrl)
#include "test_providerurl.moc"
