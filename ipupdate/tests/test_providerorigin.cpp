/*
 * Checks how a provider's origin judges where a page stands and how a move between addresses is
 * classed, using only URLs and strings. `pagesElsewhereAreNotTheProviders` builds a `PageLoad`
 * from each data row and passes it to `ProviderOrigin::judge` with the origin string the page
 * reported. `move` checks the free function `judgeMove`, then checks that
 * `ProviderOrigin::adoptUpgrade` changes the stored origin only when that function would answer
 * `Upgrade`. Each `_data` slot fills a table, and QtTest runs its test slot once per row.
 */
#include "ipupdate/provider/providerorigin.h"

#include <QtTest>

using namespace ipupdate;

// Both enums go into QTest columns and come back through QFETCH, which stores them in QVariant, so
// they must be declared as metatypes.
Q_DECLARE_METATYPE(PageLoad::Result)
Q_DECLARE_METATYPE(PageMove)

// Where a page stands, judged once for every path: the window's confirm and answer, and the
// command line's load, fill and answer all ask the provider's origin.
class TestProviderOrigin : public QObject {
    Q_OBJECT

private slots:
    void pagesElsewhereAreNotTheProviders_data();
    void pagesElsewhereAreNotTheProviders();
    void move_data();
    void move();
};

// Each row has the provider's page address, the raw result of the load, the origin the loaded page
// reported, and the result that judging should give.
void TestProviderOrigin::pagesElsewhereAreNotTheProviders_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<PageLoad::Result>("result");
    QTest::addColumn<QString>("pageOrigin");
    QTest::addColumn<PageLoad::Result>("judged");

    using R = PageLoad::Result;
    // No port is written here, so the scheme's default port applies; the rows that name 443 or 80
    // expect the same verdict as if the port were left out.
    const QString provider = QStringLiteral("http://ddns.example.net/modify-new.htm");
    QTest::newRow("the provider's page") << provider << R::Loaded << "http://ddns.example.net" << R::Loaded;
    QTest::newRow("the provider's error status") << provider << R::HttpError << "http://ddns.example.net" << R::HttpError;
    QTest::newRow("port 443 named") << QStringLiteral("https://ddns.example.net:443/modify-new.htm") << R::Loaded
                                    << "https://ddns.example.net" << R::Loaded;
    QTest::newRow("port 80 named") << QStringLiteral("http://ddns.example.net:80/modify-new.htm") << R::Loaded
                                   << "http://ddns.example.net" << R::Loaded;
    QTest::newRow("a port of its own") << QStringLiteral("http://127.0.0.1:8080/modify-new.htm") << R::Loaded
                                       << "http://127.0.0.1:8080" << R::Loaded;
    // Same scheme and host but port 8081 instead of 8080, so the origins differ and a successful
    // load becomes `Elsewhere`.
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:8080/modify-new.htm") << R::Loaded
                                  << "http://127.0.0.1:8081" << R::Elsewhere;
    QTest::newRow("another host") << provider << R::Loaded << "http://ddns.example.org" << R::Elsewhere;
    QTest::newRow("another host's error status") << provider << R::HttpError << "http://ddns.example.org"
                                                 << R::Elsewhere;
    // Same host with https against the provider's http is another origin; a host match alone is
    // not enough.
    QTest::newRow("another scheme") << provider << R::Loaded << "https://ddns.example.net" << R::Elsewhere;
    // An opaque origin serializes as the string "null", which never equals a real provider origin.
    QTest::newRow("a page of no origin") << provider << R::Loaded << "null" << R::Elsewhere;
    // Only `Loaded` and `HttpError` are judged against the origin; a failed load keeps its own
    // result even when the reported origin is foreign.
    QTest::newRow("a load that failed stays failed") << provider << R::Failed << "http://ddns.example.org" << R::Failed;
    QTest::newRow("an ended process stays ended") << provider << R::Ended << "null" << R::Ended;
}

void TestProviderOrigin::pagesElsewhereAreNotTheProviders()
{
    QFETCH(QString, provider);
    QFETCH(PageLoad::Result, result);
    QFETCH(QString, pageOrigin);
    QFETCH(PageLoad::Result, judged);
    // A status is given only to `HttpError` loads. The marker detail "as told" lets the check
    // below see whether judging replaced the detail or passed it through.
    const PageLoad load{result, result == PageLoad::Result::HttpError ? 404 : 0, QStringLiteral("as told")};
    const PageLoad seen = ProviderOrigin(QUrl(provider)).judge(load, pageOrigin);
    QCOMPARE(seen.result, judged);
    // A page from elsewhere is named by its origin, which the user is told.
    QCOMPARE(seen.detail, judged == PageLoad::Result::Elsewhere ? pageOrigin : load.detail);
}

// Rows pair the provider address with the address the page moved to, and give the expected
// `PageMove`.
void TestProviderOrigin::move_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("movedTo");
    QTest::addColumn<PageMove>("expected");

    const auto same = PageMove::SameOrigin;
    const auto upgrade = PageMove::Upgrade;
    const auto elsewhere = PageMove::Elsewhere;
    QTest::newRow("same page") << "http://h.example/m.htm" << "http://h.example/m.htm" << same;
    QTest::newRow("other path and query") << "http://h.example:8080/m.htm" << "http://h.example:8080/ok.htm?x=1" << same;
    // 443 is the https default, so writing it out changes nothing.
    QTest::newRow("default port written out") << "https://h.example/m" << "https://h.example:443/answer" << same;
    // Host names are compared without regard to case.
    QTest::newRow("host in capitals") << "http://h.example/m" << "http://H.EXAMPLE/answer" << same;
    QTest::newRow("http to https") << "http://h.example/m" << "https://h.example/m" << upgrade;
    // http to https on the same host counts as an upgrade even when the port changes, here from
    // 8080 to 8443.
    QTest::newRow("http to https on another port") << "http://h.example:8080/m" << "https://h.example:8443/m" << upgrade;
    QTest::newRow("loopback http to https") << "http://127.0.0.1:8080/m" << "https://127.0.0.1:8443/m" << upgrade;
    // The reverse move, https to http, is never an upgrade.
    QTest::newRow("https to http on the same host") << "https://h.example/m" << "http://h.example/m" << elsewhere;
    QTest::newRow("https to another port") << "https://h.example/m" << "https://h.example:8443/m" << elsewhere;
    QTest::newRow("http to another port") << "http://h.example/m" << "http://h.example:8080/m" << elsewhere;
    QTest::newRow("http to https on another host") << "http://h.example/m" << "https://evil.example/m" << elsewhere;
    QTest::newRow("to a subdomain") << "http://h.example/m" << "https://www.h.example/m" << elsewhere;
    QTest::newRow("another host") << "https://h.example/m" << "https://evil.example/m" << elsewhere;
    // A name and the address it would resolve to are not treated as one host; no lookup is made.
    QTest::newRow("name to its address") << "http://localhost:8080/m" << "http://127.0.0.1:8080/m" << elsewhere;
    // Addresses with schemes other than http and https are always `Elsewhere`.
    QTest::newRow("to a data page") << "http://h.example/m" << "data:text/html,x" << elsewhere;
    QTest::newRow("to the error page") << "http://h.example/m" << "chrome-error://chromewebdata/" << elsewhere;
}

void TestProviderOrigin::move()
{
    QFETCH(QString, provider);
    QFETCH(QString, movedTo);
    QFETCH(PageMove, expected);
    QCOMPARE(judgeMove(QUrl(provider), QUrl(movedTo)), expected);
    // Only the provider's own upgrade becomes its origin; the fill then compares with that one.
    ProviderOrigin origin{QUrl(provider)};
    // The text is taken before adopting, so a refused move can be shown to leave the origin
    // exactly as it was.
    const QString before = origin.text();
    QCOMPARE(origin.adoptUpgrade(QUrl(movedTo)), expected == PageMove::Upgrade);
    QCOMPARE(origin.text(), expected == PageMove::Upgrade ? originOf(QUrl(movedTo)) : before);
}

// No QApplication is created, because these checks only use URLs and strings.
QTEST_APPLESS_MAIN(TestProviderOrigin)
#include "test_providerorigin.moc"
