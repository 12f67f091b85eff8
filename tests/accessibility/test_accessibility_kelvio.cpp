/*
 * Drives the Kelvio window through QtTest and checks what a screen reader would hear: each box's
 * accessible name, the result box's name, description and value, and the notes added for a
 * converted height or a stale result. Each test builds its own window, shows it and waits until it
 * is exposed before reading any control, so no state passes between the two tests.
 */
#include "screenreading.h"

#include "energy/frmmain.h"

#include "common/application.h"
#include "common/testing/controls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using accessibility::readControl;
using common::testing::control;

class TestAccessibilityKelvio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { common::initApplication(QStringLiteral("Kelvio"), {}); }
    void boxesAreNamedByTheirLabels();
    void marksAndStaleResultAreHeard();
};

void TestAccessibilityKelvio::boxesAreNamedByTheirLabels()
{
    frmmain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // namelessInputs lists every input that lacks an accessible name; joined, an empty string
    // means none were found.
    QCOMPARE(accessibility::namelessInputs(&window).join(u", "), QString());

    QCOMPARE(readControl(&window, QStringLiteral("Text1")).name, QStringLiteral("体重（Kg）"));
    QCOMPARE(readControl(&window, QStringLiteral("Text2")).name, QStringLiteral("身高（cm）"));
    QCOMPARE(readControl(&window, QStringLiteral("Text3")).name, QStringLiteral("年龄（岁）"));

    // The result box is described by the button that fills it, and reads out what it holds.
    QTest::keyClicks(control<QLineEdit>(&window, "Text1"), QStringLiteral("70"));
    QTest::keyClicks(control<QLineEdit>(&window, "Text2"), QStringLiteral("175"));
    QTest::keyClicks(control<QLineEdit>(&window, "Text3"), QStringLiteral("30"));
    QTest::mouseClick(control<QPushButton>(&window, "Command1"), Qt::LeftButton);
    const accessibility::Reading result = readControl(&window, QStringLiteral("Text4"));
    QCOMPARE(result.name, QStringLiteral("REE（Kcal/d）"));
    QCOMPARE(result.description, QStringLiteral("静息能量消耗（千卡/天）"));
    QCOMPARE(result.value, QStringLiteral("1696"));
}

// A marked box is heard with its reason, and a result that no longer answers the boxes as such,
// after what each of them is.
void TestAccessibilityKelvio::marksAndStaleResultAreHeard()
{
    frmmain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(control<QLineEdit>(&window, "Text1"), QStringLiteral("70"));
    // 1.75 in the height box is taken as metres, and its description tells the conversion to 175
    // cm, checked here and again in the result's description after the click.
    QTest::keyClicks(control<QLineEdit>(&window, "Text2"), QStringLiteral("1.75"));
    QTest::keyClicks(control<QLineEdit>(&window, "Text3"), QStringLiteral("30"));
    const QString height = readControl(&window, QStringLiteral("Text2")).description;
    QVERIFY2(height.contains(QStringLiteral("1.75 m = 175 cm")), qPrintable(height));

    QTest::mouseClick(control<QPushButton>(&window, "Command1"), Qt::LeftButton);
    const QString computed = readControl(&window, QStringLiteral("Text4")).description;
    QVERIFY2(computed.startsWith(QStringLiteral("静息能量消耗（千卡/天）。")) && computed.contains(QStringLiteral("175 cm")),
             qPrintable(computed));

    // A single key lands at the end of Text1, making it 701, so Text4 still holds 829.75 from the
    // last click and its description now says the figure has gone stale.
    QTest::keyClick(control<QLineEdit>(&window, "Text1"), Qt::Key_1);
    const accessibility::Reading stale = readControl(&window, QStringLiteral("Text4"));
    QCOMPARE(stale.value, QStringLiteral("829.75"));
    QVERIFY2(stale.description.startsWith(QStringLiteral("静息能量消耗（千卡/天）。已失效")), qPrintable(stale.description));
}

// QTEST_MAIN supplies main(), which runs the private slots in the order they are declared.
QTEST_MAIN(TestAccessibilityKelvio)
#include "test_accessibility_kelvio.moc"
