#include "filebytes.h"
#include "frmmainfixture.h"
#include "testcertificates.h"

#include "common/application.h"
#include "common/testing/waits.h"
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

const QByteArray form = providerPage(R"(<form action="/answer" method="post"><input name="username">
    <input name="domain"><input type="password" name="password"><input name="url">
    <input type="submit" name="ok3"></form>)");
const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";

// Where the settings' providerurl points, and what is served there.
enum class Provider { Https, Http, Untrusted, Upgrade, Downgrade };

// What `Ostrand --update` said and how it ended.
struct Printed {
    int exit = -1;
    QString out;
    QString err;
};

// The real program, copied beside a settings file of its own, started in the home that trusts
// the test CA, so that its engine checks certificates as the window's does.
Printed updateAsProgram(const TestCertificates &certificates, const QByteArray &settings)
{
    QTemporaryDir dir;
    putFile(dir.filePath(QStringLiteral("sys.dll")), settings);
    if (!QFile::copy(QStringLiteral(OSTRAND_PROGRAM), dir.filePath(QStringLiteral("Ostrand"))))
        return {};
    QProcessEnvironment environment = certificates.withHome();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(dir.filePath(QStringLiteral("Ostrand")), {QStringLiteral("--update"), QStringLiteral("--force")});
    // The servers answer from this event loop.
    QDeadlineTimer deadline(60s);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(50);
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
}

} // namespace

Q_DECLARE_METATYPE(Provider)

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

private:
    std::optional<TestCertificates> m_certificates;
};

void TestProviderUrl::initTestCase()
{
    m_certificates.emplace();
    QVERIFY2(m_certificates->error().isEmpty(), qPrintable(m_certificates->error()));
    // Before the first page: the engine reads the trusted CA when it starts.
    m_certificates->enterHome();
    common::initApplication(QStringLiteral("Ostrand"), {});
}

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
    TestServer https(m_certificates->trusted());
    TestServer untrusted(m_certificates->untrusted());
    for (TestServer *server : {&http, &https, &untrusted}) {
        server->serve("/modify-new.htm", form);
        server->serve("/answer", providerPage("<p>done</p>"));
    }
    QByteArray address = https.origin() + "/modify-new.htm";
    switch (provider) {
    case Provider::Https: break;
    case Provider::Http: address = http.origin() + "/modify-new.htm"; break;
    case Provider::Untrusted: address = untrusted.origin() + "/modify-new.htm"; break;
    case Provider::Upgrade:
        http.redirect("/modify-new.htm", https.origin() + "/modify-new.htm");
        address = http.origin() + "/modify-new.htm";
        break;
    case Provider::Downgrade: https.redirect("/modify-new.htm", http.origin() + "/modify-new.htm"); break;
    }
    const QByteArray settings = account + "providerurl=" + address + "\r\n";
    const QString clearText = QStringLiteral("密码以明文发送到了 ") + QString::fromLatin1(http.origin());
    const QString suggestion = QStringLiteral("https 地址 %1/modify-new.htm。").arg(QString::fromLatin1(https.origin()));
    const auto sent = [&] {
        return QStringLiteral("%1 %2 %3")
            .arg(http.requestsTo("/answer").size())
            .arg(https.requestsTo("/answer").size())
            .arg(untrusted.requestsTo("/answer").size());
    };
    const QString sentExpected = sentTo == QLatin1String("http") ? "1 0 0" : sentTo == QLatin1String("https") ? "0 1 0" : "0 0 0";

    const Printed printed = updateAsProgram(*m_certificates, settings);
    const QString said = printed.out + printed.err;
    QVERIFY2(printed.exit == exit, qPrintable(QString::number(printed.exit) + u' ' + said));
    QVERIFY2(said.contains(told), qPrintable(said));
    QCOMPARE(printed.err.contains(clearText), provider == Provider::Http);
    QCOMPARE(printed.err.contains(suggestion), provider == Provider::Upgrade);
    QVERIFY(!said.contains(QLatin1String("s3cret")));
    QCOMPARE(sent(), sentExpected);
    if (provider == Provider::Untrusted)
        QVERIFY(untrusted.failedHandshakes() > 0);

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
    const QString shown = run.shownBox("answerBox") ? run.shownBox("answerBox")->text()
                                                    : run.messages.seen().constFirst().text;
    QVERIFY2(shown.contains(told), qPrintable(shown));
    QCOMPARE(shown.contains(clearText), provider == Provider::Http);
    QCOMPARE(shown.contains(suggestion), provider == Provider::Upgrade);
    QVERIFY(common::testing::holdsFor(300ms, [&] { return sent() == sentExpected; }));
}

// The same refusal at the start of both: the key named, nothing loaded, "确定" off.
void TestProviderUrl::refusedProviderUrlLoadsNothing()
{
    MainWindowRun run;
    run.server.serve("/modify-new.htm", form);
    const QByteArray settings = account + "providerurl=ftp://" + run.server.host().toLatin1() + "/modify-new.htm\r\n";
    const QString refusal = judgeProviderAddress(QStringLiteral("ftp://h/")).refusal;

    const Printed printed = updateAsProgram(*m_certificates, settings);
    QCOMPARE(printed.exit, 2);
    QCOMPARE(printed.out, QString());
    QCOMPARE(printed.err, refusal + u'\n');

    putFile(run.settingsPath(), settings);
    QVERIFY(run.load());
    QCOMPARE(run.messages.seen().size(), 1);
    QCOMPARE(run.messages.seen().constFirst().text, refusal);
    QVERIFY(common::testing::holdsFor(500ms, [&] { return !run.button("Command1")->isEnabled(); }));
    QVERIFY(run.server.requests().isEmpty());
    QVERIFY(run.control<QWidget>("Frame1")->toolTip().contains(QStringLiteral("providerurl")));
}

// The built-in address that cannot be reached: the window says why, where it tried, and where
// the user's provider is set, instead of a page that "moved".
void TestProviderUrl::failedLoadSaysWhereItTried()
{
    MainWindowRun run;
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    putFile(run.settingsPath(), account);
    run.window = new frmmain({providerPageAddress(closed), [&run] { return run.settingsPath(); }});
    QVERIFY(run.window->load(run.layer));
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
    TestServer own;
    run.server.serve("/modify-new.htm", form);
    own.serve("/modify-new.htm", form);
    putFile(run.settingsPath(), account);
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);

    auto *frame = run.control<QWidget>("Frame1");
    QCOMPARE(frame->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(run.window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *item = frame->actions().value(0);
    QVERIFY(item && run.window->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("提供商设置…"));
    item->trigger();
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = run.window->findChild<QDialog *>(QStringLiteral("ProviderUrlDialog"))) && dialog->isVisible());
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
    QCOMPARE(edit->text(), providerPageAddress(run.server.host()).toString());
    const QString address = QString::fromLatin1(own.origin()) + QStringLiteral("/modify-new.htm");
    edit->selectAll();
    QTest::keyClicks(edit, address);
    ButtonStates states(run.button("Command1"), run.button("Command3"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);

    QVERIFY(fileBytes(run.settingsPath()).contains("\r\nproviderurl=" + address.toLatin1() + "\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    QCOMPARE(states.seen.value(0), QStringLiteral("- +"));
    QCOMPARE(own.requestsTo("/modify-new.htm").size(), 1);
    QVERIFY2(frame->toolTip().contains(address), qPrintable(frame->toolTip()));
}

QTEST_MAIN(TestProviderUrl)
#include "test_providerurl.moc"
