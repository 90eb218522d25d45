/*
 * Checks the BED of fractionated courses in its LQ, LQ-L and KLV forms against hand-worked and
 * published values. In the LQ forms the dose that counts is the treated one, derived from the
 * prescribed dose by the isodose percentages. gModel selects the path, and the KLV path disregards
 * the arguments for alpha/beta, mode and DT. For LQ-L the slope above DT comes from globals held
 * separately for acute and late, so both are set. The KLV path also reads the plan in gCourse to
 * count a break before the course.
 */
#include "CourseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include <cmath>

using namespace Module1;

class TestFractionatedBed : public QObject
{
    Q_OBJECT
private slots:
    void init() { InitGlobals(); }

    void lqBed_data();
    void lqBed();
    void lqBedMatchesPublishedValues_data();
    void lqBedMatchesPublishedValues();
    void isodoseConversion_data();
    void isodoseConversion();
    void bedUsesTreatedDose();
    void lqlBed_data();
    void lqlBed();
    void klvFactor_data();
    void klvFactor();
    void klvCountsPlanCourseBreak_data();
    void klvCountsPlanCourseBreak();
    void unknownModelGivesZero();
};

void TestFractionatedBed::lqBed_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("dosePerFractionCGy");
    QTest::addColumn<double>("rbe");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("expected");

    // 30 x 2 x (1 + 2 / 10) = 72 Gy; the dose goes in as cGy and the BED comes out in Gy.
    QTest::newRow("conventional, tumour") << 30 << 200.0 << 1.0 << 10.0 << 72.0;
    QTest::newRow("conventional, late") << 30 << 200.0 << 1.0 << 3.0 << 100.0;
    // Alpha/beta of 0 or below drops the quadratic term instead of dividing by it, which leaves 30
    // x 2 = 60 Gy.
    QTest::newRow("no quadratic term") << 30 << 200.0 << 1.0 << 0.0 << 60.0;
    QTest::newRow("negative alpha/beta, no quadratic term") << 30 << 200.0 << 1.0 << -3.0 << 60.0;
    // 30 x 2 x (1.1 + 2 / 10) = 78 Gy; scaling both terms would give 79.2.
    QTest::newRow("RBE scales the linear term only") << 30 << 200.0 << 1.1 << 10.0 << 78.0;
    QTest::newRow("no fractions") << 0 << 200.0 << 1.0 << 10.0 << 0.0;
}

void TestFractionatedBed::lqBed()
{
    QFETCH(int, fractions);
    QFETCH(double, dosePerFractionCGy);
    QFETCH(double, rbe);
    QFETCH(double, abRatio);
    QFETCH(double, expected);
    RegimenClass course = makeCourse(kEBRT, fractions, dosePerFractionCGy);
    course.RBE = rbe;
    QCOMPARE_NEAR(CalcBED(course, abRatio), expected, 1e-12);
    // Plain LQ through the variant entry gives the same.
    QCOMPARE_NEAR(CalcBEDSBRT(course, 0.3, abRatio, kLQ, 6, 1, true), expected, 1e-12);
}

// BED = n d (1 + d / (alpha/beta)) as published, to the two decimals given there.
void TestFractionatedBed::lqBedMatchesPublishedValues_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("doseGy");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("published");

    QTest::newRow("30 x 2 Gy at 10") << 30 << 2.0 << 10.0 << 72.00;
    QTest::newRow("30 x 2 Gy at 3") << 30 << 2.0 << 3.0 << 100.00;
    QTest::newRow("25 x 2 Gy at 4") << 25 << 2.0 << 4.0 << 75.00;
    QTest::newRow("3 x 18 Gy at 10") << 3 << 18.0 << 10.0 << 151.20;
    // 5 x 7.25 x (1 + 7.25 / 1.5) = 211.458, which rounds to the published figure.
    QTest::newRow("5 x 7.25 Gy at 1.5") << 5 << 7.25 << 1.5 << 211.46;
}

void TestFractionatedBed::lqBedMatchesPublishedValues()
{
    QFETCH(int, fractions);
    QFETCH(double, doseGy);
    QFETCH(double, abRatio);
    QFETCH(double, published);
    const RegimenClass course = makeCourse(kEBRT, fractions, 100 * doseGy);
    QVERIFY2(std::fabs(CalcBED(course, abRatio) - published) <= 0.005,
             qPrintable(QString::number(CalcBED(course, abRatio), 'f', 6)));
}

void TestFractionatedBed::isodoseConversion_data()
{
    QTest::addColumn<double>("rxFrac");
    QTest::addColumn<double>("rxPct");
    QTest::addColumn<double>("txPct");
    QTest::addColumn<double>("treated");
    QTest::addColumn<double>("setDose");
    QTest::addColumn<double>("rxFracAfterSet");

    QTest::newRow("80 % prescription isodose")
        << 800.0 << 80.0 << 100.0 << 1000.0 << 1000.0 << 800.0;
    // The treated dose is 800 x 90 / 80 = 900. SetDosePerFraction uses the prescription percentage
    // alone, 900 x 80 / 100 = 720, while CalcRxFraction also takes in the tissue one, 900 x 80 /
    // 90 = 800; the two are not interchangeable when doseTxPct differs from 100.
    QTest::newRow("tissue at 90 %") << 800.0 << 80.0 << 90.0 << 900.0 << 900.0 << 720.0;
    QTest::newRow("no conversion") << 200.0 << 100.0 << 100.0 << 200.0 << 250.0 << 250.0;
    QTest::newRow("prescription isodose 0 is finite")
        << 800.0 << 0.0 << 100.0 << 0.0 << 500.0 << 0.0;
    // Here the tissue percentage is the divisor in CalcRxFraction, which must return 0 and not the
    // NaN of 0 / 0.
    QTest::newRow("tissue isodose 0") << 800.0 << 80.0 << 0.0 << 0.0 << 500.0 << 400.0;
}

void TestFractionatedBed::isodoseConversion()
{
    QFETCH(double, rxFrac);
    QFETCH(double, rxPct);
    QFETCH(double, txPct);
    QFETCH(double, treated);
    QFETCH(double, setDose);
    QFETCH(double, rxFracAfterSet);
    RegimenClass course = makeCourse(kEBRT, 30, rxFrac);
    course.doseRxPct = rxPct;
    course.doseTxPct = txPct;
    QCOMPARE_NEAR(GetDosePerFraction(course), treated, 1e-12);
    // The prescribed dose for the treated one is the stored RxFrac again, where both exist.
    const double back = CalcRxFraction(course, GetDosePerFraction(course));
    QVERIFY(std::isfinite(back));
    if (rxPct != 0 && txPct != 0)
        QCOMPARE_NEAR(back, rxFrac, 1e-12);
    else
        QCOMPARE(back, 0.0);
    QVERIFY(std::isfinite(CalcBED(course, 10)));
    SetDosePerFraction(course, setDose);
    QCOMPARE_NEAR(course.RxFrac, rxFracAfterSet, 1e-12);
}

void TestFractionatedBed::bedUsesTreatedDose()
{
    // The treated dose is 160 x 100 / 80 = 200 cGy. Had the prescribed 1.6 Gy been used, the BED
    // would be 30 x 1.6 x 1.16 = 55.68.
    RegimenClass course = makeCourse(kEBRT, 30, 160);
    course.doseRxPct = 80;
    course.doseTxPct = 100; // treated 200 cGy
    QCOMPARE_NEAR(CalcBED(course, 10), 72.0, 1e-12);
    QCOMPARE_NEAR(CalcBEDSBRT(course, 0, 10, kLQL, 20, 1, true), 72.0, 1e-12);
}

void TestFractionatedBed::lqlBed_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("dosePerFractionCGy");
    QTest::addColumn<double>("rbe");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("DT");
    QTest::addColumn<bool>("tangent");
    QTest::addColumn<double>("storedRatio");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("expected");

    // 3 (6 (1 + 6/3) + 5 (20 - 6)), gamma/alpha 5 by the tangent.
    QTest::newRow("above DT, tangent")
        << 3 << 2000.0 << 1.0 << 3.0 << 6.0 << true << 0.0 << int(kLQL) << 264.0;
    QTest::newRow("same course, plain LQ")
        << 3 << 2000.0 << 1.0 << 3.0 << 6.0 << true << 0.0 << int(kLQ) << 460.0;
    // At DT itself both forms must meet: 3 x 20 x (1 + 20 / 10) = 180 Gy.
    QTest::newRow("at DT, LQ-L") << 3 << 2000.0 << 1.0 << 10.0 << 20.0 << true << 0.0 << int(kLQL)
                                 << 180.0;
    QTest::newRow("at DT, LQ") << 3 << 2000.0 << 1.0 << 10.0 << 20.0 << true << 0.0 << int(kLQ)
                               << 180.0;
    QTest::newRow("below DT is LQ")
        << 3 << 300.0 << 1.0 << 3.0 << 6.0 << true << 0.0 << int(kLQL) << 18.0;
    // 3 x (6 x 3 + 2 x 14) = 138 Gy. The tangent rows store 0 as the ratio, so their slope of 1 +
    // 2 x 6 / 3 = 5 cannot come from the stored value.
    QTest::newRow("stored gamma/alpha 2")
        << 3 << 2000.0 << 1.0 << 3.0 << 6.0 << false << 2.0 << int(kLQL) << 138.0;
    // 3 (6 (1.5 + 2) + 5 x 14): the linear part is not scaled by RBE.
    QTest::newRow("RBE 1.5 above DT")
        << 3 << 2000.0 << 1.5 << 3.0 << 6.0 << true << 0.0 << int(kLQL) << 273.0;
    // The tangent slope 1 + 2 x DT / (alpha/beta) has no value at 0, and the whole BED becomes 0;
    // below DT, in the next row, the linear 3 x 3 = 9 Gy remains.
    QTest::newRow("above DT, alpha/beta 0")
        << 3 << 2000.0 << 1.0 << 0.0 << 6.0 << true << 0.0 << int(kLQL) << 0.0;
    QTest::newRow("below DT, alpha/beta 0")
        << 3 << 300.0 << 1.0 << 0.0 << 6.0 << true << 0.0 << int(kLQL) << 9.0;
    QTest::newRow("DT 0 is linear throughout")
        << 3 << 2000.0 << 1.0 << 3.0 << 0.0 << false << 2.0 << int(kLQL) << 120.0;
    QTest::newRow("unknown mode") << 3 << 2000.0 << 1.0 << 3.0 << 6.0 << true << 0.0 << 2 << 0.0;
}

void TestFractionatedBed::lqlBed()
{
    QFETCH(int, fractions);
    QFETCH(double, dosePerFractionCGy);
    QFETCH(double, rbe);
    QFETCH(double, abRatio);
    QFETCH(double, DT);
    QFETCH(bool, tangent);
    QFETCH(double, storedRatio);
    QFETCH(int, mode);
    QFETCH(double, expected);
    RegimenClass course = makeCourse(kSBRT, fractions, dosePerFractionCGy);
    course.RBE = rbe;
    // One course is run through both the acute and the late settings; the last argument of
    // CalcBEDSBRT decides which are read.
    for (bool acute : {true, false}) {
        (acute ? gUseTangentAcute : gUseTangentLate) = tangent;
        SetGARatio(storedRatio, acute);
        QCOMPARE_NEAR(CalcBEDSBRT(course, 0.3, abRatio, mode, DT, 1, acute), expected, 1e-12);
    }
}

void TestFractionatedBed::klvFactor_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("dosePerFractionCGy");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("rbe");
    QTest::addColumn<double>("dPower");
    QTest::addColumn<double>("tnPower");
    QTest::addColumn<double>("expected");

    // 0.001 x 30 x 200^1.538 x (40/30)^-0.169
    QTest::newRow("30 x 200 cGy over 40 days")
        << 30 << 200.0 << 40 << 1.0 << 1.538 << -0.169 << 98.85320205739794;
    QTest::newRow("RBE scales the factor")
        << 30 << 200.0 << 40 << 1.4 << 1.538 << -0.169 << 1.4 * 98.85320205739794;
    // Both the fraction count and the divisor of the days become 1: 0.001 x 200^1.538 x 40^-0.169
    // = 1.8545.
    QTest::newRow("no fractions counts as one")
        << 0 << 200.0 << 40 << 1.0 << 1.538 << -0.169 << 1.8545391026856444;
    // 0 raised to a negative power is infinite, so the factor is set to 0.
    QTest::newRow("no elapsed days, negative exponent")
        << 30 << 200.0 << 0 << 1.0 << 1.538 << -0.169 << 0.0;
    // 0^0 counts as 1, so 0.001 x 1 x 100 = 0.1 survives: zero days alone do not clear the factor.
    QTest::newRow("no elapsed days, exponent 0") << 1 << 100.0 << 0 << 1.0 << 1.0 << 0.0 << 0.1;
    // A negative base with a fractional exponent has no real value, so 0 is returned.
    QTest::newRow("negative elapsed days") << 30 << 200.0 << -5 << 1.0 << 1.538 << -0.169 << 0.0;
    QTest::newRow("no dose, negative dose exponent")
        << 30 << 0.0 << 40 << 1.0 << -1.0 << -0.169 << 0.0;
    QTest::newRow("RBE 0") << 30 << 200.0 << 40 << 0.0 << 1.538 << -0.169 << 0.0;
}

void TestFractionatedBed::klvFactor()
{
    QFETCH(int, fractions);
    QFETCH(double, dosePerFractionCGy);
    QFETCH(int, days);
    QFETCH(double, rbe);
    QFETCH(double, dPower);
    QFETCH(double, tnPower);
    QFETCH(double, expected);
    gModel = kModelKLV;
    RegimenClass course = makeCourse(kEBRT, fractions, dosePerFractionCGy);
    course.numDays = days;
    course.RBE = rbe;
    course.KLVdPower = dPower;
    course.KLVTNPower = tnPower;
    QCOMPARE_NEAR(CalcBED(course, 10), expected, 1e-12);
    QCOMPARE_NEAR(CalcBED(course, 0), expected, 1e-12); // alpha/beta is not read
    QCOMPARE_NEAR(CalcBEDSBRT(course, 0.3, 3, kLQL, 6, 1, true), expected, 1e-12);
}

void TestFractionatedBed::klvCountsPlanCourseBreak_data()
{
    QTest::addColumn<int>("courseNum");
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<int>("countedDays");

    // 40 treatment days plus the break of 7 stored in gCourse[3].
    QTest::newRow("included plan course") << 3 << true << false << 47;
    QTest::newRow("not included") << 3 << false << false << 40;
    QTest::newRow("simulation") << 3 << true << true << 40;
    QTest::newRow("course 0 never has a break") << 0 << true << false << 40;
    // An index outside the plan must not be used to read gCourse; the days are left as they are.
    QTest::newRow("index past the plan") << 8 << true << false << 40;
    QTest::newRow("index far past the plan") << (1 << 30) << true << false << 40;
    QTest::newRow("negative index") << -1 << true << false << 40;
}

void TestFractionatedBed::klvCountsPlanCourseBreak()
{
    QFETCH(int, courseNum);
    QFETCH(bool, include);
    QFETCH(bool, simulation);
    QFETCH(int, countedDays);
    gModel = kModelKLV;
    // Course 0 gets a break as well, otherwise its row would pass even if the gap were counted.
    gCourse[0].gap = 7;
    gCourse[3].gap = 7;
    RegimenClass course = makeCourse();
    course.courseNum = courseNum;
    course.include = include;
    course.simulation = simulation;
    course.numDays = 40;
    // Stating the total directly in numDays gives the same factor without a plan break being
    // involved.
    RegimenClass reference = makeCourse();
    reference.numDays = countedDays;
    QCOMPARE_NEAR(CalcBED(course, 10), CalcBED(reference, 10), 1e-12);
}

void TestFractionatedBed::unknownModelGivesZero()
{
    // Neither LQ nor KLV; both entry points must return 0 and not fall back to one of them.
    gModel = 2;
    const RegimenClass course = makeCourse();
    QCOMPARE(CalcBED(course, 10), 0.0);
    QCOMPARE(CalcBEDSBRT(course, 0.3, 10, kLQ, 20, 1, true), 0.0);
}

KALVORA_TEST(TestFractionatedBed)
#include "tst_fractionated_bed.moc"
