#include "ipupdate/provider/provideranswer.h"

#include <QtTest>

using namespace ipupdate;

Q_DECLARE_METATYPE(PageLoad::Result)

class TestProviderAnswer : public QObject {
    Q_OBJECT

private slots:
    void tellsWhatTheProviderAnswered_data();
    void tellsWhatTheProviderAnswered();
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
        << QStringLiteral("已经提交，提供商的回答：密码 ****** 不对，****** 不对");
    QTest::newRow("password whose blanks the page collapsed")
        << loaded << 200 << QString() << QStringLiteral("密码 a b 不对") << QStringLiteral(" a  b ")
        << QStringLiteral("已经提交，提供商的回答：密码 ****** 不对");
    QTest::newRow("password at the cut")
        << loaded << 200 << QString() << QString(296, u'x') + QStringLiteral(" secret!") << QStringLiteral("secret!")
        << QStringLiteral("已经提交，提供商的回答：") + QString(296, u'x') + QStringLiteral(" ***…");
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

QTEST_APPLESS_MAIN(TestProviderAnswer)
#include "test_provideranswer.moc"
