/*
 * Checks the solver that turns a target BED or KLV value into the dose of an equivalent course.
 * The main tests go round in a circle: reachableTarget computes a target from a plain course,
 * CalcAltRegimen solves gAlt for it, and forwardBED runs the result through the plan's own
 * CalcCourseBED, which must give the target back. Other tests fix what happens without a target,
 * time or fractions, which old values are kept or cleared, and how the course follows the plan's
 * dates and BEDs. The plan, the model and the correction switches are Module1 globals, so they
 * have to be set before the solve.
 */
#include "ESCFixtures.h"

#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "esc/core/ESCSolver.h"
#include "model/PlanNotices.h"
#include "planwindow/core/PlanCore.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <QStringList>

using namespace ESCFixtures;

namespace {

// Each course type, with a number of fractions it is planned in.
struct TypeCase
{
    const char *name;
    qint32 type;
    int fractions;
};
// clang-format off
const TypeCase kCourseTypes[] = {
    {"EBRT", kEBRT, 25},
    {"SRS",  kSRS,  1},
    {"HDR",  kHDR,  4},
    {"LDR",  kLDR,  2},
    {"Perm", kPerm, 1},
    {"SBRT", kSBRT, 3},
};
// clang-format on

// The course's BED of the selected tissue as the plan computes a course of its own.
double forwardBED(const RegimenClass &solved)
{
    // Works on a copy, so the solver's own results can still be checked afterwards. Under KLV the
    // BED field holds the KLV value, so the same call serves both models.
    RegimenClass c = solved;
    Module1::CalcCourseBED(c);
    return c.GetBED(Module1::gAcuteEffects);
}

// A target every modality reaches: the forward value of a plain course of the type, raised.
double reachableTarget(qint32 type, int fractions)
{
    // Copies gAlt, so setAlt has to run first. An LDR course also needs its time by then, as the
    // rate is divided by it: 1500 cGy in 24 h gives 62.5 cGy/h.
    RegimenClass c = Module1::gAlt;
    c.RxFrac = type == kLDR ? 1500 : (type == kPerm ? 0 : 300);
    c.doseRate = type == kPerm ? 7 : (type == kLDR ? c.RxFrac / c.time : 0);
    Module1::CalcCourseDays(c);
    c.AcutePC = c.LateRC = 0;
    const bool prolif = Module1::gInclProlif;
    // Corrections are off only while the plain value is computed. The switch must be put back,
    // because the solve that follows reads it.
    Module1::gInclProlif = false;
    Module1::CalcCourseBED(c);
    Module1::gInclProlif = prolif;
    Q_UNUSED(fractions);
    return 1.2 * c.GetBED(Module1::gAcuteEffects);
}

} // namespace

class TestESCSolver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void solvedCourseMeetsTarget_data();
    void solvedCourseMeetsTarget();
    void matchesPlanOfEffectSelected();
    void lateRepairAsThePlanApplies();
    void fullLateRepairOnlyWhereThePlanCorrects_data();
    void fullLateRepairOnlyWhereThePlanCorrects();
    void zeroTargetGivesZeroCourse();
    void isodoseConversionOfTotal();
    void permanentImplantTotal_data();
    void permanentImplantTotal();
    void ldrWithoutTimeHasNoRate();
    void ldrWithoutInsertions();
    void planFlagsReset();
    void startDateFollowsPlan();
    void unknownTypeSolvesNothing();
    void correctionsOffKeepOldValues();
    void klvTakesStoredValue();
    void setCourseType_data();
    void setCourseType();
    void changedCourseIsAnnouncedOnce();
};

void TestESCSolver::init()
{
    resetPlan();
}

void TestESCSolver::solvedCourseMeetsTarget_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<qint32>("model");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<bool>("prolif");
    QTest::addColumn<qint32>("lqMode");

    for (const TypeCase &t : kCourseTypes) {
        for (qint32 model : {qint32(kModelLQ), qint32(kModelKLV)}) {
            for (bool acute : {true, false}) {
                for (bool prolif : {false, true}) {
                    const QString row = QStringLiteral("%1, %2, %3, %4")
                                            .arg(QLatin1String(t.name))
                                            .arg(model == kModelLQ ? "LQ" : "KLV")
                                            .arg(acute ? "acute" : "late")
                                            .arg(prolif ? "corrected" : "uncorrected");
                    QTest::newRow(qPrintable(row))
                        << t.type << t.fractions << model << acute << prolif << qint32(kLQ);
                }
            }
        }
    }
    // LQ-L is tried on SRS, HDR and SBRT, here with 3 fractions instead of the table's numbers.
    // The other types are covered by the LQ rows above.
    for (const TypeCase &t : kCourseTypes) {
        if (t.type != kSRS && t.type != kHDR && t.type != kSBRT)
            continue;
        for (bool acute : {true, false})
            for (bool prolif : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1, LQ-L, %2, %3")
                                             .arg(QLatin1String(t.name))
                                             .arg(acute ? "acute" : "late")
                                             .arg(prolif ? "corrected" : "uncorrected")))
                    << t.type << 3 << qint32(kModelLQ) << acute << prolif << qint32(kLQL);
    }
}

// Solve, then compute the solved course forward as the plan does: the target comes back.
void TestESCSolver::solvedCourseMeetsTarget()
{
    QFETCH(qint32, type);
    QFETCH(int, fractions);
    QFETCH(qint32, model);
    QFETCH(bool, acute);
    QFETCH(bool, prolif);
    QFETCH(qint32, lqMode);

    Module1::gModel = model;
    Module1::gAcuteEffects = acute;
    Module1::gInclProlif = prolif;
    Module1::gLQModeAcute = Module1::gLQModeLate = lqMode;
    // A plan course after the equivalent one gives the late tissue time to repair.
    RegimenClass &later = Module1::gCourse[1];
    later.include = true;
    later.startDate = day(200);
    // The course is set up without a target at first: reachableTarget needs its type, time and
    // percentages in gAlt before it can work one out.
    RegimenClass &alt = setAlt(type, fractions, 0);
    alt.useLateRepair = true;
    alt.LateRepair = 0.5;
    alt.Tk = 0; // repopulation from the first day, also for one-fraction courses
    // Starting in the past: the repopulation time runs from the plan's start.
    alt.autoStart = false;
    alt.startDate = day(-20);
    const double target = reachableTarget(type, fractions);
    QVERIFY2(target > 0, "the reference course has no BED");
    alt.targetBED = target;

    ESCCore::CalcAltRegimen(alt);

    // Guards against an empty success. If the corrections came out as 0, the target would be met
    // without their having been tested. LDR and Perm are left out of the acute check.
    if (prolif && model == kModelLQ && type != kLDR && type != kPerm && acute)
        QVERIFY2(alt.AcutePC > 0, "the acute correction should take part");
    if (prolif && model == kModelLQ && !acute)
        QVERIFY2(alt.LateRC > 0 && alt.LateRC < 1, "the late repair should take part");
    const double solvedValue = model == kModelKLV ? alt.KLV : alt.GetBED(acute);
    // Two checks: the value the solver stored, and the value the plan computes from the solved
    // dose. The first alone would pass if the solver merely copied the target.
    QCOMPARE_NEAR(solvedValue, target, 1e-6);
    QCOMPARE_NEAR(forwardBED(alt), target, 1e-6);
}

void TestESCSolver::matchesPlanOfEffectSelected()
{
    Module1::gAcuteBED = 72;
    Module1::gLateBED = 100;
    RegimenClass &alt = setAlt(kEBRT, 30, 0);
    alt.matchTR = true;
    // The -1 is a marker: solving for the acute effect must leave the late BED alone. In the
    // second solve the acute 72 of the first one plays the same part.
    alt.LateBED = -1;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE_NEAR(alt.AcuteBED, 72, 1e-9);
    QCOMPARE(alt.LateBED, -1.0);

    Module1::gAcuteEffects = false;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE_NEAR(alt.LateBED, 100, 1e-9);
    QCOMPARE_NEAR(alt.AcuteBED, 72, 1e-9);
}

// "Match IMR BED" on a one-course plan with late repair: the equivalent course of that very
// course has the plan's late BED, and pasted into the plan keeps it.
void TestESCSolver::lateRepairAsThePlanApplies()
{
    Module1::gAcuteEffects = false;
    Module1::gInclProlif = true;
    RegimenClass &course = Module1::gCourse[0];
    course.include = true;
    course.numFractions = 25;
    course.RxFrac = 200;
    course.useLateRepair = true;
    course.LateRepair = 0.5;
    RegimenClass &later = Module1::gCourse[1];
    later.include = true;
    later.startDate = day(180);
    later.numFractions = 1;
    later.RxFrac = 0;
    PlanCore::HandleTRChanged();
    // The plan's total includes the second course, which is there only to end the repair time of
    // the first. Its share is taken off, leaving the BED of the course to be matched.
    const double planLate = Module1::gLateBED - Module1::gCourse[1].LateBED;
    QVERIFY(Module1::gCourse[0].LateRC > 0);

    RegimenClass &alt = setAlt(kEBRT, 25, 0);
    alt.matchTR = true;
    alt.useLateRepair = true;
    alt.LateRepair = 0.5;
    // With matchTR set, the solver takes its target from this global, so the reduced value is
    // written back before the solve.
    Module1::gLateBED = planLate;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE_NEAR(alt.LateRC, Module1::gCourse[0].LateRC, 1e-12);
    QCOMPARE_NEAR(alt.LateBED, planLate, 1e-9);
    // The same course as the plan's: 25 x 200 cGy.
    QCOMPARE_NEAR(alt.RxFrac, 200, 1e-9);
    QCOMPARE_NEAR(forwardBED(alt), planLate, 1e-9);
}

void TestESCSolver::fullLateRepairOnlyWhereThePlanCorrects_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<qint32>("model");

    for (const TypeCase &t : kCourseTypes)
        for (qint32 model : {qint32(kModelKLV), qint32(kModelLQ)})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                QLatin1String(t.name), model == kModelLQ ? "LQ" : "KLV")))
                << t.type << t.fractions << model;
}

// Late effects with repopulation on and the late damage wholly repaired before the next plan
// course (LateRC 1). The plan's KLV course value ignores repair, so the KLV course still meets
// its target; the plan's LQ late BED of such a course is 0 whatever its dose, so no course
// meets it.
void TestESCSolver::fullLateRepairOnlyWhereThePlanCorrects()
{
    QFETCH(qint32, type);
    QFETCH(int, fractions);
    QFETCH(qint32, model);

    Module1::gModel = model;
    Module1::gAcuteEffects = false;
    Module1::gInclProlif = true;
    RegimenClass &later = Module1::gCourse[1];
    later.include = true;
    later.startDate = day(200);
    RegimenClass &alt = setAlt(type, fractions, 0);
    alt.useLateRepair = true;
    // At 10 per year, the roughly half a year up to the next course would repair the damage
    // several times over. LateRC must stop at exactly 1, as checked below.
    alt.LateRepair = 10; // per year: more than repaired by the next course
    alt.autoStart = false;
    alt.startDate = day(0);
    const double target = reachableTarget(type, fractions);
    QVERIFY2(target > 0, "the reference course has no BED");
    alt.targetBED = target;

    ESCCore::CalcAltRegimen(alt);

    QCOMPARE(alt.LateRC, 1.0);
    // The solver's answer for a permanent implant is the initial dose rate; for the other types it
    // is the dose per fraction.
    const double solvedDose = type == kPerm ? alt.doseRate : alt.RxFrac;
    if (model == kModelKLV) {
        QVERIFY2(solvedDose > 0, "a reachable KLV target gave no dose");
        QVERIFY(alt.totalDose > 0);
        QCOMPARE_NEAR(alt.KLV, target, 1e-6);
        QCOMPARE_NEAR(alt.LateBED, target, 1e-6);
        QCOMPARE_NEAR(forwardBED(alt), target, 1e-6);
    } else {
        // The late BED is multiplied by 1 - LateRC = 0, so no dose can reach the target. The
        // solver must answer with 0 and not with an infinite dose.
        QCOMPARE(solvedDose, 0.0);
        QCOMPARE(alt.LateBED, 0.0);
        QCOMPARE(forwardBED(alt), 0.0);
    }
}

void TestESCSolver::zeroTargetGivesZeroCourse()
{
    RegimenClass &alt = setAlt(kEBRT, 30, 0);
    // Old results are planted here: a target of 0 has to overwrite them with 0, not skip the solve
    // and leave them standing.
    alt.RxFrac = 123;
    alt.AcuteBED = 5;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.RxFrac, 0.0);
    QCOMPARE(alt.totalDose, 0.0);
    QCOMPARE(alt.AcuteBED, 0.0);
}

void TestESCSolver::isodoseConversionOfTotal()
{
    RegimenClass &alt = setAlt(kEBRT, 30, 60);
    alt.doseTxPct = 90;
    ESCCore::CalcAltRegimen(alt);
    QVERIFY(alt.RxFrac > 0);
    // The total is converted by doseTxPct / doseRxPct = 90 / 100. With 200 cGy per fraction, for
    // example, 30 fractions would count as 5400 cGy instead of 6000.
    QCOMPARE_NEAR(alt.totalDose, 30 * alt.RxFrac * 0.9, 1e-12);
}

void TestESCSolver::permanentImplantTotal_data()
{
    QTest::addColumn<double>("txPct");
    QTest::addColumn<double>("rxPct");
    QTest::newRow("both 100 %") << 100.0 << 100.0;
    QTest::newRow("BED to 90 %") << 90.0 << 100.0;
    QTest::newRow("Rx isodose 0 %: no total") << 100.0 << 0.0;
}

void TestESCSolver::permanentImplantTotal()
{
    QFETCH(double, txPct);
    QFETCH(double, rxPct);
    RegimenClass &alt = setAlt(kPerm, 1, 100);
    alt.doseTxPct = txPct;
    alt.doseRxPct = rxPct;
    ESCCore::CalcAltRegimen(alt);
    QVERIFY(alt.doseRate > 0);
    // The total dose of a decaying source is the initial rate times the mean life, and 1.44 is 1 /
    // ln 2, which turns the half-life into it. With an Rx isodose of 0 the total is set to 0, as
    // the quotient does not exist.
    const double expected
        = rxPct > 0 ? 1.44 * alt.doseRate * Module1::GetIsotopeThalf(125) * txPct / rxPct : 0.0;
    QCOMPARE_NEAR(alt.totalDose, expected, 1e-12);
}

void TestESCSolver::ldrWithoutTimeHasNoRate()
{
    RegimenClass &alt = setAlt(kLDR, 2, 60);
    alt.time = 0;
    // The old rate must be replaced by 0: it can be neither kept nor computed as dose / time.
    alt.doseRate = 99;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.doseRate, 0.0);
    QVERIFY(std::isfinite(alt.RxFrac));
}

void TestESCSolver::ldrWithoutInsertions()
{
    Module1::gInclProlif = true;
    RegimenClass &alt = setAlt(kLDR, 0, 60);
    // Without fractions the dose, the rate and the BED are cleared, but the correction is not
    // computed anew, so the old 2.5 stays although repopulation is on.
    alt.AcutePC = 2.5;
    alt.RxFrac = 400;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.RxFrac, 0.0);
    QCOMPARE(alt.totalDose, 0.0);
    QCOMPARE(alt.doseRate, 0.0);
    QCOMPARE(alt.AcuteBED, 0.0);
    QCOMPARE(alt.AcutePC, 2.5);
}

void TestESCSolver::planFlagsReset()
{
    // The flags are set the wrong way round first: a solved course has to count in the plan, be
    // neither simulated nor complete, and have no gap.
    RegimenClass &alt = setAlt(kEBRT, 30, 60);
    alt.include = false;
    alt.simulation = true;
    alt.planComplete = true;
    alt.gap = 9;
    ESCCore::CalcAltRegimen(alt);
    QVERIFY(alt.include);
    QVERIFY(!alt.simulation);
    QVERIFY(!alt.planComplete);
    QCOMPARE(alt.gap, 0);
}

void TestESCSolver::startDateFollowsPlan()
{
    Module1::gCourse[0].include = true;
    Module1::gCourse[0].startDate = day(10);
    RegimenClass &alt = setAlt(kEBRT, 30, 60);
    // With autoStart on, day 40 is overwritten by the plan's start on day 10. With it off, below,
    // the same date must survive the solve.
    alt.startDate = day(40);
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.startDate.TotalSeconds(), Module1::CalcMinStartDay(-1));
    QCOMPARE(alt.startDate.TotalSeconds(), day(10).TotalSeconds());

    alt.autoStart = false;
    alt.startDate = day(40);
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.startDate.TotalSeconds(), day(40).TotalSeconds());
}

void TestESCSolver::unknownTypeSolvesNothing()
{
    RegimenClass &alt = setAlt(kEBRT, 30, 60);
    alt.type = 9;
    alt.RxFrac = 123;
    alt.AcuteBED = 7;
    // The gap is cleared even though the type is unknown, while dose and BED keep their old
    // values: only the solving is skipped.
    alt.gap = 3;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.RxFrac, 123.0);
    QCOMPARE(alt.AcuteBED, 7.0);
    QCOMPARE(alt.gap, 0);
}

void TestESCSolver::correctionsOffKeepOldValues()
{
    RegimenClass &alt = setAlt(kEBRT, 30, 60);
    // Leftovers of an earlier solve. They must stay in the fields without being used: the BED
    // still comes out as 60, which a dose worked out with 4.2 or 0.3 would miss.
    alt.AcutePC = 4.2;
    alt.LateRC = 0.3;
    ESCCore::CalcAltRegimen(alt);
    QCOMPARE(alt.AcutePC, 4.2);
    QCOMPARE(alt.LateRC, 0.3);
    QCOMPARE_NEAR(alt.AcuteBED, 60, 1e-9);
}

void TestESCSolver::klvTakesStoredValue()
{
    Module1::gModel = kModelKLV;
    Module1::gAcuteEffects = false;
    RegimenClass &alt = setAlt(kEBRT, 30, 1.5);
    ESCCore::CalcAltRegimen(alt);
    // Under KLV the result stands in two fields, KLV and the BED of the selected tissue, and they
    // must be exactly equal.
    QCOMPARE(alt.KLV, alt.LateBED);
    QVERIFY(alt.KLV > 0);
}

void TestESCSolver::setCourseType_data()
{
    QTest::addColumn<qint32>("isotope");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<double>("rbe");
    QTest::newRow("HDR, I-125") << 125 << qint32(kHDR) << 1.4;
    QTest::newRow("LDR, Pd-103") << 103 << qint32(kLDR) << 1.9;
    QTest::newRow("Perm, Ir-192") << 192 << qint32(kPerm) << 1.0;
    QTest::newRow("EBRT, Pd-103") << 103 << qint32(kEBRT) << 1.0;
    QTest::newRow("SBRT, I-125") << 125 << qint32(kSBRT) << 1.0;
    // An unknown type is stored all the same and gets an RBE of 1. The isotope's own RBE is used
    // for HDR, LDR and Perm.
    QTest::newRow("unknown type, I-125") << 125 << 8 << 1.0;
}

void TestESCSolver::setCourseType()
{
    QFETCH(qint32, isotope);
    QFETCH(qint32, type);
    QFETCH(double, rbe);
    RegimenClass course;
    course.Init(0);
    course.isotope = isotope;
    course.RBE = 3.3;
    ESCCore::SetCourseType(course, type);
    QCOMPARE(course.type, type);
    QCOMPARE(course.RBE, rbe);
}

void TestESCSolver::changedCourseIsAnnouncedOnce()
{
    QList<PlanNotices::Parts> heard;
    const QMetaObject::Connection c
        = QObject::connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
                           [&](PlanNotices::Parts parts) { heard << parts; });
    ESCCore::HandleESCChanged();
    // Disconnected before the checks, because a failed QCOMPARE returns at once. The notices
    // object outlives this test, and a connection left behind would write into a list that is
    // gone.
    QObject::disconnect(c);
    QCOMPARE(heard.size(), 1);
    // Tested as a bit, so the notice may name other parts as well.
    QVERIFY(heard[0] & PlanNotices::Calculator);
}

KALVORA_TEST(TestESCSolver)
#include "tst_esc_solver.moc"
