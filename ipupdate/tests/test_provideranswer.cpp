#include "ipupdate/provider/provideranswer.h"

#include <QtTest>

using namespace ipupdate;

Q_DECLARE_METATYPE(PageLoad::Result)

class TestProviderAnswer : public QObject {
    Q_OBJECT

private slots:
    void tellsWhatTheProviderAnswered_data();
    void tellsWhatTheProviderAnswered();
    void passwordInAnyFormIsWithheld_data();
    void passwordInAnyFormIsWithheld();
};

void TestProviderAnswer::tellsWhatTheProviderAnswered_data()
{
    QTest::addColumn<PageLoad::Result>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    const auto loaded = PageLoad::Result::Loaded;
    const QString long400 = QString(400, u'字');
    QTest::newRow("title and text, blanks collapsed")
        << loaded << 200 << QStringLiteral(" 修改结果 ") << QStringLiteral("记录\n\n  已经\t更新\u3000了 ") << QString()
        << QStringLiteral("已经提交，提供商的回答：修改结果 — 记录 已经 更新 了");
    QTest::newRow("heading repeating the title")
        << loaded << 200 << QStringLiteral("OK") << QStringLiteral("OK\nrecord saved") << QString()
        << QStringLiteral("已经提交，提供商的回答：OK record saved");
    QTest::newRow("empty answer page") << loaded << 200 << QString() << QStringLiteral(" \n ") << QString()
                                       << QStringLiteral("已经提交，提供商的回答页面上没有文字。");
    QTest::newRow("long text cut") << loaded << 200 << QString() << long400 << QString()
                                   << QStringLiteral("已经提交，提供商的回答：") + long400.left(300) + u'…';
    QTest::newRow("no half character at the cut")
        << loaded << 200 << QString() << QString(299, u'a') + QStringLiteral("😀 and more") << QString()
        << QStringLiteral("已经提交，提供商的回答：") + QString(299, u'a') + u'…';
    QTest::newRow("password repeated by the page")
        << loaded << 200 << QString() << QStringLiteral("密码 s3cret pass 不对，s3cret pass 不对") << QStringLiteral("s3cret pass")
        << QStringLiteral("已经提交，提供商的回答：（回答里重复了密码，没有显示）");
    QTest::newRow("status 500 with the provider's words")
        << PageLoad::Result::HttpError << 500 << QStringLiteral("Server Error") << QStringLiteral("try later") << QString()
        << QStringLiteral("更新没有成功：提供商回答了 HTTP 状态 500。提供商的回答：Server Error — try later");
    QTest::newRow("status 404 without words")
        << PageLoad::Result::HttpError << 404 << QString() << QString() << QString()
        << QStringLiteral("更新没有成功：提供商回答了 HTTP 状态 404。");
    QTest::newRow("refused, the browser's own error page left out")
        << PageLoad::Result::Failed << -102 << QStringLiteral("127.0.0.1") << QStringLiteral("This site can’t be reached")
        << QString() << QStringLiteral("更新没有成功：连不上提供商（连接被拒绝，net::ERR_X）。");
    QTest::newRow("provider gone away") << PageLoad::Result::Failed << -324 << QString() << QString() << QString()
                                        << QStringLiteral("更新没有成功：连不上提供商（提供商没有回答就断开了连接，net::ERR_X）。");
    QTest::newRow("an error people rarely meet") << PageLoad::Result::Failed << -999 << QString() << QString() << QString()
                                                 << QStringLiteral("更新没有成功：连不上提供商（网络错误，net::ERR_X）。");
}

void TestProviderAnswer::tellsWhatTheProviderAnswered()
{
    QFETCH(PageLoad::Result, result);
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(QString, message);
    const PageLoad load{result, code, result == PageLoad::Result::Failed ? QStringLiteral("net::ERR_X") : QString()};
    const ProviderAnswer answer(load, title, text, password);
    QCOMPARE(answer.message(), message);
    QCOMPARE(answer.failed(), result != PageLoad::Result::Loaded);
    if (!password.trimmed().isEmpty())
        QVERIFY(!answer.message().contains(password.simplified()));
}

void TestProviderAnswer::passwordInAnyFormIsWithheld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withheld");

    QTest::newRow("as typed") << QStringLiteral("your password s3cret! is wrong") << QStringLiteral("s3cret!") << true;
    QTest::newRow("in capitals") << QStringLiteral("PASSWORD S3CRET! WRONG") << QStringLiteral("s3cret!") << true;
    QTest::newRow("in lower case") << QStringLiteral("password s3cret! wrong") << QStringLiteral("S3Cret!") << true;
    QTest::newRow("German sharp s folded") << QStringLiteral("STRASSE") << QStringLiteral("straße") << true;
    QTest::newRow("percent-encoded") << QStringLiteral("pw=s3cret%21%20x") << QStringLiteral("s3cret! x") << true;
    QTest::newRow("percent-encoded UTF-8") << QStringLiteral("pw=%E5%AF%86%E7%A0%81") << QStringLiteral("密码") << true;
    QTest::newRow("percent-encoded GBK") << QStringLiteral("pw=%C3%DC%C2%EB") << QStringLiteral("密码") << true;
    QTest::newRow("form-encoded blank") << QStringLiteral("pw=s3cret+pass") << QStringLiteral("s3cret pass") << true;
    QTest::newRow("decomposed") << QStringLiteral("mot de passe: cafe\u0301!") << QStringLiteral("café!") << true;
    QTest::newRow("full width") << QStringLiteral("ｓ３ｃｒｅｔ！") << QStringLiteral("s3cret!") << true;
    QTest::newRow("split by blanks") << QStringLiteral("s 3 c\u3000r e\tt !") << QStringLiteral("s3cret!") << true;
    QTest::newRow("split by a zero-width space") << QStringLiteral("s3c\u200Bret!") << QStringLiteral("s3cret!") << true;
    QTest::newRow("HTML entities") << QStringLiteral("&#115;&#x33;cret&#33;") << QStringLiteral("s3cret!") << true;
    QTest::newRow("named entity") << QStringLiteral("a&amp;b") << QStringLiteral("a&b") << true;
    QTest::newRow("entities percent-encoded") << QStringLiteral("%26%23115;3cret!") << QStringLiteral("s3cret!") << true;
    QTest::newRow("percent signs as entities") << QStringLiteral("&#37;73&#37;33cret!") << QStringLiteral("s3cret!") << true;
    QTest::newRow("encoded twice") << QStringLiteral("s%2533cret!") << QStringLiteral("s3cret!") << true;
    // A mask in place would say where and how long: "up******d" tells "date".
    QTest::newRow("short password inside a word") << QStringLiteral("record updated") << QStringLiteral("date") << true;
    QTest::newRow("beyond the shown part")
        << QString(400, u'x') + QStringLiteral(" s3cret!") << QStringLiteral("s3cret!") << true;
    QTest::newRow("only a part of it") << QStringLiteral("s3cre is not it") << QStringLiteral("s3cret!") << false;
    QTest::newRow("a password of blanks") << QStringLiteral("record updated") << QStringLiteral(" \t ") << false;
    QTest::newRow("no password") << QStringLiteral("record updated") << QString() << false;
    QTest::newRow("percent signs of no encoding") << QStringLiteral("100% done, 50%zz") << QStringLiteral("s3cret!") << false;
}

void TestProviderAnswer::passwordInAnyFormIsWithheld()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    QFETCH(bool, withheld);
    const ProviderAnswer answer(PageLoad{}, QString(), text, password);
    QCOMPARE(answer.words(),
             withheld ? QStringLiteral("（回答里重复了密码，没有显示）") : text.simplified());
}

QTEST_APPLESS_MAIN(TestProviderAnswer)
#include "test_provideranswer.moc"
