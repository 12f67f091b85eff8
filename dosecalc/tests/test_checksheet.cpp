#include "form1fixture.h"

#include "common/application.h"
#include "common/testing/printedsheet.h"

#include <QClipboard>
#include <QDate>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QtTest>

#include <optional>

using common::testing::compact;
using common::testing::printedSheet;

class TestCheckSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewOpens_data();
    void previewOpens();
    void sheet_data();
    void sheet();
    void recordTooLongIsCutVisibly();

private:
    QPrintPreviewDialog *preview() const { return common::testing::openPreview(m_run->window); }

    std::optional<Form1Fixture> m_run;
};

void TestCheckSheet::initTestCase()
{
    common::initApplication(QStringLiteral("Quarvel"), QStringLiteral(":/quarvel/icons/quarvel.svg"));
}

void TestCheckSheet::init()
{
    m_run.emplace();
}

void TestCheckSheet::cleanup()
{
    m_run.reset();
}

void TestCheckSheet::previewOpens_data()
{
    QTest::addColumn<bool>("carboplatin");
    QTest::addColumn<QByteArray>("controlName");
    QTest::addColumn<bool>("byKey"); // Ctrl+P in the control, or its context menu

    QTest::newRow("Ctrl+P in a box, area panel") << false << QByteArray("Text2") << true;
    QTest::newRow("Ctrl+P in a box, carboplatin panel") << true << QByteArray("Text7") << true;
    QTest::newRow("menu of a box") << false << QByteArray("Text1") << false;
    QTest::newRow("menu of a figure") << true << QByteArray("Label34") << false;
    QTest::newRow("menu of the panel") << true << QByteArray("Frame2") << false;
}

// The preview comes window-modal over the window, with the sheet on one A4 page; closed, it goes,
// and the next one is built anew.
void TestCheckSheet::previewOpens()
{
    QFETCH(bool, carboplatin);
    QFETCH(QByteArray, controlName);
    QFETCH(bool, byKey);
    m_run->showPanel(carboplatin);
    QWidget *control = m_run->control(controlName.constData());

    for (int time = 0; time < 2; ++time) {
        if (byKey) {
            control->setFocus();
            QTest::keyClick(control, Qt::Key_P, Qt::ControlModifier);
        } else {
            QMenu *menu = Form1Fixture::contextMenu(control);
            QVERIFY(menu);
            QAction *print = Form1Fixture::item(menu, QStringLiteral("打印计算记录…"));
            QVERIFY(print);
            // Right after the copy.
            QCOMPARE(menu->actions().value(menu->actions().indexOf(print) - 1)->text(), QStringLiteral("复制计算记录"));
            QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
            print->trigger();
            menu->close();
        }
        QPointer<QPrintPreviewDialog> shown = preview();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->windowModality(), Qt::WindowModal);
        QCOMPARE(shown->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        auto *pages = shown->findChild<QPrintPreviewWidget *>();
        QVERIFY(pages);
        QTRY_COMPARE(pages->pageCount(), 1);
        shown->close();
        QTRY_VERIFY(!shown);
        // A window manager gives the window back its keyboard; the offscreen platform does not.
        m_run->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_run->window));
    }
}

void TestCheckSheet::sheet_data()
{
    QTest::addColumn<bool>("carboplatin");
    QTest::addColumn<QStringList>("typed"); // into the panel's boxes in their order
    // Typed at the start of the first box afterwards, so that the panel can no longer compute.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("area panel, a box not read whole")
        << false << QStringList{"170,5", "60", "100"} << ""
        << QStringList{"身高：“170,5”没有被整个读作数字", "体表面积计算公式：S＝W^0.425×H^0.725×71.84/10000"};
    QTest::newRow("carboplatin panel, creatinine below the floor")
        << true << QStringList{"75", "50", "45", "5"} << ""
        << QStringList{"卡铂剂量（男）：569.166666666667 mg", "剂量约为 447.4 mg", "剂量约为 399.0 mg",
                       "卡铂剂量＝AUC×(肌酐清除率＋25)（Calvert）"};
    QTest::newRow("stale figures")
        << false << QStringList{"170", "60", "100"} << "-"
        << QStringList{"体表面积：1.69494680663474 m²（已失效，请勿使用）", "所需剂量：169.494680663474 mg（已失效，请勿使用）"};
    QTest::newRow("blank panel") << false << QStringList{} << ""
                                 << QStringList{"身高：（空） → 0 cm", "体表面积：（空）", "所需剂量：（空）"};
}

// The PDF that the preview prints holds the copied record line for line, the figures as the
// window shows them, and the lines to sign on; all on one A4 page.
void TestCheckSheet::sheet()
{
    QFETCH(bool, carboplatin);
    QFETCH(QStringList, typed);
    QFETCH(QString, prefix);
    QFETCH(QStringList, words);
    m_run->showPanel(carboplatin);
    const QList<const char *> boxes = carboplatin ? QList<const char *>{"Text4", "Text5", "Text6", "Text7"}
                                                  : QList<const char *>{"Text1", "Text2", "Text3"};
    for (qsizetype i = 0; i < typed.size(); ++i)
        m_run->retype(boxes[i], typed[i]);
    if (!prefix.isEmpty()) {
        QLineEdit *first = m_run->box(boxes[0]);
        first->setFocus();
        first->home(false);
        QTest::keyClicks(first, prefix);
    }
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList record = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(preview());
    const QString sheet = printedSheet(preview());
    QVERIFY(!sheet.isEmpty());
    // The time is read anew, a second later perhaps; the date is the same.
    QVERIFY2(sheet.contains(compact(QStringLiteral("时间：") + QDate::currentDate().toString(Qt::ISODate))),
             qPrintable(sheet));
    for (const QString &line : record) {
        if (!line.startsWith(QStringLiteral("时间：")))
            QVERIFY2(sheet.contains(compact(line)), qPrintable(line + u'\n' + sheet));
    }
    const QList<const char *> results = carboplatin ? QList<const char *>{"Label26", "Label28", "Label32", "Label34"}
                                                    : QList<const char *>{"Label12", "Label15"};
    for (const char *result : results)
        QVERIFY2(sheet.contains(m_run->label(result)->text()), result);
    for (const QString &word : words + QStringList{"计算者：", "核对者：", "日期："})
        QVERIFY2(sheet.contains(compact(word)), qPrintable(word + u'\n' + sheet));
}

// A text pasted into a box that fills more than the page: the sheet stops where it says so, and
// keeps its lines to sign on.
void TestCheckSheet::recordTooLongIsCutVisibly()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("170 ").repeated(1500));
    QLineEdit *height = m_run->box("Text1");
    height->setFocus();
    QTest::keyClick(height, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(height, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(preview());
    const QString sheet = printedSheet(preview());
    QVERIFY(!sheet.isEmpty());
    for (const QString &word : {QStringLiteral("（记录超出一页，以下未能印出，请核对屏幕上的完整记录。）"),
                                QStringLiteral("计算者："), QStringLiteral("核对者：")})
        QVERIFY2(sheet.contains(compact(word)), qPrintable(word + u'\n' + sheet));
    QVERIFY(!sheet.contains(compact(QStringLiteral("体表面积计算公式"))));
}

QTEST_MAIN(TestCheckSheet)
#include "test_checksheet.moc"
