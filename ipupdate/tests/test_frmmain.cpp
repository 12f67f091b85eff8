/*
 * Checks the main window through MainWindowRun, which provides the window, the socket layer
 * (run.layer), an HTTP server (run.server), the recorded message boxes (run.messages) and the
 * settings path. run.load() starts the window and returns whether start-up went on. The tests
 * cover start-up with and without a settings file, the password box and Tab order, a failing
 * socket start that stops before showing, how host lookup results fill Text3 and Text4, and the
 * About window's single instance outliving the main window.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/singlewindow.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/window/frmabout.h"

#include <QGroupBox>
#include <QStyle>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

// The combo's item texts, in list order.
QStringList listOf(const QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// The two preset suffixes, in the order the combo is expected to list them.
const QStringList presetSuffixes{QString::fromUtf16(provider::domainSuffix1),
                                 QString::fromUtf16(provider::domainSuffix2)};

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void startsWithoutSettingsFile();
    void startsWithSettingsFile();
    void passwordComboAndTabKey();
    void failingSocketCheckEndsBeforeShowing();
    void addressBoxes_data();
    void addressBoxes();
    void aboutOpensOnceAndOutlivesMainWindow();
};

void TestFrmMain::startsWithoutSettingsFile()
{
    MainWindowRun run;
    // Without a settings file, start-up still succeeds, and load() leaves the window hidden.
    QVERIFY(run.load());
    QVERIFY(!run.window->isVisible());
    QCOMPARE(run.box("Text1")->text(), QString());
    QCOMPARE(run.box("Text2")->text(), QString());
    // The preset text gives way to the empty setting; the list keeps both entries.
    QCOMPARE(run.combo()->currentText(), QString());
    QCOMPARE(listOf(run.combo()), presetSuffixes);
    QCOMPARE(run.box("Text3")->text(), QStringLiteral("58.1.2.3"));
    QCOMPARE(run.box("Text4")->text(), QStringLiteral("http://58.1.2.3"));
    // The Tab test below relies on Command1 staying disabled here.
    QVERIFY(!run.button("Command1")->isEnabled());
    QVERIFY(run.button("Command2")->isEnabled());
    QVERIFY(run.button("Command3")->isEnabled());
    // Start-up fetches /modify-new.htm once with GET, within 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(run.server.requestsTo("/modify-new.htm").size(), 1, 20000);
    QCOMPARE(run.server.requestsTo("/modify-new.htm").constFirst().method, QByteArray("GET"));
    // Starting without settings writes no settings file.
    QVERIFY(!QFile::exists(run.settingsPath()));
    QCOMPARE(run.messages.seen().size(), 0);
}

void TestFrmMain::startsWithSettingsFile()
{
    MainWindowRun run;
    // The password keeps its inner space when saved and read back.
    const AccountSettings account{QStringLiteral("张三"), QStringLiteral("own.example.org"), QStringLiteral("p w")};
    QVERIFY(account.save(run.settingsPath()).saved());
    QVERIFY(run.load());
    QCOMPARE(run.box("Text1")->text(), QStringLiteral("张三"));
    QCOMPARE(run.combo()->currentText(), QStringLiteral("own.example.org"));
    QCOMPARE(run.box("Text2")->text(), QStringLiteral("p w"));
    QCOMPARE(listOf(run.combo()), presetSuffixes);
}

void TestFrmMain::passwordComboAndTabKey()
{
    MainWindowRun run;
    QVERIFY(run.load());
    run.window->show();
    QVERIFY(QTest::qWaitForWindowActive(run.window));
    QCOMPARE(run.control<QGroupBox>("Frame1")->title(), QStringLiteral("设置(目前只适合于网易)"));
    QVERIFY(run.combo()->isEditable());
    QLineEdit *password = run.box("Text2");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The style is asked for the password character, which must be '*'.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('*'));

    // The Tab key, from Text1 where the focus starts, passes over the disabled "确定".
    const QList<QWidget *> order{run.box("Text2"), run.combo()->lineEdit(), run.button("Command3"),
                                 run.button("Command2")};
    // Each Tab starts from whatever has focus. The check accepts a focus proxy in either
    // direction, since the editable combo's line edit may hold focus for the combo. Command1 is
    // missing from the order because it is disabled.
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == next || focused->focusProxy() == next || next->focusProxy() == focused,
                 qPrintable(focused->objectName()));
    }
}

void TestFrmMain::failingSocketCheckEndsBeforeShowing()
{
    MainWindowRun run;
    // Any start result that makes load() fail. Start-up then stops before showing and shows one
    // message.
    run.layer.startResult = 10091;
    QVERIFY(!run.load());
    QVERIFY(!run.window->isVisible());
    QCOMPARE(run.messages.seen().size(), 1);
    // The one message has this exact text, the application name as its title and no icon.
    QCOMPARE(run.messages.seen().constFirst().text, QStringLiteral("Winsock.dll is not responding."));
    QCOMPARE(run.messages.seen().constFirst().title, QStringLiteral("Ostrand"));
    QCOMPARE(run.messages.seen().constFirst().icon, QMessageBox::NoIcon);
    // The address discovery never ran.
    QCOMPARE(run.box("Text3")->text(), QStringLiteral("Text3"));
    QCOMPARE(run.box("Text4")->text(), QStringLiteral("Text4"));
}

void TestFrmMain::addressBoxes_data()
{
    QTest::addColumn<int>("hostNameResult");
    QTest::addColumn<QList<QByteArray>>("addresses");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text3");
    QTest::addColumn<QString>("text4");

    // Two four-byte addresses. The first row expects the boxes to show the second one, not the
    // first.
    const QByteArray first("\x0A\x00\x00\x02", 4);
    const QByteArray second("\xCB\x00\x71\x05", 4);
    QTest::newRow("the chosen address in both boxes")
        << 0 << QList{first, second} << QString() << "203.0.113.5" << "http://203.0.113.5";
    // An empty address list keeps the initial texts and shows no message.
    QTest::newRow("no address keeps the first texts") << 0 << QList<QByteArray>{} << QString() << "Text3" << "Text4";
    // A SOCKET_ERROR result gives this message, with two spaces before the 0, even though an
    // address is available. The boxes keep their initial texts.
    QTest::newRow("a failed lookup says so and keeps the first texts")
        << SOCKET_ERROR << QList{first} << "Windows Sockets error  0" << "Text3" << "Text4";
}

void TestFrmMain::addressBoxes()
{
    QFETCH(int, hostNameResult);
    QFETCH(QList<QByteArray>, addresses);
    QFETCH(QString, message);
    QFETCH(QString, text3);
    QFETCH(QString, text4);

    MainWindowRun run;
    run.layer.hostNameResult = hostNameResult;
    run.layer.host = HostEntry{4, addresses};
    QVERIFY(run.load());
    QCOMPARE(run.box("Text3")->text(), text3);
    QCOMPARE(run.box("Text4")->text(), text4);
    // Exactly one message when the row expects one, otherwise none.
    QCOMPARE(run.messages.seen().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(run.messages.seen().constFirst().text, message);
}

void TestFrmMain::aboutOpensOnceAndOutlivesMainWindow()
{
    MainWindowRun run;
    QVERIFY(run.load());
    run.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.window));

    QTest::mouseClick(run.button("Command2"), Qt::LeftButton);
    frmabout *about = common::SingleWindow<frmabout>::instance();
    QVERIFY(about);
    // No parent widget, so deleting the main window does not take the About window with it.
    QVERIFY(about->parentWidget() == nullptr);
    QTest::mouseClick(run.button("Command2"), Qt::LeftButton);
    QCOMPARE(common::SingleWindow<frmabout>::instance(), about);
    // The About window counts once among the top-level widgets and is not a child of the main
    // window, so the sum is 1.
    QCOMPARE(run.window->findChildren<frmabout *>().size() + QApplication::topLevelWidgets().count(about), 1);

    // The program runs on after "退出" while the About window is open, and ends with it.
    QObject context;
    // Set from inside the destroyed handler, after the main window has closed.
    bool aboutOpenAfterMainClosed = false;
    // The 退出 click is queued to run once exec() has started the event loop.
    QTimer::singleShot(0, &context, [&] { QTest::mouseClick(run.button("Command3"), Qt::LeftButton); });
    // Records that the About window is still open when the main window goes, then closes it so the
    // program can end.
    QObject::connect(run.window, &QObject::destroyed, &context, [&] {
        aboutOpenAfterMainClosed = common::SingleWindow<frmabout>::isOpen();
        common::SingleWindow<frmabout>::close();
    });
    // If nothing ends the loop within 20 seconds, it exits with 99 and the comparison with 0 fails
    // instead of hanging.
    QTimer::singleShot(20000, &context, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(aboutOpenAfterMainClosed);
    // The main window object is gone by then, possibly only after deferred deletion.
    QTRY_VERIFY(run.window.isNull());
}

QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
