#include "ipupdate/provider/providerorigin.h"

#include <QtTest>

using namespace ipupdate;

Q_DECLARE_METATYPE(PageLoad::Result)

// Where a page stands, judged once for every path: the window's confirm and answer, and the
// command line's load, fill and answer all ask the provider's origin.
class TestProviderOrigin : public QObject {
    Q_OBJECT

private slots:
    void pagesElsewhereAreNotTheProviders_data();
    void pagesElsewhereAreNotTheProviders();
};

void TestProviderOrigin::pagesElsewhereAreNotTheProviders_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<PageLoad::Result>("result");
    QTest::addColumn<QString>("pageOrigin");
    QTest::addColumn<PageLoad::Result>("judged");

    using R = PageLoad::Result;
    const QString provider = QStringLiteral("http://ddns.example.net/modify-new.htm");
    QTest::newRow("the provider's page") << provider << R::Loaded << "http://ddns.example.net" << R::Loaded;
    QTest::newRow("the provider's error status") << provider << R::HttpError << "http://ddns.example.net" << R::HttpError;
    QTest::newRow("port 80 named") << QStringLiteral("http://ddns.example.net:80/modify-new.htm") << R::Loaded
                                   << "http://ddns.example.net" << R::Loaded;
    QTest::newRow("a port of its own") << QStringLiteral("http://127.0.0.1:8080/modify-new.htm") << R::Loaded
                                       << "http://127.0.0.1:8080" << R::Loaded;
    QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:8080/modify-new.htm") << R::Loaded
                                  << "http://127.0.0.1:8081" << R::Elsewhere;
    QTest::newRow("another host") << provider << R::Loaded << "http://ddns.example.org" << R::Elsewhere;
    QTest::newRow("another host's error status") << provider << R::HttpError << "http://ddns.example.org"
                                                 << R::Elsewhere;
    QTest::newRow("another scheme") << provider << R::Loaded << "https://ddns.example.net" << R::Elsewhere;
    QTest::newRow("a page of no origin") << provider << R::Loaded << "null" << R::Elsewhere;
    QTest::newRow("a load that failed stays failed") << provider << R::Failed << "http://ddns.example.org" << R::Failed;
    QTest::newRow("an ended process stays ended") << provider << R::Ended << "null" << R::Ended;
}

void TestProviderOrigin::pagesElsewhereAreNotTheProviders()
{
    QFETCH(QString, provider);
    QFETCH(PageLoad::Result, result);
    QFETCH(QString, pageOrigin);
    QFETCH(PageLoad::Result, judged);
    const PageLoad load{result, result == PageLoad::Result::HttpError ? 404 : 0, QStringLiteral("as told")};
    const PageLoad seen = ProviderOrigin(QUrl(provider)).judge(load, pageOrigin);
    QCOMPARE(seen.result, judged);
    // A page from elsewhere is named by its origin, which the user is told.
    QCOMPARE(seen.detail, judged == PageLoad::Result::Elsewhere ? pageOrigin : load.detail);
}

QTEST_APPLESS_MAIN(TestProviderOrigin)
#include "test_providerorigin.moc"
