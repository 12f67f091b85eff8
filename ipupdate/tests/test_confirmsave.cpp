/*
 * Checks what a confirm does with the settings file it saves to. One test starts from an account
 * file that group and others can read. It expects the first confirm to narrow that file to owner
 * read/write and show a non-modal notice, and the second confirm to save without a word. The other
 * test is data-driven and feeds paths that must not be treated as settings: a file over 1 MiB, a
 * dangling link and a named pipe. For each, it expects the submit to go out anyway, the path to be
 * left byte for byte, and the notice to say why the save was refused.
 */
#include "filebytes.h"
#include "frmmainfixture.h"

#include "common/application.h"
#include "ipupdate/settings/setini.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

const QByteArray form = R"(<form action="/answer" method="post">
    <input name="username"><input name="domain"><input type="password" name="password">
    <input type="hidden" name="url"><input type="submit" name="ok3"></form>)";

const QByteArray oldAccount = "[myset]\r\nusername=alice\r\ndomain=.dyn.example.net\r\npassword=old\r\n";

// Starts the window and waits until the provider page has loaded. The answer holds the form
// again, so that the user can confirm once more.
void start(MainWindowRun &run)
{
    run.server.serve("/modify-new.htm", providerPage(form));
    // The answer page repeats the form, so "确定" comes back and a second confirm can be pressed
    // against the same server.
    run.server.serve("/answer", providerPage("<p>done</p>" + form));
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
}

// Presses "确定" and waits until the confirm has saved and the answer page has come.
void confirmAndWait(MainWindowRun &run)
{
    ButtonStates states(run.button("Command1"), run.button("Command3"));
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
    // ButtonStates records the two buttons as a pair. The confirm counts as over only once both
    // were seen off ("- -") and both are on again ("+ +"), which covers the save and the answer's
    // load.
    QTRY_VERIFY_WITH_TIMEOUT(states.seen.contains(QStringLiteral("- -")) && states.now() == u"+ +", 20000);
}

using Prepare = std::function<void(const QString &settingsPath)>;

} // namespace

// Registers the std::function type so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(Prepare)

class TestConfirmSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void sharedFileBecomesOwnerOnlyOnce();
    void refusedSaveSaysWhy_data();
    void refusedSaveSaysWhy();
};

void TestConfirmSave::sharedFileBecomesOwnerOnlyOnce()
{
    MainWindowRun run;
    putFile(run.settingsPath(), oldAccount);
    // Mode 0644 gives group and others read access, which is the case that draws the notice.
    QVERIFY(::chmod(QFile::encodeName(run.settingsPath()).constData(), 0644) == 0);
    start(run);
    QCOMPARE(run.box("Text2")->text(), QStringLiteral("old"));

    run.box("Text2")->setText(QStringLiteral("new secret"));
    confirmAndWait(run);
    // The notice stops nothing: the form went out and its answer came while it stood open.
    QMessageBox *notice = run.shownBox("noticeBox");
    QVERIFY(notice);
    // The notice must not be modal: the single request to /answer checked below was made while the
    // notice stood open.
    QVERIFY(!notice->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(run.server.requestsTo("/answer").size(), 1);
    QCOMPARE(notice->text(),
             QStringLiteral("已经提交，设置已保存到 %1。这个文件存有密码，原来别人也能读，现在只有它的主人能读写。")
                 .arg(QDir::toNativeSeparators(run.settingsPath())));
    QCOMPARE(notice->windowTitle(), QStringLiteral("Ostrand"));
    QCOMPARE(notice->icon(), QMessageBox::NoIcon);
    // The mask 0x7077 keeps the owner, group and other bits and drops the user bits, so the result
    // equals owner read/write only when group and others have lost all access.
    QCOMPARE(QFileInfo(run.settingsPath()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(ReadSetting(QStringLiteral("myset"), QStringLiteral("password"), run.settingsPath()),
             QStringLiteral("new secret"));

    // The file is owner-only now: the next confirm saves without a word.
    notice->close();
    confirmAndWait(run);
    QVERIFY(!run.shownBox("noticeBox"));
    QVERIFY(run.messages.seen().isEmpty());
}

void TestConfirmSave::refusedSaveSaysWhy_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("why");

    QTest::newRow("2 MB file") << Prepare([](const QString &path) {
        // 2,000,000 bytes of padding take the file past the 1 MiB limit named in the expected
        // text.
        putFile(path, oldAccount + QByteArray(2'000'000, ' '));
    }) << QStringLiteral("这个文件大于 1 MiB，不是设置文件，没有改动它。");
    QTest::newRow("link to nothing") << Prepare([](const QString &path) {
        // The link points to a name that does not exist, so the settings path is a dangling link.
        QVERIFY(QFile::link(path + QStringLiteral(".elsewhere"), path));
    }) << QStringLiteral("它是一个链接，为了安全没有经它写入。");
    QTest::newRow("pipe") << Prepare([](const QString &path) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }) << QStringLiteral("它不是普通文件，没有改动它。");
}

void TestConfirmSave::refusedSaveSaysWhy()
{
    QFETCH(Prepare, prepare);
    QFETCH(QString, why);
    MainWindowRun run;
    prepare(run.settingsPath());
    // The listing includes system entries so that a pipe or a link shows up; after the confirm,
    // the lock file is the only new entry allowed.
    const QStringList filesBefore = QDir(run.dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const QByteArray bytesBefore = fileBytes(run.settingsPath());

    // None of these is read as settings: the window starts with empty fields.
    start(run);
    QCOMPARE(run.box("Text1")->text(), QString());
    QCOMPARE(run.combo()->currentText(), QString());

    run.box("Text1")->setText(QStringLiteral("myhost"));
    run.box("Text2")->setText(QStringLiteral("secret"));
    confirmAndWait(run);
    QVERIFY(run.shownBox("noticeBox"));
    QCOMPARE(run.shownBox("noticeBox")->text(),
             QStringLiteral("已经提交，但设置没能保存到 %1。").arg(QDir::toNativeSeparators(run.settingsPath())) + why);
    QCOMPARE(QDir(run.dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             filesBefore + QStringList{QStringLiteral("sys.dll.lock")});
    QCOMPARE(fileBytes(run.settingsPath()), bytesBefore);
}

QTEST_MAIN(TestConfirmSave)
#include "test_confirmsave.moc"
