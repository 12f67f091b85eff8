/*
 * Checks readNicAnswer, which turns an HTTP status and a response body into a NicAnswer holding a
 * code, the first line of the body, a success flag and a NicRule for later sends. Table rows cover
 * every code word, statuses that override the body, and how the line is cut out: blanks trimmed,
 * CR or LF ending it, a size limit. Each row also round-trips the code through nicCodeName and
 * nicCodeNamed. A separate test walks every code and checks that its words are unique and start
 * with the success or failure wording that matches succeeded().
 */
#include "ipupdate/provider/nicupdate/nicanswer.h"

#include <QSet>
#include <QtTest>

using namespace ipupdate;

// Registered so that NicCode and NicRule can be QTest data columns.
Q_DECLARE_METATYPE(NicCode)
Q_DECLARE_METATYPE(NicRule)

// The provider's one-line answer: its code, whether the update went through, and what the
// providers' rules ask of the sends after it.
class TestNicAnswer : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void everyCodeHasWordsOfItsOwn();
};

void TestNicAnswer::reads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<NicCode>("code");
    QTest::addColumn<NicRule>("rule");
    QTest::addColumn<QString>("line");

    using C = NicCode;
    using R = NicRule;
    QTest::newRow("good") << 200 << QByteArray("good 58.1.2.3\n") << C::Good << R::None << "good 58.1.2.3";
    QTest::newRow("nochg, CR LF") << 200 << QByteArray("nochg 58.1.2.3\r\n") << C::NoChange << R::None << "nochg 58.1.2.3";
    QTest::newRow("good without an address") << 200 << QByteArray("good") << C::Good << R::None << "good";
    // Leading blank lines and surrounding spaces are skipped, so the line kept is the trimmed
    // first non-empty one.
    QTest::newRow("blank lines and blanks first") << 200 << QByteArray("\r\n\n  good 58.1.2.3  \n") << C::Good << R::None
                                                  << "good 58.1.2.3";
    QTest::newRow("badauth") << 200 << QByteArray("badauth") << C::BadAuth << R::Stop << "badauth";
    // A 401 status gives BadAuth and Stop whatever the body says, yet the line still keeps the
    // body's text.
    QTest::newRow("401 is badauth, whatever it says") << 401 << QByteArray("<html>Unauthorized</html>") << C::BadAuth
                                                      << R::Stop << "<html>Unauthorized</html>";
    QTest::newRow("!donator") << 200 << QByteArray("!donator") << C::NotDonator << R::Stop << "!donator";
    QTest::newRow("notfqdn") << 200 << QByteArray("notfqdn") << C::NotFqdn << R::Stop << "notfqdn";
    QTest::newRow("nohost") << 200 << QByteArray("nohost") << C::NoHost << R::Stop << "nohost";
    QTest::newRow("numhost") << 200 << QByteArray("numhost") << C::NumHost << R::Stop << "numhost";
    QTest::newRow("abuse") << 200 << QByteArray("abuse") << C::Abuse << R::Stop << "abuse";
    QTest::newRow("badagent") << 200 << QByteArray("badagent") << C::BadAgent << R::Stop << "badagent";
    QTest::newRow("dnserr") << 200 << QByteArray("dnserr") << C::DnsError << R::Wait << "dnserr";
    QTest::newRow("911") << 200 << QByteArray("911") << C::Trouble << R::Wait << "911";
    QTest::newRow("503") << 503 << QByteArray("busy") << C::HttpError << R::Wait << "busy";
    // A 5xx status turns even a good body into HttpError with Wait; the 404 row below gets rule
    // None instead.
    QTest::newRow("good with status 500 is no success") << 500 << QByteArray("good 58.1.2.3") << C::HttpError << R::Wait
                                                        << "good 58.1.2.3";
    QTest::newRow("404") << 404 << QByteArray("not found") << C::HttpError << R::None << "not found";
    QTest::newRow("a page") << 200 << QByteArray("<html><body>hello</body></html>") << C::Unknown << R::None
                            << "<html><body>hello</body></html>";
    // Codes match only as whole words with exact case, so GOOD and goodness both give Unknown.
    QTest::newRow("another case") << 200 << QByteArray("GOOD 58.1.2.3") << C::Unknown << R::None << "GOOD 58.1.2.3";
    QTest::newRow("a code glued to more") << 200 << QByteArray("goodness") << C::Unknown << R::None << "goodness";
    QTest::newRow("nothing") << 200 << QByteArray() << C::Unknown << R::None << "";
    // A lone CR ends the first line just as LF does, so the badauth after it is never read.
    QTest::newRow("a lone CR ends the line") << 200 << QByteArray("good 1.2.3.4\rbadauth") << C::Good << R::None
                                             << "good 1.2.3.4";
    QTest::newRow("only the first line counts") << 200 << QByteArray("badauth\ngood 58.1.2.3") << C::BadAuth << R::Stop
                                                << "badauth";
    // nicAnswerLimit blanks come before the code, so the code lies past what is read and the
    // result is Unknown with an empty line.
    QTest::newRow("past the limit is not read")
        << 200 << QByteArray(nicAnswerLimit, ' ') + "good 58.1.2.3" << C::Unknown << R::None << "";
}

void TestNicAnswer::reads()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(NicCode, code);
    QFETCH(NicRule, rule);
    QFETCH(QString, line);
    const NicAnswer answer = readNicAnswer(status, body);
    QCOMPARE(answer.code, code);
    // succeeded() is true exactly for Good and NoChange.
    QCOMPARE(answer.succeeded(), code == NicCode::Good || code == NicCode::NoChange);
    QCOMPARE(answer.rule(), rule);
    QCOMPARE(answer.line, line);
    // The record keeps the code by its name and reads it back.
    if (!nicCodeName(code).isEmpty())
        QCOMPARE(nicCodeNamed(nicCodeName(code)), code);
}

// Each code says what it means in words of its own, naming itself, and only good and nochg
// say that the update went through.
void TestNicAnswer::everyCodeHasWordsOfItsOwn()
{
    QSet<QString> seen;
    // Walks every enum value from Good to Unknown as integers, so each code between them is
    // checked.
    for (int c = int(NicCode::Good); c <= int(NicCode::Unknown); ++c) {
        // The answer is built from the code alone, with status 200.
        const NicAnswer answer{NicCode(c), 200, {}};
        const QString words = answer.words();
        // The seen set fails the test as soon as two codes share the same words.
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen.insert(words);
        QCOMPARE(words.startsWith(QStringLiteral("更新成功")), answer.succeeded());
        QCOMPARE(words.startsWith(QStringLiteral("更新没有成功")), !answer.succeeded());
        // Codes that have a name must show it in full-width parentheses; codes without a name are
        // exempt.
        if (!nicCodeName(answer.code).isEmpty())
            QVERIFY2(words.contains(u'（' + nicCodeName(answer.code) + u'）'), qPrintable(words));
    }
}

// Only parsing is tested, so no GUI application is created.
QTEST_GUILESS_MAIN(TestNicAnswer)
#include "test_nicanswer.moc"
