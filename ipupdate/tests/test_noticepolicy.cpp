#include "noticesteps.h"

#include "ipupdate/notice/noticepolicy.h"

#include <QtTest>

using namespace ipupdate;
using namespace ipupdate::testing;

// When the unattended runs tell the user: over sequences of runs, each run starting from the
// state the one before left, as the record of sends carries it from run to run.
class TestNoticePolicy : public QObject {
    Q_OBJECT

private slots:
    void noticesOverRuns_data();
    void noticesOverRuns();
    void bodyOnOneLine_data();
    void bodyOnOneLine();
};

void TestNoticePolicy::noticesOverRuns_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<bool>("enabled");
    // One word a run: "-" nothing told, "F" the failure told, "R" the recovery told.
    QTest::addColumn<QString>("told");

    QTest::newRow("three identical failures, then more") << "911 911 911 911 911" << true << "- - F - -";
    QTest::newRow("two failures, then a send that works") << "911 911 ok" << true << "- - -";
    QTest::newRow("stop rule at once") << "badauth!" << true << "F";
    QTest::newRow("stop rule again") << "badauth! badauth! badauth!" << true << "F - -";
    QTest::newRow("stop rule after another failure") << "911 nohost!" << true << "- F";
    QTest::newRow("another failure counts anew") << "911 911 dnserr dnserr dnserr" << true << "- - - - F";
    QTest::newRow("another failure after one told") << "911 911 911 dnserr dnserr dnserr" << true << "- - F - - F";
    // The user's last word is still true: nothing worked in between.
    QTest::newRow("the failure told comes back") << "911 911 911 dnserr 911 911 911" << true << "- - F - - - -";
    QTest::newRow("recovery after a failure told") << "911 911 911 ok ok" << true << "- - F R -";
    QTest::newRow("recovery after a stop rule") << "abuse! ok" << true << "F R";
    QTest::newRow("recovery after two failures told") << "911 911 911 badauth! ok" << true << "- - F F R";
    QTest::newRow("counting starts again after a success") << "911 911 ok 911 911" << true << "- - - - -";
    QTest::newRow("told again after a recovery") << "911 911 911 ok 911 911 911" << true << "- - F R - - F";
    QTest::newRow("notify off") << "911 911 911 badauth! ok" << false << "- - - - -";
}

void TestNoticePolicy::noticesOverRuns()
{
    QFETCH(QString, runs);
    QFETCH(bool, enabled);
    QFETCH(QString, told);

    NoticeState state;
    QStringList notices;
    for (const QString &run : runs.split(u' ')) {
        const SendOutcome outcome = outcomeOf(run);
        const NoticeDecision decision = decideNotice(state, outcome, enabled);
        state = decision.next;
        if (!decision.notice) {
            notices << QStringLiteral("-");
        } else if (outcome.succeeded) {
            QCOMPARE(*decision.notice, (DesktopNotice{recoveredSummary, sentMessage}));
            notices << QStringLiteral("R");
        } else {
            QCOMPARE(*decision.notice, (DesktopNotice{failedSummary, failureBody(outcome.reason)}));
            notices << QStringLiteral("F");
        }
    }
    QCOMPARE(notices.join(u' '), told);
}

void TestNoticePolicy::bodyOnOneLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("body");

    QTest::newRow("one line") << "badauth" << "badauth";
    QTest::newRow("Unix line ends") << "badauth\n用户名或密码不对" << "badauth 用户名或密码不对";
    QTest::newRow("Windows line ends") << "badauth\r\n用户名或密码不对" << "badauth 用户名或密码不对";
    QTest::newRow("blank lines between") << "badauth\n\n\n用户名或密码不对" << "badauth 用户名或密码不对";
    QTest::newRow("line ends at both ends") << "\nbadauth\r\n" << "badauth";
}

void TestNoticePolicy::bodyOnOneLine()
{
    QFETCH(QString, message);
    QFETCH(QString, body);

    const NoticeDecision decision = decideNotice({}, {false, true, QStringLiteral("badauth"), message}, true);
    QVERIFY(decision.notice);
    QCOMPARE(decision.notice->body, body);
}

QTEST_GUILESS_MAIN(TestNoticePolicy)
#include "test_noticepolicy.moc"
