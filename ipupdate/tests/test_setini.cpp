/*
 * Tests the settings file layer. ReadSetting reads one key of one section from a file in code page
 * 936, WriteSetting and writeSettings change keys in place while keeping every other byte, and
 * saveProviderSettings and AccountSettings.read and save are built on top of them. init gives each
 * test function and each data row a fresh temporary folder. Checks cover parsing rules, byte-exact
 * writes, and refused writes that leave the file exactly as it was. Other checks run only as root:
 * forked children, some running as another user, save through links, pipes, oversized files and
 * lowered file size limits, and a snapshot of the whole folder proves that a refused save touched
 * nothing. Concurrent saving and the memory used by reading are also checked in forked children,
 * whose exit codes carry the result.
 */
#include "ipupdate/settings/setini.h"

#include "ipupdate/settings/accountsettings.h"

#include "filebytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

// The section name that most rows read and write.
const QString section = QStringLiteral("myset");

// 张三 and 网易 in code page 936.
const QByteArray zhangSanGbk("\xd5\xc5\xc8\xfd");
const QByteArray wangYiGbk("\xcd\xf8\xd2\xd7");
// 乚 and 乗: their second bytes are "]" and "\".
const QByteArray bracketTrailGbk("\x81]");
// read_data uses these as a section name and a key name, so the read must take each byte pair as
// one character and not end the section name at its "]" byte.
const QByteArray backslashTrailGbk("\x81\\");

// Lowers the largest file this process may write, for as long as it lives; a failing write
// then fails for root too. The signal that the kernel sends for it is ignored, so the write
// call reports the error instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        // If the limit cannot be lowered, active_ stays false and the tests using it skip instead
        // of passing without a limit.
        active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Restores the limit first, then the old handler, so that writes after the scope are neither
    // capped nor left with the signal ignored.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool active_ = false;
};

// What a save leaves beside the settings file: the file and the empty lock file.
const QStringList fileAndLock{"sys.dll", "sys.dll.lock"};

// Three settings for one name: account("bob") gives bob, bob.example and bob-pw. hostileFiles
// checks for bob-pw after a successful save.
QList<Setting> account(const QString &name)
{
    return {{QStringLiteral("username"), name},
            {QStringLiteral("domain"), name + QStringLiteral(".example")},
            {QStringLiteral("password"), name + QStringLiteral("-pw"), true}};
}

// Failures are compared by name so that a mismatch prints readable names. "?" covers values
// outside the enumeration, such as a child's exit code divided by four.
QString failureName(SaveFailure failure)
{
    switch (failure) {
    case SaveFailure::None: return QStringLiteral("None");
    case SaveFailure::Unstorable: return QStringLiteral("Unstorable");
    case SaveFailure::TooLarge: return QStringLiteral("TooLarge");
    case SaveFailure::NotAFile: return QStringLiteral("NotAFile");
    case SaveFailure::Link: return QStringLiteral("Link");
    case SaveFailure::System: return QStringLiteral("System");
    }
    return QStringLiteral("?");
}

// The uid used for "another user". The same number serves as its gid, and the expected owner
// strings give it as nobody:nogroup.
constexpr uid_t nobody = 65534;

// Starts `work` in a child process as `uid` (root: 0), with `sizeLimit` bytes as its file size
// limit (0: none) and SIGXFSZ as a program has it by default; its result is the exit code.
pid_t startChild(uid_t uid, rlim_t sizeLimit, const std::function<int()> &work)
{
    // fork copies this process, so the child sees the test's state and the work lambda's captures
    // as they are at this moment.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child gets the default SIGXFSZ disposition back, whatever the parent set. A write
        // past the limit then ends it with the signal unless the code under test handles that
        // signal.
        std::signal(SIGXFSZ, SIG_DFL);
        // Soft and hard limits are set equal, so the child cannot raise the limit back.
        const rlimit limit{sizeLimit, sizeLimit};
        if (sizeLimit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(120);
        // Supplementary groups and the gid are dropped before the uid: once the uid is no longer
        // root, setgroups and setgid would be refused.
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(121);
        ::_exit(work());
    }
    // In the parent this is the child's pid, or -1 if fork failed, which waitForChild turns into
    // 122.
    return pid;
}

// The exit code of a child, or minus the signal that ended it.
int waitForChild(pid_t pid)
{
    int status = 0;
    // 122 also covers a failed wait, so any code from 120 to 122 means the child's result is
    // unknown.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return 122;
    // A child ended by a signal gives minus its number, which keeps it apart from every exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Blocks until the child ends; twoProcessesSaveAtOnce uses startChild and waitForChild separately
// so that two children run at once.
int inChild(uid_t uid, rlim_t sizeLimit, const std::function<int()> &work)
{
    return waitForChild(startChild(uid, sizeLimit, work));
}

void putFileAs(const QString &path, const QByteArray &bytes, uid_t owner, mode_t mode)
{
    // The owner is used as both uid and gid. Changing the owner to another user needs root, so
    // only root-only tests call this.
    putFile(path, bytes);
    QVERIFY(::chown(QFile::encodeName(path).constData(), owner, owner) == 0);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

// Makes a symbolic link; lchown changes the owner of the link itself, so a link can belong to
// someone other than the file it names.
void linkAs(const QString &target, const QString &link, uid_t owner)
{
    QVERIFY(QFile::link(target, link));
    QVERIFY(::lchown(QFile::encodeName(link).constData(), owner, owner) == 0);
}

// Every entry under `root` with its kind, owner, mode, size, link count, link target and
// contents, so that a refused save shows that it changed nothing at all. The lock file, which
// any save leaves, is not counted.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    // Hidden and System are included so that dot files, sockets and pipes are recorded too; the
    // walk descends into subfolders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        // lstat describes a link itself rather than what it names, so a changed link target or
        // owner shows up in the snapshot.
        if (path.endsWith(QLatin1String(".lock")) || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QByteArray contents = "-";
        // Only regular files under 4 MiB are hashed. The 3 GB sparse file is not read in full, and
        // a pipe is never opened, which could block.
        if (S_ISREG(st.st_mode) && st.st_size < 4 * 1024 * 1024)
            contents = QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
        // Paths are relative to root and the mode is printed in octal, so two snapshots of the
        // same folder compare line by line.
        entries << QStringLiteral("%1 %2 %3:%4 %5 bytes %6 links -> %7 %8")
                       .arg(path.mid(root.size()), QString::number(st.st_mode, 8))
                       .arg(st.st_uid)
                       .arg(st.st_gid)
                       .arg(qint64(st.st_size))
                       .arg(qint64(st.st_nlink))
                       .arg(QFileInfo(path).symLinkTarget(), QString::fromLatin1(contents));
    }
    // Directory iteration order is not defined, so sorting is what makes two snapshots comparable.
    entries.sort();
    return entries;
}

// The places of one hostile situation: `home` holds the settings file; `other` holds files
// that a link may name. Both lie in a folder that every user may pass through.
struct Scene {
    QString home;
    QString other;
    // Paths are built by joining strings; links set up with relative targets are resolved from
    // home.
    QString path() const { return home + QStringLiteral("/sys.dll"); }
};
using Setup = std::function<void(const Scene &)>;

// Reading username from this gives "alice"; hostileFiles rows expect that value as readBefore when
// the file can be read.
const QByteArray aliceAccount = "[myset]\r\nusername=alice\r\n";

} // namespace

// Registering the types lets Setup lambdas and SaveFailure values sit in QTest data columns and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(ipupdate::SaveFailure)

class TestSetIni : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function and every data row. Replacing the optional destroys the
        // previous QTemporaryDir together with its contents before a new one is made.
        dir_.emplace();
        QVERIFY(dir_->isValid());
    }

    void read_data();
    void read();
    void readsNothingWithoutAFile();
    void write_data();
    void write();
    void twoConfirms();
    void refusedWrite_data();
    void refusedWrite();
    void failedWriteKeepsTheFile();
    void unwritableFolder();
    void permissions();
    void hostileFiles_data();
    void hostileFiles();
    void allOrNothing();
    void twoProcessesSaveAtOnce();
    void staleCopiesRemoved();
    void readingStaysSmall();
    void providerUrl_data();
    void providerUrl();
    void providerUrlSavedAlone();
    void dnsHostKeys_data();
    void dnsHostKeys();

private:
    // Every test works on this one path, so a test leaves nothing that the next one could see.
    QString path() const { return dir_->filePath(QStringLiteral("sys.dll")); }
    QStringList filesBeside() const { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden); }
    std::optional<QTemporaryDir> dir_;
};

void TestSetIni::read_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray account = "[myset]\r\nusername=alice\r\ndomain=x.example\r\npassword=secret\r\n";
    QTest::newRow("CR LF") << account << section << "domain" << "x.example";
    // LF alone and CR alone also end lines.
    QTest::newRow("LF") << QByteArray("[myset]\nusername=alice\ndomain=x.example\n") << section << "domain"
                        << "x.example";
    QTest::newRow("CR") << QByteArray("[myset]\rusername=alice\rdomain=x.example\r") << section << "domain"
                        << "x.example";
    QTest::newRow("last line without line end")
        << QByteArray("[myset]\r\npassword=secret") << section << "password" << "secret";
    QTest::newRow("missing section") << account << "other" << "username" << "";
    QTest::newRow("missing key") << QByteArray("[myset]\r\nusername=alice\r\npassword=pw\r\n") << section
                                 << "domain" << "";
    QTest::newRow("empty value") << QByteArray("[myset]\r\npassword=\r\n") << section << "password" << "";
    // Spaces and tabs around section names, key names and values are dropped; a blank inside a
    // value is kept.
    QTest::newRow("blanks around names and values")
        << QByteArray(" \t[ myset ]  \r\n\t username \t= \t alice b\t \r\n") << section << "username"
        << "alice b";
    QTest::newRow("names ignore case, value keeps it")
        << QByteArray("[MySet]\r\nUserName=AlIcE\r\n") << section << "USERNAME" << "AlIcE";
    // One matching outer pair of double or single quotes is stripped and the text inside kept,
    // blanks included; quotes that do not match are left as they are.
    QTest::newRow("double quotes") << QByteArray("[myset]\r\nusername=\" Alice \"\r\n") << section
                                   << "username" << " Alice ";
    QTest::newRow("single quotes") << QByteArray("[myset]\r\nusername='Alice'\r\n") << section
                                   << "username" << "Alice";
    QTest::newRow("outer pair only") << QByteArray("[myset]\r\nusername=\"\"a\"\"\r\n") << section
                                     << "username" << "\"a\"";
    QTest::newRow("unmatched quotes kept") << QByteArray("[myset]\r\nusername=\"a'\r\n") << section
                                           << "username" << "\"a'";
    // A line is a comment only when ";" is its first non-blank character; "#" never starts a
    // comment, and ";" inside a value is text.
    QTest::newRow("comment line") << QByteArray("[myset]\r\n ;username=bad\r\nusername=good\r\n")
                                  << section << "username" << "good";
    QTest::newRow("semicolon and hash are text")
        << QByteArray("[myset]\r\n#username=x\r\nusername=a;b #c\r\n") << section << "username" << "a;b #c";
    QTest::newRow("key before any section") << QByteArray("username=early\r\n[myset]\r\n") << section
                                            << "username" << "";
    // A second section with the same name, in any case, is not searched, so keys placed under it
    // are not found.
    QTest::newRow("only the first of repeated sections")
        << QByteArray("[myset]\r\nusername=a\r\n[other]\r\n[MYSET]\r\ndomain=d\r\n") << section << "domain"
        << "";
    QTest::newRow("first of repeated keys") << QByteArray("[myset]\r\nusername=a\r\nusername=b\r\n")
                                            << section << "username" << "a";
    QTest::newRow("key of another section") << QByteArray("[other]\r\nusername=a\r\n[myset]\r\n")
                                            << section << "username" << "";
    QTest::newRow("line without equals sign") << QByteArray("[myset]\r\nusername\r\n") << section
                                              << "username" << "";
    // A line that opens a section without closing it does not end the current section, so username
    // still belongs to myset.
    QTest::newRow("section line without bracket")
        << QByteArray("[myset]\r\n[other\r\nusername=a\r\n") << section << "username" << "a";
    QTest::newRow("GBK value") << "[myset]\r\nusername=" + zhangSanGbk + "\r\n" << section << "username"
                               << QStringLiteral("张三");
    QTest::newRow("GBK names whose second byte is ] or \\")
        << "[" + bracketTrailGbk + "]\r\n" + backslashTrailGbk + "=" + wangYiGbk + "\r\n"
        << QStringLiteral("乚") << QStringLiteral("乗") << QStringLiteral("网易");
    // A value is read in at most 254 bytes.
    QTest::newRow("300 bytes cut to 254")
        << "[myset]\r\npassword=" + QByteArray(300, 'p') + "\r\n" << section << "password"
        << QString(254, u'p');
    // 253 bytes plus a two-byte character would reach byte 255, so the character is dropped rather
    // than split.
    QTest::newRow("cut before a character that would be split")
        << "[myset]\r\npassword=" + QByteArray(253, 'p') + zhangSanGbk + "\r\n" << section << "password"
        << QString(253, u'p');
    // 252 bytes plus the first two-byte character make exactly 254, so that character is kept and
    // the one after it is cut.
    QTest::newRow("cut after a whole character")
        << "[myset]\r\npassword=" + QByteArray(252, 'p') + zhangSanGbk + "\r\n" << section << "password"
        << QString(252, u'p') + u'张';
}

void TestSetIni::read()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    putFile(path(), contents);
    // Argument order is section, key, path; a key that is not found reads as an empty string.
    QCOMPARE(ReadSetting(section, key, path()), expected);
}

void TestSetIni::readsNothingWithoutAFile()
{
    // A missing file and a folder in the file's place both read as empty, with no error to check.
    QCOMPARE(ReadSetting(section, QStringLiteral("username"), path()), QString());
    // A folder where the file should be.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sys.dll")));
    QCOMPARE(ReadSetting(section, QStringLiteral("username"), path()), QString());
}

void TestSetIni::write_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A new file gets the section line and the key, each ended by CR LF.
    QTest::newRow("creates the file") << false << QByteArray() << "username" << "alice"
                                      << QByteArray("[myset]\r\nusername=alice\r\n");
    QTest::newRow("empty file") << true << QByteArray() << "username" << "alice"
                                << QByteArray("[myset]\r\nusername=alice\r\n");
    // Only the replaced line changes; comments, the other section, the mixed line ends and a last
    // line without a line end are copied byte for byte.
    QTest::newRow("replaces in place, other bytes kept")
        << true << QByteArray("; mine\r\n[myset]\r\nusername=old\r\ndomain=d\n\r\n[other]\r\nx = 1")
        << "username" << "new"
        << QByteArray("; mine\r\n[myset]\r\nusername=new\r\ndomain=d\n\r\n[other]\r\nx = 1");
    QTest::newRow("replaced line keeps its line end")
        << true << QByteArray("[myset]\nusername=old\npassword=p\n") << "username" << "new"
        << QByteArray("[myset]\nusername=new\npassword=p\n");
    // The replaced line is rewritten as the key as given, "=", and the value, with no blanks; the
    // section line keeps its own spelling.
    QTest::newRow("replaces a key that differs in case and blanks")
        << true << QByteArray("[MySet]\r\n  UserName = old \r\n") << "username" << "new"
        << QByteArray("[MySet]\r\nusername=new\r\n");
    QTest::newRow("replaces the first of repeated keys")
        << true << QByteArray("[myset]\r\nusername=a\r\nusername=b\r\n") << "username" << "c"
        << QByteArray("[myset]\r\nusername=c\r\nusername=b\r\n");
    // A new key goes after the last key line of its section, before any comment or blank line that
    // follows it.
    QTest::newRow("adds a key after the last key of its section")
        << true << QByteArray("[myset]\r\nusername=a\r\n; note\r\n\r\n[other]\r\nk=v\r\n") << "domain" << "d"
        << QByteArray("[myset]\r\nusername=a\r\ndomain=d\r\n; note\r\n\r\n[other]\r\nk=v\r\n");
    QTest::newRow("adds a key to a section without keys")
        << true << QByteArray("[myset]\r\n[other]\r\n") << "domain" << "d"
        << QByteArray("[myset]\r\ndomain=d\r\n[other]\r\n");
    // A last line without a line end gets CR LF before the new key, so the two lines do not join.
    QTest::newRow("adds a key after a last line without line end")
        << true << QByteArray("[myset]\r\nusername=a") << "domain" << "d"
        << QByteArray("[myset]\r\nusername=a\r\ndomain=d\r\n");
    QTest::newRow("adds the section at the end")
        << true << QByteArray("[other]\r\nk=v\r\n") << "username" << "a"
        << QByteArray("[other]\r\nk=v\r\n[myset]\r\nusername=a\r\n");
    QTest::newRow("adds the section after a last line without line end")
        << true << QByteArray("[other]\r\nk=v") << "username" << "a"
        << QByteArray("[other]\r\nk=v\r\n[myset]\r\nusername=a\r\n");
    // Blanks and quotes in the value are written as given and encoded in code page 936.
    QTest::newRow("value in GBK, written as given")
        << true << "[myset]\r\ndomain=" + wangYiGbk + "\r\n" << "username" << QStringLiteral(" \"张三\" ")
        << "[myset]\r\ndomain=" + wangYiGbk + "\r\nusername= \"" + zhangSanGbk + "\" \r\n";
    // Bytes that are not valid in code page 936, on lines the write does not change, are copied
    // unchanged.
    QTest::newRow("other bytes kept even where they are no GBK")
        << true << QByteArray("[myset]\r\nusername=old\r\nnote=\xff\x80\x81\r\n") << "username" << "new"
        << QByteArray("[myset]\r\nusername=new\r\nnote=\xff\x80\x81\r\n");
}

void TestSetIni::write()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (exists)
        putFile(path(), before);
    QVERIFY(WriteSetting(section, key, value, path()));
    QCOMPARE(fileBytes(path()), after);
    // What was written reads back, and no temporary file is left beside it.
    QCOMPARE(ReadSetting(section, key, path()), value.trimmed().remove(u'"'));
    // Only the settings file and its lock file remain, so any copy used while saving has been
    // removed or renamed.
    QCOMPARE(filesBeside(), fileAndLock);
}

void TestSetIni::twoConfirms()
{
    const auto confirm = [&](const QString &user, const QString &domain, const QString &password) {
        // Three separate writes, one per key, in the order a confirm makes them; each rewrites the
        // file.
        QVERIFY(WriteSetting(section, QStringLiteral("username"), user, path()));
        QVERIFY(WriteSetting(section, QStringLiteral("domain"), domain, path()));
        QVERIFY(WriteSetting(section, QStringLiteral("password"), password, path()));
    };
    confirm(QStringLiteral("张三"), QStringLiteral(".3322.org"), QStringLiteral("pw1"));
    QCOMPARE(fileBytes(path()), "[myset]\r\nusername=" + zhangSanGbk + "\r\ndomain=.3322.org\r\npassword=pw1\r\n");

    // An empty password is written as "password=" and reads back as an empty string.
    confirm(QStringLiteral("li"), QStringLiteral("网易"), QString());
    QCOMPARE(fileBytes(path()), "[myset]\r\nusername=li\r\ndomain=" + wangYiGbk + "\r\npassword=\r\n");
    QCOMPARE(ReadSetting(section, QStringLiteral("domain"), path()), QStringLiteral("网易"));
    QCOMPARE(ReadSetting(section, QStringLiteral("password"), path()), QString());
}

void TestSetIni::refusedWrite_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Each row is refused before the file is touched. The cases are: a character the code page
    // cannot hold, a lone surrogate, a value whose line break would start a new section, a NUL, a
    // "]" in the section name, an "=" in the key, and a key that would read back as a section or a
    // comment.
    QTest::newRow("character GBK cannot store") << section << "username" << QStringLiteral("a😀");
    QTest::newRow("unpaired surrogate") << section << "password" << QString(QChar(0xD83D));
    QTest::newRow("line break in value") << section << "password" << "pw\r\n[myset]";
    QTest::newRow("NUL in value") << section << "password" << QString(QChar(0));
    QTest::newRow("] in section name") << "my]set" << "username" << "a";
    QTest::newRow("= in key") << section << "user=name" << "a";
    QTest::newRow("key that would open a section") << section << "[x" << "a";
    QTest::newRow("key that would be a comment") << section << ";x" << "a";
}

void TestSetIni::refusedWrite()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before = "[myset]\r\nusername=" + zhangSanGbk + "\r\n";
    putFile(path(), before);
    QVERIFY(!WriteSetting(section, key, value, path()));
    // The file is compared byte for byte, so even a rewrite with the same meaning would fail this
    // check.
    QCOMPARE(fileBytes(path()), before);
}

void TestSetIni::failedWriteKeepsTheFile()
{
    const QByteArray before = "[myset]\r\nusername=alice\r\ndomain=d\r\npassword=secret\r\n";
    putFile(path(), before);
    {
        // 16 bytes is below the size of the file as it stands, so the new contents cannot be
        // written in full.
        FileSizeLimit limit(16);
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        QVERIFY(!WriteSetting(section, QStringLiteral("password"), QStringLiteral("a longer password"),
                              path()));
    }
    // The old file is kept whole and no partial copy is left beside it.
    QCOMPARE(fileBytes(path()), before);
    QCOMPARE(filesBeside(), fileAndLock);

    // A folder in the file's place is not overwritten either.
    QVERIFY(QFile::remove(path()));
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sys.dll")));
    // A folder at the path is neither replaced nor emptied; it is still a folder after the refused
    // write.
    QVERIFY(!WriteSetting(section, QStringLiteral("username"), QStringLiteral("a"), path()));
    QVERIFY(QFileInfo(path()).isDir());
}

void TestSetIni::unwritableFolder()
{
    // A folder that does not exist cannot be written, root or not.
    const QString missing = dir_->filePath(QStringLiteral("missing/sys.dll"));
    // With the parent folder missing, the write fails without creating the folder or the file.
    QVERIFY(!WriteSetting(section, QStringLiteral("username"), QStringLiteral("a"), missing));
    QVERIFY(!QFileInfo::exists(missing));

    // Root ignores the permission bits that the rest of this test depends on.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders and reads unreadable files");
    const QByteArray before = "[myset]\r\nusername=alice\r\n";
    putFile(path(), before);
    // A folder with read and execute permission but no write permission: no file can be created in
    // it or renamed into it.
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool written = WriteSetting(section, QStringLiteral("username"), QStringLiteral("bob"), path());
    // Write permission is restored before the check, so a failing assertion still leaves the
    // folder removable by QTemporaryDir.
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(fileBytes(path()), before);

    // Writing a file that cannot be read would lose what it holds.
    QVERIFY(QFile::setPermissions(path(), QFile::WriteOwner));
    QVERIFY(!WriteSetting(section, QStringLiteral("domain"), QStringLiteral("d"), path()));
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(fileBytes(path()), before);
}

void TestSetIni::permissions()
{
    QVERIFY(WriteSetting(section, QStringLiteral("password"), QStringLiteral("secret"), path()));
    // The mask keeps the owner, group and other bits and drops the user bits, which mirror the
    // current user. A newly created file is readable and writable by its owner only.
    QCOMPARE(QFileInfo(path()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path(), shared));
    QVERIFY(WriteSetting(section, QStringLiteral("password"), QStringLiteral("changed"), path()));
    // A file that already exists keeps the wider permissions it had after a rewrite.
    QCOMPARE(QFileInfo(path()).permissions() & 0x7077, shared);
}

void TestSetIni::hostileFiles_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<uid_t>("writer");
    QTest::addColumn<rlim_t>("sizeLimit");
    // What the reading before the save gives for username.
    QTest::addColumn<QString>("readBefore");
    QTest::addColumn<SaveFailure>("failure");
    QTest::addColumn<bool>("madePrivate");
    // For a save that succeeds: owner and permissions of the file that the path leads to.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("mode");

    // Makes nobody the owner of home, so files and links created there belong to a folder that is
    // nobody's.
    const auto nobodysHome = [](const Scene &scene) {
        QVERIFY(::chown(QFile::encodeName(scene.home).constData(), nobody, nobody) == 0);
    };

    QTest::newRow("link to another user's file")
        << Setup([](const Scene &scene) {
               // The hard link gives the target a link count of two. The root-owned symbolic link
               // in home names a file belonging to nobody, and the save refuses it.
               putFileAs(scene.other + "/theirs.ini", aliceAccount, nobody, 0644);
               QVERIFY(::link(QFile::encodeName(scene.other + "/theirs.ini").constData(),
                              QFile::encodeName(scene.other + "/hard.ini").constData()) == 0);
               linkAs(scene.other + "/theirs.ini", scene.path(), 0);
           })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::Link << false << "" << 0;
    // Here nobody saves through a root-owned link that sits in nobody's own home.
    QTest::newRow("link someone else planted, another user saves")
        << Setup([&](const Scene &scene) {
               nobodysHome(scene);
               putFileAs(scene.home + "/notes.txt", aliceAccount, nobody, 0600);
               linkAs("notes.txt", scene.path(), 0);
           })
        << nobody << rlim_t(0) << "alice" << SaveFailure::Link << false << "" << 0;
    // The link belongs to the writer, but the world-writable file it names belongs to root, so the
    // save still refuses it.
    QTest::newRow("own link to a file the writer may write but does not own")
        << Setup([&](const Scene &scene) {
               nobodysHome(scene);
               putFileAs(scene.other + "/shared.ini", aliceAccount, 0, 0666);
               linkAs(scene.other + "/shared.ini", scene.path(), nobody);
           })
        << nobody << rlim_t(0) << "alice" << SaveFailure::Link << false << "" << 0;
    // The link names nothing, so the read gives an empty value and the save is refused.
    QTest::newRow("dangling link")
        << Setup([](const Scene &scene) { linkAs(scene.other + "/missing.ini", scene.path(), 0); })
        << uid_t(0) << rlim_t(0) << "" << SaveFailure::Link << false << "" << 0;
    // A link to another link is refused even though both links and the file belong to root.
    QTest::newRow("link to a further link")
        << Setup([](const Scene &scene) {
               putFileAs(scene.other + "/own.ini", aliceAccount, 0, 0600);
               linkAs(scene.other + "/own.ini", scene.other + "/via.ini", 0);
               linkAs(scene.other + "/via.ini", scene.path(), 0);
           })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::Link << false << "" << 0;
    // The relative target resolves from home to other/own.ini. The save succeeds, the path stays a
    // link, and a file already at 0600 is not counted as made private.
    QTest::newRow("link to own file")
        << Setup([](const Scene &scene) {
               putFileAs(scene.other + "/own.ini", aliceAccount, 0, 0600);
               linkAs("../other/own.ini", scene.path(), 0);
           })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::None << false << "root:root" << 0600;
    // A link that nobody owns, in nobody's home, naming nobody's file, saved by nobody: allowed,
    // and the owner stays nobody.
    QTest::newRow("another user's own link, that user saves")
        << Setup([&](const Scene &scene) {
               nobodysHome(scene);
               QVERIFY(QDir(scene.home).mkdir("dotfiles"));
               QVERIFY(::chown(QFile::encodeName(scene.home + "/dotfiles").constData(), nobody, nobody) == 0);
               putFileAs(scene.home + "/dotfiles/ostrand.ini", aliceAccount, nobody, 0600);
               linkAs("dotfiles/ostrand.ini", scene.path(), nobody);
           })
        << nobody << rlim_t(0) << "alice" << SaveFailure::None << false << "nobody:nogroup" << 0600;
    // Root saves through a link that belongs to the file's owner; the file keeps that owner.
    QTest::newRow("another user's own link, root saves")
        << Setup([](const Scene &scene) {
               putFileAs(scene.other + "/theirs.ini", aliceAccount, nobody, 0600);
               linkAs(scene.other + "/theirs.ini", scene.path(), nobody);
           })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::None << false << "nobody:nogroup" << 0600;
    // Root saving nobody's 0640 file keeps nobody as owner but narrows the mode to 0600, and
    // reports that it made the file private.
    QTest::newRow("another user's file saved by root")
        << Setup([](const Scene &scene) { putFileAs(scene.path(), aliceAccount, nobody, 0640); })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::None << true << "nobody:nogroup" << 0600;
    QTest::newRow("own file that others may read")
        << Setup([](const Scene &scene) { putFileAs(scene.path(), aliceAccount, 0, 0644); })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::None << true << "root:root" << 0600;
    // truncate makes the file 3 GiB without writing data. Reading gives nothing, and the save
    // reports TooLarge.
    QTest::newRow("3 GB sparse file")
        << Setup([](const Scene &scene) {
               putFile(scene.path(), aliceAccount);
               QVERIFY(::truncate(QFile::encodeName(scene.path()).constData(), 3LL << 30) == 0);
           })
        << uid_t(0) << rlim_t(0) << "" << SaveFailure::TooLarge << false << "" << 0;
    QTest::newRow("2 MB file")
        << Setup([](const Scene &scene) {
               putFile(scene.path(), aliceAccount + QByteArray(2'000'000, ' '));
           })
        << uid_t(0) << rlim_t(0) << "" << SaveFailure::TooLarge << false << "" << 0;
    // The file is 4 bytes under 1 MiB, so it still reads "alice". The save adds the domain and
    // password lines, which takes it past 1 MiB, so it is refused.
    QTest::newRow("file that the save would make larger than 1 MiB")
        << Setup([](const Scene &scene) {
               putFile(scene.path(), aliceAccount + QByteArray(1024 * 1024 - aliceAccount.size() - 4, ';'));
           })
        << uid_t(0) << rlim_t(0) << "alice" << SaveFailure::TooLarge << false << "" << 0;
    // A pipe at the path reads as empty and is refused as not a file; snapshot never opens it.
    QTest::newRow("pipe in the file's place")
        << Setup([](const Scene &scene) { QVERIFY(::mkfifo(QFile::encodeName(scene.path()).constData(), 0600) == 0); })
        << uid_t(0) << rlim_t(0) << "" << SaveFailure::NotAFile << false << "" << 0;
    // The file is 25 bytes, while the saved account for bob would be 60. With a 40-byte limit the
    // write itself fails and the save reports a System failure.
    QTest::newRow("file size limit")
        << Setup([](const Scene &scene) { putFile(scene.path(), aliceAccount); })
        << uid_t(0) << rlim_t(40) << "alice" << SaveFailure::System << false << "" << 0;
}

void TestSetIni::hostileFiles()
{
    QFETCH(Setup, setup);
    QFETCH(uid_t, writer);
    QFETCH(rlim_t, sizeLimit);
    QFETCH(QString, readBefore);
    QFETCH(SaveFailure, failure);
    QFETCH(bool, madePrivate);
    QFETCH(QString, owner);
    QFETCH(int, mode);
    // Creating files and links owned by nobody, and switching the child's uid, both need root.
    if (::geteuid() != 0)
        QSKIP("files of another user can only be made by root");

    // The top folder gets mode 0711: nobody may pass through it to home and other, but may not
    // list it.
    QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ExeGroup | QFile::ExeOther));
    const Scene scene{dir_->filePath("home"), dir_->filePath("other")};
    QVERIFY(QDir().mkpath(scene.home) && QDir().mkpath(scene.other));
    setup(scene);
    // A failed QVERIFY inside setup returns only from the lambda, so the test stops here instead
    // of running a save on a broken scene.
    if (QTest::currentTestFailed())
        return;
    const QFileInfo before(scene.path());
    // Taken before the save. A refused save must leave an identical snapshot, down to owners,
    // modes, link counts and contents.
    const QStringList untouched = snapshot(dir_->path());

    const int code = inChild(writer, sizeLimit, [&] {
        // The read runs in the child as the writer, so it sees the file with the writer's
        // permissions.
        const bool readAsExpected = ReadSetting(section, QStringLiteral("username"), scene.path()) == readBefore;
        const SaveResult result = writeSettings(section, account(QStringLiteral("bob")), scene.path());
        // One exit code carries three results: the failure value times four, plus 2 if the file
        // was made private, plus 1 if the read gave readBefore.
        return int(result.failure) * 4 + (result.madePrivate ? 2 : 0) + (readAsExpected ? 1 : 0);
    });
    // A negative code means the child was killed by a signal, for example one that came from the
    // size limit, and never reported.
    QVERIFY2(code >= 0, qPrintable(QStringLiteral("the saving process was killed by signal %1").arg(-code)));
    QVERIFY2(code < 120, qPrintable(QStringLiteral("the saving process could not start: %1").arg(code)));
    QVERIFY2(code & 1, "reading before the save gave something else");
    // Dividing by four gets the failure value back; bits 1 and 0 are checked on their own.
    QCOMPARE(failureName(SaveFailure(code / 4)), failureName(failure));
    QCOMPARE(bool(code & 2), madePrivate);

    if (failure != SaveFailure::None) {
        QCOMPARE(snapshot(dir_->path()), untouched);
        return;
    }
    const QFileInfo after(scene.path());
    QCOMPARE(ReadSetting(section, QStringLiteral("password"), scene.path()), QStringLiteral("bob-pw"));
    // A save through a link must leave the link in place and write the file it names, not replace
    // the link with a plain file.
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.owner() + u':' + after.group(), owner);
    struct stat reached = {};
    // stat follows the link, so the mode checked is that of the file actually written.
    QVERIFY(::stat(QFile::encodeName(scene.path()).constData(), &reached) == 0);
    QCOMPARE(QString::number(reached.st_mode & 07777, 8), QString::number(mode, 8));
    // No ".saving-" copy is left anywhere under the folder after a successful save.
    QCOMPARE(snapshot(dir_->path()).filter(QStringLiteral(".saving-")), QStringList());
}

void TestSetIni::allOrNothing()
{
    // The confirm's three values come in one save, in the order of a new file.
    const SaveResult first = writeSettings(section, account(QStringLiteral("张三")), path());
    QVERIFY(first.saved());
    // A new file does not count as made private.
    QVERIFY(!first.madePrivate);
    const QByteArray saved = "[myset]\r\nusername=" + zhangSanGbk + "\r\ndomain=" + zhangSanGbk
                             + ".example\r\npassword=" + zhangSanGbk + "-pw\r\n";
    QCOMPARE(fileBytes(path()), saved);

    // One value that cannot be stored keeps the others out too.
    QList<Setting> unstorable = account(QStringLiteral("li"));
    // A lone low surrogate cannot be stored, which makes the whole save fail; the other two values
    // are not written either.
    unstorable.last().value = QString(QChar(0xDC00));
    QCOMPARE(failureName(writeSettings(section, unstorable, path()).failure), QStringLiteral("Unstorable"));
    QCOMPARE(fileBytes(path()), saved);

    // A shorter name would fit the disk, the longer password does not: neither is stored.
    QList<Setting> tooLong = account(QStringLiteral("张三"));
    // The username shrinks by 2 bytes, while the password grows from 7 bytes to 34.
    tooLong.first().value = QStringLiteral("li");
    tooLong.last().value = QStringLiteral("a password much longer than before");
    {
        // The limit is the current file size, so the whole new contents, 25 bytes longer, cannot
        // be written, and the shorter username is kept out too.
        FileSizeLimit limit(rlim_t(saved.size()));
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        QCOMPARE(failureName(writeSettings(section, tooLong, path()).failure), QStringLiteral("System"));
    }
    QCOMPARE(fileBytes(path()), saved);
    QCOMPARE(filesBeside(), fileAndLock);
}

void TestSetIni::twoProcessesSaveAtOnce()
{
    // Each process saves its own accounts and counts its saves in a key of its own; right after
    // each save its count must be there, whatever the other process saved meanwhile.
    constexpr int saves = 100;
    const auto saver = [this](const QString &who) {
        return [this, who] {
            const QString countKey = who + QStringLiteral("-saves");
            for (int i = 1; i <= saves; ++i) {
                QList<Setting> settings = account(who + QString::number(i));
                settings.append({countKey, QString::number(i)});
                if (!writeSettings(section, settings, path()).saved())
                    return 1;
                if (ReadSetting(section, countKey, path()) != QString::number(i))
                    return 2;
            }
            return 0;
        };
    };
    // Both children are started before either is waited for, so their saves overlap.
    const pid_t first = startChild(0, 0, saver(QStringLiteral("a")));
    const pid_t second = startChild(0, 0, saver(QStringLiteral("b")));
    QCOMPARE(waitForChild(first), 0);
    QCOMPARE(waitForChild(second), 0);

    const QString name = ReadSetting(section, QStringLiteral("username"), path());
    // The last save wins whole: username, domain and password must all come from the same child,
    // never from a mix of the two.
    QVERIFY2(name == u"a100" || name == u"b100", qPrintable(name));
    QCOMPARE(ReadSetting(section, QStringLiteral("domain"), path()), name + QStringLiteral(".example"));
    QCOMPARE(ReadSetting(section, QStringLiteral("password"), path()), name + QStringLiteral("-pw"));
    // Each child's count key survives the other child's saves, so no save loses keys written by
    // the other.
    QCOMPARE(ReadSetting(section, QStringLiteral("a-saves"), path()), QString::number(saves));
    QCOMPARE(ReadSetting(section, QStringLiteral("b-saves"), path()), QString::number(saves));
    // Concurrent saves leave no copies behind, only the file and its lock.
    QCOMPARE(filesBeside(), fileAndLock);
}

void TestSetIni::staleCopiesRemoved()
{
    // What a save killed between writing and renaming leaves, and names that only look alike.
    const QStringList stale{"sys.dll.saving-k3x9q0"};
    // Names that only look like a leftover copy: another file's copy, another suffix, and a suffix
    // that does not follow the pattern of the stale name. They must survive.
    const QStringList alike{"other.ini.saving-k3x9q0", "sys.dll.backup", "sys.dll.saving-notours"};
    for (const QString &name : stale + alike)
        putFile(dir_->filePath(name), "[myset]\r\npassword=old\r\n");
    // A save removes the stale copy of this settings file.
    QVERIFY(writeSettings(section, account(QStringLiteral("li")), path()).saved());
    // So does a save that finds nothing to change.
    putFile(dir_->filePath(stale.constFirst()), "[myset]\r\npassword=old\r\n");
    // The same account again changes nothing in the file, yet the save still removes the recreated
    // stale copy.
    QVERIFY(writeSettings(section, account(QStringLiteral("li")), path()).saved());
    // filesBeside returns names sorted, so the expected list is sorted the same way.
    QStringList expected = alike + fileAndLock;
    expected.sort();
    QCOMPARE(filesBeside(), expected);
}

void TestSetIni::readingStaysSmall()
{
    // Just under the largest settings file, in the shortest lines: each line once cost a
    // hundred times its length.
    QByteArray contents = "[myset]\r\n";
    // largestSettingsFile is the size limit from the settings code; the file stays 32 bytes below
    // it, made of five-byte lines.
    while (contents.size() < largestSettingsFile - 32)
        contents += "k=v\r\n";
    // The key sits on the last line, so the read has to go through every short line before it.
    contents += "username=alice\r\n";
    putFile(path(), contents);
    const QString small = dir_->filePath(QStringLiteral("small.ini"));
    putFile(small, "[myset]\r\nk=v\r\n");

    // A fresh child measures its own peak memory, unaffected by what the test process used before.
    const int code = inChild(0, 0, [&] {
        // Once, for what every reading sets up.
        if (ReadSetting(section, QStringLiteral("k"), small) != u"v")
            return 1;
        rusage before = {};
        rusage after = {};
        ::getrusage(RUSAGE_SELF, &before);
        const bool found = ReadSetting(section, QStringLiteral("username"), path()) == u"alice";
        ::getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is the peak resident size in KiB, so the difference is how far this one read
        // raised the peak.
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        // 2 means the key was not found; 3 means the read raised the peak by more than 4 MiB.
        return !found ? 2 : grownKiB > 4 * 1024 ? 3 : 0;
    });
    QCOMPARE(code, 0);
}

// A console application object is enough here, since nothing in this file opens a window.
QTEST_GUILESS_MAIN(TestSetIni)
#include "test_setini.moc"

void TestSetIni::providerUrl_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<std::optional<QString>>("expected");

    const QByteArray account = "[myset]\r\nusername=alice\r\ndomain=x.example\r\npassword=pw\r\n";
    // A missing key reads as an empty optional, while "providerurl=" with nothing after it reads
    // as an empty string that is present.
    QTest::newRow("no key") << account << std::optional<QString>();
    QTest::newRow("address") << account + "providerurl=https://ddns.example.net:8443/m.htm?a=1\r\n"
                             << std::optional(QStringLiteral("https://ddns.example.net:8443/m.htm?a=1"));
    // The key name matches in any case, and blanks around the "=" are dropped.
    QTest::newRow("key in any case") << account + "ProviderURL = http://h.example/\r\n"
                                     << std::optional(QStringLiteral("http://h.example/"));
    QTest::newRow("empty value is a value") << account + "providerurl=\r\n" << std::optional(QString());
    // The key is looked up only in myset; the same key under another section is ignored.
    QTest::newRow("in another section") << account + "[other]\r\nproviderurl=http://h.example/\r\n"
                                        << std::optional<QString>();
    // Protocol and host name lines between the account keys change neither the account nor the
    // address read.
    QTest::newRow("with the protocol and the host name")
        << QByteArray("[myset]\r\nprotocol= nicupdate\r\nusername=alice\r\ndomain=x.example\r\nhostname=Home.Example.org\r\n"
                      "password=pw\r\nproviderurl=https://members.example.net/nic/update\r\n")
        << std::optional(QStringLiteral("https://members.example.net/nic/update"));
}

// The account is read and saved as before; the provider's line stays exactly as it was written.
void TestSetIni::providerUrl()
{
    QFETCH(QByteArray, contents);
    QFETCH(std::optional<QString>, expected);
    putFile(path(), contents);

    const AccountSettings read = AccountSettings::read(path());
    QCOMPARE(read.username, QStringLiteral("alice"));
    QCOMPARE(read.providerUrl, expected);

    // Only username, domain and password are given, so the save replaces those three lines and no
    // others.
    const AccountSettings bob{QStringLiteral("bob"), QStringLiteral("y.example"), QStringLiteral("pw2")};
    QVERIFY(bob.save(path()).saved());
    QByteArray after = contents;
    // Anchoring on "\r" replaces the whole value "pw" and nothing longer that begins with it.
    after.replace("username=alice", "username=bob").replace("domain=x.example", "domain=y.example").replace("password=pw\r", "password=pw2\r");
    QCOMPARE(fileBytes(path()), after);
    // After the account save, the provider's line reads back exactly as before.
    QCOMPARE(AccountSettings::read(path()).providerUrl, expected);
}

// The dialog's save writes its three keys in place, or after the account's keys, and nothing else.
void TestSetIni::providerUrlSavedAlone()
{
    // The comment between the two keys must stay where it is, and the keys go after password, the
    // last key of myset, before [other].
    const QByteArray account = "[myset]\r\nusername=alice\r\n; mine\r\npassword=pw\r\n[other]\r\nx=1\r\n";
    putFile(path(), account);
    const QString address = QStringLiteral("https://ddns.example.net/modify-new.htm");
    // The form protocol with an empty host name writes "hostname=" with nothing after it; this
    // save writes no zone line.
    const QByteArray saved = "protocol=form\r\nproviderurl=" + address.toLatin1() + "\r\nhostname=\r\n";
    QVERIFY(saveProviderSettings(QStringLiteral("form"), address, QString(), QString(), path()).saved());
    // The three keys are inserted as one block after password=pw, and every other byte stays as it
    // was.
    QCOMPARE(fileBytes(path()), QByteArray(account).replace("password=pw\r\n", "password=pw\r\n" + saved));

    // A second save replaces the three lines in place; the password line is not touched.
    QVERIFY(saveProviderSettings(QStringLiteral("nicupdate"), QStringLiteral("http://h.example/"),
                                 QStringLiteral("home.example.org"), QString(), path())
                .saved());
    const AccountSettings read = AccountSettings::read(path());
    QCOMPARE(read.providerUrl, std::optional(QStringLiteral("http://h.example/")));
    QCOMPARE(read.protocol, std::optional(QStringLiteral("nicupdate")));
    QCOMPARE(read.hostname, std::optional(QStringLiteral("home.example.org")));
    QCOMPARE(read.password, QStringLiteral("pw"));

    // A new file holds the section and the three keys alone.
    QFile::remove(path());
    // Without a file, the save writes the section line and the three keys only.
    QVERIFY(saveProviderSettings(QStringLiteral("form"), address, QString(), QString(), path()).saved());
    QCOMPARE(fileBytes(path()), "[myset]\r\n" + saved);
}

void TestSetIni::dnsHostKeys_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<std::optional<QString>>("zone");
    QTest::addColumn<std::optional<QString>>("ttl");
    QTest::addColumn<QString>("savedZone");
    // The file after the dialog's save of protocol=alidns, its address and host name, and savedZone.
    QTest::addColumn<QByteArray>("after");

    // The section ends with hostname, so a new zone line belongs after it; the zone under [other]
    // must not be read as this account's.
    const QByteArray head = "[myset]\r\nprotocol=alidns\r\n; mine\r\nproviderurl=https://alidns.aliyuncs.com/\r\n"
                            "hostname=home.example.com.cn\r\n";
    const QByteArray tail = "[other]\r\nzone=x\r\n";
    // An empty zone with no zone line in the file leaves the file byte for byte unchanged.
    QTest::newRow("neither line, none saved") << head + tail << std::optional<QString>() << std::optional<QString>()
                                              << QString() << head + tail;
    QTest::newRow("a zone saved after the keys")
        << head + tail << std::optional<QString>() << std::optional<QString>() << QStringLiteral("example.com.cn")
        << head + "zone=example.com.cn\r\n" + tail;
    // A zone line with odd spelling is rewritten in place as "zone=" plus the new value, and the
    // ttl line after it is kept.
    QTest::newRow("a zone and a ttl, the zone changed in place")
        << head + "Zone = example.com.cn\r\nttl=120\r\n" + tail << std::optional(QStringLiteral("example.com.cn"))
        << std::optional(QStringLiteral("120")) << QStringLiteral("com.cn")
        << head + "zone=com.cn\r\nttl=120\r\n" + tail;
    // An existing zone line set to empty stays in place as "zone=" and is not removed.
    QTest::newRow("a zone emptied where it stands")
        << head + "zone=example.com.cn\r\n" + tail << std::optional(QStringLiteral("example.com.cn"))
        << std::optional<QString>() << QString() << head + "zone=\r\n" + tail;
}

// The zone and the TTL are read whole like the host name; the dialog's save writes the zone in
// its place and leaves every other byte, and adds no empty zone to a file without one.
void TestSetIni::dnsHostKeys()
{
    QFETCH(QByteArray, contents);
    QFETCH(std::optional<QString>, zone);
    QFETCH(std::optional<QString>, ttl);
    QFETCH(QString, savedZone);
    QFETCH(QByteArray, after);
    putFile(path(), contents);

    const AccountSettings read = AccountSettings::read(path());
    // Zone and TTL read as empty optionals when their lines are missing, even though [other] has a
    // zone line.
    QCOMPARE(read.zone, zone);
    QCOMPARE(read.ttl, ttl);
    QVERIFY(saveProviderSettings(QStringLiteral("alidns"), QStringLiteral("https://alidns.aliyuncs.com/"),
                                 QStringLiteral("home.example.com.cn"), savedZone, path())
                .saved());
    // Protocol, address and host name are written with the values they already hold, so only the
    // zone line can differ in the result.
    QCOMPARE(fileBytes(path()), after);
}
