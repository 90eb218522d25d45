/*
 * Checks the biologically effective dose (BED) of continuous irradiation, an LDR fraction and a
 * decaying permanent implant, together with the isotope table and repair rate beneath both. Rows
 * select the model through gModel and vary one of two base courses. Both calculations are also
 * compared with closed forms taken directly with ln 2, which separates an error in the formula
 * from one in the program's constants. Because gModel is shared state, init has to run before each
 * row; the published-form tests set no model and rely on the one InitGlobals leaves.
 */
#include "CourseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include <cmath>

using namespace Module1;

namespace {

// One LDR fraction of 60 Gy: 50 cGy/h for 120 h, repair half-time 1.5 h.
RegimenClass ldrFraction()
{
    // The prescribed 6000 cGy agrees with rate times time, but the linear term of the BED comes
    // from RxFrac: the row with time 0 still expects 60 Gy.
    RegimenClass course = makeCourse(kLDR, 1, 6000);
    course.doseRate = 50;
    course.time = 120;
    course.Thalf = 1.5;
    course.isotope = kIr192;
    return course;
}

// The I-125 implant of 7 cGy/h initial dose rate, RBE 1.4.
RegimenClass iodineImplant()
{
    // RxFrac is 0 because the implant's dose follows from doseRate and the decay of the isotope,
    // not from a prescription per fraction.
    RegimenClass course = makeCourse(kPerm, 1, 0);
    course.doseRate = 7;
    course.isotope = kI125;
    course.RBE = 1.4;
    course.Thalf = 1.5;
    return course;
}

const double kLn2 = std::log(2.0);

} // namespace

class TestContinuousBed : public QObject
{
    Q_OBJECT
private slots:
    void init() { InitGlobals(); }

    void isotopeTable_data();
    void isotopeTable();
    void repairRate_data();
    void repairRate();
    void repairFactorIsSmoothNearZero();
    void ldrBed_data();
    void ldrBed();
    void ldrMatchesPublishedContinuousForm_data();
    void ldrMatchesPublishedContinuousForm();
    void implantBed_data();
    void implantBed();
    void implantMatchesPublishedClosedForm_data();
    void implantMatchesPublishedClosedForm();
    void unknownModelGivesZero();
};

void TestContinuousBed::isotopeTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("halfLifeHours");
    QTest::addColumn<double>("rbe");

    QTest::newRow("Co-60") << 60 << "Co-60" << 46109.16 << 1.0;
    QTest::newRow("Pd-103") << 103 << "Pd-103" << 408.0 << 1.9;
    QTest::newRow("I-125") << 125 << "I-125" << 1425.6 << 1.4;
    QTest::newRow("Cs-137") << 137 << "Cs-137" << 262980.0 << 1.0;
    QTest::newRow("Ir-192") << 192 << "Ir-192" << 1771.2 << 1.0;
    QTest::newRow("Au-198") << 198 << "Au-198" << 64.8 << 1.0;
    QTest::newRow("Rn-222") << 222 << "Rn-222" << 91.92 << 1.0;
    QTest::newRow("Ra-226") << 226 << "Ra-226" << 14025600.0 << 1.0;
    // A code outside the table borrows the I-125 half-life but neither its name nor its RBE of
    // 1.4, so the RBE stays neutral at 1.
    QTest::newRow("code 0 decays as I-125") << 0 << "?" << 1425.6 << 1.0;
    QTest::newRow("code 100") << 100 << "?" << 1425.6 << 1.0;
    QTest::newRow("Cs-131 is not in the table") << 131 << "?" << 1425.6 << 1.0;
}

void TestContinuousBed::isotopeTable()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(double, halfLifeHours);
    QFETCH(double, rbe);
    QCOMPARE(GetIsotopeName(code), name);
    QCOMPARE_NEAR(GetIsotopeThalf(code), halfLifeHours, 1e-12);
    QCOMPARE_NEAR(GetIsotopeLambda(code), 0.693 / halfLifeHours, 1e-12);
    QCOMPARE(GetIsotopeRBE(code), rbe);
}

void TestContinuousBed::repairRate_data()
{
    QTest::addColumn<double>("thalf");
    QTest::addColumn<double>("mu");
    QTest::newRow("1.5 h") << 1.5 << 0.462;
    QTest::newRow("0 h") << 0.0 << 0.0;
    QTest::newRow("negative") << -1.0 << 0.0;
}

void TestContinuousBed::repairRate()
{
    QFETCH(double, thalf);
    QFETCH(double, mu);
    RegimenClass course = ldrFraction();
    course.Thalf = thalf;
    QCOMPARE_NEAR(GetMu(course), mu, 1e-12);
}

// Short fractions must not lose the repair factor to cancellation (G tends to 1).
void TestContinuousBed::repairFactorIsSmoothNearZero()
{
    // At 0 and below the function returns 0, not the limit 1. That is what removes the quadratic
    // term when the time or the repair rate is 0.
    QCOMPARE(CalcLDRRepairFactor(0), 0.0);
    QCOMPARE(CalcLDRRepairFactor(-1), 0.0);
    QCOMPARE_NEAR(CalcLDRRepairFactor(1e-12), 1.0, 1e-11);
    // For small x the factor is close to 1 - x / 3; the plain formula would subtract nearly equal
    // numbers here and lose most of its digits.
    QCOMPARE_NEAR(CalcLDRRepairFactor(1e-7), 1 - 1e-7 / 3, 1e-13);
    // The two points lie just either side of 1e-3. The factor itself changes by about 7e-13
    // between them, so a jump between two ways of calculating it would exceed the tolerance.
    QCOMPARE_NEAR(CalcLDRRepairFactor(1e-3 * (1 - 1e-9)), CalcLDRRepairFactor(1e-3 * (1 + 1e-9)),
                  1e-12);
    const double x = 55.44;
    QCOMPARE_NEAR(CalcLDRRepairFactor(x), (2 / x) * (1 - (1 - std::exp(-x)) / x), 1e-14);
}

void TestContinuousBed::ldrBed_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("thalf");
    QTest::addColumn<double>("rbe");
    QTest::addColumn<double>("expected");

    // x = 0.462 x 120 = 55.44 gives a repair factor of about 0.03542, so the BED is 60 x (1 +
    // 0.03542 x 60 / 10) = 72.75 Gy.
    QTest::newRow("60 Gy at 10") << 0 << 10.0 << 120.0 << 1.5 << 1.0 << 72.75275950600626;
    QTest::newRow("60 Gy at 3") << 0 << 3.0 << 120.0 << 1.5 << 1.0 << 102.50919835335421;
    QTest::newRow("time 0: no quadratic term") << 0 << 10.0 << 0.0 << 1.5 << 1.0 << 60.0;
    // GetMu gives 0 here, so the repair factor is 0 too and the linear 60 Gy remains.
    QTest::newRow("repair half-time 0") << 0 << 10.0 << 120.0 << 0.0 << 1.0 << 60.0;
    QTest::newRow("alpha/beta 0") << 0 << 0.0 << 120.0 << 1.5 << 1.0 << 60.0;
    QTest::newRow("RBE 1.4 at alpha/beta 0") << 0 << 0.0 << 120.0 << 1.5 << 1.4 << 84.0;
    // 0.00476 x 50^1.35 x (1 - e^(-1.35 lambda 120)) / (1.35 lambda), Ir-192
    QTest::newRow("KLV, Ir-192") << 1 << 10.0 << 120.0 << 1.5 << 1.0 << 108.81949588769109;
    // In this model the dose is built from rate and time, so no time means no dose, unlike the
    // linear-quadratic row with time 0.
    QTest::newRow("KLV, time 0") << 1 << 10.0 << 0.0 << 1.5 << 1.0 << 0.0;
    QTest::newRow("KLV, RBE 0") << 1 << 10.0 << 120.0 << 1.5 << 0.0 << 0.0;
}

void TestContinuousBed::ldrBed()
{
    QFETCH(int, model);
    QFETCH(double, abRatio);
    QFETCH(double, hours);
    QFETCH(double, thalf);
    QFETCH(double, rbe);
    QFETCH(double, expected);
    gModel = model;
    RegimenClass course = ldrFraction();
    course.time = hours;
    course.Thalf = thalf;
    course.RBE = rbe;
    QCOMPARE_NEAR(CalcBEDLDR(course, abRatio), expected, 1e-12);
}

// Dale's continuous irradiation form with mu = ln 2 / 1.5 h, to the published decimals;
// the course itself, with the program's 0.693, stays within 0.01 Gy of it.
void TestContinuousBed::ldrMatchesPublishedContinuousForm_data()
{
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("published");
    QTest::newRow("alpha/beta 10") << 10.0 << 72.75;
    QTest::newRow("alpha/beta 3") << 3.0 << 102.50;
}

void TestContinuousBed::ldrMatchesPublishedContinuousForm()
{
    QFETCH(double, abRatio);
    QFETCH(double, published);
    const double closedForm = CalcContinuousBED(60, 120, kLn2 / 1.5, 1, abRatio);
    QVERIFY2(std::fabs(closedForm - published) <= 0.005, qPrintable(QString::number(closedForm)));
    const double course = CalcBEDLDR(ldrFraction(), abRatio);
    QVERIFY2(std::fabs(course - published) <= 0.01, qPrintable(QString::number(course)));
}

void TestContinuousBed::implantBed_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<int>("isotope");
    QTest::addColumn<double>("expected");

    // R0 / lambda = 0.07 x 1425.6 / 0.693 = 144 Gy
    QTest::newRow("I-125 at 10") << 0 << 10.0 << int(kI125) << 203.779524910658;
    QTest::newRow("I-125 at 3") << 0 << 3.0 << int(kI125) << 208.86508303552662;
    // Without the quadratic term the result is RBE x 144 = 201.6 Gy; at alpha/beta 10 the term
    // adds 144 x 0.07 / (0.4625 x 10) = 2.18 Gy.
    QTest::newRow("I-125 at 0") << 0 << 0.0 << int(kI125) << 201.6;
    QTest::newRow("KLV, I-125") << 1 << 10.0 << int(kI125) << 140.45849995625997;
    // The RBE comes from the course, 1.4, not from the table, which gives 1 for an unknown code.
    QTest::newRow("unknown code decays as I-125") << 0 << 10.0 << 999 << 203.779524910658;
}

void TestContinuousBed::implantBed()
{
    QFETCH(int, model);
    QFETCH(double, abRatio);
    QFETCH(int, isotope);
    QFETCH(double, expected);
    gModel = model;
    RegimenClass course = iodineImplant();
    course.isotope = isotope;
    QCOMPARE_NEAR(CalcBEDPerm(course, abRatio), expected, 1e-12);
}

// (R0 / lambda) (1 + R0 / ((mu + lambda) alpha/beta)), alpha/beta 2, repair half-time 1.5 h,
// with the published half-lives and ln 2. R0 is published to four figures, hence 5e-4.
void TestContinuousBed::implantMatchesPublishedClosedForm_data()
{
    QTest::addColumn<int>("isotope");
    QTest::addColumn<double>("r0");
    QTest::addColumn<double>("publishedHalfLifeDays");
    QTest::addColumn<double>("publishedBED");
    QTest::newRow("I-125, 145 Gy") << int(kI125) << 7.05 << 59.40 << 156.05;
    QTest::newRow("Pd-103, 125 Gy") << int(kPd103) << 21.24 << 16.991 << 153.62;
}

void TestContinuousBed::implantMatchesPublishedClosedForm()
{
    QFETCH(int, isotope);
    QFETCH(double, r0);
    QFETCH(double, publishedHalfLifeDays);
    QFETCH(double, publishedBED);
    const double lambda = kLn2 / (publishedHalfLifeDays * 24);
    // The 0.01 turns cGy/h into Gy/h. For Pd-103 the form gives about 153.57 against the published
    // 153.62, a relative difference of about 3e-4.
    QCOMPARE_NEAR(CalcDecayingSourceBED(0.01 * r0, lambda, kLn2 / 1.5, 1, 2), publishedBED, 5e-4);

    // The course, through the program's table: its 0.693 for ln 2 and 17 d for Pd-103 move
    // the result by up to 5e-4 more.
    RegimenClass course = iodineImplant();
    course.isotope = isotope;
    course.RBE = 1;
    course.doseRate = r0;
    QCOMPARE_NEAR(CalcBEDPerm(course, 2), publishedBED, 1e-3);
}

void TestContinuousBed::unknownModelGivesZero()
{
    // The rows above use models 0 and 1; for any other value both entry points must return 0 and
    // not fall back to one of them.
    gModel = -1;
    QCOMPARE(CalcBEDLDR(ldrFraction(), 10), 0.0);
    QCOMPARE(CalcBEDPerm(iodineImplant(), 10), 0.0);
}

KALVORA_TEST(TestContinuousBed)
#include "tst_continuous_bed.moc"
