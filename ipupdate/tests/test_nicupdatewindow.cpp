#include "dnshostserver.h"
#include "filebytes.h"
#include "frmmainfixture.h"
#include "nicstandin.h"

#include "common/application.h"

#include <QAction>
#include <QComboBox>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// The window with protocol=nicupdate or a DNS host: "确定" sends the request, the answer box
// shows the code's words, and no browser engine is made for it.
class TestNicUpdateWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void confirmSends_data();
    void confirmSends();
    void dialogChoosesTheProtocol();
    void dnsHostConfirm();
};

namespace {

const QByteArray account = "[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n";

// No page, no engine: nothing of the browser stands behind the window.
bool engineMade(const MainWindowRun &run)
{
    return run.window->findChild<QObject *>(QStringLiteral("WebBrowser1")) != nullptr;
}

} // namespace

void TestNicUpdateWindow::confirmSends_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("words");
    QTest::newRow("good") << QByteArray("good")
                          << QStringLiteral("更新成功：提供商已经把域名指向了这个地址（good）。提供商的回答：good 58.1.2.3");
    QTest::newRow("nohost") << QByteArray("nohost")
                            << QStringLiteral("更新没有成功：这个账号下没有这个主机名（nohost）。提供商的回答：nohost");
}

void TestNicUpdateWindow::confirmSends()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, words);
    MainWindowRun run;
    NicStandIn provider(run.server);
    provider.code = code;
    putFile(run.settingsPath(), account + "protocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n");
    QVERIFY(run.load());
    QTRY_VERIFY(run.button("Command1")->isEnabled());
    const QString tip = run.button("Command1")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("myhost.dyn.example.net")) && tip.contains(QString::fromLatin1(provider.address()))
                 && tip.contains(QStringLiteral("明文")),
             qPrintable(tip));
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);

    QTRY_VERIFY(run.shownBox("answerBox"));
    const QString shown = run.shownBox("answerBox")->text();
    QCOMPARE(shown.section(u'\n', 0, 0), words);
    QVERIFY2(shown.contains(QStringLiteral("密码以明文发送到了 ") + QString::fromLatin1(run.server.origin())), qPrintable(shown));
    QCOMPARE(provider.updates().size(), 1);
    QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("myip")), QStringLiteral("58.1.2.3"));
    // The settings are saved as after any confirm, the protocol's lines kept as they were.
    QVERIFY(fileBytes(run.settingsPath()).contains("\r\nprotocol=nicupdate\r\nproviderurl=" + provider.address() + "\r\n"));
    QTRY_VERIFY(run.button("Command1")->isEnabled());
    QVERIFY(!engineMade(run));
}

// With a DNS host's API the account's fields say which of the host's keys they hold, Text4 shows
// the bare address, and "确定" changes the record through the host, with no engine either.
void TestNicUpdateWindow::dnsHostConfirm()
{
    MainWindowRun run;
    standin::Alidns host(QStringLiteral("LTAIkey"), QStringLiteral("s3cret pass"));
    host.zone.records = {{"7", "home.example.com", "A", "192.0.2.1", 600, "default", false, {}}};
    serveHost(run.server, host);
    putFile(run.settingsPath(), "[myset]\r\nusername=LTAIkey\r\ndomain=.dyn.example.net\r\npassword=s3cret pass\r\n"
                                "protocol=alidns\r\nhostname=home.example.com\r\nproviderurl="
                                    + run.server.origin() + "/\r\n");
    QVERIFY(run.load());
    QTRY_VERIFY(run.button("Command1")->isEnabled());
    QVERIFY2(run.window->findChild<QLineEdit *>(QStringLiteral("Text1"))->toolTip().contains(QStringLiteral("AccessKey ID")),
             qPrintable(run.window->findChild<QLineEdit *>(QStringLiteral("Text1"))->toolTip()));
    QVERIFY(run.window->findChild<QLineEdit *>(QStringLiteral("Text2"))->toolTip().contains(QStringLiteral("AccessKey Secret")));
    QCOMPARE(run.window->findChild<QLineEdit *>(QStringLiteral("Text4"))->text(), QStringLiteral("58.1.2.3"));
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);

    QTRY_VERIFY(run.shownBox("answerBox"));
    const QString shown = run.shownBox("answerBox")->text();
    QVERIFY2(shown.startsWith(QStringLiteral("更新成功")) && !shown.contains(QStringLiteral("s3cret")), qPrintable(shown));
    QCOMPARE(host.zone.matching(QStringLiteral("home.example.com"), QStringLiteral("A")).constFirst().value,
             QStringLiteral("58.1.2.3"));
    QVERIFY(!engineMade(run));
}

// A protocol that Ostrand does not know is refused at start, naming the key, and "确定" stays
// off; 提供商设置… mends it with the update protocol, and from then on "确定" sends the request,
// to the host name named in the dialog.
void TestNicUpdateWindow::dialogChoosesTheProtocol()
{
    MainWindowRun run;
    NicStandIn provider(run.server);
    putFile(run.settingsPath(), account + "protocol=dyndns\r\n");
    QVERIFY(run.load());
    QCOMPARE(run.messages.seen().size(), 1);
    QVERIFY2(run.messages.seen().constFirst().text.contains(QStringLiteral(" protocol ")),
             qPrintable(run.messages.seen().constFirst().text));
    QVERIFY(!run.button("Command1")->isEnabled());
    run.control<QWidget>("Frame1")->actions().value(0)->trigger();
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = run.window->findChild<QDialog *>(QStringLiteral("ProviderUrlDialog"))) && dialog->isVisible());
    dialog->findChild<QComboBox *>(QStringLiteral("protocolCombo"))->setCurrentIndex(1);
    auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("addressEdit"));
    address->selectAll();
    QTest::keyClicks(address, QString::fromLatin1(provider.address()));
    auto *hostname = dialog->findChild<QLineEdit *>(QStringLiteral("hostnameEdit"));
    QCOMPARE(hostname->text(), QStringLiteral("myhost.dyn.example.net"));
    hostname->selectAll();
    QTest::keyClicks(hostname, QStringLiteral("home.example.org"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);

    QTRY_VERIFY(run.button("Command1")->isEnabled());
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    QTRY_VERIFY(run.shownBox("answerBox"));
    QCOMPARE(provider.updates().size(), 1);
    QCOMPARE(NicStandIn::item(provider.updates().constFirst(), QStringLiteral("hostname")), QStringLiteral("home.example.org"));
    QVERIFY(fileBytes(run.settingsPath()).contains("\r\nprotocol=nicupdate\r\n"));
    QVERIFY(!engineMade(run));
}

QTEST_MAIN(TestNicUpdateWindow)
#include "test_nicupdatewindow.moc"
