#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/provider/providernotices.h"

#include <QtTest>

using namespace ipupdate;

class TestProviderAddress : public QObject {
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void inUse();
    void clearText();
    void shownAddress_data();
    void shownAddress();
};

// One table of every address the user might write into providerurl, taken or refused.
void TestProviderAddress::judge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // as loaded; empty when refused
    QTest::addColumn<QString>("reason");  // what the refusal says; empty when taken

    QTest::newRow("http") << "http://ddns.example.net/modify-new.htm" << "http://ddns.example.net/modify-new.htm" << "";
    QTest::newRow("https with port and query") << "https://ddns.example.net:8443/m.htm?lang=cn"
                                               << "https://ddns.example.net:8443/m.htm?lang=cn" << "";
    QTest::newRow("loopback with port") << "http://127.0.0.1:8080/modify-new.htm" << "http://127.0.0.1:8080/modify-new.htm" << "";
    QTest::newRow("IPv6 literal") << "https://[::1]:8443/" << "https://[::1]:8443/" << "";
    QTest::newRow("host only") << "https://ddns.example.net" << "https://ddns.example.net" << "";
    QTest::newRow("scheme in capitals") << "HTTPS://DDNS.example.net/m" << "https://ddns.example.net/m" << "";
    QTest::newRow("blanks around") << "  http://h.example/  " << "http://h.example/" << "";

    QTest::newRow("file") << "file:///etc/passwd" << "" << "file:";
    QTest::newRow("ftp") << "ftp://ddns.example.net/" << "" << "ftp:";
    QTest::newRow("javascript") << "javascript:alert(1)" << "" << "javascript:";
    QTest::newRow("data") << "data:text/html;base64,PGZvcm0+" << "" << "data:";
    QTest::newRow("no host") << "http:///modify-new.htm" << "" << "没有主机名";
    QTest::newRow("only a port") << "https://:8443/" << "" << "没有主机名";
    QTest::newRow("user and password") << "https://me:secret@ddns.example.net/" << "" << "用户名或密码";
    QTest::newRow("user alone") << "http://me@ddns.example.net/" << "" << "用户名或密码";
    QTest::newRow("empty user") << "http://@ddns.example.net/" << "" << "用户名或密码";
    QTest::newRow("no scheme") << "ddns.example.net/modify-new.htm" << "" << "不是一个完整的网址";
    QTest::newRow("empty") << "" << "" << "不是一个完整的网址";
    QTest::newRow("words") << "my provider" << "" << "不是一个完整的网址";
    QTest::newRow("space in host") << "http://ddns example.net/" << "" << "不是一个完整的网址";
    QTest::newRow("port out of range") << "http://ddns.example.net:99999/" << "" << "不是一个完整的网址";
    // Before the colon stands a user name, not a kind of address: the refusal does not repeat it.
    QTest::newRow("user and password, no scheme") << "secret06:pw@ddns.example.net/m" << "" << "不是 http: 或 https: 的地址";
    QTest::newRow("NUL in the path") << QStringLiteral("http://ddns.example.net/m%1x").arg(QChar(0)) << ""
                                     << "控制字符";
    QTest::newRow("tab in the host") << "http://ddns.exa\tmple.net/m" << "" << "控制字符";
    QTest::newRow("trailing dot on the host") << "https://127.0.0.1.:18831/m" << "" << "主机名以点结尾";
    const QString longPath = QStringLiteral("/record-change").repeated(30);
    QTest::newRow("long address") << "https://ddns.example.net" + longPath << "https://ddns.example.net" + longPath << "";
}

void TestProviderAddress::judge()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, reason);

    const ProviderAddress judged = judgeProviderAddress(text);
    QCOMPARE(judged.accepted(), reason.isEmpty());
    QCOMPARE(judged.address.toString(), address);
    QVERIFY(!judged.builtIn);
    if (!judged.accepted()) {
        // The user learns which setting to mend, and why, but never sees the password again.
        QVERIFY2(judged.refusal.contains(QLatin1String("[myset]")) && judged.refusal.contains(QLatin1String("providerurl")),
                 qPrintable(judged.refusal));
        QVERIFY2(judged.refusal.contains(reason), qPrintable(judged.refusal));
        QVERIFY(!judged.refusal.contains(QLatin1String("secret")));
    }
}

void TestProviderAddress::inUse()
{
    const ProviderAddress builtIn = providerAddressInUse(std::nullopt);
    QVERIFY(builtIn.accepted());
    QVERIFY(builtIn.builtIn);
    QCOMPARE(builtIn.address.toString(), builtInProviderAddress());

    const ProviderAddress own = providerAddressInUse(QStringLiteral("https://mine.example/m.htm"));
    QCOMPARE(own.address, QUrl(QStringLiteral("https://mine.example/m.htm")));
    QVERIFY(!own.builtIn);

    // A key that stands there, even empty, is the user's: refused, and the built-in page is not loaded either.
    const ProviderAddress empty = providerAddressInUse(QString());
    QVERIFY(!empty.accepted());
    QVERIFY(empty.address.isEmpty());
    QVERIFY(!empty.builtIn);
}

void TestProviderAddress::clearText()
{
    QVERIFY(isClearText(QUrl(QStringLiteral("http://ddns.example.net"))));
    QVERIFY(isClearText(QUrl(QStringLiteral("http://127.0.0.1:8080"))));
    QVERIFY(!isClearText(QUrl(QStringLiteral("https://ddns.example.net"))));
    QVERIFY(!isClearText(QUrl(QStringLiteral("https://127.0.0.1:8443"))));
}

// What the messages show of an address: never its query or fragment, which may hold a token.
void TestProviderAddress::shownAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "https://ddns.example.net/modify-new.htm" << "https://ddns.example.net/modify-new.htm";
    QTest::newRow("query") << "http://127.0.0.1:8080/m.htm?token=abc" << "http://127.0.0.1:8080/m.htm?…";
    QTest::newRow("fragment") << "https://h.example/m#token=abc" << "https://h.example/m?…";
    QTest::newRow("empty query") << "https://h.example/m?" << "https://h.example/m?…";
}

void TestProviderAddress::shownAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(ipupdate::shownAddress(QUrl(address)), shown);
}

QTEST_GUILESS_MAIN(TestProviderAddress)
#include "test_provideraddress.moc"
