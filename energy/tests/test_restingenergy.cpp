/*
 * Checks restingEnergy, which takes the sex and three callables for weight, height and age and
 * calls them in that order. Readings wraps fixed values in callables that log each call, so each
 * test sees both the figure and how far reading got. An overflowing term must raise
 * ArithmeticFault before the next value is read, and a fault thrown by a reading must pass through
 * unchanged.
 */
#include "energy/restingenergy.h"

#include "common/faults.h"
#include "common/numerictext.h"

#include <QtTest>

#include <limits>

using energy::restingEnergy;
using energy::Sex;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Readings that note which quantity was asked for, in order.
struct Readings {
    double weight;
    double height;
    double age;
    QStringList read;

    // Each lambda captures this, so the Readings object must outlive the call; note adds a name to
    // read each time a value is fetched.
    double of(Sex sex)
    {
        return restingEnergy(
            sex, [this] { return note("weight", weight); }, [this] { return note("height", height); },
            [this] { return note("age", age); });
    }

private:
    double note(const char *name, double value)
    {
        read << QLatin1String(name);
        return value;
    }
};

} // namespace

class TestRestingEnergy : public QObject {
    Q_OBJECT

private slots:
    void equation_data();
    void equation();
    void faultsStopBeforeTheNextReading_data();
    void faultsStopBeforeTheNextReading();
    void readingFaultPassesOn();
};

void TestRestingEnergy::equation_data()
{
    QTest::addColumn<bool>("woman");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("age");
    QTest::addColumn<QString>("energy");
    // 66 + 13.7×70 + 5×175 − 6.8×30 = 1696.
    QTest::newRow("man") << false << 70.0 << 175.0 << 30.0 << "1696";
    // 655 + 9.6×55 + 1.7×160 − 4.7×40 = 655 + 528 + 272 − 188 = 1267.
    QTest::newRow("woman, height factor 1.7") << true << 55.0 << 160.0 << 40.0 << "1267";
    QTest::newRow("woman with a fraction") << true << 70.0 << 175.0 << 30.0 << "1483.5";
    // The double computed lies just below 1521.45; fifteen digits round it back.
    QTest::newRow("man, fractional inputs") << false << 60.5 << 170.2 << 33.0 << "1521.45";
    QTest::newRow("man, zeros") << false << 0.0 << 0.0 << 0.0 << "66";
    QTest::newRow("woman, zeros") << true << 0.0 << 0.0 << 0.0 << "655";
    // 66 − 6.8×100 = −614: a negative figure is returned as it is, not clamped.
    QTest::newRow("no lower bound") << false << 0.0 << 0.0 << 100.0 << "-614";
    // 13.7×1e307 = 1.37e308 stays finite, and the display switches to exponent form.
    QTest::newRow("largest finite weight term") << false << 1e307 << 0.0 << 0.0 << "1.37E+308";
}

void TestRestingEnergy::equation()
{
    QFETCH(bool, woman);
    QFETCH(double, weight);
    QFETCH(double, height);
    QFETCH(double, age);
    QFETCH(QString, energy);
    Readings readings{weight, height, age, {}};
    // Comparing through DisplayText checks the figure as it is shown, not the raw double.
    QCOMPARE(common::DisplayText(readings.of(woman ? Sex::Woman : Sex::Man)), energy);
    QCOMPARE(readings.read, (QStringList{"weight", "height", "age"}));
}

void TestRestingEnergy::faultsStopBeforeTheNextReading_data()
{
    QTest::addColumn<bool>("woman");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("age");
    QTest::addColumn<QStringList>("read");
    QTest::newRow("overflow in the weight term, man")
        << false << 1e308 << 175.0 << 30.0 << QStringList{"weight"};
    QTest::newRow("overflow in the height term, woman")
        << true << 70.0 << 1.5e308 << 30.0 << QStringList{"weight", "height"};
    QTest::newRow("overflow in the age term")
        << false << 70.0 << 175.0 << -1e308 << QStringList{"weight", "height", "age"};
    // Beyond the double range a reading is already infinite, which must not be shown.
    QTest::newRow("infinite weight") << true << kInfinity << 175.0 << 30.0 << QStringList{"weight"};
    QTest::newRow("infinite age") << false << 70.0 << 175.0 << kInfinity << QStringList{"weight", "height", "age"};
}

void TestRestingEnergy::faultsStopBeforeTheNextReading()
{
    QFETCH(bool, woman);
    QFETCH(double, weight);
    QFETCH(double, height);
    QFETCH(double, age);
    QFETCH(QStringList, read);
    Readings readings{weight, height, age, {}};
    QVERIFY_THROWS_EXCEPTION(common::ArithmeticFault, readings.of(woman ? Sex::Woman : Sex::Man));
    QCOMPARE(readings.read, read);
}

void TestRestingEnergy::readingFaultPassesOn()
{
    bool ageRead = false;
    QVERIFY_THROWS_EXCEPTION(
        common::TypeMismatch,
        restingEnergy(
            Sex::Man, [] { return 70.0; }, []() -> double { throw common::TypeMismatch(); },
            [&] {
                ageRead = true;
                return 30.0;
            }));
    // The height fault stops the computation before the age is read.
    QVERIFY(!ageRead);
}

QTEST_GUILESS_MAIN(TestRestingEnergy)
#include "test_restingenergy.moc"
