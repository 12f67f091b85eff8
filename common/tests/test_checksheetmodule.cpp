#include "common/guard/checksheet.h"
#include "common/testing/messagerecorder.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QtTest>

using namespace common;

// This test runs from a folder with no print module in the library folder beside it, as an
// installed calculator whose module was removed: the build tree's own module is elsewhere.
class TestCheckSheetModule : public QObject {
    Q_OBJECT

private slots:
    void missingModuleIsNamedAndNothingElseLoads();
};

// The first print says that the module could not be loaded and names the path it tried, beside
// the program's own folder; it loads no module from any other place, and opens no preview.
void TestCheckSheetModule::missingModuleIsNamedAndNothingElseLoads()
{
    const QString tried = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../" MODULE_FROM_PREFIX));
    QVERIFY2(!QFile::exists(tried), qPrintable(tried));
    QWidget parent;
    testing::MessageRecorder recorder;
    Working working;
    working.program = QStringLiteral("Kelvio 1.0.0");
    openCheckSheetPreview(&parent, working, QDateTime::currentDateTime());

    QCOMPARE(recorder.seen().size(), 1);
    const QString said = recorder.seen().constFirst().text;
    QVERIFY2(said.startsWith(QStringLiteral("无法打开打印预览：打印组件未能载入。\n")), qPrintable(said));
    QVERIFY2(said.contains(tried), qPrintable(said));
    QVERIFY(!parent.findChild<QPrintPreviewDialog *>());

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libdesktrio_checksheet"));
}

QTEST_MAIN(TestCheckSheetModule)
#include "test_checksheetmodule.moc"
