/*
 * Checks how GetAlpha and SetAlpha reach the three alpha values of a tolerance entry. The global
 * gTDColumn picks the element, so it has to be set before either call, and a new value is limited
 * to 0 to 100 on its way in.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/ToleranceClass.h"
#include "radiobiology/ToleranceAlpha.h"

using namespace Module1;

class TestToleranceAlpha : public QObject
{
    Q_OBJECT
private slots:
    void init() { InitGlobals(); }

    void columnPicksVolume_data();
    void columnPicksVolume();
    void setLimitsValue_data();
    void setLimitsValue();
    void noEntry();
};

void TestToleranceAlpha::columnPicksVolume_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("element");
    // Columns 5 to 7 and 8 to 10 both run through elements 0 to 2; 4 and 11 lie just outside and
    // fall back to element 2.
    QTest::newRow("TD5/5 one third") << 5 << 0;
    QTest::newRow("TD5/5 two thirds") << 6 << 1;
    QTest::newRow("TD5/5 whole") << 7 << 2;
    QTest::newRow("TD50/5 one third") << 8 << 0;
    QTest::newRow("TD50/5 two thirds") << 9 << 1;
    QTest::newRow("TD50/5 whole") << 10 << 2;
    QTest::newRow("column 4 is the whole organ") << 4 << 2;
    QTest::newRow("column 11 is the whole organ") << 11 << 2;
}

void TestToleranceAlpha::columnPicksVolume()
{
    QFETCH(int, column);
    QFETCH(int, element);
    ToleranceClass entry;
    entry.alpha = {0.1, 0.2, 0.3};
    gTDColumn = column;
    QCOMPARE(GetAlpha(&entry), entry.alpha[element]);
    SetAlpha(&entry, 0.35);
    // The two other volumes must keep their values. In doubles 0.1 x 3 is not exactly 0.3, which
    // the fuzzy QCOMPARE allows for.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(entry.alpha[i], i == element ? 0.35 : 0.1 * (i + 1));
    QCOMPARE(GetAlpha(&entry), 0.35);
}

void TestToleranceAlpha::setLimitsValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("negative") << -0.5 << 0.0;
    QTest::newRow("above 100") << 250.0 << 100.0;
    QTest::newRow("in range") << 0.35 << 0.35;
    // NaN fails any range comparison, so simple limits would let it through.
    QTest::newRow("not a number") << qQNaN() << 0.0;
}

void TestToleranceAlpha::setLimitsValue()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    ToleranceClass entry;
    gTDColumn = 9;
    SetAlpha(&entry, value);
    QCOMPARE(entry.alpha[1], stored);
}

void TestToleranceAlpha::noEntry()
{
    QCOMPARE(GetAlpha(nullptr), 0.0);
    SetAlpha(nullptr, 0.5); // nothing to change, and no crash
}

KALVORA_TEST(TestToleranceAlpha)
#include "tst_tolerance_alpha.moc"
