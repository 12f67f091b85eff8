/*
 * Drives the dose form through a fixture to check the marks put on doubtful input boxes and on
 * capped or floored doses, the working record copied to the clipboard, and how the figure labels
 * behave. Each test gets a fresh fixture and an empty clipboard in init and loses the fixture in
 * cleanup, so no box text, mark or copied text carries over between tests. Boxes Text1–Text3 feed
 * the area panel's labels; Text4–Text7 feed Labels 26, 28, 32 and 34 on the carboplatin panel,
 * which a test shows before typing there. Each data function feeds rows to the test of the same
 * name.
 */
#include "form1fixture.h"

#include "common/application.h"

#include <QClipboard>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <optional>

class TestForm1Marks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputMarks_data();
    void inputMarks();
    void doseHint_data();
    void doseHint();
    void clearButtonsTakeMarksAway();
    void workingRecord_data();
    void workingRecord();
    void figureCopiedFromItsMenu();
    void figuresSelectableYetDrawnAsBefore();

private:
    // Thin forwarders to the fixture so test bodies read without going through m_run; contextMenu
    // and item are static because they need no form.
    template <typename Control = QWidget>
    Control *control(const char *name) const
    {
        return m_run->control<Control>(name);
    }
    QLineEdit *box(const char *name) const { return m_run->box(name); }
    QLabel *label(const char *name) const { return m_run->label(name); }
    void retype(const char *name, const QString &text) { m_run->retype(name, text); }
    static QMenu *contextMenu(QWidget *on) { return Form1Fixture::contextMenu(on); }
    static QAction *item(const QMenu *menu, const QString &text) { return Form1Fixture::item(menu, text); }

    // Held in an optional so each test can build the form anew with emplace and destroy it with
    // reset; it is empty outside a test, so the helpers must only be called between init and
    // cleanup.
    std::optional<Form1Fixture> m_run;
};

void TestForm1Marks::initTestCase()
{
    // Runs once before any test; workingRecord later checks the record's first line against the
    // name set here.
    common::initApplication(QStringLiteral("Quarvel"), QStringLiteral(":/quarvel/icons/quarvel.svg"));
}

void TestForm1Marks::init()
{
    m_run.emplace();
    // Cleared so a copy test sees only what it put on the clipboard itself, not text left by an
    // earlier test.
    QGuiApplication::clipboard()->clear();
}

void TestForm1Marks::cleanup()
{
    m_run.reset();
}

void TestForm1Marks::inputMarks_data()
{
    QTest::addColumn<QByteArray>("boxName");
    QTest::addColumn<QString>("typed");
    // A word the mark's tooltip holds; empty: no mark.
    QTest::addColumn<QString>("word");
    // The text that the figures are the same for.
    QTest::addColumn<QString>("sameAs");

    // A plain value brings no mark. With a comma or an exponent only the leading number is read,
    // so the figures equal those for sameAs. Half-typed text such as "60." or "-" stays unmarked.
    // The last rows read fully but lie outside the box's usual range or unit and carry a range or
    // unit word.
    QTest::newRow("plain height") << QByteArray("Text1") << "170" << "" << "170";
    QTest::newRow("comma for a point") << QByteArray("Text1") << "170,5" << "计算用的是 170，" << "170";
    QTest::newRow("exponent") << QByteArray("Text3") << "1e3" << "计算用的是 1，" << "1";
    QTest::newRow("still typing a point") << QByteArray("Text2") << "60." << "" << "60";
    QTest::newRow("still typing a sign") << QByteArray("Text3") << "-" << "" << "0";
    QTest::newRow("height in metres") << QByteArray("Text1") << "1.7" << "30～260 cm" << "1.7";
    QTest::newRow("weight ten times") << QByteArray("Text2") << "600" << "超出合理范围" << "600";
    QTest::newRow("age of a child") << QByteArray("Text4") << "6" << "成人" << "6";
    QTest::newRow("creatinine in mg/dL") << QByteArray("Text6") << "1.1" << "mg/dL" << "1.1";
    QTest::newRow("AUC ten times") << QByteArray("Text7") << "50" << "1～10 mg/ml/min" << "50";
}

// Marks come with the keystroke that makes a box doubtful and go with the one that mends it; the
// figures, the focus and the window stay as they would be without them.
void TestForm1Marks::inputMarks()
{
    QFETCH(QByteArray, boxName);
    QFETCH(QString, typed);
    QFETCH(QString, word);
    QFETCH(QString, sameAs);
    const char *name = boxName.constData();
    // Box names are "Text" plus one digit, so name[4] is that digit; boxes 4 to 7 belong to the
    // carboplatin panel, whose four labels are compared, while the area panel has two.
    const bool carboplatin = name[4] >= '4';
    const QList<const char *> results = carboplatin ? QList<const char *>{"Label26", "Label28", "Label32", "Label34"}
                                                    : QList<const char *>{"Label12", "Label15"};
    if (carboplatin)
        m_run->showPanel(true);
    QLineEdit *target = box(name);
    const QString description = target->accessibleDescription();

    auto figures = [&] {
        QStringList shown;
        for (const char *result : results)
            shown.append(label(result)->text());
        return shown;
    };
    // The figures for sameAs are taken first, and typing the doubtful text must leave them
    // unchanged; for example "170,5" must show what "170" shows, so a mark never alters a computed
    // value.
    retype(name, sameAs);
    const QStringList expected = figures();
    retype(name, typed);
    QCOMPARE(figures(), expected);
    // A mark must not take focus, change the typed text, or open a popup or dialog while the user
    // types.
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(target->text(), typed);
    QVERIFY(!QApplication::activePopupWidget() && !QApplication::activeModalWidget());
    if (word.isEmpty()) {
        QCOMPARE(target->toolTip(), QString());
        QCOMPARE(target->accessibleDescription(), description);
        return;
    }
    QVERIFY2(target->toolTip().contains(word), qPrintable(target->toolTip()));
    // Heard after what the box is, as the stale marking of a figure is.
    QVERIFY(target->accessibleDescription().startsWith(description + QStringLiteral("。")));
    QVERIFY(target->accessibleDescription().contains(word));

    // A value every one of these boxes reads without a mark: 5 for Text7, whose range is 1–10, and
    // 70 for the rest; the mark must go and the description return exactly to its first text.
    retype(name, name[4] == '7' ? QStringLiteral("5") : QStringLiteral("70"));
    QCOMPARE(target->toolTip(), QString());
    QCOMPARE(target->accessibleDescription(), description);
}

void TestForm1Marks::doseHint_data()
{
    QTest::addColumn<QStringList>("typed"); // age, weight, creatinine, AUC
    // The dose with the clearance capped or the creatinine floored, as the hint gives it; empty:
    // no hint.
    QTest::addColumn<QString>("man");
    QTest::addColumn<QString>("woman");

    // A man's clearance of exactly 125 ml/min, and one just above it.
    QTest::newRow("man at the cap") << QStringList{"40", "125", "123", "5"} << "" << "";
    // (140−40)×125×1.23 = 15375, so creatinine 123 gives a man exactly 125 ml/min and 122 gives
    // 126.0; 750 is 5×(125+25), the capped Calvert dose.
    QTest::newRow("man above") << QStringList{"40", "125", "122", "5"} << "750" << "";
    // A woman's clearance of 124.5, and of 125.7.
    QTest::newRow("woman below") << QStringList{"40", "125", "105", "5"} << "750" << "";
    QTest::newRow("woman above") << QStringList{"40", "125", "104", "5"} << "750" << "750";
    QTest::newRow("young heavy patient") << QStringList{"30", "80", "60", "5"} << "750" << "750";
    QTest::newRow("AUC 6") << QStringList{"30", "80", "60", "6"} << "900" << "900";
    QTest::newRow("usual patient") << QStringList{"60", "70", "88", "5"} << "" << "";
    // Shown 569.2… and 502.5… mg.
    QTest::newRow("elderly, low creatinine") << QStringList{"75", "50", "45", "5"} << "447.4" << "399.0";
    // Here (140−75)×50×1.23 = 3997.5. 447.4 is 5×(3997.5/62+25) and 399.0 is
    // 5×(3997.5/62×0.85+25), so the hint uses creatinine 62. Typing 62 itself brings no hint.
    QTest::newRow("elderly, creatinine at the floor") << QStringList{"75", "50", "62", "5"} << "" << "";
}

void TestForm1Marks::doseHint()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, man);
    QFETCH(QString, woman);
    m_run->showPanel(true);
    const char *boxes[] = {"Text4", "Text5", "Text6", "Text7"};
    // typed[i] pairs with boxes[i]: age, weight, creatinine, AUC, in the order the column comment
    // gives.
    for (int i = 0; i < 4; ++i)
        retype(boxes[i], typed[i]);

    const std::pair<const char *, QString> doses[] = {{"Label32", man}, {"Label34", woman}};
    for (const auto &[name, hinted] : doses) {
        QLabel *dose = label(name);
        // The dose shown is the Calvert dose of the clearance as computed, neither capped nor
        // floored.
        const QLabel *clearance = label(name == QByteArray("Label32") ? "Label26" : "Label28");
        // QCOMPARE of doubles allows a small relative tolerance, so the labels' rounding to 15
        // digits does not matter; e.g. clearance 78.27… with AUC 5 must show 516.36….
        QCOMPARE(dose->text().toDouble(),
                 (clearance->text().toDouble() + 25) * typed[3].toDouble());
        if (hinted.isEmpty()) {
            QCOMPARE(dose->toolTip(), QString());
            continue;
        }
        // Only the phrase with the expected dose is matched, so the rest of the tooltip wording
        // may change; the same phrase must also reach screen readers through the description.
        const QString hint = QStringLiteral("为 %1 mg").arg(hinted);
        QVERIFY2(dose->toolTip().contains(hint), qPrintable(dose->toolTip()));
        QVERIFY(dose->accessibleDescription().contains(hint));
    }
}

void TestForm1Marks::clearButtonsTakeMarksAway()
{
    // keyClicks types key by key as a user would, so marks arise as they do during typing; a comma
    // height and weight 600 mark the area panel.
    QTest::keyClicks(box("Text1"), QStringLiteral("170,5"));
    QTest::keyClicks(box("Text2"), QStringLiteral("600"));
    m_run->showPanel(true);
    for (const auto &[name, typed] : {std::pair{"Text4", "6"}, {"Text5", "80"}, {"Text6", "1.1"}})
        QTest::keyClicks(box(name), QLatin1String(typed));
    retype("Text7", QStringLiteral("50"));
    // Age 6, weight 80 and creatinine 1.1 give a man about 134×80×1.23/1.1 ≈ 11987 ml/min, far
    // over the cap, so his dose carries a hint before the clear button is clicked.
    QVERIFY(!label("Label32")->toolTip().isEmpty());

    // Command2 clears the carboplatin panel: every box and figure there loses its tooltip, and the
    // man's dose label's description falls back to its bare name.
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    for (const char *name : {"Text4", "Text5", "Text6", "Text7", "Label26", "Label28", "Label32", "Label34"})
        QVERIFY2(control<QWidget>(name)->toolTip().isEmpty(), name);
    QCOMPARE(label("Label32")->accessibleDescription(), QStringLiteral("男性卡铂剂量（mg）"));
    // The other panel keeps its marks until its own button clears it.
    QVERIFY(!box("Text1")->toolTip().isEmpty());
    // The area panel is shown again before its own clear button, Command1, is clicked.
    m_run->showPanel(false);
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    for (const char *name : {"Text1", "Text2", "Text3"})
        QVERIFY2(box(name)->toolTip().isEmpty(), name);
    QCOMPARE(box("Text1")->accessibleDescription(), QStringLiteral("单位：cm"));
}

void TestForm1Marks::workingRecord_data()
{
    QTest::addColumn<bool>("carboplatin");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QStringList>("lines");

    // The area row types the height with a comma, so the record must give the typed text, the
    // number used and the mark's full reason. The carboplatin row leaves creatinine empty, which
    // is read as 0 but taken as 1.
    QTest::newRow("area panel, by key")
        << false << false
        << QStringList{"普通化疗药物计算", "输入（所填 → 计算所用）", "  身高：“170,5” → 170 cm", "  体重：“60” → 60 kg",
                       "  每平方米剂量：“100” → 100 mg/m²", "  体表面积：1.69494680663474 m²",
                       "  所需剂量：169.494680663474 mg",
                       "  体表面积计算公式：S＝W^0.425×H^0.725×71.84/10000",
                       "  身高：“170,5”没有被整个读作数字：计算用的是 170，其余部分被忽略。"
                       "小数点请用“.”，不要用逗号。"};
    // With creatinine taken as 1, (140−30)×80×1.23 = 10824 ml/min for a man. A woman's 9200.4
    // gives 5×(9200.4+25) = 46127 mg, and the man's clearance, far above 125, brings the 750 mg
    // hint.
    QTest::newRow("carboplatin panel, by menu")
        << true << true
        << QStringList{"卡铂AUC给药计算", "  年龄：“30” → 30岁", "  肌酐：（空） → 0 μmol/L（公式以 1 代替 0）",
                       "  AUC：“5” → 5 mg/ml/min", "  肌酐清除率（男）：10824 ml/min", "  卡铂剂量（女）：46127 mg",
                       "  肌酐清除率（男）＝(140－年龄)×体重×1.23÷肌酐（Cockcroft-Gault，肌酐以 μmol/L 计）",
                       "  肌酐清除率（女）＝肌酐清除率（男）×0.85", "  卡铂剂量＝AUC×(肌酐清除率＋25)（Calvert）",
                       "  卡铂剂量（男）：清除率高于常用上限 125 ml/min。按 125 ml/min 计算，剂量为 750 mg（AUC × 150）；"
                       "此处显示的是未设上限的剂量。"};
}

// What goes to the clipboard reads line by line in a text editor: program and time, each input
// as typed and as read, each figure as shown, the formula and every mark with its reason.
void TestForm1Marks::workingRecord()
{
    QFETCH(bool, carboplatin);
    QFETCH(bool, byMenu);
    QFETCH(QStringList, lines);
    QTest::keyClicks(box("Text1"), QStringLiteral("170,5"));
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    QTest::keyClicks(box("Text3"), QStringLiteral("100"));
    if (carboplatin) {
        m_run->showPanel(true);
        QTest::keyClicks(box("Text4"), QStringLiteral("30"));
        QTest::keyClicks(box("Text5"), QStringLiteral("80"));
    }
    // Focus is noted before copying because neither path may move it; the key chord goes to
    // whichever box holds focus.
    QWidget *focus = QApplication::focusWidget();
    if (byMenu) {
        // The copy item must be reachable from the panel frame's own context menu, and the menu is
        // closed before focus is compared.
        QMenu *menu = contextMenu(control<QGroupBox>(carboplatin ? "Frame2" : "Frame1"));
        QVERIFY(menu);
        QAction *copy = item(menu, QStringLiteral("复制计算记录"));
        QVERIFY(copy);
        copy->trigger();
        menu->close();
    } else {
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QCOMPARE(QApplication::focusWidget(), focus);

    const QStringList record = QGuiApplication::clipboard()->text().split(u'\n');
    // Only the first line's text before its first space is fixed; what follows it is not checked
    // here.
    QCOMPARE(record.value(0).left(record.value(0).indexOf(u' ')), QStringLiteral("Quarvel2.0（版本"));
    QVERIFY2(record.value(1).startsWith(QStringLiteral("时间：") + QDate::currentDate().toString(Qt::ISODate)),
             qPrintable(record.value(1)));
    for (const QString &line : lines)
        QVERIFY2(record.contains(line) || record.value(0).endsWith(line), qPrintable(line));
    // The other panel's boxes are not in it.
    QCOMPARE(record.filter(carboplatin ? QStringLiteral("身高") : QStringLiteral("年龄")), QStringList());
}

void TestForm1Marks::figureCopiedFromItsMenu()
{
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    // The area label's menu offers a plain copy that puts the figure's full shown text on the
    // clipboard.
    QMenu *menu = contextMenu(label("Label12"));
    QVERIFY(menu);
    item(menu, QStringLiteral("复制"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.69494680663474"));
    // A box's own menu keeps its items and gains the record.
    menu->close();
    menu = contextMenu(box("Text1"));
    QVERIFY(menu);
    QVERIFY(item(menu, QStringLiteral("复制计算记录")));
    // More than five actions shows the line edit's standard items are kept beside the added record
    // item.
    QVERIFY(menu->actions().size() > 5);
}

// A figure can be selected by dragging over it, takes no focus for it, and is drawn where a
// plain label draws it, whatever the height of the font's line.
void TestForm1Marks::figuresSelectableYetDrawnAsBefore()
{
    QTest::keyClicks(box("Text1"), QStringLiteral("170"));
    QTest::keyClicks(box("Text2"), QStringLiteral("60"));
    QLabel *area = label("Label12");
    // A plain label with the same text, place, font, palette, filled background and frame serves
    // as the reference; the two grabs must match pixel for pixel, so making the figure selectable
    // must not shift or restyle its text.
    QLabel plain(area->text(), area->parentWidget());
    plain.setGeometry(area->geometry());
    plain.setFont(area->font());
    plain.setPalette(area->palette());
    plain.setAutoFillBackground(true);
    plain.setFrameStyle(area->frameStyle());
    plain.show();
    QCOMPARE(area->grab().toImage(), plain.grab().toImage());

    QWidget *focus = QApplication::focusWidget();
    // The drag runs along the vertical middle from 2 px inside the left edge to 2 px inside the
    // right, across the whole text.
    const int middle = area->height() / 2;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(2, middle));
    QTest::mouseMove(area, QPoint(area->width() - 2, middle));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 2, middle));
    QCOMPARE(area->selectedText(), QStringLiteral("1.69494680663474"));
    // Selecting must not take focus from the box the user was typing in.
    QCOMPARE(QApplication::focusWidget(), focus);
}

// A full application main, since the tests build widgets.
QTEST_MAIN(TestForm1Marks)
#include "test_form1_marks.moc"
