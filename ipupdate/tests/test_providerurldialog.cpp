/*
 * Drives the provider-address dialog through real key presses and clicks, as a user would. Each
 * test builds a DialogRun, which shows the dialog with its settings path inside a fresh temporary
 * folder. The test then types into the address line, moves the protocol combo with the Down key,
 * and presses OK or Cancel. Results are checked through several things: whether OK is enabled, the
 * settingsSaved signal, the dialog's result and visibility, warning boxes captured by
 * MessageRecorder, and the exact bytes of the settings file. Some tests also read the saved file
 * back through AccountSettings and chooseProvider, so the dialog's writing is checked against the
 * reader.
 */
#include "common/testing/controls.h"
#include "common/testing/messagerecorder.h"
#include "filebytes.h"
#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/window/providerurldialog.h"

#include <QComboBox>
#include <QDir>
#include <QUrl>

#include <cerrno>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;
using common::testing::control;

namespace {

// The address the default DialogRun opens with; okOnlyForAnAcceptedAddress checks that the address
// line starts out holding it and that OK is enabled for it.
const QString builtIn = QStringLiteral("http://ddns.example.net/modify-new.htm");

// The dialog shown on the form at `address`, for the account alice of x.example, saving into
// sys.dll of a folder of its own.
struct DialogRun {
    // Members initialize in declaration order, so dir must come before settingsPath, which is
    // built from it.
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("sys.dll"));
    // The dialog is constructed after settingsPath because its constructor takes that path. Moving
    // this member above settingsPath would hand the dialog an empty string.
    ProviderUrlDialog dialog;
    // Looked up by object name on the already constructed dialog; both pointers are owned by the
    // dialog, not by DialogRun.
    QLineEdit *edit = control<QLineEdit>(&dialog, "addressEdit");
    QPushButton *ok = control<QPushButton>(&dialog, "okButton");

    // Tests such as protocolAndHostname show the field order: protocol, address, stored host name,
    // then the account's own host name.
    explicit DialogRun(const ProviderSettings &settings = {Protocol::Form, builtIn, {}, QStringLiteral("alice.x.example")})
        : dialog(settings, settingsPath)
    {
        // Key clicks only reach a widget that is shown; waiting for exposure keeps the first typed
        // keys from being lost. A failed wait marks the test failed and returns from the
        // constructor.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

    // Types `text` over the whole line, as the user would.
    void type(const QString &text)
    {
        // Ctrl+A selects the whole line and Delete clears it, so the old address never mixes with
        // the new one.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        // Sent one key at a time, so the dialog reacts to every intermediate text exactly as it
        // would to typing.
        QTest::keyClicks(edit, text);
        // If the line dropped or changed any key, the test fails here, not later at a less clear
        // check.
        QCOMPARE(edit->text(), text);
    }
};

} // namespace

// The slots run in declaration order; each builds its own DialogRun, so no state passes from one
// test to the next.
class TestProviderUrlDialog : public QObject {
    Q_OBJECT

private slots:
    void okOnlyForAnAcceptedAddress_data();
    void okOnlyForAnAcceptedAddress();
    void okSavesTheKey();
    void protocolAndHostname_data();
    void protocolAndHostname();
    void dnsHostAndZone_data();
    void dnsHostAndZone();
    void dnsHostShownAsStored();
    void cancelSavesNothing();
    void failedSaveSaysWhy();
    void failedSaveSaysTheSystemsReason();
    void longAddressReadsBackWhole();
    void okWaitsForTheAnswerToASubmission();
};

void TestProviderUrlDialog::okOnlyForAnAcceptedAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    // http and https are accepted, with a port, a path and a query.
    QTest::newRow("https") << "https://ddns.example.net:8443/modify-new.htm" << true;
    QTest::newRow("http with query") << "http://127.0.0.1:8080/m.htm?x=1" << true;
    // Refused cases: an empty line, no scheme, a scheme other than http or https, a user and
    // password inside the address, and a scheme with no host.
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("no scheme") << "ddns.example.net/modify-new.htm" << false;
    QTest::newRow("ftp") << "ftp://ddns.example.net/" << false;
    QTest::newRow("password in it") << "https://me:pw@ddns.example.net/" << false;
    QTest::newRow("scheme only") << "https://" << false;
}

void TestProviderUrlDialog::okOnlyForAnAcceptedAddress()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    DialogRun run;
    // The window title is checked once, on the default run.
    QCOMPARE(run.dialog.windowTitle(), QStringLiteral("提供商页面地址"));
    QCOMPARE(run.edit->text(), builtIn);
    // Checked before typing, so the expected state after typing can only come from what was typed.
    QVERIFY(run.ok->isEnabled());
    run.type(typed);
    QCOMPARE(run.ok->isEnabled(), enabled);
}

void TestProviderUrlDialog::okSavesTheKey()
{
    DialogRun run;
    // Written after the dialog is built and before OK. The expected bytes show that these account
    // lines stay and that the provider keys follow the last of them.
    putFile(run.settingsPath, "[myset]\r\nusername=alice\r\npassword=pw\r\n");
    QSignalSpy saved(&run.dialog, &ProviderUrlDialog::settingsSaved);
    // The blanks at both ends are dropped and the host is saved in lower case; path and query are
    // kept as typed.
    run.type(QStringLiteral(" https://DDNS.example.net:8443/modify-new.htm?lang=cn "));
    QTest::mouseClick(run.ok, Qt::LeftButton);

    // One press of OK gives exactly one settingsSaved, an accepted result and a hidden dialog.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!run.dialog.isVisible());
    // In the form protocol the host name is written as an empty value, because the stored host
    // name of the default run is empty.
    QCOMPARE(fileBytes(run.settingsPath),
             "[myset]\r\nusername=alice\r\npassword=pw\r\nprotocol=form\r\n"
             "providerurl=https://ddns.example.net:8443/modify-new.htm?lang=cn\r\nhostname=\r\n");
}

void TestProviderUrlDialog::protocolAndHostname_data()
{
    QTest::addColumn<QString>("storedHostname");
    QTest::addColumn<QString>("typedHostname");
    QTest::addColumn<QByteArray>("savedHostname");
    // A host name equal to the account's is saved as empty; another one is saved as typed.
    QTest::newRow("the account's own host name is not stored") << QString() << QString() << QByteArray();
    QTest::newRow("another host name") << QString() << "home.example.org" << QByteArray("home.example.org");
    // With nothing typed, a stored host name survives the save; typing the account's own name over
    // it clears the stored one.
    QTest::newRow("the stored one stays") << "home.example.org" << QString() << QByteArray("home.example.org");
    QTest::newRow("back to the account's") << "home.example.org" << "alice.x.example" << QByteArray();
}

// 更新接口 chosen with the keyboard: the address is the update address, the host name comes
// alive, and OK saves all three.
void TestProviderUrlDialog::protocolAndHostname()
{
    QFETCH(QString, storedHostname);
    QFETCH(QString, typedHostname);
    QFETCH(QByteArray, savedHostname);
    DialogRun run({Protocol::Form, builtIn, storedHostname, QStringLiteral("alice.x.example")});
    auto *protocol = control<QComboBox>(&run.dialog, "protocolCombo");
    auto *hostname = control<QLineEdit>(&run.dialog, "hostnameEdit");
    QCOMPARE(protocol->currentText(), QStringLiteral("网页表单"));
    QVERIFY(!hostname->isEnabled());
    // An empty stored host name shows the account's own name in its place, disabled while the form
    // protocol is chosen.
    QCOMPARE(hostname->text(), storedHostname.isEmpty() ? QStringLiteral("alice.x.example") : storedHostname);
    protocol->setFocus();
    // One Down moves from the form entry to the update entry. That change enables the host name
    // line and changes the example in the address label.
    QTest::keyClick(protocol, Qt::Key_Down);
    QCOMPARE(protocol->currentText(), QStringLiteral("更新接口"));
    QVERIFY(hostname->isEnabled());
    QVERIFY(control<QLabel>(&run.dialog, "addressLabel")->text().contains(QStringLiteral("https://members.example.net/nic/update")));
    run.type(QStringLiteral("https://members.example.net/nic/update"));
    if (!typedHostname.isEmpty()) {
        // selectAll and then keyClicks replace the shown host name instead of appending to it.
        hostname->selectAll();
        QTest::keyClicks(hostname, typedHostname);
    }
    QTest::mouseClick(run.ok, Qt::LeftButton);
    // The file did not exist before OK, so it holds only the section line and the three keys; this
    // protocol writes no zone line.
    QCOMPARE(fileBytes(run.settingsPath),
             "[myset]\r\nprotocol=nicupdate\r\nproviderurl=https://members.example.net/nic/update\r\nhostname="
                 + savedHostname + "\r\n");
}

void TestProviderUrlDialog::dnsHostAndZone_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QByteArray>("saved");
    // downs counts Down presses from the form entry: 2, 3 and 4 reach the DNS-host entries after
    // the update entry.
    QTest::newRow("alidns without a zone")
        << 2 << QString()
        << QByteArray("protocol=alidns\r\nproviderurl=https://alidns.aliyuncs.com/\r\nhostname=alice.x.example\r\n");
    QTest::newRow("dnspod with a zone")
        << 3 << "x.example"
        << QByteArray("protocol=dnspod\r\nproviderurl=https://dnspod.tencentcloudapi.com/\r\nhostname=alice.x.example\r\n"
                      "zone=x.example\r\n");
    QTest::newRow("cloudflare with a zone")
        << 4 << " x.example "
        << QByteArray("protocol=cloudflare\r\nproviderurl=https://api.cloudflare.com/client/v4\r\n"
                      "hostname=alice.x.example\r\nzone=x.example\r\n");
}

// A DNS host chosen with the keyboard: its own API's address in place of the form's page, the
// host name stored even when it is the account's (the hosts have no account's to fall back on),
// and the zone alive and saved beside it.
void TestProviderUrlDialog::dnsHostAndZone()
{
    QFETCH(int, downs);
    QFETCH(QString, zone);
    QFETCH(QByteArray, saved);
    DialogRun run;
    auto *protocol = control<QComboBox>(&run.dialog, "protocolCombo");
    auto *zoneEdit = control<QLineEdit>(&run.dialog, "zoneEdit");
    // The zone line stays disabled until a DNS host is chosen.
    QVERIFY(!zoneEdit->isEnabled());
    protocol->setFocus();
    for (int down = 0; down < downs; ++down)
        QTest::keyClick(protocol, Qt::Key_Down);
    QVERIFY(zoneEdit->isEnabled());
    QVERIFY(control<QLineEdit>(&run.dialog, "hostnameEdit")->isEnabled());
    // Choosing a host puts that host's https address into the address line, and the label shows
    // the same address.
    QVERIFY(run.edit->text().startsWith(QLatin1String("https://")));
    QVERIFY(control<QLabel>(&run.dialog, "addressLabel")->text().contains(run.edit->text()));
    QTest::keyClicks(zoneEdit, zone);
    QTest::mouseClick(run.ok, Qt::LeftButton);
    QCOMPARE(fileBytes(run.settingsPath), "[myset]\r\n" + saved);
    // chooseProvider accepting the read-back settings shows that the bytes the dialog wrote form a
    // complete provider choice.
    QCOMPARE(chooseProvider(AccountSettings::read(run.settingsPath)).accepted(), true);
}

// A DNS host in the settings opens as itself, with its zone and the address in use.
void TestProviderUrlDialog::dnsHostShownAsStored()
{
    const QString proxy = QStringLiteral("https://proxy.example.net/cf");
    // The fifth field names the combo entry whose item data must match it, and the sixth is the
    // stored zone.
    DialogRun run({Protocol::DnsHost, proxy, QStringLiteral("home.x.example"), QStringLiteral("alice.x.example"),
                   QStringLiteral("cloudflare"), QStringLiteral("x.example")});
    QCOMPARE(control<QComboBox>(&run.dialog, "protocolCombo")->currentData().toString(), QStringLiteral("cloudflare"));
    // A stored address different from the host's own is shown as stored, not replaced by the
    // host's default.
    QCOMPARE(run.edit->text(), proxy);
    QCOMPARE(control<QLineEdit>(&run.dialog, "hostnameEdit")->text(), QStringLiteral("home.x.example"));
    QCOMPARE(control<QLineEdit>(&run.dialog, "zoneEdit")->text(), QStringLiteral("x.example"));
    QVERIFY(control<QLineEdit>(&run.dialog, "zoneEdit")->isEnabled());
}

void TestProviderUrlDialog::cancelSavesNothing()
{
    DialogRun run;
    QSignalSpy saved(&run.dialog, &ProviderUrlDialog::settingsSaved);
    run.type(QStringLiteral("https://ddns.example.net/"));
    // Cancel after typing an accepted address: no signal, a rejected result, and no file is
    // created.
    QTest::mouseClick(control<QPushButton>(&run.dialog, "cancelButton"), Qt::LeftButton);
    QCOMPARE(run.dialog.result(), int(QDialog::Rejected));
    QVERIFY(saved.isEmpty());
    QVERIFY(!QFile::exists(run.settingsPath));
}

void TestProviderUrlDialog::failedSaveSaysWhy()
{
    DialogRun run;
    // A folder where the settings file should be: the save cannot replace it.
    QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("sys.dll")));
    QSignalSpy saved(&run.dialog, &ProviderUrlDialog::settingsSaved);
    const common::testing::MessageRecorder messages;
    QTest::mouseClick(run.ok, Qt::LeftButton);

    QVERIFY(saved.isEmpty());
    // The dialog stays open after a failed save, so the typed address is not lost and OK can be
    // pressed again.
    QVERIFY(run.dialog.isVisible());
    // Exactly one warning box, whose text names the path that could not be written.
    QCOMPARE(messages.seen().size(), 1);
    QCOMPARE(messages.seen().first().text,
             QStringLiteral("提供商页面地址没能保存到 %1。它不是普通文件，没有改动它。").arg(run.settingsPath));
    QCOMPARE(messages.seen().first().icon, QMessageBox::Warning);
}

void TestProviderUrlDialog::failedSaveSaysTheSystemsReason()
{
    DialogRun run;
    // The settings file's folder is a plain file: the system refuses, and says why.
    putFile(run.dir.filePath(QStringLiteral("blocked")), "");
    const QString unwritable = run.dir.filePath(QStringLiteral("blocked/sys.dll"));
    // A second dialog built with only protocol and address. It is separate from run.dialog, which
    // is still open and saves elsewhere.
    ProviderUrlDialog dialog({Protocol::Form, builtIn}, unwritable);
    dialog.show();
    const common::testing::MessageRecorder messages;
    QTest::mouseClick(control<QPushButton>(&dialog, "okButton"), Qt::LeftButton);

    QVERIFY(dialog.isVisible());
    QCOMPARE(messages.seen().size(), 1);
    // The message ends with the system's own text for ENOTDIR, taken from qt_error_string.
    QCOMPARE(messages.seen().first().text, QStringLiteral("提供商页面地址没能保存到 %1。系统说：%2。")
                                               .arg(unwritable, qt_error_string(ENOTDIR)));
}

// Longer than the 254 bytes a setting is read back in: a path in Chinese, percent-encoded.
void TestProviderUrlDialog::longAddressReadsBackWhole()
{
    DialogRun run;
    putFile(run.settingsPath, "[myset]\r\nusername=alice\r\n");
    // As a browser's address bar gives it to copy.
    const QString address = QStringLiteral("https://ddns.example.net/")
                            + QUrl::toPercentEncoding(QStringLiteral("修改记录").repeated(10))
                            + QStringLiteral("/modify-new.htm?lang=cn");
    QVERIFY(address.size() > 400);
    run.type(address);
    QTest::mouseClick(run.ok, Qt::LeftButton);

    // AccountSettings::read returns the whole address even though it is longer than the 254-byte
    // limit of a single setting read.
    QCOMPARE(AccountSettings::read(run.settingsPath).providerUrl.value_or(QString()), address);
}

void TestProviderUrlDialog::okWaitsForTheAnswerToASubmission()
{
    DialogRun run;
    auto *wait = control<QWidget>(&run.dialog, "waitLabel");
    QVERIFY(!wait->isVisible());
    // While an answer is awaited, the wait label shows and OK stays disabled, even after an
    // accepted address is typed.
    run.dialog.setAwaitingAnswer(true);
    QVERIFY(wait->isVisible());
    QVERIFY(!run.ok->isEnabled());
    run.type(QStringLiteral("https://ddns.example.net/"));
    QVERIFY(!run.ok->isEnabled());
    // Clearing the flag hides the label, and OK returns to what the typed address allows.
    run.dialog.setAwaitingAnswer(false);
    QVERIFY(!wait->isVisible());
    QVERIFY(run.ok->isEnabled());
}

// QTEST_MAIN creates the application object the widgets need; the moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestProviderUrlDialog)
#include "test_providerurldialog.moc"
