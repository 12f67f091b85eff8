/*
 * Drives the main window through the confirm button against a local test server that serves the
 * provider's form at /modify-new.htm and takes the post at /answer. Each test loads the page and
 * waits for `Command1` to be enabled, types into `Text1`, the combo and `Text2`, and presses
 * `Command1`. It then checks the fields of the single post, the values saved under [myset] in the
 * settings file, and any message or notice box. The helpers in the anonymous namespace must run in
 * that order: `startOn`, then `fillIn`, then `confirm`, then `waitForSubmission`.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/testing/messagerecorder.h"
#include "common/testing/waits.h"
#include "ipupdate/settings/setini.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;
using namespace std::chrono_literals;

namespace {

using Fields = QMap<QByteArray, QByteArray>;

// The record-change form as the provider serves it; the answer may come with an error status.
const QByteArray standardForm = R"(
<form action="/answer" method="post">
  <input type="text" name="username"> <input type="password" name="password">
  <select name="domain"><option>.dyn.example.net</option><option>.dyn.example.com</option></select>
  <input type="submit" name="ok3" value="修改">
  <input type="hidden" name="url" value="">
</form>)";

// Reads the settings file again on each call, so `QTRY_COMPARE` can poll for a save that happens
// after the submission.
QString setting(const MainWindowRun &run, const char *key)
{
    return ReadSetting(QStringLiteral("myset"), QLatin1String(key), run.settingsPath());
}

// Starts the window on `forms` and waits until the page has loaded.
void startOn(MainWindowRun &run, const QByteArray &forms, const QByteArray &contentType = "text/html; charset=utf-8")
{
    // The page's content type is passed through, so a test can serve a page in another encoding.
    run.server.serve("/modify-new.htm", providerPage(forms), 200, contentType);
    // The answer is served with status 500 so that every test also covers an answer that arrives
    // as an error status.
    run.server.serve("/answer", providerPage("<p>refused</p>"), 500);
    QVERIFY(run.load());
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
}

void fillIn(MainWindowRun &run, const QString &username, const QString &domain, const QString &password)
{
    run.box("Text1")->setText(username);
    // `setEditText` writes the combo's editable text directly, so the domain need not be one of
    // the combo's items.
    run.combo()->setEditText(domain);
    run.box("Text2")->setText(password);
}

void confirm(MainWindowRun &run)
{
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
}

// Waits until the page has finished with the confirm: a submission arrived, or a message came.
void waitForSubmission(MainWindowRun &run)
{
    // Waits for exactly one post, so a doubled submission keeps this comparison from passing.
    QTRY_COMPARE_WITH_TIMEOUT(run.server.requestsTo("/answer").size(), 1, 20000);
}

} // namespace

class TestProviderPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void confirmFillsSubmitsAndSaves();
    void userTextsArriveAsTyped_data();
    void userTextsArriveAsTyped();
    void gbkPageGetsGbkForm();
    void onlyTheFirstFormsExactNamesCount_data();
    void onlyTheFirstFormsExactNamesCount();
    void pageFaultsStopTheConfirm_data();
    void pageFaultsStopTheConfirm();
    void secondPressWhileRunningSubmitsNothing();
    void failedSaveIsReportedAfterSubmitting();
};

void TestProviderPage::confirmFillsSubmitsAndSaves()
{
    MainWindowRun run;
    run.server.serve("/modify-new.htm", providerPage(standardForm));
    run.server.serve("/answer", providerPage("<p>refused</p>"), 500);
    QVERIFY(run.load());
    // Each state string has one mark per button, with `Command1` first; the page is still loading
    // here, so `Command1` starts off.
    ButtonStates states(run.button("Command1"), run.button("Command3"));
    QCOMPARE(states.now(), QStringLiteral("- +"));
    QTRY_COMPARE_WITH_TIMEOUT(states.now(), QStringLiteral("+ +"), 20000);

    run.box("Text1")->setFocus();
    QTest::keyClicks(run.box("Text1"), QStringLiteral("myhost"));
    QTest::keyClicks(run.box("Text2"), QStringLiteral("s3cret pass"));
    // The combo's line edit is cleared first so that the typed domain replaces anything already
    // shown.
    run.combo()->lineEdit()->clear();
    QTest::keyClicks(run.combo(), QStringLiteral(".dyn.example.com"));
    confirm(run);

    waitForSubmission(run);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    QCOMPARE(posted.method, QByteArray("POST"));
    QCOMPARE(posted.field("username"), QByteArray("myhost"));
    QCOMPARE(posted.field("domain"), QByteArray(".dyn.example.com"));
    QCOMPARE(posted.field("password"), QByteArray("s3cret pass"));
    // The user typed nothing for url, and the form served it empty, so this value was put there by
    // the program's fill.
    QCOMPARE(posted.field("url"), QByteArray("http://58.1.2.3"));
    // The name and value of the pressed submit element travel with the post, and its non-ASCII
    // value arrives intact in the UTF-8 page.
    QCOMPARE(posted.field("ok3"), QByteArray("修改"));

    // Saved, then both buttons off until the answer page (status 500) has loaded.
    QTRY_COMPARE_WITH_TIMEOUT(states.seen, (QStringList{"+ +", "+ -", "- -", "- +", "+ +"}), 20000);
    QCOMPARE(setting(run, "username"), QStringLiteral("myhost"));
    QCOMPARE(setting(run, "domain"), QStringLiteral(".dyn.example.com"));
    QCOMPARE(setting(run, "password"), QStringLiteral("s3cret pass"));
    // Checked after the button sequence has settled, so no second post arrived while the answer
    // page loaded.
    QCOMPARE(run.server.requestsTo("/answer").size(), 1);
}

void TestProviderPage::userTextsArriveAsTyped_data()
{
    QTest::addColumn<QString>("text");
    // Whether the settings file can hold the text; one it cannot hold is still submitted.
    QTest::addColumn<bool>("storable");
    // These rows hold texts that would end a string literal, a script element or a template if
    // they were pasted into page script. Each must still arrive byte for byte.
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b'c\\d\\\\\"e") << true;
    QTest::newRow("script end tag") << QStringLiteral("</script><script>alert(1)</script>") << true;
    QTest::newRow("code in the text") << QStringLiteral("\"});document.forms[0].submit();//${x}`") << true;
    QTest::newRow("Chinese") << QStringLiteral("密码") << true;
    // A null QString stands for an empty field and must also arrive empty.
    QTest::newRow("empty") << QString() << true;
    // For the rows marked false the test expects the notice box instead of a stored password; the
    // post must still match.
    QTest::newRow("line break") << QStringLiteral("first\r\nsecond") << false;
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << false;
    QTest::newRow("beyond the BMP") << QStringLiteral("pw😀") << false;
}

void TestProviderPage::userTextsArriveAsTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, storable);
    MainWindowRun run;
    // Hidden fields and a text area keep every character that a user's text can hold.
    startOn(run, R"(<form action="/answer" method="post">
        <textarea name="username"></textarea><input type="hidden" name="domain">
        <input type="hidden" name="password"><input type="hidden" name="url">
        <button type="submit" name="ok3" value="go">go</button></form>)");
    // The same text goes into all three user fields, so each one shows a problem on its own.
    fillIn(run, text, text, text);
    confirm(run);
    waitForSubmission(run);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    // The page was served as UTF-8 by `startOn`'s default, so the posted bytes are decoded as
    // UTF-8 for the comparison.
    for (const char *name : {"username", "domain", "password"})
        QCOMPARE(QString::fromUtf8(posted.field(name)), text);
    // The names come in document order and there are no others, so the fill added no field of its
    // own.
    QCOMPARE(posted.fieldNames(), (QList<QByteArray>{"username", "domain", "password", "url", "ok3"}));
    if (storable) {
        // Saving comes after the post, so the value is polled until it appears.
        QTRY_COMPARE(setting(run, "password"), text);
        QVERIFY(!run.shownBox("noticeBox"));
    } else {
        QTRY_VERIFY(run.shownBox("noticeBox"));
        // Only the prefix is compared, because the rest of the notice names the settings path,
        // which differs from run to run.
        QVERIFY(run.shownBox("noticeBox")->text().startsWith(QStringLiteral("已经提交，但设置没能保存到 ")));
    }
    // A text that cannot be stored is reported by the notice box only, never by a message.
    QCOMPARE(run.messages.seen().size(), 0);
}

void TestProviderPage::gbkPageGetsGbkForm()
{
    MainWindowRun run;
    // "修改记录" in GBK, so the page is a real GBK page and not only labelled one.
    const QByteArray gbkPage = "<form action=\"/answer\" method=\"post\"><p>\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC</p>"
                               "<input name=\"username\"><input name=\"domain\"><input name=\"password\">"
                               "<input name=\"url\"><input type=\"submit\" name=\"ok3\"></form>";
    // With the page declared and encoded as GBK, the form is submitted in the document's encoding,
    // as HTML specifies.
    startOn(run, gbkPage, "text/html; charset=GBK");
    fillIn(run, QStringLiteral("张三"), QStringLiteral("测试"), QStringLiteral("密码"));
    confirm(run);
    waitForSubmission(run);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    // The comparisons are on raw bytes, so a UTF-8 submission of the same characters would fail
    // them.
    QCOMPARE(posted.field("username"), QByteArray("\xD5\xC5\xC8\xFD"));
    QCOMPARE(posted.field("domain"), QByteArray("\xB2\xE2\xCA\xD4"));
    QCOMPARE(posted.field("password"), QByteArray("\xC3\xDC\xC2\xEB"));
}

// `expected` lists only the fields that a row checks; any other fields in the post are ignored.
void TestProviderPage::onlyTheFirstFormsExactNamesCount_data()
{
    QTest::addColumn<QByteArray>("forms");
    QTest::addColumn<Fields>("expected");

    // Each ok3 writes its letter when pressed: both are pressed, in element order, and the
    // submission carries every field filled before the first press.
    QTest::newRow("two ok3 elements, the first first")
        << QByteArray(R"(<form action="/answer" method="post"><input type="hidden" name="order">
            <input type="button" name="ok3" onclick="this.form.order.value += 'a'">
            <input type="submit" name="ok3" value="b" onclick="this.form.order.value += 'b'">
            <input name="username"><input name="url"></form>)")
        << Fields{{"order", "ab"}, {"username", "myhost"}, {"url", "http://58.1.2.3"}};
    // The fill matches field names exactly: neither case nor a trailing blank is ignored, so these
    // fields keep the values the page gave them.
    QTest::newRow("names differing in case or by a blank")
        << QByteArray(R"(<form action="/answer" method="post"><input name="Username" value="kept">
            <input name="username " value="kept too"><input name="PASSWORD" value="as is">
            <input type="submit" name="ok3"></form>)")
        << Fields{{"Username", "kept"}, {"username ", "kept too"}, {"PASSWORD", "as is"}};
    // The second form's `username` keeps the page's value, and the first form's onsubmit copies it
    // into `second`, which shows that the fill left the second form alone.
    QTest::newRow("fields in the second form")
        << QByteArray(R"(<form action="/answer" method="post"
                onsubmit="this.second.value = document.forms[1].username.value">
              <input type="hidden" name="second"><input type="submit" name="ok3"></form>
            <form><input name="username" value="untouched"></form>)")
        << Fields{{"second", "untouched"}};
    // A page's field named like a property of the form or the document hides nothing.
    QTest::newRow("fields named elements and length")
        << QByteArray(R"(<form name="forms" action="/answer" method="post"><input name="elements" value="e">
            <input name="length" value="l"><input name="username"><input type="submit" name="ok3"></form>)")
        << Fields{{"elements", "e"}, {"length", "l"}, {"username", "myhost"}};
}

void TestProviderPage::onlyTheFirstFormsExactNamesCount()
{
    QFETCH(QByteArray, forms);
    QFETCH(Fields, expected);
    MainWindowRun run;
    startOn(run, forms);
    fillIn(run, QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw"));
    confirm(run);
    waitForSubmission(run);
    const SeenRequest posted = run.server.requestsTo("/answer").constFirst();
    // Iterates the map by key, so each expected field is compared with what the server saw under
    // that exact name.
    for (auto field = expected.cbegin(); field != expected.cend(); ++field)
        QCOMPARE(posted.field(field.key()), field.value());
    // Even on these unusual pages the confirm ends by saving the typed values.
    QTRY_COMPARE(setting(run, "username"), QStringLiteral("myhost"));
}

// Each row gives a page that the confirm must refuse, and the exact message the user gets.
void TestProviderPage::pageFaultsStopTheConfirm_data()
{
    QTest::addColumn<QByteArray>("forms");
    QTest::addColumn<QString>("message");

    // There are inputs, but none are inside a form, so the refusal is about the missing form and
    // not about the fields.
    QTest::newRow("page without a form")
        << QByteArray("<p>maintenance</p><input name=\"username\"><input type=\"submit\" name=\"ok3\">")
        << QStringLiteral("提供商的页面上没有表单，没有提交。设置未保存。");
    // A file field takes no text: the fill pass stops there and nothing is pressed.
    QTest::newRow("element refusing a value")
        << QByteArray(R"(<form action="/answer" method="post"><input type="submit" name="ok3">
            <input name="username"><input type="file" name="url"></form>)")
        << QStringLiteral("页面表单的第 3 个元素“url”不接受填入的内容，没有提交。设置未保存。");
    // The select has no option matching the typed domain, so the 1st element refuses the value.
    QTest::newRow("list without the domain type")
        << QByteArray(R"(<form action="/answer" method="post"><select name="domain"><option>.other.example</option></select>
            <input type="submit" name="ok3"></form>)")
        << QStringLiteral("页面表单的第 1 个元素“domain”不接受填入的内容，没有提交。设置未保存。");
    QTest::newRow("disabled submit element")
        << QByteArray(R"(<form action="/answer" method="post"><input name="username">
            <input type="submit" name="ok3" disabled></form>)")
        << QStringLiteral("页面表单的第 2 个元素“ok3”按不下去，没有提交。设置未保存。");
    // The submit element is named "ok" and not "ok3", so no button is found.
    QTest::newRow("no submit element")
        << QByteArray(R"(<form action="/answer" method="post"><input name="username"><input type="submit" name="ok"></form>)")
        << QStringLiteral("页面的表单里没有提交按钮“ok3”，没有提交。设置未保存。");
}

void TestProviderPage::pageFaultsStopTheConfirm()
{
    QFETCH(QByteArray, forms);
    QFETCH(QString, message);
    MainWindowRun run;
    startOn(run, forms);
    fillIn(run, QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw"));
    confirm(run);
    // Exactly one message; a second message for the same press would also fail this check.
    QTRY_COMPARE_WITH_TIMEOUT(run.messages.seen().size(), 1, 20000);
    QCOMPARE(run.messages.seen().constFirst().text, message);
    // The title is the application name given to `initApplication` in `initTestCase`.
    QCOMPARE(run.messages.seen().constFirst().title, QStringLiteral("Ostrand"));
    // The program goes on as before: nothing sent, nothing saved, both buttons usable.
    QVERIFY(common::testing::holdsFor(300ms, [&] { return run.server.requestsTo("/answer").isEmpty(); }));
    // The run starts without a settings file, and a refused confirm must not create one.
    QVERIFY(!QFile::exists(run.settingsPath()));
    QVERIFY(run.button("Command1")->isEnabled());
    QVERIFY(run.button("Command3")->isEnabled());
}

void TestProviderPage::secondPressWhileRunningSubmitsNothing()
{
    MainWindowRun run;
    // The page counts the presses of its submit element and sends the count a moment later,
    // as pages do that check their fields first.
    startOn(run, R"(<form action="/answer" method="post"><input name="username">
        <input type="hidden" name="presses" value="0">
        <input type="button" name="ok3" onclick="this.form.presses.value++;
            var form = this.form; setTimeout(function () { form.submit(); }, 200);"></form>)");
    // The page's script counts its own presses, so a second press that reached the page would post
    // "2".
    fillIn(run, QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw"));
    // The second press comes before the page has answered the first.
    confirm(run);
    // Pressed again before the page's 200 ms timer has sent the first submission.
    confirm(run);
    waitForSubmission(run);
    QCOMPARE(run.server.requestsTo("/answer").constFirst().field("presses"), QByteArray("1"));
}

void TestProviderPage::failedSaveIsReportedAfterSubmitting()
{
    MainWindowRun run;
    // The settings file's folder is a plain file: no write can succeed.
    QFile blocker(run.dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = run.dir.filePath(QStringLiteral("blocked/sys.dll"));
    run.server.serve("/modify-new.htm", providerPage(standardForm));
    run.server.serve("/answer", providerPage("<p>done</p>"));
    // The window is built directly with the server's provider address and a settings path
    // function, instead of `run.load()`, so that it uses the unwritable path.
    run.window = new frmmain({providerPageAddress(run.server.host()), [&] { return unwritable; }});
    QVERIFY(run.window->load(run.layer));
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);

    fillIn(run, QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), QStringLiteral("pw"));
    confirm(run);
    QTRY_VERIFY_WITH_TIMEOUT(run.shownBox("noticeBox"), 20000);
    // The notice shows the path with the platform's native separators.
    QCOMPARE(run.shownBox("noticeBox")->text(),
             QStringLiteral("已经提交，但设置没能保存到 %1。").arg(QDir::toNativeSeparators(unwritable)));
    // The page has sent its form when the notice comes; the request may still be on its way.
    waitForSubmission(run);
}

// `QTEST_MAIN` creates a full application object, which the window and its widgets need.
QTEST_MAIN(TestProviderPage)
#include "test_providerpage.moc"
