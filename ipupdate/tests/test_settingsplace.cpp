/*
 * Checks where the settings file goes. settingsFilePathFor takes a program folder and gives the
 * file beside it when that folder can be written or already holds the file. Otherwise it gives a
 * file in an Ostrand folder under XDG_CONFIG_HOME, and that folder and file come out open to their
 * owner only. init gives each test a fresh temporary directory with a program folder, and points
 * XDG_CONFIG_HOME at a config folder inside it that is not yet made. cleanup puts the variable
 * back. WriteSetting and ReadSetting show that a chosen file holds what is saved.
 */
#include "ipupdate/settings/settingsplace.h"
#include "ipupdate/settings/setini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <unistd.h>

using namespace ipupdate;

class TestSettingsPlace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void besideTheProgram();
    void fileBesideAReadOnlyProgramIsKept();
    void userConfigurationFolder_data();
    void userConfigurationFolder();
    void readOnlyProgramFolder();

private:
    // Both paths lie inside the current temporary directory, so they mean something only after
    // init has emplaced it.
    QString programDir() const { return dir_->filePath(QStringLiteral("program")); }
    QString configHome() const { return dir_->filePath(QStringLiteral("config")); }
    // Held in an optional so init can emplace a new directory for each test; emplace first
    // destroys the previous one and its contents, so no test sees another's files.
    std::optional<QTemporaryDir> dir_;
    QByteArray savedConfigHome_;
};

void TestSettingsPlace::init()
{
    dir_.emplace();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir().mkpath(programDir()));
    // qgetenv gives a null array when the variable is unset, which lets cleanup tell unset apart
    // from set but empty.
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
}

void TestSettingsPlace::cleanup()
{
    if (savedConfigHome_.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    // Gives the program folder back the write permission that some tests take away, so the
    // temporary directory can remove its contents.
    QFile::setPermissions(programDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSettingsPlace::besideTheProgram()
{
    QCOMPARE(settingsFilePathFor(programDir()), programDir() + QStringLiteral("/sys.dll"));
    QVERIFY(!QFileInfo::exists(configHome()));
    // The running program's own folder decides.
    const QString ownFolder = QCoreApplication::applicationDirPath();
    // Repeats the writability check with access(W_OK) on the real program folder, so the expected
    // path follows the machine the test runs on.
    const bool ownFolderWritable = ::access(QFile::encodeName(ownFolder).constData(), W_OK) == 0;
    QCOMPARE(settingsFilePath(), ownFolderWritable ? ownFolder + QStringLiteral("/sys.dll")
                                                   : configHome() + QStringLiteral("/Ostrand/sys.dll"));
}

void TestSettingsPlace::fileBesideAReadOnlyProgramIsKept()
{
    // A settings file carried over beside a program that cannot write there is still the one read.
    const QString beside = programDir() + QStringLiteral("/sys.dll");
    QFile file(beside);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[myset]\r\nusername=alice\r\n");
    file.close();
    // Write permission goes only after the file exists, so the file is carried over rather than
    // made later.
    QVERIFY(QFile::setPermissions(programDir(), QFile::ReadOwner | QFile::ExeOwner));

    QCOMPARE(settingsFilePathFor(programDir()), beside);
    QCOMPARE(ReadSetting(QStringLiteral("myset"), QStringLiteral("username"), settingsFilePathFor(programDir())),
             QStringLiteral("alice"));
}

void TestSettingsPlace::userConfigurationFolder_data()
{
    QTest::addColumn<QString>("program");

    // Neither can be written, by root either.
    QTest::newRow("program folder gone") << QStringLiteral("gone");
    QTest::newRow("file in place of the folder") << QStringLiteral("plainfile");
}

void TestSettingsPlace::userConfigurationFolder()
{
    QFETCH(QString, program);

    const QString folder = dir_->filePath(program);
    // The "gone" row never makes its folder; this row leaves an empty file at that path instead.
    if (program == u"plainfile") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString expected = configHome() + QStringLiteral("/Ostrand/sys.dll");
    const QString path = settingsFilePathFor(folder);
    QCOMPARE(path, expected);
    // The 0x7077 mask keeps Qt's Owner, Group and Other bits and drops the User bits, so the
    // folder must be rwx for its owner and carry nothing for group or others.
    QCOMPARE(QFileInfo(configHome() + QStringLiteral("/Ostrand")).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Settings saved there come back, from a file only its owner may read.
    QVERIFY(WriteSetting(QStringLiteral("myset"), QStringLiteral("password"), QStringLiteral("secret"), path));
    QCOMPARE(QFileInfo(path).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The path is worked out again here, so a second call must settle on the same file that was
    // written.
    QCOMPARE(ReadSetting(QStringLiteral("myset"), QStringLiteral("password"), settingsFilePathFor(folder)),
             QStringLiteral("secret"));
}

void TestSettingsPlace::readOnlyProgramFolder()
{
    // Root passes the mode-bit checks, so the folder would still count as writable.
    if (::geteuid() == 0)
        QSKIP("root may write into any folder");
    QVERIFY(QFile::setPermissions(programDir(), QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(settingsFilePathFor(programDir()), configHome() + QStringLiteral("/Ostrand/sys.dll"));
}

QTEST_GUILESS_MAIN(TestSettingsPlace)
#include "test_settingsplace.moc"
