#include "ipupdate/update/updaterecord.h"

#include <QTimeZone>
#include <QtTest>

using namespace ipupdate;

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
};

namespace {

const Submission sending{{QStringLiteral("myhost"), QStringLiteral(".dyn.example.net"), {}, QStringLiteral("58.1.2.3"),
                          QStringLiteral("2409:8a00:1:2::10"), QStringLiteral("myhost.dyn.example.net")},
                         QStringLiteral("nicupdate"),
                         QStringLiteral("https://members.example.net/nic/update")};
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
    QTest::newRow("911 waits half an hour") << NicRule::Wait << "911" << 1 << false << 30;
    QTest::newRow("dnserr twice waits an hour") << NicRule::Wait << "dnserr" << 2 << false << 60;
    QTest::newRow("HTTP 503 five times waits 8 hours") << NicRule::Wait << "HTTP 503" << 5 << false << 480;
    QTest::newRow("911 forty times waits a day") << NicRule::Wait << "911" << 40 << false << 24 * 60;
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
    for (int i = 0; i < failures; ++i, at = at.addSecs(60))
        record.failed(sending, at, rule, reason);
    const QDateTime last = at.addSecs(-60);
    const UpdateRecord read = UpdateRecord::fromText(record.toText());
    for (const UpdateRecord &r : {record, read}) {
        QCOMPARE(r.stopReason(last.addSecs(-1)), stopped ? reason : QString());
        QCOMPARE(r.stopReason(last.addMSecs(1)), QString());
        QCOMPARE(r.troubleEnds(), waitMinutes ? last.addSecs(waitMinutes * 60) : QDateTime());
    }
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
    QVERIFY(read.isFresh(sending, noon.addDays(1), 25));
    QVERIFY(!read.isFresh(other, noon.addDays(1), 25));
}

QTEST_GUILESS_MAIN(TestUpdateRecord)
#include "test_updaterecord.moc"
