/*
 * Drives the main window against the test's own web server to check which address a confirm sends,
 * what the "确定" button's tooltip says beforehand, and what the answer box adds afterwards. Each
 * run sets the host's own addresses through run.layer.host and writes an account file, with or
 * without an address-check url. It then waits for "确定" to be enabled, clicks it, and reads the
 * form fields that the server received. The second test keeps the check page silent, to show that
 * the provider page can load while "确定" stays disabled.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "ipupdate/update/sendaddress.h"
#include "ipupdate/provider/form/providerpage.h"
#include "ipupdate/provider/providernotices.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

const QByteArray form = R"(<form action="/answer" method="post"><input name="username"><input name="domain">
    <input type="password" name="password"><input name="url"><input type="submit" name="ok3"></form>)";
// Each holds four raw address bytes and is handed to HostEntry as one of the host's own addresses;
// the data rows combine them to give a LAN-only host, a carrier-shared-only host or a host that
// also has a public address.
const QByteArray lan("\xC0\xA8\x01\x05", 4);    // 192.168.1.5
const QByteArray shared("\x64\x40\x00\x01", 4); // 100.64.0.1, carrier-shared
const QByteArray wan("\x3A\x01\x02\x03", 4);    // 58.1.2.3

// Returns the first visible QMessageBox under the window, or nullptr while none is shown, so that
// QTRY_VERIFY can poll it until the answer box appears.
QMessageBox *answerBox(const MainWindowRun &run)
{
    for (QMessageBox *box : run.window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Writes the account, with the check page at /ip on the test's server when `checkStatus` is set.
void writeSettings(MainWindowRun &run, int checkStatus, const QByteArray &checkPage)
{
    QFile file(run.settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Narrows the file to owner read and write before the password is written, so the confirm's
    // save in these tests has no permission notice to give.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    file.write("[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=pw\r\n");
    // With a zero status no addressurl line is written and nothing is served at /ip; this is how
    // the status-0 rows run without a check page.
    if (checkStatus) {
        file.write("addressurl=http://" + run.server.host().toLatin1() + "/ip\r\n");
        run.server.serve("/ip", checkPage, checkStatus, "text/plain");
    }
}

} // namespace

class TestConfirmAddress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void confirmSendsAndTells_data();
    void confirmSendsAndTells();
    void confirmWaitsForTheCheckPage();
};

void TestConfirmAddress::confirmSendsAndTells_data()
{
    QTest::addColumn<QList<QByteArray>>("addresses");
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<QByteArray>("checkPage");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("note");

    // Shared by the rows whose sent address is the LAN one, where the tooltip marks that address
    // as local.
    const QString localTip = QStringLiteral("按“确定”提交地址 192.168.1.5（本地地址，互联网上访问不到）");
    QTest::newRow("public address: nothing to add")
        << QList{lan, wan} << 0 << QByteArray() << "58.1.2.3" << QStringLiteral("按“确定”提交地址 58.1.2.3") << QString();
    QTest::newRow("LAN address only") << QList{lan} << 0 << QByteArray() << "192.168.1.5" << localTip
                                      << notPublicWarning(QStringLiteral("192.168.1.5"));
    QTest::newRow("carrier-shared address")
        << QList{shared} << 0 << QByteArray() << "100.64.0.1"
        << QStringLiteral("按“确定”提交地址 100.64.0.1（本地地址，互联网上访问不到）")
        << notPublicWarning(QStringLiteral("100.64.0.1"));
    QTest::newRow("check page answers") << QList{lan} << 200 << QByteArray("Current IP Address: 14.1.2.3") << "14.1.2.3"
                                        << QStringLiteral("按“确定”提交地址 14.1.2.3") << QString();
    // A 404 leaves the LAN address to be sent. The note holds %1, which the test replaces with the
    // server's host, and only its start is compared, up to the open parenthesis.
    QTest::newRow("check page fails") << QList{lan} << 404 << QByteArray() << "192.168.1.5" << localTip
                                      << QStringLiteral("查询公网地址没有成功：网页 http://%1/ip 打不开（");
    QTest::newRow("check page gives a private address")
        << QList{wan} << 200 << QByteArray("10.9.9.9") << "58.1.2.3" << QStringLiteral("按“确定”提交地址 58.1.2.3")
        << QStringLiteral("查询公网地址没有成功：网页 http://%1/ip 给出的地址 10.9.9.9 不是公网地址。"
                          "这次提交的是本机地址 58.1.2.3。");
}

// Before a confirm, "确定" tells which address it sends; after it, the answer box adds a line
// when that address is not the public one, or not the one the check page would have given.
void TestConfirmAddress::confirmSendsAndTells()
{
    QFETCH(QList<QByteArray>, addresses);
    QFETCH(int, checkStatus);
    QFETCH(QByteArray, checkPage);
    QFETCH(QString, sent);
    QFETCH(QString, tip);
    QFETCH(QString, note);

    MainWindowRun run;
    run.layer.host = HostEntry{4, addresses};
    run.server.serve("/modify-new.htm", providerPage(form));
    run.server.serve("/answer", "<title>OK</title><p>record updated</p>");
    writeSettings(run, checkStatus, checkPage);
    QVERIFY(run.load());
    // The button is enabled only after the provider page and any check page are done, so the
    // tooltip read next is final.
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    // The test's provider speaks http: "确定" says that the password would go in clear.
    const QString origin = QString::fromLatin1(run.server.origin());
    QCOMPARE(run.button("Command1")->toolTip(),
             tip + QStringLiteral("\n密码会以明文发送到 %1：这是 http 地址，密码没有加密。").arg(origin));

    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answerBox(run), 20000);
    QCOMPARE(run.server.requestsTo("/answer").constFirst().field("url"), "http://" + sent.toLatin1());
    const QStringList lines = answerBox(run)->text().split(u'\n');
    QVERIFY2(lines.constFirst().contains(QStringLiteral("record updated")), qPrintable(lines.constFirst()));
    // The host's reply comes first in the answer box and the clear-text notice comes last; an
    // expected note sits between them, giving three lines instead of two.
    QCOMPARE(lines.size(), note.isEmpty() ? 2 : 3);
    if (!note.isEmpty())
        QVERIFY2(lines.at(1).startsWith(QString(note).replace(QStringLiteral("%1"), run.server.host())),
                 qPrintable(lines.at(1)));
    QCOMPARE(lines.constLast(), clearTextNotice(QUrl(origin)));
    QVERIFY(run.messages.seen().isEmpty());
    // The save after the confirm keeps the user's own line.
    QFile saved(run.settingsPath());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The addressurl line is still there after the save exactly when writeSettings wrote one, that
    // is, when checkStatus is non-zero.
    QCOMPARE(saved.readAll().contains("\r\naddressurl=http://"), checkStatus != 0);
}

// The provider's page loads first; "确定" stays off until the check page has given up.
void TestConfirmAddress::confirmWaitsForTheCheckPage()
{
    MainWindowRun run;
    run.server.serve("/modify-new.htm", providerPage(form));
    // /ip takes the request but never replies, so the check can end only by giving up on its own.
    run.server.refuseToAnswer("/ip", TestServer::NoAnswer::Silence);
    writeSettings(run, 200, {});
    QVERIFY(run.load());
    auto *page = run.window->findChild<ProviderPage *>(QStringLiteral("WebBrowser1"));
    QSignalSpy loaded(page, &ProviderPage::DocumentComplete);
    // Waits for the provider page's single DocumentComplete. At that moment the unanswered check
    // still holds "确定" (Command1) off, while Command3 can already be used.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QVERIFY(!run.button("Command1")->isEnabled());
    QVERIFY(run.button("Command3")->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    // Once the check has given up, Text4 holds the url that the confirm would send.
    QCOMPARE(run.box("Text4")->text(), QStringLiteral("http://58.1.2.3"));
}

QTEST_MAIN(TestConfirmAddress)
#include "test_confirmaddress.moc"
