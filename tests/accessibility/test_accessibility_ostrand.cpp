/*
 * Checks the accessible names, descriptions and values of the updater's main window, its About
 * window and the provider dialog. One frmmain, built in initTestCase over a fake socket layer and
 * a temporary settings directory, is shared by every test, which QtTest runs in declaration order;
 * a test that types into it clears what it typed before the next one reads it.
 */
#include "screenreading.h"

#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/settingsplace.h"
#include "ipupdate/tests/fakesocketlayer.h"
#include "ipupdate/window/frmabout.h"
#include "ipupdate/window/frmmain.h"
#include "ipupdate/window/providerurldialog.h"

#include "common/application.h"
#include "common/testing/controls.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using accessibility::readControl;
using common::testing::control;

class TestAccessibilityOstrand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noInputIsNameless();
    void boxesAreNamedByTheirLabels_data();
    void boxesAreNamedByTheirLabels();
    void passwordIsNotReadOut();
    void settingsPlaceIsTold();

private:
    // The window calls this before each read and write of its settings, so every access lands in
    // the temporary directory.
    QString settingsPath() const { return m_settings.filePath(QStringLiteral("sys.dll")); }

    QTemporaryDir m_settings;
    ipupdate::testing::FakeSocketLayer m_sockets;
    ipupdate::frmmain *m_main = nullptr;
};

void TestAccessibilityOstrand::initTestCase()
{
    common::initApplication(QStringLiteral("Ostrand"), {});
    QVERIFY(m_settings.isValid());
    // Gives the fake socket layer a host entry holding one four-byte address for the window to
    // find; load must return true here, or the window is never shown.
    m_sockets.host = ipupdate::HostEntry{4, {QByteArray("\xC0\x00\x02\x07", 4)}};
    // Nothing listens on the discard port of loopback: the unseen page fails to load at once.
    m_main = new ipupdate::frmmain({ipupdate::providerPageAddress(QStringLiteral("127.0.0.1:9")), [this] { return settingsPath(); }});
    QVERIFY(m_main->load(m_sockets));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestAccessibilityOstrand::cleanupTestCase()
{
    // The unseen page must end before the browser engine does.
    delete m_main;
}

void TestAccessibilityOstrand::noInputIsNameless()
{
    QCOMPARE(accessibility::namelessInputs(m_main).join(u", "), QString());
    ipupdate::frmabout about;
    QCOMPARE(accessibility::namelessInputs(&about).join(u", "), QString());
    ipupdate::ProviderUrlDialog providerUrl({ipupdate::Protocol::Form, QStringLiteral("https://ddns.example.net/modify-new.htm")},
                                           settingsPath());
    QCOMPARE(accessibility::namelessInputs(&providerUrl).join(u", "), QString());
    QCOMPARE(readControl(&providerUrl, QStringLiteral("addressEdit")).name, QStringLiteral("提供商修改记录页面的地址"));
}

void TestAccessibilityOstrand::boxesAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    // Without the labels' closing colons, which a screen reader would read out.
    QTest::newRow("account") << "Text1" << "域名";
    QTest::newRow("password") << "Text2" << "密码";
    QTest::newRow("domain type") << "Combo1" << "类型";
    // The combo's editable text box and its drop-down list are reached as children of Combo1, and
    // both must carry the combo's own name.
    QTest::newRow("domain type, its text box") << "Combo1/QLineEdit" << "类型";
    QTest::newRow("domain type, its list") << "Combo1/QComboBoxListView" << "类型";
    // Below the client area, yet reached by the Tab key.
    QTest::newRow("address") << "Text3" << "本机IP地址";
    QTest::newRow("address to submit") << "Text4" << "提交的地址";
}

void TestAccessibilityOstrand::boxesAreNamedByTheirLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    const accessibility::Reading reading = readControl(m_main, control);
    // The reading must have a path before its name is compared; a failure prints the control that
    // was asked for.
    QVERIFY2(!reading.path.isEmpty(), qPrintable(control));
    QCOMPARE(reading.name, name);
}

void TestAccessibilityOstrand::passwordIsNotReadOut()
{
    auto *password = control<QLineEdit>(m_main, "Text2");
    QTest::keyClicks(password, QStringLiteral("secret"));
    // Six typed characters read back as six asterisks, so the password text itself never reaches a
    // screen reader.
    QCOMPARE(readControl(m_main, QStringLiteral("Text2")).value, QStringLiteral("******"));
    password->clear();
}

// Where the settings are kept, and the provider's address in use: a tooltip over the settings
// and over the About window's version line, which a screen reader reads as their description.
void TestAccessibilityOstrand::settingsPlaceIsTold()
{
    const QString mainTip = QStringLiteral("设置保存在：") + QDir::toNativeSeparators(settingsPath())
                            + QStringLiteral("\n提供商页面地址：http://127.0.0.1:9/modify-new.htm（程序内置）");
    QCOMPARE(control(m_main, "Frame1")->toolTip(), mainTip);
    QCOMPARE(readControl(m_main, QStringLiteral("Frame1")).description, mainTip);

    ipupdate::frmabout about;
    // frmabout is given no places, so its tooltip names the program's own settings file, not the
    // temporary one.
    const QString aboutTip = QStringLiteral("设置保存在：") + QDir::toNativeSeparators(ipupdate::settingsFilePath());
    QCOMPARE(control(&about, "Label1")->toolTip(), aboutTip);
    QCOMPARE(readControl(&about, QStringLiteral("Label1")).description, aboutTip);
}

QTEST_MAIN(TestAccessibilityOstrand)
#include "test_accessibility_ostrand.moc"
