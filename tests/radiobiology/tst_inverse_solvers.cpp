/*
 * Checks the solvers that turn a target BED into a dose per fraction or an implant dose rate, both
 * against worked values and against the forward formulas. The tests with fixed answers pin single
 * branches: the LQ quadratic, the straight part above DT, the KLV form and inputs without a
 * solution. solveThenRecompute runs a grid of courses through solveInto, which stores the answer
 * in the course, and then through forwardBED, which must give the target back. The model, the
 * proliferation switch and the late-tissue gamma/alpha settings are globals, so a test sets what
 * it needs before it calls a solver.
 */
#include "CourseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include <cmath>

using namespace Module1;

namespace {

// A variant of the LQ family for the SRS, HDR and SBRT solver.
struct Variant
{
    const char *name;
    qint32 mode;
    double DT; // Gy
    // True takes gamma/alpha from the tangent at DT; storedRatio counts when this is false.
    bool tangent;
    double storedRatio;
};

// Plain LQ must stay first: solveThenRecompute uses index 0 for the course types without variants
// and for the KLV rows. The LQ-L entries have a positive slope above DT, so the high targets can
// be reached; a stored ratio of 0 would cap the BED and leave them without an answer.
constexpr Variant kVariants[] = {
    {"LQ", kLQ, 6, true, 0},
    {"LQ-L tangent", kLQL, 6, true, 0},
    {"LQ-L stored 2", kLQL, 8, false, 2},
    {"LQ-L DT 0", kLQL, 0, false, 3},
};

// The prescribed dose is the treated dose times rxPct / txPct, so 2 Gy treated means 160 cGy
// prescribed at 80/100.
struct Isodose
{
    const char *name;
    double rxPct, txPct;
};

constexpr Isodose kIsodoses[] = {{"100/100", 100, 100}, {"80/100", 80, 100}, {"100/90", 100, 90}};

// The course BED of the forward formulas, for the tissue of alpha/beta abRatio.
double forwardBED(const RegimenClass &course, double abRatio, qint32 mode, double DT)
{
    switch (course.type) {
    case kEBRT:
        return CalcBED(course, abRatio);
    case kLDR:
        // CalcBEDLDR gives the BED of one fraction, so the course total needs the factor.
        return GetNumFractions(course) * CalcBEDLDR(course, abRatio);
    case kPerm:
        return CalcBEDPerm(course, abRatio);
    default:
        // The last argument, false, selects the late tissue, whose globals the tests set. Alpha
        // 0.3 and DTk 1 must match the call in solveInto, or the round trip would compare two
        // different models.
        return CalcBEDSBRT(course, 0.3, abRatio, mode, DT, 1, false);
    }
}

// Solves the course for target and stores the answer where the course editor would.
double solveInto(RegimenClass &course, double target, double correction, double abRatio,
                 qint32 mode, double DT)
{
    switch (course.type) {
    case kEBRT:
        course.RxFrac = CalcEBRTDosePerFraction(course, target, correction, abRatio);
        return course.RxFrac;
    case kLDR:
        course.RxFrac = CalcLDRDosePerFraction(course, target, correction, abRatio);
        // The rate has to fit the new dose over the same time before the forward formula runs.
        // RxFrac is stored first because GetDosePerFraction works from the course.
        course.doseRate = GetDosePerFraction(course) / course.time;
        return course.RxFrac;
    case kPerm:
        // An implant is solved for its dose rate, so RxFrac stays as it was.
        course.doseRate = CalcPermDoseRate(course, target, correction, abRatio);
        return course.doseRate;
    default:
        course.RxFrac
            = CalcSBRTDosePerFraction(course, target, correction, 0.3, abRatio, mode, DT, 1, false);
        return course.RxFrac;
    }
}

const char *typeName(qint32 type)
{
    // Indexed by the type value, so the order must follow the numbering of the type constants. A
    // value outside 0 to 5 gives "?".
    static const char *const names[] = {"EBRT", "SRS", "HDR", "LDR", "Perm", "SBRT"};
    return type >= 0 && type < 6 ? names[type] : "?";
}

RegimenClass solverCourse(qint32 type, qint32 fractions)
{
    RegimenClass course = makeCourse(type, fractions, 0);
    // The days, time, half-time and RBE get nonzero values, because some solver has no answer when
    // one of them is 0. outsideTheModelGivesZero clears one at a time, so a result of 0 can be
    // traced to that field. Three fractions give 5 x 3 + 3 = 18 days.
    course.numDays = 5 * fractions + 3;
    course.time = 48;
    course.Thalf = 1.5;
    course.isotope = type == kPerm ? kPd103 : kIr192;
    course.RBE = type == kPerm ? 1.9 : 1.0;
    return course;
}

} // namespace

class TestInverseSolvers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, so a global set by one row cannot reach the next.
    void init() { InitGlobals(); }

    void ebrt_data();
    void ebrt();
    void klvEbrtReachesTarget();
    void lqlAboveAndBelowDT_data();
    void lqlAboveAndBelowDT();
    void lqlTreatedDoseDecidesTheBranch();
    void ldrKlvSharesTargetAmongFractions();
    void implantDoseRate_data();
    void implantDoseRate();
    void outsideTheModelGivesZero_data();
    void outsideTheModelGivesZero();
    void solveThenRecompute_data();
    void solveThenRecompute();
};

void TestInverseSolvers::ebrt_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("correction");
    QTest::addColumn<bool>("inclProlif");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("rxPct");
    QTest::addColumn<double>("expected");

    // 30 x 2 x (1 + 2 / 10) = 72, so the answer is 2 Gy, or 200 cGy.
    QTest::newRow("72 Gy at 10") << 72.0 << 0.0 << false << 10.0 << 100.0 << 200.0;
    // The treated dose is still 2 Gy; the prescription is 80 % of it.
    QTest::newRow("80 % isodose") << 72.0 << 0.0 << false << 10.0 << 80.0 << 160.0;
    QTest::newRow("negative target") << -72.0 << 0.0 << false << 10.0 << 100.0 << 0.0;
    QTest::newRow("alpha/beta 0") << 72.0 << 0.0 << false << 0.0 << 100.0 << 0.0;
    // 30 d (1 + d / 10) = 77.544
    QTest::newRow("with the correction")
        << 72.0 << 5.544 << true << 10.0 << 100.0 << 213.07783586365946;
    QTest::newRow("correction while off") << 72.0 << 5.544 << false << 10.0 << 100.0 << 200.0;
}

void TestInverseSolvers::ebrt()
{
    QFETCH(double, target);
    QFETCH(double, correction);
    QFETCH(bool, inclProlif);
    QFETCH(double, abRatio);
    QFETCH(double, rxPct);
    QFETCH(double, expected);
    gInclProlif = inclProlif;
    RegimenClass course = makeCourse();
    course.doseRxPct = rxPct;
    QCOMPARE_NEAR(CalcEBRTDosePerFraction(course, target, correction, abRatio), expected, 1e-12);
}

void TestInverseSolvers::klvEbrtReachesTarget()
{
    gModel = kModelKLV;
    gInclProlif = true; // the KLV form ignores the correction
    RegimenClass course = makeCourse();
    course.numDays = 40;
    QCOMPARE_NEAR(CalcEBRTDosePerFraction(course, 98.85320205739794, 50, 10), 200.0, 1e-12);
    // The SBRT solver must take the KLV path as well. It gets mode kLQL and alpha 0 here and still
    // has to return the EBRT answer, so neither may enter the KLV result.
    QCOMPARE_NEAR(CalcSBRTDosePerFraction(course, 98.85320205739794, 50, 0, 10, kLQL, 6, 1, true),
                  200.0, 1e-12);
}

void TestInverseSolvers::lqlAboveAndBelowDT_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("DT");
    QTest::addColumn<bool>("tangent");
    QTest::addColumn<double>("storedRatio");
    QTest::addColumn<double>("expected");
    // At DT a fraction gives 6 (1 + 6 / 3) = 18, and the tangent slope is 1 + 2 x 6 / 3 = 5. The
    // target asks for 264 / 3 = 88 per fraction, so d = 6 + (88 - 18) / 5 = 20 Gy.
    QTest::newRow("above DT") << 264.0 << 6.0 << true << 0.0 << 2000.0;
    // 18 / 3 = 6 per fraction is less than the 18 reached at DT, so the root of d (1 + d / 3) = 6
    // applies, which is 3 Gy.
    QTest::newRow("below DT falls back to LQ") << 18.0 << 6.0 << true << 0.0 << 300.0;
    // Both branches meet at 18 per fraction, so either one must answer 6 Gy.
    QTest::newRow("at DT") << 54.0 << 6.0 << true << 0.0 << 600.0;
    // Flat above DT: the plateau 3 x 6 x 3 = 54 Gy is the most it can give.
    QTest::newRow("gamma/alpha 0, below the plateau") << 18.0 << 6.0 << false << 0.0 << 300.0;
    QTest::newRow("gamma/alpha 0, above the plateau") << 264.0 << 6.0 << false << 0.0 << 0.0;
    // Linear from 0: 3 x 2 x d = 120.
    QTest::newRow("DT 0") << 120.0 << 0.0 << false << 2.0 << 2000.0;
}

void TestInverseSolvers::lqlAboveAndBelowDT()
{
    QFETCH(double, target);
    QFETCH(double, DT);
    QFETCH(bool, tangent);
    QFETCH(double, storedRatio);
    QFETCH(double, expected);
    // The late globals are set because the call below passes false for the tissue.
    gUseTangentLate = tangent;
    gGARatioLate = storedRatio;
    const RegimenClass course = makeCourse(kSBRT, 3, 0);
    QCOMPARE_NEAR(CalcSBRTDosePerFraction(course, target, 0, 0.3, 3, kLQL, DT, 1, false), expected,
                  1e-12);
}

// Under an isodose conversion the prescribed and treated doses differ; the branch must follow
// the treated dose, as the forward formula does, or the answer misses the target.
void TestInverseSolvers::lqlTreatedDoseDecidesTheBranch()
{
    RegimenClass course = makeCourse(kSBRT, 3, 0);
    course.doseRxPct = 100;
    course.doseTxPct = 50; // prescribed = 2 x treated
    // LQ-L would give 3.6 Gy treated (7.2 Gy prescribed, above DT); the treated dose lies
    // below DT, so the LQ root 3 Gy treated, 600 cGy prescribed, is the answer.
    const double rx = CalcSBRTDosePerFraction(course, 18, 0, 0.3, 3, kLQL, 6, 1, false);
    QCOMPARE_NEAR(rx, 600.0, 1e-12);
    // Putting the answer back into the forward formula shows that both directions chose the same
    // branch.
    course.RxFrac = rx;
    QCOMPARE_NEAR(CalcBEDSBRT(course, 0.3, 3, kLQL, 6, 1, false), 18.0, 1e-12);

    // The opposite case: the treated dose is above DT while the prescribed one is below it, so a
    // branch on the prescribed dose would wrongly pick LQ.
    course.doseRxPct = 80;
    course.doseTxPct = 100; // prescribed = 0.8 x treated
    // BED 3 (18 + 5 x 0.5) = 61.5 needs 6.5 Gy treated, just above DT (5.2 Gy prescribed).
    course.RxFrac = CalcSBRTDosePerFraction(course, 61.5, 0, 0.3, 3, kLQL, 6, 1, false);
    QCOMPARE_NEAR(course.RxFrac, 520.0, 1e-12);
    QCOMPARE_NEAR(CalcBEDSBRT(course, 0.3, 3, kLQL, 6, 1, false), 61.5, 1e-12);
}

void TestInverseSolvers::ldrKlvSharesTargetAmongFractions()
{
    gModel = kModelKLV;
    RegimenClass course = solverCourse(kLDR, 2);
    const double rx = CalcLDRDosePerFraction(course, 150, 0, 10);
    QVERIFY(rx > 0);
    course.RxFrac = rx;
    course.doseRate = GetDosePerFraction(course) / course.time;
    // The two fractions must carry 75 Gy each. A solver that gave the whole target to one fraction
    // would come back with 300 here.
    QCOMPARE_NEAR(2 * CalcBEDLDR(course, 10), 150.0, 1e-12);
}

void TestInverseSolvers::implantDoseRate_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("expected");
    QTest::newRow("I-125 at 10") << 0 << 203.779524910658 << 7.0;
    QTest::newRow("KLV, I-125") << 1 << 140.45849995625997 << 7.0;
    QTest::newRow("target 0") << 0 << 0.0 << 0.0;
    QTest::newRow("KLV, target 0") << 1 << 0.0 << 0.0;
}

void TestInverseSolvers::implantDoseRate()
{
    QFETCH(int, model);
    QFETCH(double, target);
    QFETCH(double, expected);
    gModel = model;
    RegimenClass course = makeCourse(kPerm, 1, 0);
    course.isotope = kI125;
    course.RBE = 1.4;
    course.Thalf = 1.5;
    course.doseRxPct = 80; // no isodose conversion for the dose rate
    QCOMPARE_NEAR(CalcPermDoseRate(course, target, 0, 10), expected, 1e-12);
}

// Every entry where a solver would divide by zero or has no solution gives 0, never NaN.
void TestInverseSolvers::outsideTheModelGivesZero_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("target");

    // Four types cover the four solvers, as SRS and HDR go through the SBRT one.
    const QList<int> types = {kEBRT, kSBRT, kLDR, kPerm};
    for (int type : types) {
        const char *t = typeName(type);
        QTest::addRow("%s, unknown model", t) << 2 << type << "" << 50.0;
        QTest::addRow("%s, KLV, RBE 0", t) << 1 << type << "rbe0" << 50.0;
        QTest::addRow("%s, target 0", t) << 0 << type << "" << 0.0;
        QTest::addRow("%s, KLV, target 0", t) << 1 << type << "" << 0.0;
        QTest::addRow("%s, alpha/beta 0", t) << 0 << type << "ab0" << 50.0;
        // The implant solver returns a dose rate without isodose conversion, and the course is not
        // split into fractions, so these rows do not apply to it.
        if (type != kPerm) {
            QTest::addRow("%s, no fractions", t) << 0 << type << "n0" << 50.0;
            if (type != kEBRT) // the KLV EBRT form counts no fractions as one
                QTest::addRow("%s, KLV, no fractions", t) << 1 << type << "n0" << 50.0;
            QTest::addRow("%s, tissue isodose 0", t) << 0 << type << "tx0" << 50.0;
        }
    }
    QTest::newRow("EBRT, KLV, no elapsed days") << 1 << int(kEBRT) << "days0" << 50.0;
    QTest::newRow("EBRT, KLV, dose exponent 0") << 1 << int(kEBRT) << "dpower0" << 50.0;
    QTest::newRow("LDR, KLV, time 0") << 1 << int(kLDR) << "time0" << 50.0;
    QTest::newRow("LDR, repair half-time 0") << 0 << int(kLDR) << "thalf0" << 50.0;
    // With a ratio of 0 a fraction stops at 6 (1 + 6 / 10) = 9.6, so three of them give at most
    // 28.8, far below 500.
    QTest::newRow("SBRT, gamma/alpha 0 above the plateau") << 0 << int(kSBRT) << "ga0" << 500.0;
}

void TestInverseSolvers::outsideTheModelGivesZero()
{
    QFETCH(int, model);
    QFETCH(int, type);
    QFETCH(QString, change);
    QFETCH(double, target);
    gModel = model;
    RegimenClass course = solverCourse(type, 3);
    double ab = 10;
    if (change == "rbe0")
        course.RBE = 0;
    else if (change == "ab0")
        ab = 0;
    else if (change == "n0")
        course.numFractions = 0;
    else if (change == "tx0")
        course.doseTxPct = 0;
    else if (change == "days0")
        course.numDays = 0;
    else if (change == "dpower0")
        course.KLVdPower = 0;
    else if (change == "time0")
        course.time = 0;
    else if (change == "thalf0")
        course.Thalf = 0;
    // The plateau row alone turns the tangent off; with it on, the stored ratio of 0 below is not
    // used.
    gUseTangentLate = change != "ga0";
    gGARatioLate = 0;
    // Starts at a value that no row expects, so the 0 checked below must come from the solver.
    double result = -1;
    switch (type) {
    case kEBRT:
        result = CalcEBRTDosePerFraction(course, target, 0, ab);
        break;
    case kLDR:
        result = CalcLDRDosePerFraction(course, target, 0, ab);
        break;
    case kPerm:
        result = CalcPermDoseRate(course, target, 0, ab);
        break;
    default:
        result = CalcSBRTDosePerFraction(course, target, 0, 0.3, ab, kLQL, 6, 1, false);
    }
    // Against an expected 0.0 the fuzzy comparison of Qt accepts nothing but zero itself, so a
    // tiny remainder or NaN fails.
    QCOMPARE(result, 0.0);
}

// Builds 1612 rows. A pair of variant and isodose gives 3 x 2 x 6 = 36 LQ rows, and the first
// variant adds four KLV rows per isodose. SBRT, for example, gets 4 x 3 x 36 + 3 x 4 = 444.
void TestInverseSolvers::solveThenRecompute_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("isodose");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("correction"); // with gInclProlif on; -1 leaves it off
    QTest::addColumn<double>("target");

    const double lqTargets[] = {0.5, 10, 45, 72, 150, 400};
    const double klvTargets[] = {5, 40, 98.85, 250};
    const double abRatios[] = {1.5, 3, 10};
    const double corrections[] = {-1, 4};
    const qint32 types[] = {kEBRT, kSRS, kHDR, kSBRT, kLDR, kPerm};
    for (qint32 type : types) {
        const bool variants = type == kSRS || type == kHDR || type == kSBRT;
        const int fractions = type == kPerm ? 1 : type == kLDR ? 2 : variants ? 3 : 30;
        const QString t = QString::fromLatin1(typeName(type));
        const int variantCount = variants ? int(std::size(kVariants)) : 1;
        const int isodoseCount = type == kPerm ? 1 : int(std::size(kIsodoses));
        for (int v = 0; v < variantCount; ++v) {
            for (int i = 0; i < isodoseCount; ++i) {
                const QString where
                    = QStringLiteral("%1 %2 %3")
                          .arg(t, variants ? kVariants[v].name : "LQ", kIsodoses[i].name);
                for (double ab : abRatios) {
                    for (double c : corrections) {
                        for (double target : lqTargets) {
                            QTest::addRow("%s, a/b %g, corr %g, BED %g", qPrintable(where), ab, c,
                                          target)
                                << 0 << int(type) << fractions << v << i << ab << c << target;
                        }
                    }
                }
                // The KLV rows carry a correction of 4 that must have no effect on the dose, so
                // their expected BED is the bare target.
                if (v == 0) {
                    for (double target : klvTargets)
                        QTest::addRow("%s, KLV %g", qPrintable(where), target)
                            << 1 << int(type) << fractions << v << i << 10.0 << 4.0 << target;
                }
            }
        }
    }
}

void TestInverseSolvers::solveThenRecompute()
{
    QFETCH(int, model);
    QFETCH(int, type);
    QFETCH(int, fractions);
    QFETCH(int, variant);
    QFETCH(int, isodose);
    QFETCH(double, abRatio);
    QFETCH(double, correction);
    QFETCH(double, target);
    gModel = model;
    gInclProlif = correction >= 0;
    const Variant &v = kVariants[variant];
    gUseTangentLate = v.tangent;
    gGARatioLate = v.storedRatio;
    RegimenClass course = solverCourse(type, fractions);
    course.doseRxPct = kIsodoses[isodose].rxPct;
    course.doseTxPct = kIsodoses[isodose].txPct;
    const double c = correction >= 0 ? correction : 0;

    const double answer = solveInto(course, target, c, abRatio, v.mode, v.DT);
    // The targets in the grid are positive and within reach of their variant, so 0, the solvers'
    // answer for no solution, is a failure here.
    QVERIFY2(std::isfinite(answer) && answer > 0, qPrintable(QString::number(answer)));
    // Under the LQ family with corrections on, the course must reach target + correction
    // before the correction is taken off again.
    const double reached = forwardBED(course, abRatio, v.mode, v.DT);
    // With target 72 and correction 4 an LQ course must reach 76; under KLV, or with the switch
    // off, it must reach 72.
    const double expected = model == kModelLQ && gInclProlif ? target + c : target;
    QCOMPARE_NEAR(reached, expected, 1e-9);
}

KALVORA_TEST(TestInverseSolvers)
#include "tst_inverse_solvers.moc"
