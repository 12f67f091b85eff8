/*
 * Checks the functions in energy/marks directly: inputMarks for the edges of each quantity's
 * range, recordedInput for how a box appears in the record, and formulaLine for the written
 * equation of each sex. Each bounds row expects either no mark or exactly one, and the rows
 * include inputs that are still being typed.
 */
#include "energy/marks.h"

#include <QtTest>

using energy::Quantity;

// Lets Quantity be used as a QTest data column.
Q_DECLARE_METATYPE(energy::Quantity)

class TestKelvioMarks : public QObject {
    Q_OBJECT

private slots:
    void bounds_data();
    void bounds();
    void recorded_data();
    void recorded();
    void formulaLines();
};

void TestKelvioMarks::bounds_data()
{
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<QString>("text");
    // A word of the one mark expected; empty: no mark.
    QTest::addColumn<QString>("word");

    QTest::newRow("empty") << Quantity::Weight << "" << "";
    // Partial inputs, such as a sign and a point or a trailing point, get no mark.
    QTest::newRow("sign and point") << Quantity::Weight << "-." << "";
    QTest::newRow("trailing point") << Quantity::Weight << "70." << "";
    QTest::newRow("lightest") << Quantity::Weight << "0.3" << "";
    QTest::newRow("heaviest") << Quantity::Weight << "400" << "";
    QTest::newRow("above the heaviest") << Quantity::Weight << "400.5" << "超出合理范围";
    // 0.29 falls below the range taken as metres, so it is read as centimetres and is out of
    // range.
    QTest::newRow("below metres") << Quantity::Height << "0.29" << "身高 0.29 cm 超出合理范围";
    QTest::newRow("tallest in metres") << Quantity::Height << "2.99" << "2.99 m = 299 cm";
    // From 3 upward a height is no longer taken as metres, and 3 cm is out of range.
    QTest::newRow("3 is no longer metres") << Quantity::Height << "3" << "身高 3 cm 超出合理范围";
    QTest::newRow("shortest") << Quantity::Height << "30" << "";
    QTest::newRow("just under 18") << Quantity::Age << "17.9" << "未满 18 岁";
    // Age 0 is within range but still gets the adult-only mark.
    QTest::newRow("newborn") << Quantity::Age << "0" << "成人";
    QTest::newRow("oldest") << Quantity::Age << "125" << "";
    QTest::newRow("above the oldest") << Quantity::Age << "125.5" << "0～125岁";
    QTest::newRow("two points") << Quantity::Age << "1.2.3" << "“1.2.3”不是一个数字";
    QTest::newRow("sign alone after blanks") << Quantity::Age << " - " << "";
    QTest::newRow("sign and a letter") << Quantity::Age << "-a" << "不是一个数字";
}

void TestKelvioMarks::bounds()
{
    QFETCH(Quantity, quantity);
    QFETCH(QString, text);
    QFETCH(QString, word);

    const QStringList marks = energy::inputMarks(quantity, text);
    if (word.isEmpty()) {
        QCOMPARE(marks, QStringList());
        return;
    }
    QCOMPARE(marks.size(), 1);
    QVERIFY2(marks[0].contains(word), qPrintable(marks[0]));
}

void TestKelvioMarks::recorded_data()
{
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read");

    QTest::newRow("empty") << Quantity::Weight << "" << "未填";
    QTest::newRow("no number") << Quantity::Height << "17a" << "不是数字";
    QTest::newRow("blanks") << Quantity::Age << "  " << "不是数字";
    QTest::newRow("full-width digits") << Quantity::Weight << "７０．５" << "70.5 kg";
    QTest::newRow("age") << Quantity::Age << " 30 " << "30岁";
}

// What the record says a box gave the equation: strict reading's number, or why there was none.
void TestKelvioMarks::recorded()
{
    QFETCH(Quantity, quantity);
    QFETCH(QString, typed);
    QFETCH(QString, read);

    // The typed text is kept as given, blanks included, while read holds the strict reading with
    // its unit, or a fixed wording for empty or non-numeric text.
    const common::RecordedInput input = energy::recordedInput(quantity, typed, {});
    QCOMPARE(input.typed, typed);
    QCOMPARE(input.read, read);
}

// The coefficients written are the ones the equation computes with.
void TestKelvioMarks::formulaLines()
{
    QVERIFY(energy::formulaLine(energy::Sex::Man).contains(QStringLiteral("（男）＝66 + 13.7×体重 + 5×身高 − 6.8×年龄")));
    QVERIFY(energy::formulaLine(energy::Sex::Woman).contains(QStringLiteral("（女）＝655 + 9.6×体重 + 1.7×身高 − 4.7×年龄")));
}

QTEST_MAIN(TestKelvioMarks)
#include "test_marks.moc"
