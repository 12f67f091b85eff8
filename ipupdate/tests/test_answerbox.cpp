/*
 * Exercises the main window's answer box: after the confirm button is pressed, the provider's
 * answer, or the reason the update failed, is shown in a non-modal message box. confirmOn serves a
 * provider page, loads the window, waits until the confirm button is enabled, types the host and
 * password and clicks it; answerBox then finds the visible box among the window's children. The
 * first test compares the box's text, title and modality and checks that the window stays usable
 * with no other messages; the second checks that no box appears and no request arrives when the
 * page submits nothing.
 */
#include "frmmainfixture.h"

#include "common/application.h"
#include "common/testing/waits.h"
#include "ipupdate/provider/providernotices.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

namespace {

const QByteArray form = R"(<form action="/answer" method="post"><input name="username"><input name="domain">
    <input type="password" name="password"><input name="url"><input type="submit" name="ok3"></form>)";

// Returns the first visible QMessageBox child or nullptr, so it serves directly as a QTRY
// condition.
QMessageBox *answerBox(const MainWindowRun &run)
{
    for (QMessageBox *box : run.window->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Starts the window, waits for the page, types the account and presses "确定".
void confirmOn(MainWindowRun &run, const QByteArray &page)
{
    run.server.serve("/modify-new.htm", providerPage(page));
    QVERIFY(run.load());
    // Loading the page can be slow, hence the 20-second wait for the confirm button to become
    // enabled.
    QTRY_VERIFY_WITH_TIMEOUT(run.button("Command1")->isEnabled(), 20000);
    run.box("Text1")->setText(QStringLiteral("myhost"));
    // The password contains a space, so the 403 row can repeat it encoded as %20 and in another
    // case and still be expected to be hidden.
    run.box("Text2")->setText(QStringLiteral("s3cret pass"));
    QTest::mouseClick(run.button("Command1"), Qt::LeftButton);
}

} // namespace

class TestAnswerBox : public QObject {
    Q_OBJECT

private slots:
    // The name given here is the one the box's title is compared against.
    void initTestCase() { common::initApplication(QStringLiteral("Ostrand"), {}); }
    void answerIsShownWithoutBlocking_data();
    void answerIsShownWithoutBlocking();
    void confirmThatSubmitsNothingShowsNoAnswer_data();
    void confirmThatSubmitsNothingShowsNoAnswer();
};

void TestAnswerBox::answerIsShownWithoutBlocking_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");

    // Whitespace and line breaks in the answer collapse into single spaces, and title and body are
    // joined with " — " when they differ; the script row's control characters come out as visible
    // symbols and the direction mark as U+FFFD.
    QTest::newRow("the provider's words")
        << 200 << QByteArray("<title>修改结果</title><h2>修改结果</h2><p>记录   已指向\n 192.0.2.7</p>")
        << QStringLiteral("已经提交，提供商的回答：修改结果 记录 已指向 192.0.2.7");
    QTest::newRow("status 500") << 500 << QByteArray("<title>Error</title><p>try later</p>")
                                << QStringLiteral("更新没有成功：提供商回答了 HTTP 状态 500。提供商的回答：Error — try later");
    // Status 0 marks the row where the server hangs up with no answer.
    QTest::newRow("provider gone away") << 0 << QByteArray()
                                        << QStringLiteral("更新没有成功：连不上提供商（提供商没有回答就断开了连接，net::ERR_EMPTY_RESPONSE）。");
    QTest::newRow("answer repeating the password")
        << 403 << QByteArray("<p>密码 S3CRET%20PASS 不对</p>")
        << QStringLiteral("更新没有成功：提供商回答了 HTTP 状态 403。提供商的回答：（回答里重复了密码，没有显示）");
    QTest::newRow("controls in the provider's words")
        << 200 << QByteArray("<p>x</p><script>document.body.append('\\u001b]52;c;aGk=\\u0007\\u202eok\\u0000')</script>")
        << QStringLiteral("已经提交，提供商的回答：x␛]52;c;aGk=␇\uFFFDok␀");
}

void TestAnswerBox::answerIsShownWithoutBlocking()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    MainWindowRun run;
    if (status == 0)
        run.server.refuseToAnswer("/answer", TestServer::NoAnswer::HangUp);
    else
        run.server.serve("/answer", "<!DOCTYPE html><html>" + answer + "</html>", status);
    confirmOn(run, form);

    // Takes the first answer box seen within 20 seconds; the box is looked up again because the
    // condition's result is not kept.
    QTRY_VERIFY_WITH_TIMEOUT(answerBox(run), 20000);
    QMessageBox *box = answerBox(run);
    // The test's provider speaks http: the password went in clear, and the box says so.
    QCOMPARE(box->text(), message + u'\n' + clearTextNotice(QUrl(QString::fromLatin1(run.server.origin()))));
    QCOMPARE(box->windowTitle(), QStringLiteral("Ostrand"));
    // The window goes on as after any answer page: nothing blocks it, both buttons usable.
    QVERIFY(!box->isModal());
    // A modal dialog anywhere would block the window, so none may be active.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(run.button("Command1")->isEnabled());
    QVERIFY(run.button("Command3")->isEnabled());
    // The answer comes only through the box, not through the separate message list.
    QVERIFY(run.messages.seen().isEmpty());
    // A server that hangs up without a word may get the request once more from the browser.
    if (status != 0)
        QCOMPARE(run.server.requestsTo("/answer").size(), 1);
}

void TestAnswerBox::confirmThatSubmitsNothingShowsNoAnswer_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("messages");
    // Told as before, by the one message that nothing was submitted.
    QTest::newRow("no submit element") << QByteArray(R"(<form action="/answer" method="post"><input name="username"></form>)")
                                       << 1;
    // The press runs the page's own check, which keeps the form from going out.
    QTest::newRow("page keeping its form back")
        << QByteArray(R"(<form action="/answer" method="post" onsubmit="return false"><input name="username">
            <input type="submit" name="ok3"></form>)")
        << 0;
}

void TestAnswerBox::confirmThatSubmitsNothingShowsNoAnswer()
{
    QFETCH(QByteArray, page);
    QFETCH(int, messages);
    MainWindowRun run;
    confirmOn(run, page);
    // holdsFor needs the condition to stay true for the whole 1.5 seconds, so a box or request
    // that appears late still fails the test.
    QVERIFY(common::testing::holdsFor(std::chrono::milliseconds(1500), [&] {
        return !answerBox(run) && run.server.requestsTo("/answer").isEmpty();
    }));
    QCOMPARE(run.messages.seen().size(), messages);
}

QTEST_MAIN(TestAnswerBox)
#include "test_answerbox.moc"
