/*
 * Checks the curves of BED and dose against the number of fractions, by working their points out
 * again from the LQ and LQ-L formulas or from the solvers. The inputs are global plan values: a
 * test changes them, asks for a set of curves and reads the result. The expected numbers rest on
 * the plan that resetPlan leaves, 30 fractions of 200 cGy with totals of 72 Gy acute and 100 Gy
 * late. The last tests cover treatment days kept between calls: they build curves, change one
 * input of the schedule, build again and compare with days counted afresh.
 */
#include "PlotFixtures.h"

#include "common/HolidayEntries.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "plots/core/FractionCurves.h"
#include "plots/core/PlotCourses.h"
#include "scheduling/TreatmentDays.h"

using namespace PlotCore;

// Qt Test calls these slots by name. One with a _data partner runs once for each row of that
// table, and QFETCH finds a column by its text, so a renamed column must change in both places.
class TestFractionCurves : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each row but after the table was filled, so the _data slots hold plain numbers
    // and do not read the plan.
    void init() { PlotFixtures::resetPlan(); }
    void routing_data();
    void routing();
    void plottedFractions_data();
    void plottedFractions();
    void autoTop_data();
    void autoTop();
    void singleCoursesReachThePlanTotals_data();
    void singleCoursesReachThePlanTotals();
    void singleCoursesOfAnImplantAreExternalBeam();
    void bedFamilyReachesEveryLevel();
    void constantDosePerFraction_data();
    void constantDosePerFraction();
    void constantDoseUsesTheTreatedDose();
    void constantTotalDose_data();
    void constantTotalDose();
    void constantEffects_data();
    void constantEffects();
    void constantEffectsReducedDose();
    void lqAgainstLqlMatchesTheSolvers();
    void curvesChangeNoPlanCourse();
    void keptDaysFollowWhatTheyComeFrom_data();
    void keptDaysFollowWhatTheyComeFrom();
};

// The flag tells whether a type keeps the linear part above DT when LQ-L is asked for. The false
// rows fall back to plain LQ, among them 17, which is no known type.
void TestFractionCurves::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("linearAboveDT");
    QTest::newRow("EBRT stays LQ under LQ-L") << int(kEBRT) << false;
    QTest::newRow("SRS") << int(kSRS) << true;
    QTest::newRow("HDR") << int(kHDR) << true;
    QTest::newRow("LDR fractionated LQ") << int(kLDR) << false;
    QTest::newRow("permanent implant fractionated LQ") << int(kPerm) << false;
    QTest::newRow("SBRT") << int(kSBRT) << true;
    QTest::newRow("unknown type") << 17 << false;
}

// 3 fractions of 15 Gy with alpha/beta 10, DT 8 Gy, gamma/alpha 1 x (2 x 8 / 10 + 1) = 2.6.
void TestFractionCurves::routing()
{
    QFETCH(int, type);
    QFETCH(bool, linearAboveDT);
    RegimenClass course;
    course.Init(0);
    course.type = type;
    course.numFractions = 3;
    course.RxFrac = 1500;
    course.totalDose = 4500;
    // 15 Gy lies well above the DT of 8, so the two formulas part clearly: LQ gives 3 x 15 x 2.5 =
    // 112.5 Gy and LQ-L gives 3 x (14.4 + 18.2) = 97.8 Gy.
    const double lq = 3 * 15 * (1 + 15 / 10.0);
    const double lql = 3 * (8 * (1 + 8 / 10.0) + 2.6 * (15 - 8));
    const double bed = CalcPlotBED(course, 0.3, 10, kLQL, 8, 1, true);
    QCOMPARE_NEAR(bed, linearAboveDT ? lql : lq, 1e-9);
    // Tripling the second argument must not move the result for this course.
    QCOMPARE_NEAR(CalcPlotBED(course, 0.9, 10, kLQL, 8, 1, true), bed, 1e-12);
    // The inverse gives back 15 Gy for the target of its own formula.
    const double dpf = CalcPlotDpF(course, bed, 0, 0.3, 10, kLQL, 8, 1, true);
    QCOMPARE_NEAR(dpf, 1500, 1e-9);
    // A target of 0 has to come back as a dose of 0, not as some other root of the formula.
    QCOMPARE(CalcPlotDpF(course, 0, 0, 0.3, 10, kLQL, 8, 1, true), 0.0);
}

// A curve has no point below one fraction, so -5 to 3 leaves 1, 2 and 3. A range that ends before
// 1 or runs backwards gives an empty list, and a huge one is held to kMaxCurvePoints.
void TestFractionCurves::plottedFractions_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("start");
    QTest::newRow("defaults start at 1") << 0 << 50 << 50 << 1.0;
    QTest::newRow("negative first") << -5 << 3 << 3 << 1.0;
    QTest::newRow("one fraction") << 0 << 1 << 1 << 1.0;
    QTest::newRow("no positive fraction") << -10 << 0 << 0 << 0.0;
    QTest::newRow("reversed range") << 20 << 10 << 0 << 0.0;
    QTest::newRow("absurd range is cut") << 1 << 2000000000 << kMaxCurvePoints << 1.0;
}

void TestFractionCurves::plottedFractions()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, count);
    QFETCH(double, start);
    Module1::gPlotFirstX = first;
    Module1::gPlotLastX = last;
    const QVector<double> n = PlotCore::plottedFractions();
    QCOMPARE(n.size(), count);
    // first() needs a list with something in it, so the rows without points end at the size check.
    if (count > 0)
        QCOMPARE(n.first(), start);
}

// The top is the next multiple of 100 strictly above the largest value, so 237.4 and 200.0 both
// give 300. A zero, negative or non-finite value falls back to 100, which keeps some height on the
// axis.
void TestFractionCurves::autoTop_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("top");
    QTest::newRow("237.4") << 237.4 << 300.0;
    QTest::newRow("exact multiple gets head room") << 200.0 << 300.0;
    QTest::newRow("99.9") << 99.9 << 100.0;
    QTest::newRow("all zero") << 0.0 << 100.0;
    QTest::newRow("no point") << -1.0 << 100.0;
    QTest::newRow("not a number") << qQNaN() << 100.0;
    QTest::newRow("infinite") << qInf() << 100.0;
}

void TestFractionCurves::autoTop()
{
    QFETCH(double, largest);
    QFETCH(double, top);
    QCOMPARE(autoTopValue(largest), top);
}

void TestFractionCurves::singleCoursesReachThePlanTotals_data()
{
    QTest::addColumn<int>("fractions");
    QTest::newRow("1") << 1;
    QTest::newRow("5") << 5;
    QTest::newRow("30, the plan itself") << 30;
    QTest::newRow("50") << 50;
}

void TestFractionCurves::singleCoursesReachThePlanTotals()
{
    QFETCH(int, fractions);
    const TwoCurves c = singleCourseCurves();
    QCOMPARE(c.fractions.size(), 50);
    // Points start at 1 fraction and go up by one, so n fractions are at index n - 1.
    const int i = fractions - 1;
    QCOMPARE(c.fractions[i], double(fractions));
    // Independent check: the forward LQ formula at the plotted dose gives the plan's total.
    const auto bed = [&](double dCGy, double ab) {
        // The curves hold cGy, while the formula and the totals 72 and 100 are in Gy.
        const double d = dCGy / 100;
        return fractions * d * (1 + d / ab);
    };
    QCOMPARE_NEAR(bed(c.first[i], 10), 72, 1e-9);
    QCOMPARE_NEAR(bed(c.second[i], 3), 100, 1e-9);
    // And the inverse solver on a course of that many fractions.
    RegimenClass course = Module1::gCourse[0];
    // course is a copy, so the new count does not reach the plan.
    course.numFractions = fractions;
    QCOMPARE_NEAR(c.first[i], Module1::CalcEBRTDosePerFraction(course, 72, 0, 10), 1e-12);
    // 30 x 2 x (1 + 2 / 10) = 72 and 30 x 2 x (1 + 2 / 3) = 100, so at the plan's own count both
    // curves must pass through 200 cGy.
    if (fractions == 30) {
        QCOMPARE_NEAR(c.first[i], 200, 1e-9);
        QCOMPARE_NEAR(c.second[i], 200, 1e-9);
    }
    // The dose needed for a fixed total falls as fractions are added, so the maximum is at one
    // fraction: about 2229 cGy for 72 Gy acute against about 1589 cGy for 100 Gy late.
    QCOMPARE_NEAR(c.largest(), std::max(c.first[0], c.second[0]), 1e-12);
}

void TestFractionCurves::singleCoursesOfAnImplantAreExternalBeam()
{
    // Only the type differs between the two runs, so a difference in the curves would mean that
    // the implant type reached the calculation.
    Module1::gCourse[0].type = kPerm;
    QCOMPARE(workingCourse().type, qint32(kEBRT));
    const TwoCurves implant = singleCourseCurves();
    Module1::gCourse[0].type = kEBRT;
    const TwoCurves beam = singleCourseCurves();
    QCOMPARE(implant.first, beam.first);
    QCOMPARE(implant.second, beam.second);
}

// Curve k belongs to a BED of 20 x (k + 1) Gy, so dose[0] is for 20 Gy and dose[9] for 200 Gy.
// Each dose is put back into the LQ formula and must return its level.
void TestFractionCurves::bedFamilyReachesEveryLevel()
{
    // Selects the late tissue, whose alpha/beta of 3 is used in the check below.
    Module1::gAcuteEffects = false;
    const BedFamilyCurves c = bedFamilyCurves();
    QCOMPARE(c.fractions.size(), 50);
    double largest = 0;
    for (int k = 0; k < BedFamilyCurves::kCurves; ++k) {
        QCOMPARE(c.dose[k].size(), 50);
        for (int i = 0; i < c.fractions.size(); ++i) {
            const double d = c.dose[k][i] / 100;
            QCOMPARE_NEAR(c.fractions[i] * d * (1 + d / 3), 20.0 * (k + 1), 1e-9);
            largest = std::max(largest, c.dose[k][i]);
        }
    }
    QCOMPARE(c.largest, largest);
    // 200 Gy in one fraction of late tissue (alpha/beta 3): d^2/3 + d = 200.
    QCOMPARE_NEAR(c.dose[9][0], 100 * (3 / 2.0) * (-1 + std::sqrt(1 + 4 * 200 / 3.0)), 1e-9);
}

// With 2 Gy held for each fraction, BED grows in proportion to the count: 2.4 Gy acute and 3.33 Gy
// late a fraction, hence 72 and 100 at 30.
void TestFractionCurves::constantDosePerFraction_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("acute");
    QTest::addColumn<double>("late");
    QTest::newRow("1") << 1 << 2.4 << 2 * (1 + 2 / 3.0);
    QTest::newRow("30") << 30 << 72.0 << 100.0;
    QTest::newRow("50") << 50 << 120.0 << 50 * 2 * (1 + 2 / 3.0);
}

void TestFractionCurves::constantDosePerFraction()
{
    QFETCH(int, fractions);
    QFETCH(double, acute);
    QFETCH(double, late);
    const ConstantCurves c = constantDosePerFractionCurves();
    QCOMPARE(c.fixed, 200.0);
    QCOMPARE(c.fractions.size(), 50);
    QCOMPARE_NEAR(c.first[fractions - 1], acute, 1e-9);
    QCOMPARE_NEAR(c.second[fractions - 1], late, 1e-9);
    // The highest value is late at 50 fractions, 166.67 Gy, which goes up to 200.
    QCOMPARE(autoTopValue(c.largest()), 200.0);
}

void TestFractionCurves::constantDoseUsesTheTreatedDose()
{
    // Prescribing to 80 percent raises the dose used to 200 / 0.8 = 250 cGy, so one fraction gives
    // 2.5 x 1.25 = 3.125 Gy acute.
    Module1::gCourse[0].doseRxPct = 80;
    const ConstantCurves c = constantDosePerFractionCurves();
    QCOMPARE_NEAR(c.fixed, 250, 1e-12);
    QCOMPARE_NEAR(c.first[0], 2.5 * (1 + 0.25), 1e-9);
}

// 60 Gy is split over the fractions. One fraction gives 60 x (1 + 60 / 10) = 420 acute and 60 x (1
// + 60 / 3) = 1260 late; 50 fractions of 1.2 Gy give 67.2 and 84.
void TestFractionCurves::constantTotalDose_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("acute");
    QTest::addColumn<double>("late");
    QTest::newRow("1") << 1 << 420.0 << 1260.0;
    QTest::newRow("30") << 30 << 72.0 << 100.0;
    QTest::newRow("50") << 50 << 67.2 << 84.0;
}

void TestFractionCurves::constantTotalDose()
{
    QFETCH(int, fractions);
    QFETCH(double, acute);
    QFETCH(double, late);
    const ConstantCurves c = constantTotalDoseCurves();
    QCOMPARE(c.fixed, 6000.0);
    QCOMPARE_NEAR(c.first[fractions - 1], acute, 1e-9);
    QCOMPARE_NEAR(c.second[fractions - 1], late, 1e-9);
    QCOMPARE(autoTopValue(c.largest()), 1300.0);
}

// Each dose is solved for one tissue's total and then applied to the other tissue. At 20 fractions
// 72 Gy acute needs d + d^2 / 10 = 3.6, so d is 2.8102 Gy, which gives 108.86 Gy late. That row
// has a wider tolerance because its numbers are rounded, and -1 marks columns that are not
// compared.
void TestFractionCurves::constantEffects_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("acuteHold");
    QTest::addColumn<double>("lateAtAcuteHold");
    QTest::addColumn<double>("lateHold");
    QTest::addColumn<double>("acuteAtLateHold");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("30, the plan") << 30 << 200.0 << 100.0 << 200.0 << 72.0 << 1e-9;
    QTest::newRow("20") << 20 << 281.02 << 108.86 << 265.33 << 67.15 << 1e-4;
    QTest::newRow("5") << 5 << 800.0 << 5 * 8 * (1 + 8 / 3.0) << -1.0 << -1.0 << 1e-9;
}

void TestFractionCurves::constantEffects()
{
    QFETCH(int, fractions);
    QFETCH(double, acuteHold);
    QFETCH(double, lateAtAcuteHold);
    QFETCH(double, lateHold);
    QFETCH(double, acuteAtLateHold);
    QFETCH(double, tolerance);
    const ConstantEffectsCurves c = constantEffectsCurves();
    const int i = fractions - 1;
    QCOMPARE(c.fractions.size(), 50);
    QCOMPARE_NEAR(c.acuteHoldDose[i], acuteHold, tolerance);
    QCOMPARE_NEAR(c.lateAtAcuteHold[i], lateAtAcuteHold, tolerance);
    if (lateHold > 0) {
        QCOMPARE_NEAR(c.lateHoldDose[i], lateHold, tolerance);
        QCOMPARE_NEAR(c.acuteAtLateHold[i], acuteAtLateHold, tolerance);
    }
    // The factor 1 puts the reduced-dose curves on the main ones.
    QCOMPARE_NEAR(c.lateReduced[i], c.lateAtAcuteHold[i], 1e-12);
    QCOMPARE_NEAR(c.acuteReduced[i], c.acuteAtLateHold[i], 1e-12);
    // largest() covers the effects in Gy but not the hold doses in cGy: at one fraction the acute
    // hold dose is about 2229 cGy, yet the largest value is the late effect of 187.98 Gy.
    QCOMPARE_NEAR(c.largest(), c.lateAtAcuteHold[0], 1e-12);
    QCOMPARE_NEAR(c.lateAtAcuteHold[0], 187.98, 1e-4);
    QCOMPARE(autoTopValue(c.largest()), 200.0);
}

void TestFractionCurves::constantEffectsReducedDose()
{
    // The factor scales the dose per fraction before the effect is taken. At 30 fractions 2 Gy
    // becomes 1.6 Gy, and the acute effect is 30 x 1.6 x 1.16 = 55.68 Gy.
    Module1::gPlotLateFactor = 0.8;
    ConstantEffectsCurves c = constantEffectsCurves();
    QCOMPARE_NEAR(c.lateReduced[29], 30 * 1.6 * (1 + 1.6 / 3), 1e-9); // 73.6
    QCOMPARE_NEAR(c.acuteReduced[29], 55.68, 1e-9);
    // At one fraction 22.29 Gy becomes about 33.44 Gy with a late effect of about 406 Gy, so the
    // top is 500 where the main curves alone would need 200.
    Module1::gPlotLateFactor = 1.5;
    c = constantEffectsCurves();
    // The reduced-dose curves count for the range although they may not be drawn.
    QCOMPARE(autoTopValue(c.largest()), 500.0);
}

void TestFractionCurves::lqAgainstLqlMatchesTheSolvers()
{
    RegimenClass &plan = Module1::gCourse[0];
    plan.type = kSBRT;
    Module1::gLQModeAcute = kLQL;
    Module1::gAcuteBED = 150;
    const TwoCurves c = lqAgainstLqlCurves();
    QCOMPARE(c.fractions.size(), 50);
    bool differs = false;
    for (int i = 0; i < c.fractions.size(); ++i) {
        // A fresh working course for each count keeps one point from depending on the point before
        // it.
        RegimenClass course = workingCourse();
        setFractions(course, qint32(c.fractions[i]));
        const Tissue t = tissue(true);
        QCOMPARE_NEAR(c.first[i],
                      Module1::CalcSBRTDosePerFraction(course, 150, course.AcutePC, course.Alpha,
                                                       t.abRatio, t.lqMode, t.DT, t.DTk, true),
                      1e-12);
        QCOMPARE_NEAR(c.second[i], Module1::CalcEBRTDosePerFraction(course, 150, 0, 10), 1e-12);
        // More than 1 cGy apart at one count is enough. Without this the loop would also pass if
        // no dose went above DT.
        differs = differs || std::fabs(c.first[i] - c.second[i]) > 1;
    }
    QVERIFY2(differs, "LQ-L above DT never departs from LQ");
    // Under plain LQ the two curves coincide.
    Module1::gLQModeAcute = kLQ;
    const TwoCurves same = lqAgainstLqlCurves();
    for (int i = 0; i < same.fractions.size(); ++i)
        QCOMPARE_NEAR(same.first[i], same.second[i], 1e-12);
}

void TestFractionCurves::curvesChangeNoPlanCourse()
{
    Module1::gInclProlif = true;
    // before must be a copy taken ahead of the calls, while after may refer to the live course;
    // two references would compare the course with itself.
    const RegimenClass before = Module1::gCourse[0];
    singleCourseCurves();
    bedFamilyCurves();
    constantDosePerFractionCurves();
    constantTotalDoseCurves();
    constantEffectsCurves();
    lqAgainstLqlCurves();
    const RegimenClass &after = Module1::gCourse[0];
    QCOMPARE(after.numFractions, before.numFractions);
    QCOMPARE(after.RxFrac, before.RxFrac);
    QCOMPARE(after.totalDose, before.totalDose);
    QCOMPARE(after.numDays, before.numDays);
    QCOMPARE(after.AcutePC, before.AcutePC);
    QCOMPARE(after.LateRC, before.LateRC);
    QCOMPARE(after.type, before.type);
    QCOMPARE(Module1::gAcuteBED, 72.0);
}

namespace {

// Each value stands for one edit made by change(). kNoChange is the control, for which the curves
// need not move.
enum DaysChange {
    kNoChange,
    kStart,
    kDaysAWeek,
    kTwiceADay,
    kClosedWeekday,
    kHolidayRule,
    kSkipDay,
    kHolidaysIgnored,
    kGap,
    kRepopulationRate,
    kKickoff,
    kPotentialDoubling,
    kLateRepairRate,
    kLateRepairOff,
    kOtherCourseStart,
    kOtherCourseLeftOut,
};

// Repopulation and late repair on, and a later course the late repair counts to: every
// correction of the curves is above 0.
void scheduleWithCorrections()
{
    Module1::gInclProlif = true;
    Module1::gGenericProlif = true;
    RegimenClass &c = Module1::gCourse[0];
    c.k = 0.9;
    c.Tk = 21;
    // Alpha and Tpot are filled in although gGenericProlif is on, so that the course has them when
    // kPotentialDoubling turns it off.
    c.Alpha = 0.3;
    c.Tpot = 3;
    c.useLateRepair = true;
    c.LateRepair = 0.5;
    c.TxDaysPerWk = 5;
    c.gap = 2;
    RegimenClass &later = Module1::gCourse[1];
    later.include = true;
    later.startDate = KnownPlan::startDay().addDays(200);
    // A holiday inside the course, which the ignore switch can open.
    Module1::gHolidays.dateList.append(holidayEntry(0, 3, 10, kHolidayFixedDate, kHolidayClosed));
}

// Writes straight to the globals and calls nothing to drop the kept days, so the code that keeps
// them has to notice the change by itself.
void change(DaysChange what)
{
    RegimenClass &c = Module1::gCourse[0];
    switch (what) {
    case kNoChange:
        break;
    case kStart:
        c.startDate = c.startDate.addDays(3);
        break;
    case kDaysAWeek:
        c.TxDaysPerWk = 3;
        break;
    case kTwiceADay:
        c.BID = true;
        break;
    case kClosedWeekday:
        c.SetDayEnabled(3, false);
        // The number of open weekdays is stored apart from the day switches, so it is counted
        // again after one is closed.
        c.numEnabledDays = c.CalcEnabledDays();
        break;
    case kHolidayRule:
        Module1::gHolidays.dateList.append(
            holidayEntry(0, 3, 17, kHolidayFixedDate, kHolidayClosed));
        break;
    case kSkipDay:
        // This entry goes to gUserHolidays, not gHolidays as above, so that both lists are tried.
        Module1::gUserHolidays.dateList.append(
            holidayEntry(2026, 3, 18, kHolidaySkipDay, kHolidayClosed));
        break;
    case kHolidaysIgnored:
        Module1::gIgnoreHolidays = true;
        break;
    case kGap:
        c.gap = 9;
        break;
    case kRepopulationRate:
        c.k = 0.6;
        break;
    case kKickoff:
        c.Tk = 14;
        break;
    case kPotentialDoubling:
        Module1::gGenericProlif = false;
        break;
    case kLateRepairRate:
        c.LateRepair = 0.8;
        break;
    case kLateRepairOff:
        c.useLateRepair = false;
        break;
    case kOtherCourseStart:
        Module1::gCourse[1].startDate = Module1::gCourse[1].startDate.addDays(-30);
        break;
    case kOtherCourseLeftOut:
        Module1::gCourse[1].include = false;
        break;
    }
}

// Sets each count in two ways: by one FractionDays object, built once and applied for every n, and
// by setFractions. Both courses are carried on from n to n + 1, so a field that apply left at the
// previous count's value would show here.
void compareWithSetFractions()
{
    const RegimenClass start = workingCourse();
    const FractionDays days(start);
    RegimenClass kept = start, direct = start;
    for (qint32 n = 1; n <= 50; ++n) {
        days.apply(kept, n);
        setFractions(direct, n);
        QCOMPARE(kept.numFractions, n);
        QCOMPARE(kept.numDays, direct.numDays);
        QCOMPARE(kept.TxDaysPerWk, direct.TxDaysPerWk);
        QCOMPARE(kept.AcutePC, direct.AcutePC);
        QCOMPARE(kept.LateRC, direct.LateRC);
        QVERIFY(kept.fractionDate == direct.fractionDate);
    }
}

} // namespace

// The change travels through the table as an int and is cast back in the test. A new enumerator
// needs a case in change() and a row here.
void TestFractionCurves::keptDaysFollowWhatTheyComeFrom_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("nothing changed") << int(kNoChange);
    QTest::newRow("start date") << int(kStart);
    QTest::newRow("days a week") << int(kDaysAWeek);
    QTest::newRow("twice a day") << int(kTwiceADay);
    QTest::newRow("a weekday closed") << int(kClosedWeekday);
    QTest::newRow("a holiday rule added") << int(kHolidayRule);
    QTest::newRow("a skip day added") << int(kSkipDay);
    QTest::newRow("holidays ignored") << int(kHolidaysIgnored);
    QTest::newRow("gap") << int(kGap);
    QTest::newRow("repopulation rate") << int(kRepopulationRate);
    QTest::newRow("kick-off time") << int(kKickoff);
    QTest::newRow("repopulation by doubling time") << int(kPotentialDoubling);
    QTest::newRow("late repair rate") << int(kLateRepairRate);
    QTest::newRow("late repair off") << int(kLateRepairOff);
    QTest::newRow("another course's start") << int(kOtherCourseStart);
    QTest::newRow("another course left out") << int(kOtherCourseLeftOut);
}

// The days kept from the curves before give every number of fractions what setFractions gives
// it after any change of what they are counted from; so do the curves.
void TestFractionCurves::keptDaysFollowWhatTheyComeFrom()
{
    QFETCH(int, what);
    scheduleWithCorrections();
    // Built first so that days of the old schedule can already be kept when the change comes;
    // otherwise stale days could not show.
    const TwoCurves before = singleCourseCurves();
    compareWithSetFractions();
    change(DaysChange(what));
    const TwoCurves after = singleCourseCurves();
    compareWithSetFractions();
    // The curves drawn from the kept days are those of the days counted afresh.
    RegimenClass course = workingCourse();
    const Tissue acute = tissue(true), late = tissue(false);
    for (int i = 0; i < after.fractions.size(); ++i) {
        // Has to precede the solving, as the dose depends on the days and corrections it writes
        // for this count.
        setFractions(course, qint32(after.fractions[i]));
        course.RxFrac = CalcPlotDpF(course, Module1::gAcuteBED, acute);
        QCOMPARE(after.first[i], course.RxFrac);
        course.RxFrac = CalcPlotDpF(course, Module1::gLateBED, late);
        QCOMPARE(after.second[i], course.RxFrac);
    }
    // A change that moved no curve would make its row prove nothing, so each changed row must show
    // a difference.
    if (what != kNoChange)
        QVERIFY2(after.first != before.first || after.second != before.second,
                 "the change moves no curve");
}

// The Q_OBJECT class is defined in this .cpp, so its moc output is included at the end, where the
// class is complete.
KALVORA_TEST(TestFractionCurves)
#include "tst_fraction_curves.moc"
