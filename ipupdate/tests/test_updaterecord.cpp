/*
 * Checks UpdateRecord, the record of sends kept between unattended runs. Each test builds a record
 * through succeeded and failed, or by setting retryAt and notices directly, turns it into text
 * with toText and back with fromText, and expects the copy to answer stopReason, troubleEnds,
 * isFresh and nextDue as the original does. All times come from one fixed UTC noon, so each
 * expected moment is an exact sum of minutes. One Submission stands for the send, and the other
 * cases vary its fields.
 */
#include "ipupdate/update/updaterecord.h"

#include <QTimeZone>
#include <QtTest>

using namespace ipupdate;

// QFETCH and the data columns can carry NicRule and Submission only once both are declared as
// metatypes.
Q_DECLARE_METATYPE(NicRule)
Q_DECLARE_METATYPE(Submission)

// The providers' rules as the record of the unattended update keeps them between runs.
class TestUpdateRecord : public QObject {
    Q_OBJECT

private slots:
    void providersRules_data();
    void providersRules();
    void sendsDifferInHowAndWhere_data();
    void sendsDifferInHowAndWhere();
    void noticesAndRateLimitKept();
    void nextDue_data();
    void nextDue();
};

namespace {

// Every field the cases vary is set here: both addresses, the hostname, the protocol and the
// provider. Changing any one of them then gives a different send. The third field of the inner
// part is left empty.
const Submission sending{{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), {}, QStringLiteral("58.1.2.3"),
                          QStringLiteral("2409:8a00:1:2::10"), QStringLiteral("myhost.dyn.example.net")},
                         QStringLiteral("nicupdate"),
                         QStringLiteral("https://members.example.net/nic/update")};
// A UTC moment gives the written record one unambiguous time, so the text round trip can compare
// times exactly.
const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

} // namespace

void TestUpdateRecord::providersRules_data()
{
    QTest::addColumn<NicRule>("rule");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("waitMinutes");

    QTest::newRow("badauth stops") << NicRule::Stop << "badauth" << 1 << true << 0;
    QTest::newRow("abuse stops, also later") << NicRule::Stop << "abuse" << 4 << true << 0;
    // As the rows expect, waits start at 30 minutes and double with each further failure: two
    // failures give 60, five give 30·16 = 480, and forty stop at a day instead of doubling on.
    QTest::newRow("911 waits half an hour") << NicRule::Wait << "911" << 1 << false << 30;
    QTest::newRow("dnserr twice waits an hour") << NicRule::Wait << "dnserr" << 2 << false << 60;
    QTest::newRow("HTTP 503 five times waits 8 hours") << NicRule::Wait << "HTTP 503" << 5 << false << 480;
    QTest::newRow("911 forty times waits a day") << NicRule::Wait << "911" << 40 << false << 24 * 60;
    // With NicRule::None and an empty reason, the failures leave stopReason empty and troubleEnds
    // invalid.
    QTest::newRow("other failures neither stop nor wait") << NicRule::None << "" << 2 << false << 0;
}

// Stops hold until the settings are saved after them; the provider's trouble makes any send
// wait, doubling as it goes on; a success ends both. The record's file keeps them.
void TestUpdateRecord::providersRules()
{
    QFETCH(NicRule, rule);
    QFETCH(QString, reason);
    QFETCH(int, failures);
    QFETCH(bool, stopped);
    QFETCH(int, waitMinutes);
    UpdateRecord record;
    QDateTime at = noon;
    // Failures fall one minute apart, so last is the moment of the final one. With two failures
    // from noon it is 12:01, and a 60-minute wait ends at 13:01.
    for (int i = 0; i < failures; ++i, at = at.addSecs(60))
        record.failed(sending, at, rule, reason);
    const QDateTime last = at.addSecs(-60);
    const UpdateRecord read = UpdateRecord::fromText(record.toText());
    // The record in memory and the one read back from its text must answer alike.
    for (const UpdateRecord &r : {record, read}) {
        // stopReason takes the moment the settings were last saved. A save a second before the
        // last failure leaves the stop in force; one a millisecond after it lifts the stop.
        QCOMPARE(r.stopReason(last.addSecs(-1)), stopped ? reason : QString());
        QCOMPARE(r.stopReason(last.addMSecs(1)), QString());
        QCOMPARE(r.troubleEnds(), waitMinutes ? last.addSecs(waitMinutes * 60) : QDateTime());
    }
    // The success comes after every failure. Even with a save an hour old, no stop is left, so a
    // success clears the stop without any save.
    record.succeeded(sending, at);
    QCOMPARE(record.stopReason(at.addSecs(-3600)), QString());
    QCOMPARE(record.troubleEnds(), QDateTime());
}

void TestUpdateRecord::sendsDifferInHowAndWhere_data()
{
    QTest::addColumn<Submission>("other");
    Submission other = sending;
    other.protocol = QStringLiteral("form");
    QTest::newRow("another protocol") << other;
    other = sending;
    other.provider = QStringLiteral("https://dyn.example.org/nic/update");
    QTest::newRow("another provider") << other;
    other = sending;
    other.sending.hostname = QStringLiteral("www.myhost.dyn.example.net");
    QTest::newRow("another host name") << other;
    other = sending;
    other.sending.ipv6 = QStringLiteral("2409:8a00:7:7::10");
    QTest::newRow("another IPv6 address, the same IPv4") << other;
    other = sending;
    other.sending.ipv6.clear();
    QTest::newRow("the IPv4 address alone") << other;
}

// A success at one provider says nothing of another, nor of another way, host name or address.
void TestUpdateRecord::sendsDifferInHowAndWhere()
{
    QFETCH(Submission, other);
    UpdateRecord record;
    record.succeeded(sending, noon);
    const UpdateRecord read = UpdateRecord::fromText(record.toText());
    // 25 is the keep-alive age in days, as nextDue's rows use it. A day-old success stays fresh
    // only for the identical send.
    QVERIFY(read.isFresh(sending, noon.addDays(1), 25));
    QVERIFY(!read.isFresh(other, noon.addDays(1), 25));
}

// The notices' state and a DNS host's rate limit come back from the file; a record written
// before they were kept reads as none.
void TestUpdateRecord::noticesAndRateLimitKept()
{
    UpdateRecord record;
    record.failed(sending, noon, NicRule::Stop, QStringLiteral("badauth"));
    record.notices = {QStringLiteral("badauth"), 2, QStringLiteral("badauth")};
    record.retryAt = noon.addSecs(90);
    const UpdateRecord read = UpdateRecord::fromText(record.toText());
    QCOMPARE(read.notices, record.notices);
    QCOMPARE(read.retryAt, record.retryAt);
    QCOMPARE(read.failures, 1);

    // Text with only address, sent and failures, and LF line ends, stands for a record written
    // before notices and retryAt were kept. Its address lands in sent.sending.ipv4.
    const UpdateRecord old = UpdateRecord::fromText("address=58.1.2.3\nsent=2026-03-01T12:00:00.000Z\nfailures=0\n");
    QCOMPARE(old.notices, NoticeState());
    QVERIFY(!old.retryAt.isValid());
    QCOMPARE(old.sent.sending.ipv4, QStringLiteral("58.1.2.3"));
}

void TestUpdateRecord::nextDue_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("minutesAfterNoon");

    // The address taken at noon is sent again 25 days later.
    QTest::newRow("keep-alive age") << "ok" << 25 * 24 * 60;
    QTest::newRow("provider's trouble") << "ok 911" << 30;
    QTest::newRow("three failures in a row") << "fail fail fail" << 60;
    // A retryAt two minutes after noon makes the watch due then, well before the 25-day age.
    QTest::newRow("rate limit") << "ok limit" << 2;
    // An invalid moment means nothing wakes the watch by itself, so only a change of address or a
    // save sends.
    QTest::newRow("two failures: only a change sends") << "fail fail" << -1;
    QTest::newRow("a stop rule: only a save sends") << "ok badauth" << -1;
}

// The moment a watch wakes for by itself, after the runs of `history` at noon.
void TestUpdateRecord::nextDue()
{
    QFETCH(QString, history);
    QFETCH(int, minutesAfterNoon);
    UpdateRecord record;
    for (const QString &run : history.split(u' ')) {
        if (run == QLatin1String("ok"))
            record.succeeded(sending, noon);
        else if (run == QLatin1String("limit"))
            record.retryAt = noon.addSecs(120);
        else if (run == QLatin1String("911"))
            record.failed(sending, noon, NicRule::Wait, run);
        else if (run == QLatin1String("badauth"))
            record.failed(sending, noon, NicRule::Stop, run);
        else
            record.failed(sending, noon);
    }
    // Settings saved a day before noon predate the stop recorded at noon, so the badauth row stays
    // held.
    const QDateTime settingsSaved = noon.addDays(-1);
    // now is one second past noon, after every run of the history.
    const QDateTime due = record.nextDue(sending, noon.addSecs(1), settingsSaved, 25);
    QCOMPARE(due, minutesAfterNoon < 0 ? QDateTime() : noon.addSecs(minutesAfterNoon * 60));
}

QTEST_GUILESS_MAIN(TestUpdateRecord)
#include "test_updaterecord.moc"
