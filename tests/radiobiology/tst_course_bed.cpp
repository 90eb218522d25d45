/*
 * Checks how a course's BED is chosen and then corrected: repopulation is taken off the acute
 * value, and repair between courses reduces the late one. CalcCoursePC stores the two corrections
 * in the course and CalcCourseBED applies them to freshly calculated values, so the first has to
 * run before the second. Late repair also looks at the start dates of other plan courses in
 * gCourse, which must therefore be filled in beforehand. The tests use fixed dates and start from
 * InitGlobals, since the switches and the plan are shared global state.
 */
#include "CourseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include <cmath>

using namespace Module1;

class TestCourseBed : public QObject
{
    Q_OBJECT
private slots:
    void init() { InitGlobals(); }

    void repopulation_data();
    void repopulation();
    void lateRepair_data();
    void lateRepair();
    void dispatchByType_data();
    void dispatchByType();
    void corrections_data();
    void corrections();
    void unknownTypeKeepsItsBED_data();
    void unknownTypeKeepsItsBED();
    void repeatedPlanPassIsStable();
    void planTotals();
};

void TestCourseBed::repopulation_data()
{
    QTest::addColumn<bool>("generic");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("tpot");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("tk");
    QTest::addColumn<int>("startAfterReference"); // days
    QTest::addColumn<int>("numDays");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("noReference");
    QTest::addColumn<double>("expected");

    // K = 0.693 / (0.3 x 5) = 0.462 Gy a day over 40 - 28 days.
    QTest::newRow("from alpha and Tpot")
        << false << 0.3 << 5.0 << 0.0 << 28.0 << 0 << 40 << 0 << false << 5.544;
    QTest::newRow("generic rate k")
        << true << 0.3 << 5.0 << 0.1 << 28.0 << 0 << 40 << 0 << false << 1.2;
    QTest::newRow("kick-off at the end")
        << false << 0.3 << 5.0 << 0.0 << 40.0 << 0 << 40 << 0 << false << 0.0;
    // T - Tk is -5 days; without a lower limit that would be a loss of -2.31 Gy and would raise
    // the BED.
    QTest::newRow("kick-off after the end")
        << false << 0.3 << 5.0 << 0.0 << 45.0 << 0 << 40 << 0 << false << 0.0;
    QTest::newRow("no reference date")
        << false << 0.3 << 5.0 << 0.0 << 28.0 << 0 << 40 << 0 << true << 0.0;
    // With Tk 0 the 40 treatment days alone would cost 0.1 x 40 = 4 Gy, so 0 shows that a missing
    // reference date switches the term off rather than just leaving T below Tk.
    QTest::newRow("no reference date, no kick-off")
        << true << 0.3 << 5.0 << 0.1 << 0.0 << 0 << 40 << 0 << true << 0.0;
    // T = 10 + 40 + 10: the break before the course counts once more.
    QTest::newRow("later course with a break")
        << false << 0.3 << 5.0 << 0.0 << 28.0 << 10 << 40 << 10 << false << 0.462 * 32;
    // The rate is 0.693 / (alpha x Tpot), so alpha 0 must be caught before the division.
    QTest::newRow("alpha 0 has no rate")
        << false << 0.0 << 5.0 << 0.0 << 28.0 << 0 << 40 << 0 << false << 0.0;
}

void TestCourseBed::repopulation()
{
    QFETCH(bool, generic);
    QFETCH(double, alpha);
    QFETCH(double, tpot);
    QFETCH(double, k);
    QFETCH(double, tk);
    QFETCH(int, startAfterReference);
    QFETCH(int, numDays);
    QFETCH(int, gap);
    QFETCH(bool, noReference);
    QFETCH(double, expected);
    gGenericProlif = generic;
    RegimenClass course = makeCourse();
    course.Alpha = alpha;
    course.Tpot = tpot;
    course.k = k;
    course.Tk = tk;
    course.numDays = numDays;
    course.gap = gap;
    course.startDate = DateTime::fromTotalSeconds(planDay(startAfterReference));
    const double reference = noReference ? 0 : planDay();
    QCOMPARE_NEAR(CalcAcutePC(course, reference), expected, 1e-12);
    // CalcCoursePC must store what CalcAcutePC returns, since CalcCourseBED reads the field.
    CalcCoursePC(course, reference);
    QCOMPARE_NEAR(course.AcutePC, expected, 1e-12);
}

void TestCourseBed::lateRepair_data()
{
    QTest::addColumn<bool>("useLateRepair");
    QTest::addColumn<double>("perYear");
    QTest::addColumn<int>("nextCourse");
    QTest::addColumn<bool>("nextIncluded");
    QTest::addColumn<qint64>("nextStartAfterEnd"); // seconds
    QTest::addColumn<bool>("noReference");
    QTest::addColumn<double>("expected");

    // QtTest matches the type of each streamed value to its column at run time, so plain int
    // literals need the qint64 cast; products with day are qint64 already.
    const qint64 day = 86400;
    // 73.05 days is a fifth of a year.
    QTest::newRow("a fifth of a year")
        << true << 0.5 << 2 << true << qint64(6311520) << false << 0.1;
    // 1095 / 365.25 x 0.5 is about 1.5, capped at 1 because the correction is a fraction of the
    // late BED.
    QTest::newRow("three years is all")
        << true << 0.5 << 2 << true << 3 * 365 * day << false << 1.0;
    QTest::newRow("starts before the end") << true << 0.5 << 2 << true << -5 * day << false << 0.0;
    QTest::newRow("next course not included")
        << true << 0.5 << 2 << false << 73 * day << false << 0.0;
    // The start lies 73 days after the end and the course is included, so it is the index 0 that
    // keeps it out.
    QTest::newRow("course 0 is never examined")
        << true << 0.5 << 0 << true << 73 * day << false << 0.0;
    QTest::newRow("the course itself") << true << 0.5 << 1 << true << 73 * day << false << 0.0;
    QTest::newRow("late repair off")
        << false << 0.5 << 2 << true << qint64(6311520) << false << 0.0;
    QTest::newRow("no reference date")
        << true << 0.5 << 2 << true << qint64(6311520) << true << 0.0;
    // 0.2 x -0.5 = -0.1 is raised to 0; a negative fraction would increase the late BED.
    QTest::newRow("negative rate") << true << -0.5 << 2 << true << qint64(6311520) << false << 0.0;
}

void TestCourseBed::lateRepair()
{
    QFETCH(bool, useLateRepair);
    QFETCH(double, perYear);
    QFETCH(int, nextCourse);
    QFETCH(bool, nextIncluded);
    QFETCH(qint64, nextStartAfterEnd);
    QFETCH(bool, noReference);
    QFETCH(double, expected);
    RegimenClass course = makeCourse();
    course.courseNum = 1;
    course.useLateRepair = useLateRepair;
    course.LateRepair = perYear;
    course.numDays = 40;
    course.startDate = DateTime::fromTotalSeconds(planDay());
    // The other plan courses all start well before, so only the chosen one can count.
    for (RegimenClass &other : gCourse)
        other.startDate = DateTime::fromTotalSeconds(planDay(-100));
    // The course runs 40 days from planDay, so its end is day 40 and the interval to the next
    // course is counted from there.
    const DateTime end = DateTime::fromTotalSeconds(planDay(40));
    gCourse[nextCourse].include = nextIncluded;
    gCourse[nextCourse].startDate = end.addSeconds(nextStartAfterEnd);
    gCourse[1].startDate = course.startDate;
    // The statement before has just overwritten the start of course 1, so when course 1 is the
    // chosen one its later start has to be set again.
    if (nextCourse == 1)
        gCourse[1].startDate = end.addSeconds(nextStartAfterEnd);
    const double reference = noReference ? 0 : planDay();
    QCOMPARE_NEAR(CalcLateRepair(course, reference), expected, 1e-12);
}

void TestCourseBed::dispatchByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("acute");
    QTest::addColumn<double>("late");

    QTest::newRow("EBRT") << int(kEBRT) << 0 << 72.0 << 100.0;
    // Acute: LQ-L with DT 10 and stored gamma/alpha 2; late: LQ-L, DT 2 x 3, tangent 5.
    QTest::newRow("SRS") << int(kSRS) << 0 << 120.0 << 264.0;
    // HDR and SBRT give the same as SRS. For 3 x 20 Gy the acute value is 3 x (10 x (1 + 10 / 10)
    // + 2 x (20 - 10)) = 120 and the late one 3 x (6 x (1 + 6 / 3) + 5 x (20 - 6)) = 264.
    QTest::newRow("HDR") << int(kHDR) << 0 << 120.0 << 264.0;
    QTest::newRow("SBRT") << int(kSBRT) << 0 << 120.0 << 264.0;
    // The BED of one fraction is multiplied by numFractions.
    QTest::newRow("LDR, two fractions")
        << int(kLDR) << 0 << 2 * 72.75275950600626 << 2 * 102.50919835335421;
    // The course still carries 30 fractions, yet the result is that of one implant: the fraction
    // count plays no part.
    QTest::newRow("permanent implant") << int(kPerm) << 0 << 203.779524910658 << 208.86508303552662;
    // KLV does not read alpha/beta, so acute and late agree.
    QTest::newRow("EBRT, KLV in both") << int(kEBRT) << 1 << 98.85320205739794 << 98.85320205739794;
}

void TestCourseBed::dispatchByType()
{
    QFETCH(int, type);
    QFETCH(int, model);
    QFETCH(double, acute);
    QFETCH(double, late);
    gModel = model;
    gLQModeAcute = kLQL;
    // Lets gDTAcute count. Tied to 2 x alpha/beta, DT would be 20 and the acute value 3 x 20 x (1
    // + 20 / 10) = 180.
    gUse2ABAcute = false;
    gDTAcute = 10;
    gUseTangentAcute = false;
    gGARatioAcute = 2;
    gLQModeLate = kLQL; // DT tied to 2 x 3, tangent on (start-up values)
    RegimenClass course = makeCourse(type, 30, 200);
    switch (type) {
    case kSRS:
    case kHDR:
    case kSBRT:
        course.numFractions = 3;
        course.RxFrac = 2000;
        break;
    case kLDR:
        course.numFractions = 2;
        course.RxFrac = 6000;
        course.doseRate = 50;
        course.time = 120;
        course.isotope = kIr192;
        break;
    case kPerm:
        course.doseRate = 7;
        course.RBE = 1.4;
        break;
    }
    CalcCourseBED(course);
    QCOMPARE_NEAR(course.AcuteBED, acute, 1e-12);
    QCOMPARE_NEAR(course.LateBED, late, 1e-12);
}

void TestCourseBed::corrections_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("inclProlif");
    QTest::addColumn<double>("acutePC");
    QTest::addColumn<double>("lateRC");
    QTest::addColumn<double>("acute");
    QTest::addColumn<double>("late");

    // 72 - 5.544 = 66.456 Gy and 100 x (1 - 0.1) = 90 Gy: the acute correction is a dose, the late
    // one a fraction.
    QTest::newRow("both corrections") << 0 << true << 5.544 << 0.1 << 66.456 << 90.0;
    // A loss of 80 Gy exceeds the BED of 72 Gy, and the result stops at 0.
    QTest::newRow("loss above the BED") << 0 << true << 80.0 << 0.1 << 0.0 << 90.0;
    QTest::newRow("all repaired") << 0 << true << 5.544 << 1.0 << 66.456 << 0.0;
    QTest::newRow("corrections off") << 0 << false << 5.544 << 0.1 << 72.0 << 100.0;
    QTest::newRow("KLV ignores them")
        << 1 << true << 5.544 << 0.1 << 98.85320205739794 << 98.85320205739794;
}

void TestCourseBed::corrections()
{
    QFETCH(int, model);
    QFETCH(bool, inclProlif);
    QFETCH(double, acutePC);
    QFETCH(double, lateRC);
    QFETCH(double, acute);
    QFETCH(double, late);
    gModel = model;
    gInclProlif = inclProlif;
    RegimenClass course = makeCourse();
    course.AcutePC = acutePC;
    course.LateRC = lateRC;
    // Applied to the stored value instead, the second pass would give 66.456 - 5.544 = 60.912.
    for (int pass = 0; pass < 3; ++pass) { // corrections apply to fresh values every time
        CalcCourseBED(course);
        QCOMPARE_NEAR(course.AcuteBED, acute, 1e-12);
        QCOMPARE_NEAR(course.LateBED, late, 1e-12);
    }
}

void TestCourseBed::unknownTypeKeepsItsBED_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("inclProlif");
    QTest::newRow("type 6, corrections on") << 6 << int(kModelLQ) << true;
    QTest::newRow("type 6, corrections off") << 6 << int(kModelLQ) << false;
    QTest::newRow("type 15, corrections on") << 15 << int(kModelLQ) << true;
    QTest::newRow("type -3, corrections on") << -3 << int(kModelLQ) << true;
    QTest::newRow("type 6, KLV model") << 6 << int(kModelKLV) << true;
}

// Neither value is written, and the corrections are not applied to the values left in place,
// which would shrink them again on every recalculation.
void TestCourseBed::unknownTypeKeepsItsBED()
{
    QFETCH(int, type);
    QFETCH(int, model);
    QFETCH(bool, inclProlif);
    gModel = model;
    gInclProlif = inclProlif;
    RegimenClass course = makeCourse(type);
    // If the corrections reached these values, one pass would leave 45 and 36, and further passes
    // less still.
    course.AcuteBED = 50;
    course.LateBED = 40;
    course.AcutePC = 5;
    course.LateRC = 0.1;
    for (int pass = 0; pass < 3; ++pass) {
        CalcCourseBED(course);
        QCOMPARE(course.AcuteBED, 50.0);
        QCOMPARE(course.LateBED, 40.0);
    }
}

// The plan's recalculation, run again with nothing changed, must give the same numbers.
void TestCourseBed::repeatedPlanPassIsStable()
{
    gInclProlif = true;
    gGenericProlif = false;
    const qint32 types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, 6, kEBRT};
    // All eight courses are set up before the first calculation because the late repair of one
    // depends on the starts of others. Starts are 50 days apart and courses last 40, which leaves
    // 10 days of repair between neighbours.
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = gCourse[i];
        c.Init(i);
        c.type = types[i];
        c.include = true;
        c.startDate = DateTime::fromTotalSeconds(planDay(50 * i));
        c.numDays = 40;
        c.gap = i == 0 ? 0 : 10;
        c.useLateRepair = true;
        c.LateRepair = 0.5;
        c.time = 24;
        c.AcuteBED = 33; // left over from an earlier plan
        c.LateBED = 44;
    }
    std::array<std::array<double, 4>, 8> first {};
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 8; ++i) {
            RegimenClass &c = gCourse[i];
            CalcCoursePC(c, planDay());
            CalcCourseBED(c);
            const std::array<double, 4> now = {c.AcuteBED, c.LateBED, c.AcutePC, c.LateRC};
            for (double v : now)
                QVERIFY(std::isfinite(v));
            // The first pass is the yardstick. Comparing the arrays uses exact equality, without
            // the tolerance QCOMPARE allows for single doubles.
            if (pass == 0)
                first[i] = now;
            else
                QCOMPARE(now, first[i]);
        }
    }
    QVERIFY(first[0][2] > 0); // the repopulation and repair corrections were exercised
    QVERIFY(first[0][3] > 0);
    // The course of an unknown type keeps what an earlier plan left in it.
    QCOMPARE(first[6][0], 33.0);
    QCOMPARE(first[6][1], 44.0);
}

void TestCourseBed::planTotals()
{
    // Four different values, so that a mix-up of acute and late or of BED and correction shows.
    gAcuteBED = 1;
    gLateBED = 2;
    gAcutePC = 3;
    gLateRC = 0.4;
    QCOMPARE(GetBED(true), 1.0);
    QCOMPARE(GetBED(false), 2.0);
    QCOMPARE(GetPC(true), 3.0);
    QCOMPARE(GetPC(false), 0.4);
}

KALVORA_TEST(TestCourseBed)
#include "tst_course_bed.moc"
