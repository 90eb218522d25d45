/*
 * Runs the plan's calculation on the global courses and checks what comes out: course values,
 * calendar, totals, change notices and the texts and colours the plan window shows. Most tests set
 * up Module1::gCourse through setCourse, call PlanCore::HandleTRChanged and read the results back
 * from Module1 or the PlanCore builders. Others write totals or flags straight into the globals
 * and call a builder without a run, which isolates the formatting from the arithmetic. Because all
 * state is global, init resets the plan before each test and each data row.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/PlanCalendar.h"

#include <QList>
#include <QStringList>

namespace {

// Monday 2 March 2026 at 12:00, plus days.
DateTime day(int offset)
{
    // Noon is part of the expected values: the tests compare whole DateTime values and check that
    // the hour is still 12 after a run.
    return DateTime::fromYMD(2026, 3, 2, 12).addDays(offset);
}

// A clean plan with no course included, Monday-to-Friday treatment weeks and no holidays.
void resetPlan()
{
    // This comes first because it resets the globals; the lines after it replace what the calendar
    // expectations depend on. A holiday left in either list could lengthen a course and shift the
    // expected end dates and gaps.
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    Module1::gIgnoreHolidays = false;
    WindowHooks::clearWindows();
    // A common Monday start makes the lengths easy to work out: 5 fractions take 5 days, 10 take
    // 12 and 30 take 40.
    for (RegimenClass &c : Module1::gCourse)
        c.startDate = day(0);
}

// An EBRT course; numDays is left stale on purpose, the chain must refresh it.
RegimenClass &setCourse(int i, int startOffset, int fractions, bool include = true,
                        bool simulation = false)
{
    // The reference points into the global array, so callers can go on changing the course after
    // this call and see the results of a run through it.
    RegimenClass &c = Module1::gCourse[i];
    c.startDate = day(startOffset);
    c.numFractions = fractions;
    // Uses the dose per fraction the course has now. A test that wants another RxFrac reflected in
    // the total has to set it before calling, as defaultPlan does: 25 x 220 = 5500 cGy.
    c.totalDose = fractions * c.RxFrac;
    c.include = include;
    c.simulation = simulation;
    return c;
}

// LQ BED (Gy) of n fractions of d cGy, written out independently of the models.
double closedFormLQ(int n, double dCGy, double abRatio)
{
    // Doses are stored in cGy but BED is in Gy. For 30 x 200 cGy at a ratio of 10: 30 x 2 x (1 +
    // 2/10) = 72 Gy; at 3 it is 100 Gy.
    const double d = dCGy / 100.0;
    return n * d * (1.0 + d / abRatio);
}

bool hasBadNumber(const QString &text)
{
    // Lowering the case first catches spellings such as "NaN" and "INF". The match is on
    // substrings, so a label that contains "inf" would count as bad as well.
    const QString t = text.toLower();
    return t.contains(QLatin1String("nan")) || t.contains(QLatin1String("inf"));
}

QStringList allTexts()
{
    // Gathers the readout, the dose line, the formula of each course and the list cells with the
    // totals row. They are built from the current globals, so a run has to come before this call.
    QStringList out;
    const PlanCore::BEDReadoutTexts r = PlanCore::GetBEDReadout();
    out << r.title << r.mainText << r.mainSubscript << r.secondText << r.secondSubscript;
    out << PlanCore::GetAbsDoseText();
    for (const RegimenClass &c : Module1::gCourse)
        out << PlanCore::GetFormula(c);
    for (const auto &row : PlanCore::BuildCourseList())
        for (const auto &cell : row.cells)
            out << cell.text;
    for (const auto &cell : PlanCore::BuildCourseTotals())
        out << cell.text;
    return out;
}

} // namespace

class TestPlanCore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    // QTest calls this before each data row as well, so a row cannot inherit the courses or
    // options of the one before.
    void init() { resetPlan(); }

    void defaultPlan_data();
    void defaultPlan();
    void gapsAndSequences_data();
    void gapsAndSequences();
    void calendarUsesLengthsOfThisEdit();
    void calendarPassLaysGapsAndSequences();
    void totalsCountOnlyCountingCourses();
    void noCourseCounts_data();
    void noCourseCounts();
    void recalculationAnnouncesOnce();
    void setActiveCourse();
    void readout_data();
    void readout();
    void formula_data();
    void formula();
    void klvFormulaFollowsCourseExponents();
    void absDoseText_data();
    void absDoseText();
    void courseListHeadings_data();
    void courseListHeadings();
    void courseListRows();
    void correctionColumn();
    void courseListPainting();
    void noNaNWithNonPositiveAlphaBeta_data();
    void noNaNWithNonPositiveAlphaBeta();
};

void TestPlanCore::defaultPlan_data()
{
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("rxFrac");
    QTest::addColumn<double>("abAcute");
    QTest::addColumn<double>("abLate");
    QTest::addColumn<QString>("acuteText");
    QTest::addColumn<QString>("lateText");

    QTest::newRow("default course, 30 x 200 cGy")
        << 30 << 200.0 << 10.0 << 3.0 << "Acute BED = 72.00 Gy"
        << "Late BED = 100.00 Gy";
    // 25 x 2.2 = 55 Gy; times 1 + 2.2/8.5 this is 69.235, shown as 69.24, and times 1 + 2.2/2.5 it
    // is 103.40.
    QTest::newRow("25 x 220 cGy, alpha/beta 8.5 and 2.5")
        << 25 << 220.0 << 8.5 << 2.5 << "Acute BED = 69.24 Gy"
        << "Late BED = 103.40 Gy";
}

void TestPlanCore::defaultPlan()
{
    QFETCH(int, fractions);
    QFETCH(double, rxFrac);
    QFETCH(double, abAcute);
    QFETCH(double, abLate);
    QFETCH(QString, acuteText);
    QFETCH(QString, lateText);

    // The ratios and the dose must be in place before HandleTRChanged, which computes the BEDs
    // from them.
    Module1::gABAcute = abAcute;
    Module1::gABLate = abLate;
    RegimenClass &c = Module1::gCourse[0];
    c.RxFrac = rxFrac;
    setCourse(0, 0, fractions);
    PlanCore::HandleTRChanged();

    const double acute = closedFormLQ(fractions, rxFrac, abAcute);
    const double late = closedFormLQ(fractions, rxFrac, abLate);
    QCOMPARE_NEAR(c.AcuteBED, acute, 1e-12);
    QCOMPARE_NEAR(c.LateBED, late, 1e-12);
    QCOMPARE_NEAR(Module1::gAcuteBED, acute, 1e-12);
    QCOMPARE_NEAR(Module1::gLateBED, late, 1e-12);
    // Even under the LQ model the run mirrors the acute total into gKLV, hence the exact
    // comparison.
    QCOMPARE(Module1::gKLV, Module1::gAcuteBED);

    // Monday-to-Friday weeks from a Monday: the last fraction falls on a Friday.
    const int weeks = (fractions + 4) / 5;
    // For 30 fractions: 6 weeks, 5 days used in the last one, 7 x 5 + 5 = 40 days. For 25
    // fractions: 5 weeks and 28 + 5 = 33 days.
    const int lastWeekDays = fractions - 5 * (weeks - 1);
    const int numDays = 7 * (weeks - 1) + lastWeekDays;
    QCOMPARE(c.numDays, numDays);
    // The length counts both the first and the last day, so a course of 40 days ends on day 39.
    QCOMPARE(c.endDate, day(numDays - 1));
    QCOMPARE(Module1::gTotalDays, numDays);
    QCOMPARE(Module1::gMinStartDate, day(0));
    QCOMPARE(Module1::gMaxEndDate, day(numDays - 1));
    QCOMPARE(Module1::gTotalNumFractions, fractions);
    QCOMPARE(Module1::gTotalDose, fractions * rxFrac);

    const PlanCore::BEDReadoutTexts r = PlanCore::GetBEDReadout();
    QCOMPARE(r.title, QStringLiteral("Biologically Effective Dose"));
    QCOMPARE(r.mainText, acuteText);
    QCOMPARE(r.mainSubscript, "(" + Format(abAcute, "##.0") + ")");
    QCOMPARE(r.secondText, lateText);
    QCOMPARE(r.secondSubscript, "(" + Format(abLate, "##.0") + ")");
    QCOMPARE(r.valueColour, QColor(0, 0, 0));
    QCOMPARE(PlanCore::GetAbsDoseText(),
             Format(fractions * rxFrac, "#####") + " cGy in " + QString::number(numDays) + " days");
}

void TestPlanCore::gapsAndSequences_data()
{
    // Courses 0.. in order; flags per course: I included, S included simulation, - left out.
    QTest::addColumn<QList<int>>("starts");
    // The entries of all five lists belong together by index: position i describes course i, so a
    // new row needs the same number of entries in each.
    QTest::addColumn<QList<int>>("fractions");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QList<int>>("sequences");

    // 10 fractions from day 0 end on day 11. The gap counts the free days between, here 12 and 13,
    // so it is 14 - 11 - 1 = 2.
    QTest::newRow("two courses, weekend between") << QList<int> {0, 14} << QList<int> {10, 10}
                                                  << "II" << QList<int> {0, 2} << QList<int> {0, 0};
    // Course 0 covers days 0 to 4 and course 1 starts on day 3. Neither lies wholly inside the
    // other, so both get sequence 1.
    QTest::newRow("second starts before the first ends: both overlapping")
        << QList<int> {0, 3} << QList<int> {5, 5} << "II" << QList<int> {0, 0} << QList<int> {1, 1};
    QTest::newRow("same days: both concomitant")
        << QList<int> {0, 0} << QList<int> {5, 5} << "II" << QList<int> {0, 0} << QList<int> {2, 2};
    // Course 0 has no course before it in the array, and course 1 starts before course 0 ends. Its
    // difference would be negative, and the gap stays at 0.
    QTest::newRow("gaps follow the index, not the dates")
        << QList<int> {14, 0} << QList<int> {5, 5} << "II" << QList<int> {0, 0}
        << QList<int> {0, 0};
    // Course 0 ends on day 39 and course 1 on day 11. The third gap is 49 - 39 - 1 = 9; measured
    // from course 1 it would be 37. The inner course gets sequence 2, the one around it only 1.
    QTest::newRow("three courses: inner course, gap from the latest earlier end")
        << QList<int> {0, 7, 49} << QList<int> {30, 5, 5} << "III" << QList<int> {0, 0, 9}
        << QList<int> {1, 2, 0};
    // The second course ends on day 25, so the third gap is 35 - 25 - 1 = 9.
    QTest::newRow("three courses in a row")
        << QList<int> {0, 14, 35} << QList<int> {10, 10, 5} << "III" << QList<int> {0, 2, 9}
        << QList<int> {0, 0, 0};
    // The simulation ends on day 11, but the third gap is measured from course 0, which ends on
    // day 4: 14 - 4 - 1 = 9. With the simulation as reference it would be 2.
    QTest::newRow("simulation gets a gap but is no reference")
        << QList<int> {0, 7, 14} << QList<int> {5, 5, 5} << "ISI" << QList<int> {0, 2, 9}
        << QList<int> {0, 0, 0};
    QTest::newRow("simulation takes part in the sequence")
        << QList<int> {0, 0} << QList<int> {5, 5} << "IS" << QList<int> {0, 0} << QList<int> {2, 2};
    // The left-out course would run far past day 14 and overlap both others. Ignoring it gives the
    // third course 14 - 4 - 1 = 9 and leaves all sequences at 0.
    QTest::newRow("left-out course: no gap, no sequence, no reference")
        << QList<int> {0, 3, 14} << QList<int> {5, 30, 5} << "I-I" << QList<int> {0, 0, 9}
        << QList<int> {0, 0, 0};
}

void TestPlanCore::gapsAndSequences()
{
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, fractions);
    QFETCH(QString, flags);
    QFETCH(QList<int>, gaps);
    QFETCH(QList<int>, sequences);

    // Both "I" and "S" include the course; "S" also makes it a simulation. All courses are set
    // before the single run, since gap and sequence depend on the others.
    for (int i = 0; i < starts.size(); ++i)
        setCourse(i, starts[i], fractions[i], flags[i] != QLatin1Char('-'),
                  flags[i] == QLatin1Char('S'));
    PlanCore::HandleTRChanged();

    for (int i = 0; i < starts.size(); ++i) {
        const RegimenClass &c = Module1::gCourse[i];
        QVERIFY2(
            c.gap == gaps[i],
            qPrintable(
                QStringLiteral("course %1 gap %2, expected %3").arg(i).arg(c.gap).arg(gaps[i])));
        QVERIFY2(c.sequence == sequences[i],
                 qPrintable(QStringLiteral("course %1 sequence %2, expected %3")
                                .arg(i)
                                .arg(c.sequence)
                                .arg(sequences[i])));
        // Laying out the calendar must move whole days only and leave the time of day alone.
        QCOMPARE(c.startDate.hour(), 12);
        QCOMPARE(c.endDate, c.startDate.addDays(c.numDays - 1));
    }
    // Courses the row does not mention are not included after the reset, so nothing may be written
    // into their gap or sequence.
    for (int i = starts.size(); i < 8; ++i) {
        QCOMPARE(Module1::gCourse[i].gap, 0);
        QCOMPARE(Module1::gCourse[i].sequence, 0);
    }
}

void TestPlanCore::calendarUsesLengthsOfThisEdit()
{
    // Both courses start with the stale length of the record (40 days); the edit gives the
    // first 10 fractions, 12 days, so the second one starts after a weekend.
    RegimenClass &first = setCourse(0, 0, 30);
    // Course 1 covers days 14 to 25, inside the 40 days of course 0 but after the 12 days it has
    // following the edit.
    RegimenClass &second = setCourse(1, 14, 10);
    PlanCore::HandleTRChanged();
    QCOMPARE(first.numDays, 40);
    // The longer course lies around the other, so it only overlaps and gets 1.
    QCOMPARE(first.sequence, 1);

    // Only the fraction count changes here. If the calendar were laid before the lengths were
    // refreshed, it would still see 40 days, and the overlap of the first run would remain.
    first.numFractions = 10;
    PlanCore::HandleTRChanged();
    QCOMPARE(first.numDays, 12);
    QCOMPARE(second.gap, 2);
    QCOMPARE(first.sequence, 0);
    QCOMPARE(second.sequence, 0);
    QCOMPARE(second.endDate, day(14 + 12 - 1));
    QCOMPARE(Module1::gMaxEndDate, second.endDate);
    QCOMPARE(Module1::gTotalDays, 14 + 12);

    // The totals row and the course rows show the same last date.
    const auto rows = PlanCore::BuildCourseList();
    const auto totals = PlanCore::BuildCourseTotals();
    // Column 8 holds the end date and column 7 the start date. The latest end belongs to the
    // second course and the earliest start to the first.
    QCOMPARE(totals[8].text, rows[1].cells[8].text);
    QCOMPARE(totals[7].text, rows[0].cells[7].text);
}

void TestPlanCore::calendarPassLaysGapsAndSequences()
{
    RegimenClass &c = setCourse(1, 14, 10);
    setCourse(0, 0, 10);
    // Deliberately wrong values, which the pass must overwrite even though no full recalculation
    // is run.
    c.gap = 77;
    c.sequence = 2;
    PlanCore::UpdateCalendar();
    // 14 - 12 = 2 is possible only if course 0 counts with the 12 days its 10 fractions take.
    QCOMPARE(c.gap, 2);
    QCOMPARE(c.sequence, 0);
}

void TestPlanCore::totalsCountOnlyCountingCourses()
{
    setCourse(0, 0, 30);
    setCourse(1, 49, 10);
    setCourse(2, 0, 25, true, true); // simulation
    setCourse(3, 0, 20, false); // left out
    // Without repopulation the corrections could be 0, and their sums would then agree without
    // proving anything.
    Module1::gInclProlif = true;
    PlanCore::HandleTRChanged();

    // The expected sums are built from the values of courses 0 and 1 alone, so a simulation or
    // left-out course that slipped into a total would show up.
    double acute = 0, late = 0, pc = 0, rc = 0;
    for (int i : {0, 1}) {
        const RegimenClass &c = Module1::gCourse[i];
        acute += c.AcuteBED;
        late += c.LateBED;
        pc += c.AcutePC;
        rc += c.LateRC;
    }
    QCOMPARE_NEAR(Module1::gAcuteBED, acute, 1e-12);
    QCOMPARE_NEAR(Module1::gLateBED, late, 1e-12);
    QCOMPARE_NEAR(Module1::gAcutePC, pc, 1e-12);
    QCOMPARE_NEAR(Module1::gLateRC, rc, 1e-12);
    QCOMPARE_NEAR(Module1::gTotalAcutePC, pc, 1e-12);
    // The late total is the sum of the courses' LateRC values, as gLateRC is.
    QCOMPARE_NEAR(Module1::gTotalLatePC, rc, 1e-12);
    // (30 + 10) x 200 cGy; the 25 and 20 fractions of the other two courses must not appear.
    QCOMPARE(Module1::gTotalDose, 8000.0);
    QCOMPARE(Module1::gTotalNumFractions, 40);
    // Day 0 to the end of the second course (day 49 + 12 - 1).
    QCOMPARE(Module1::gTotalDays, 61);
    QCOMPARE(Module1::gMaxEndDate, day(60));
    QVERIFY(Module1::gCourse[1].AcutePC > 0); // the correction is really in the sums

    // Courses that do not count still get their own values.
    for (int i : {2, 3}) {
        const RegimenClass &c = Module1::gCourse[i];
        QVERIFY(c.AcuteBED > 0);
        QVERIFY(c.LateBED > 0);
        QVERIFY(c.numDays > 0);
    }

    const auto totals = PlanCore::BuildCourseTotals();
    QCOMPARE(totals[1].text, QStringLiteral("Total"));
    QCOMPARE(totals[4].text, QStringLiteral("8000.0"));
    QCOMPARE(totals[5].text, QStringLiteral("40"));
    QCOMPARE(totals[7].text, day(0).shortDate());
    QCOMPARE(totals[8].text, day(60).shortDate());
    QCOMPARE(totals[9].text, QStringLiteral("61"));
    QCOMPARE(totals[10].text, Format(acute, "####.00"));
    QCOMPARE(totals[11].text, Format(late, "####.00"));
    QCOMPARE(totals[12].text, Format(-pc, "-####.00"));
    // These columns have no plan-wide value and stay blank in the totals row.
    for (int col : {0, 2, 3, 6, 13})
        QVERIFY(totals[col].text.isEmpty());
}

void TestPlanCore::noCourseCounts_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("simulation");
    QTest::newRow("new plan, nothing included") << false << false;
    // An included course still counts for nothing when it is a simulation, so both rows expect the
    // same empty totals.
    QTest::newRow("a simulation only") << true << true;
}

void TestPlanCore::noCourseCounts()
{
    // The course is given 30 fractions in either case, so the zeros below come from its flags and
    // not from an empty course.
    QFETCH(bool, include);
    QFETCH(bool, simulation);
    setCourse(0, 0, 30, include, simulation);
    PlanCore::HandleTRChanged();
    QCOMPARE(Module1::gAcuteBED, 0.0);
    QCOMPARE(Module1::gLateBED, 0.0);
    QCOMPARE(Module1::gAcutePC, 0.0);
    QCOMPARE(Module1::gLateRC, 0.0);
    QCOMPARE(Module1::gKLV, 0.0);
    QCOMPARE(Module1::gTotalDays, 0);
    QCOMPARE(Module1::gMaxEndDate.TotalSeconds(), 43200.0); // second 0 at 12:00
    // Unlike the end date, the first start date is not reset to second 0 when no course counts.
    QCOMPARE(Module1::gMinStartDate.TotalSeconds(), Module1::CalcMinStartDay(-1));
    // The totals row shows no last end date then, but keeps the first start date.
    const auto totals = PlanCore::BuildCourseTotals();
    QCOMPARE(totals[8].text, QString());
    QCOMPARE(totals[7].text, Module1::gMinStartDate.shortDate());
    // Zero days take the singular "day", as one day does.
    QCOMPARE(PlanCore::GetAbsDoseText(), QStringLiteral("0 cGy in 0 day"));
    const PlanCore::BEDReadoutTexts r = PlanCore::GetBEDReadout();
    QCOMPARE(r.mainText, QStringLiteral("Acute BED = 0.00 Gy"));
    QCOMPARE(r.secondText, QStringLiteral("Late BED = 0.00 Gy"));
    // Zero is not negative: the value stays black and carries no question mark.
    QCOMPARE(r.valueColour, QColor(0, 0, 0));
    // The totals row shows no end date of 1904; the stored value stays.
    QVERIFY2(PlanCore::BuildCourseTotals()[8].text.isEmpty(),
             qPrintable(PlanCore::BuildCourseTotals()[8].text));

    // Once a course counts, its end date is shown again.
    setCourse(1, 0, 30);
    // Course 0 still does not count, so the end date shown from here on comes from course 1 alone.
    PlanCore::HandleTRChanged();
    QCOMPARE(PlanCore::BuildCourseTotals()[8].text, Module1::gMaxEndDate.shortDate());
    QVERIFY(!PlanCore::BuildCourseTotals()[8].text.isEmpty());
}

void TestPlanCore::recalculationAnnouncesOnce()
{
    setCourse(0, 0, 30);
    Module1::gAlt.numFractions = 5;
    QStringList log;
    bool reenter = true;
    const QMetaObject::Connection c = QObject::connect(
        &PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
        [&log, &reenter](PlanNotices::Parts parts) {
            // The notice comes once the run has computed: the totals and the calculator's
            // course are those of this run.
            log << (parts == PlanNotices::kRecalculated && Module1::gTotalDays == 40
                            && Module1::gAlt.numDays > 0
                        ? QStringLiteral("recalculated")
                        : QStringLiteral("stale"));
            // A window that recalculates from the run's notice does not start a second run.
            if (reenter) {
                // This call happens inside the run that sent the notice. Were it not ignored, each
                // run would send a further notice and the two would call each other without end.
                PlanCore::HandleTRChanged();
                // A switch of course is refused at this point too: gCourseNum is still expected to
                // be 0 afterwards.
                PlanCore::SetActiveCourse(5);
            }
        });
    PlanCore::HandleTRChanged();
    // One entry shows that the nested calls sent nothing; its text shows that the values were
    // already computed when the notice arrived.
    QCOMPARE(log, QStringList {"recalculated"});
    QCOMPARE(Module1::gCourseNum, 0);
    // The running mark must be cleared at the end, or later runs would be ignored as nested ones.
    QVERIFY(!PlanCore::IsRecalculating());

    // Inside a batch, two runs are one notice.
    log.clear();
    // With nested calls switched off, the count below depends on the batch alone.
    reenter = false;
    {
        // The notice is held back until this object is destroyed at the closing brace. It needs a
        // name, since an unnamed temporary would end at once and hold nothing back.
        const PlanNotices::Batch batch;
        PlanCore::HandleTRChanged();
        PlanCore::HandleTRChanged();
        QVERIFY(log.isEmpty());
    }
    QCOMPARE(log, QStringList {"recalculated"});
    // The lambda holds references to log and reenter, so the connection must not outlive them.
    QObject::disconnect(c);

    // Without listeners the run still computes.
    Module1::gCourse[0].numFractions = 10;
    PlanCore::HandleTRChanged();
    QCOMPARE(Module1::gCourse[0].numDays, 12);
}

void TestPlanCore::setActiveCourse()
{
    setCourse(0, 0, 30);
    QStringList log;
    const QMetaObject::Connection c = QObject::connect(
        &PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
        [&log](PlanNotices::Parts parts) {
            // The parts are compared for equality, so a missing part fails as surely as an extra
            // one. A switch of course announces the recalculation, the active course and its
            // fields in a single notice.
            const PlanNotices::Parts expected = PlanNotices::kRecalculated
                | PlanNotices::ActiveCourse | PlanNotices::CourseFields;
            log << QStringLiteral("course %1%2")
                       .arg(Module1::gCourseNum + 1)
                       .arg(parts == expected ? QString() : QStringLiteral(" (other parts)"));
        });

    // The index counts from 0, while the log adds 1; index 3 is therefore logged as "course 4".
    PlanCore::SetActiveCourse(3);
    QCOMPARE(Module1::gCourseNum, 3);
    QCOMPARE(log, QStringList {"course 4"});

    log.clear();
    // The valid indexes are 0 to 7. The values just outside at either end change nothing and send
    // no notice.
    PlanCore::SetActiveCourse(8);
    PlanCore::SetActiveCourse(-1);
    QCOMPARE(Module1::gCourseNum, 3);
    QVERIFY(log.isEmpty());
    QObject::disconnect(c);

    // The course made active takes the total dose its fields show before the totals are
    // counted: the plan's total is the shown one's from the first notice on.
    RegimenClass &other = setCourse(4, 40, 10);
    // The dose is changed after setCourse and the total is set to a figure that fits neither, so
    // 10 x 250 = 2500 can only come from the switch itself.
    other.RxFrac = 250;
    other.totalDose = 999;
    PlanCore::SetActiveCourse(4);
    QCOMPARE(other.totalDose, 2500.0);
    // Course 0 brings its 6000 cGy, giving 8500 in all. Course 3 was made active earlier but never
    // included, so it adds nothing.
    QCOMPARE(Module1::gTotalDose, Module1::gCourse[0].totalDose + 2500.0);
}

void TestPlanCore::readout_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<bool>("prolif");
    // One column feeds both gAcuteBED and gKLV, as a run would leave the two equal.
    QTest::addColumn<double>("acuteBED");
    QTest::addColumn<double>("lateBED");
    QTest::addColumn<double>("acutePC");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mainText");
    QTest::addColumn<QString>("mainSub");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("secondSub");
    QTest::addColumn<QColor>("colour");

    const QString bed = QStringLiteral("Biologically Effective Dose");
    const QColor black(0, 0, 0);
    QTest::newRow("LQ, acute selected")
        << 0 << true << false << 72.0 << 100.0 << 0.0 << bed << "Acute BED = 72.00 Gy"
        << "(10.0)"
        << "Late BED = 100.00 Gy"
        << "(3.0)" << black;
    // The selected effect takes the main line and the other moves to the second one, each together
    // with its own ratio.
    QTest::newRow("LQ, late selected: lines swap")
        << 0 << false << false << 72.0 << 100.0 << 0.0 << bed << "Late BED = 100.00 Gy"
        << "(3.0)"
        << "Acute BED = 72.00 Gy"
        << "(10.0)" << black;
    // A negative value gets a question mark, and on the main line also the dark red colour.
    QTest::newRow("negative late BED without repopulation")
        << 0 << false << false << 72.0 << -5.0 << 0.0 << bed << "Late BED = -5.00 Gy?"
        << "(3.0)"
        << "Acute BED = 72.00 Gy"
        << "(10.0)" << QColor(128, 32, 32);
    // The colour follows the main line only; the second line still gets its question mark.
    QTest::newRow("negative second line stays black")
        << 0 << true << false << 72.0 << -5.0 << 0.0 << bed << "Acute BED = 72.00 Gy"
        << "(10.0)"
        << "Late BED = -5.00 Gy?"
        << "(3.0)" << black;
    // The acute BED of 10 is smaller than the correction of 12, which turns the value bright red
    // although it is positive. In the next row 13 exceeds 12 and stays black.
    QTest::newRow("repopulation, BED below the correction")
        << 0 << true << true << 10.0 << 100.0 << 12.0 << bed << "Acute BED = 10.00 Gy"
        << "(10.0)"
        << "Late BED = 100.00 Gy"
        << "(3.0)" << QColor(255, 64, 64);
    QTest::newRow("repopulation, BED above the correction")
        << 0 << true << true << 13.0 << 100.0 << 12.0 << bed << "Acute BED = 13.00 Gy"
        << "(10.0)"
        << "Late BED = 100.00 Gy"
        << "(3.0)" << black;
    // This model has one value without a ratio, so the subscripts and the whole second line are
    // empty.
    QTest::newRow("KLV model") << 1 << true << false << 1.234 << 1.234 << 0.0 << "KLV"
                               << "KLV = 1.23"
                               << ""
                               << ""
                               << "" << black;
    QTest::newRow("KLV model, negative total") << 1 << true << false << -0.5 << -0.5 << 0.0 << "KLV"
                                               << "KLV = -0.50?"
                                               << ""
                                               << ""
                                               << "" << QColor(128, 32, 32);
    // A model number outside the two known ones yields empty texts in black.
    QTest::newRow("unknown model") << 7 << true << false << 72.0 << 100.0 << 0.0 << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "" << black;
}

void TestPlanCore::readout()
{
    QFETCH(int, model);
    QFETCH(bool, acute);
    QFETCH(bool, prolif);
    QFETCH(double, acuteBED);
    QFETCH(double, lateBED);
    QFETCH(double, acutePC);

    // The totals are written directly and no run follows, since HandleTRChanged would replace them
    // with values computed from the courses.
    Module1::gModel = model;
    Module1::gAcuteEffects = acute;
    Module1::gInclProlif = prolif;
    Module1::gAcuteBED = acuteBED;
    Module1::gKLV = acuteBED;
    Module1::gLateBED = lateBED;
    Module1::gAcutePC = acutePC;
    const PlanCore::BEDReadoutTexts r = PlanCore::GetBEDReadout();
    QTEST(r.title, "title");
    QTEST(r.mainText, "mainText");
    QTEST(r.mainSubscript, "mainSub");
    QTEST(r.secondText, "secondText");
    QTEST(r.secondSubscript, "secondSub");
    QTEST(r.valueColour, "colour");
}

void TestPlanCore::formula_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lqMode");
    QTest::addColumn<bool>("prolif");
    QTest::addColumn<bool>("generic");
    QTest::addColumn<QString>("expected");

    const QString lq = QStringLiteral("LQ: BED=N*d*[RBE+(d/(a/b))]");
    const QString lql
        = QStringLiteral("LQ-L: BED=N*(DT*[RBE+(DT/(a/b))] + [(g/a)*(d-DT)]) for d > DT");
    const QString ldr = QStringLiteral(
        "LQ: BED=R*T*[RBE+((g*R*T)/(a/b))] | g=(2/uT)*(1-((1-exp(-uT))/uT)), u=0.693/Thalf "
        "repair");
    const QString perm = QStringLiteral(
        "LQ: BED=(R0/L)*[RBE+(R0/((u+L)*(a/b)))] | u=0.693/Thalf repair, L=0.693/Thalf decay");
    const QString klv = QStringLiteral("KLV=1e-3*N*d^1.538*(T/N)^-0.169*RBE");

    QTest::newRow("LQ EBRT") << 0 << int(kEBRT) << 0 << false << true << lq;
    // EBRT ignores the LQ-L mode, while SRS and HDR with the same mode switch to the two-part
    // formula.
    QTest::newRow("LQ EBRT under LQ-L stays LQ") << 0 << int(kEBRT) << 1 << false << true << lq;
    QTest::newRow("LQ SRS, LQ") << 0 << int(kSRS) << 0 << false << true << lq;
    QTest::newRow("LQ SRS, LQ-L") << 0 << int(kSRS) << 1 << false << true << lql;
    QTest::newRow("LQ HDR, LQ-L, generic repop")
        << 0 << int(kHDR) << 1 << true << true << lql + "-k(T-Tk)";
    // With an unknown mode the base formula is empty, but the repopulation term is still appended.
    // With an unknown type, further down, the term is dropped as well.
    QTest::newRow("LQ SBRT, unknown mode: term only")
        << 0 << int(kSBRT) << 2 << true << true << "-k(T-Tk)";
    QTest::newRow("LQ LDR") << 0 << int(kLDR) << 0 << false << true << ldr;
    QTest::newRow("LQ LDR, generic repop")
        << 0 << int(kLDR) << 0 << true << true << ldr + "-k(T-Tk)";
    // Without generic repopulation the term is written with alpha and Tpot in place of k and Tk.
    QTest::newRow("LQ LDR, alpha and Tpot repop")
        << 0 << int(kLDR) << 0 << true << false << ldr + "-((0.693*T)/(a*Tpot))";
    QTest::newRow("LQ Perm") << 0 << int(kPerm) << 0 << false << true << perm;
    QTest::newRow("LQ unknown type, no term") << 0 << 9 << 0 << true << true << "";
    // Repopulation is switched on here and for LDR below, yet the KLV formulas carry no such term.
    QTest::newRow("KLV EBRT, no term") << 1 << int(kEBRT) << 0 << true << true << klv;
    QTest::newRow("KLV SRS") << 1 << int(kSRS) << 1 << false << true << klv;
    QTest::newRow("KLV LDR") << 1 << int(kLDR) << 0 << true << true
                             << "KLV=4.76e-3*r^1.35*Teq*RBE where Teq=(1-e^-1.35LT)/(1.35*L)";
    QTest::newRow("KLV Perm") << 1 << int(kPerm) << 0 << false << true
                              << "KLV=4.76e-3*r^1.35*Teq*RBE where Teq=1/(1.35*L)";
    QTest::newRow("KLV unknown type") << 1 << 9 << 0 << false << true << "";
    QTest::newRow("unknown model") << 5 << int(kEBRT) << 0 << true << true << "";
}

void TestPlanCore::formula()
{
    QFETCH(int, model);
    QFETCH(int, type);
    QFETCH(int, lqMode);
    QFETCH(bool, prolif);
    QFETCH(bool, generic);

    Module1::gModel = model;
    Module1::gAcuteEffects = true;
    Module1::gLQModeAcute = lqMode;
    Module1::gLQModeLate = lqMode == 1 ? 0 : 1; // the other effect's mode is not read
    Module1::gInclProlif = prolif;
    Module1::gGenericProlif = generic;
    // Course 2 is used instead of the default course 0, so a GetCurrentFormula that ignored
    // gCourseNum would be noticed.
    RegimenClass &c = Module1::gCourse[2];
    c.type = type;
    // Set directly, without SetActiveCourse, because the formula depends on the settings and needs
    // no computed values.
    Module1::gCourseNum = 2;
    QTEST(PlanCore::GetFormula(c), "expected");
    QTEST(PlanCore::GetCurrentFormula(), "expected");
}

void TestPlanCore::klvFormulaFollowsCourseExponents()
{
    Module1::gModel = kModelKLV;
    RegimenClass &c = Module1::gCourse[0];
    c.type = kHDR;
    // The exponents are written with three decimals: 2 becomes "2.000" and -0.25 becomes "-0.250".
    // A text with the usual 1.538 and -0.169 built in would fail here.
    c.KLVdPower = 2;
    c.KLVTNPower = -0.25;
    QCOMPARE(PlanCore::GetFormula(c), QStringLiteral("KLV=1e-3*N*d^2.000*(T/N)^-0.250*RBE"));
}

void TestPlanCore::absDoseText_data()
{
    QTest::addColumn<double>("dose");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no days") << 0.0 << 0 << "0 cGy in 0 day";
    QTest::newRow("one day") << 1800.4 << 1 << "1800 cGy in 1 day";
    QTest::newRow("two days") << 1000.0 << 2 << "1000 cGy in 2 days";
    // The dose is rounded to whole cGy and not cut off: 5999.6 gives 6000, while 1800.4 above
    // gives 1800.
    QTest::newRow("rounded dose") << 5999.6 << 40 << "6000 cGy in 40 days";
}

void TestPlanCore::absDoseText()
{
    QFETCH(double, dose);
    QFETCH(int, days);
    // The dose line reads only these two totals, so they can be set without any course behind
    // them.
    Module1::gTotalDose = dose;
    Module1::gTotalDays = days;
    QTEST(PlanCore::GetAbsDoseText(), "expected");
}

void TestPlanCore::courseListHeadings_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("acute");
    QTest::addColumn<QStringList>("expected"); // columns 10 to 12
    QTest::newRow("LQ, acute") << 0 << true << QStringList {"A BEDn", "L BEDn", "Repop."};
    // Only the last of the three headings follows the selected effect; both BED columns are shown
    // either way.
    QTest::newRow("LQ, late") << 0 << false << QStringList {"A BEDn", "L BEDn", "Repair"};
    QTest::newRow("KLV") << 1 << true << QStringList {"KLVn", "na", "na"};
}

void TestPlanCore::courseListHeadings()
{
    QFETCH(int, model);
    QFETCH(bool, acute);
    QFETCH(QStringList, expected);
    Module1::gModel = model;
    Module1::gAcuteEffects = acute;
    const QStringList h = PlanCore::CourseListHeadings();
    // Whoever fills the table relies on one heading for each column, and the cells are addressed
    // by the same numbers.
    QCOMPARE(h.size(), PlanCore::kCourseListColumns);
    QCOMPARE(h.mid(10, 3), expected);
    QCOMPARE(h[0], QStringLiteral("#"));
    QCOMPARE(h[13], QStringLiteral("Gap"));
}

void TestPlanCore::courseListRows()
{
    setCourse(0, 0, 30);
    // 5 fractions from day 49, a Monday, after course 0 has ended on day 39.
    RegimenClass &srs = setCourse(1, 49, 5);
    srs.type = kSRS;
    srs.name = QStringLiteral("Boost");
    setCourse(2, 7, 10, false);
    // The two effects get different modes, so a row that used one mode for both columns would be
    // caught.
    Module1::gLQModeAcute = kLQL;
    Module1::gLQModeLate = kLQ;
    PlanCore::HandleTRChanged();

    const auto rows = PlanCore::BuildCourseList();
    for (int r = 0; r < 8; ++r) {
        // The course index counts from 0 and the number shown from 1. Left-out courses keep their
        // row, so row r is course r.
        QCOMPARE(rows[r].course, r);
        QCOMPARE(rows[r].cells[0].text, QString::number(r + 1));
    }

    const auto &t = rows[0].cells;
    // The EBRT course shows "LQ" in both BED columns although the acute mode is LQ-L, because that
    // mode does not apply to its type.
    const QStringList expected {"1",
                                "Course #1",
                                "",
                                "EBRT",
                                "6000.0",
                                "30",
                                "200.0",
                                day(0).shortDate(),
                                day(39).shortDate(),
                                "40",
                                "72.00  LQ",
                                "100.00  LQ",
                                "",
                                "0"};
    for (int col = 0; col < PlanCore::kCourseListColumns; ++col)
        QVERIFY2(t[col].text == expected[col],
                 qPrintable(QStringLiteral("column %1: \"%2\", expected \"%3\"")
                                .arg(col)
                                .arg(t[col].text, expected[col])));
    QVERIFY(rows[0].checked);
    // The tags carry the dates as seconds, next to the short date texts in the cells.
    QCOMPARE(*rows[0].startTag, day(0).TotalSeconds());
    QCOMPARE(*rows[0].endTag, day(39).TotalSeconds());

    // An SRS course names the variant of each effect; the gap after course 0 is 9 days.
    QCOMPARE(rows[1].cells[1].text, QStringLiteral("Boost"));
    QCOMPARE(rows[1].cells[3].text, QStringLiteral("SRS"));
    QVERIFY(rows[1].cells[10].text.endsWith(QLatin1String("  LQ-L")));
    QVERIFY(rows[1].cells[11].text.endsWith(QLatin1String("  LQ")));
    QCOMPARE(rows[1].cells[13].text, QStringLiteral("9"));

    // A left-out course shows its dates without tags.
    QVERIFY(!rows[2].checked);
    QCOMPARE(rows[2].cells[7].text, day(7).shortDate());
    QVERIFY(!rows[2].cells[8].text.isEmpty());
    QVERIFY(!rows[2].startTag && !rows[2].endTag);

    // KLV model: the variant name is gone, the correction column stays empty.
    Module1::gModel = kModelKLV;
    // Under the LQ model this would fill column 12, so the empty cells below are due to the model
    // and not to the option.
    Module1::gInclProlif = true;
    PlanCore::HandleTRChanged();
    QCOMPARE(Module1::gKLV, Module1::gAcuteBED);
    QVERIFY(Module1::gKLV > 0);
    const PlanCore::CourseListRow klv = PlanCore::BuildCourseRow(0);
    // The two blanks that separate the value from the variant name remain, even with no name after
    // them.
    QCOMPARE(klv.cells[10].text, Format(Module1::gCourse[0].AcuteBED, "####.00") + "  ");
    QCOMPARE(klv.cells[11].text, Format(Module1::gCourse[0].LateBED, "####.00") + "  ");
    QVERIFY(klv.cells[12].text.isEmpty());
    const auto totals = PlanCore::BuildCourseTotals();
    QCOMPARE(totals[1].text, QStringLiteral("Total"));
    QVERIFY(totals[12].text.isEmpty());
}

void TestPlanCore::correctionColumn()
{
    RegimenClass &a = Module1::gCourse[0];
    RegimenClass &b = Module1::gCourse[1];
    // Nothing is recalculated in this test: the values are planted in the courses and totals, so
    // the rows and the totals row are checked for their choice of value and format only.
    a.AcutePC = 3.5;
    a.LateRC = 0.25;
    b.LateRC = 0.5;
    Module1::gTotalAcutePC = 3.5;
    Module1::gTotalLatePC = 0.75;

    Module1::gInclProlif = false;
    // With repopulation off the column is blank, even though the values are not zero.
    QVERIFY(PlanCore::BuildCourseRow(0).cells[12].text.isEmpty());
    QVERIFY(PlanCore::BuildCourseTotals()[12].text.isEmpty());

    Module1::gInclProlif = true;
    Module1::gAcuteEffects = true;
    // For the acute effect both rows show the value with a minus sign and two decimals.
    QCOMPARE(PlanCore::BuildCourseRow(0).cells[12].text, QStringLiteral("-3.50"));
    QCOMPARE(PlanCore::BuildCourseTotals()[12].text, QStringLiteral("-3.50"));

    Module1::gAcuteEffects = false;
    // For the late effect a course shows its LateRC without a sign and with three decimals, while
    // the totals row shows 0.75 with a minus sign and two.
    QCOMPARE(PlanCore::BuildCourseRow(0).cells[12].text, QStringLiteral("0.250"));
    QCOMPARE(PlanCore::BuildCourseRow(1).cells[12].text, QStringLiteral("0.500"));
    QCOMPARE(PlanCore::BuildCourseTotals()[12].text, QStringLiteral("-0.75"));
}

void TestPlanCore::courseListPainting()
{
    using Module1::gCourse;
    using Module1::gCourseColor;
    const QColor black(0, 0, 0), grey(128, 128, 128), stripe(240, 240, 240);
    gCourse[0].include = true;
    // Courses 2 and 4 are included simulations, course 3 is left out but marked for the acute
    // effect, and course 1 keeps its defaults. Row 0 is both included and active.
    gCourse[2].include = gCourse[2].simulation = true;
    gCourse[3].AcuteIntended = true;
    gCourse[4].include = gCourse[4].simulation = gCourse[4].LateIntended = true;
    Module1::gCourseNum = 0;
    const auto rows = PlanCore::BuildCourseList();

    for (const auto &cell : rows[0].cells) {
        // An active, included course is painted in its own colour across the whole row; the
        // underline marks the number cell alone.
        QCOMPARE(cell.background, gCourseColor[0]);
        QCOMPARE(cell.textColour, black);
        QVERIFY(cell.bold);
    }
    QVERIFY(rows[0].cells[0].underline);
    QVERIFY(!rows[0].cells[1].underline);

    // Left out, odd row: the number cell in the course colour, the rest striped and grey.
    QCOMPARE(rows[1].cells[0].background, gCourseColor[1]);
    QCOMPARE(rows[1].cells[0].textColour, black);
    QCOMPARE(rows[1].cells[5].background, stripe);
    QCOMPARE(rows[1].cells[5].textColour, grey);
    QVERIFY(!rows[1].cells[5].bold);

    // An included simulation keeps the course colour of an included course but has the grey text
    // of one that does not count.
    QCOMPARE(rows[2].cells[4].background, gCourseColor[2]);
    QCOMPARE(rows[2].cells[4].textColour, grey);

    // Marked, left out: the mark cell is coloured, framed and dark red.
    QCOMPARE(rows[3].cells[10].background, gCourseColor[3]);
    QVERIFY(rows[3].cells[10].framed);
    QCOMPARE(rows[3].cells[10].textColour, QColor(192, 0, 0));
    // The mark applies to one effect. The late cell of this row keeps the plain stripe of an odd
    // row.
    QCOMPARE(rows[3].cells[11].background, stripe);
    QVERIFY(!rows[3].cells[11].framed);

    // Marked, included simulation: framed but grey.
    QVERIFY(rows[4].cells[11].framed);
    QCOMPARE(rows[4].cells[11].textColour, grey);

    for (const auto &cell : PlanCore::BuildCourseTotals()) {
        QCOMPARE(cell.background, QColor(255, 255, 255));
        QCOMPARE(cell.textColour, black);
    }
}

void TestPlanCore::noNaNWithNonPositiveAlphaBeta_data()
{
    // Two ratios, two models, two modes and repopulation on or off make 16 rows, each named after
    // its settings so that a failure can be traced.
    QTest::addColumn<double>("ab");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("lqMode");
    QTest::addColumn<bool>("prolif");
    for (double ab : {0.0, -2.0})
        for (int model : {0, 1})
            for (int mode : {0, 1})
                for (bool prolif : {false, true})
                    QTest::addRow("a/b %g, model %d, LQ mode %d, repop %s", ab, model, mode,
                                  prolif ? "on" : "off")
                        << ab << model << mode << prolif;
}

void TestPlanCore::noNaNWithNonPositiveAlphaBeta()
{
    QFETCH(double, ab);
    QFETCH(int, model);
    QFETCH(int, lqMode);
    QFETCH(bool, prolif);

    const int types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, kSRS, kEBRT};
    for (int i = 0; i < 8; ++i) {
        // 5 fractions from every second Monday: each course ends after 5 days, so none overlap.
        // All of them are included, which puts a bad value from any type into the totals.
        RegimenClass &c = setCourse(i, 14 * i, 5);
        c.type = types[i];
        // A time other than 0 keeps the dose-rate types from being tested on an empty course.
        c.time = 10;
        c.RxFrac = 1800; // above DT, so LQ-L takes its linear branch
    }
    // Both ratios are set alike, because acute and late values each divide by their own.
    Module1::gABAcute = Module1::gABLate = ab;
    Module1::gLQModeAcute = Module1::gLQModeLate = lqMode;
    Module1::gModel = model;
    Module1::gInclProlif = prolif;
    Module1::gUse2ABAcute = Module1::gUse2ABLate = true; // DT = 2 a/b, itself 0 or below
    PlanCore::HandleTRChanged();

    for (const RegimenClass &c : Module1::gCourse) {
        // The courses are checked before the totals, as the message can then name the course and
        // type where a bad value began.
        for (double v : {c.AcuteBED, c.LateBED, c.AcutePC, c.LateRC})
            QVERIFY2(
                std::isfinite(v),
                qPrintable(
                    QStringLiteral("course %1 (type %2): %3").arg(c.courseNum).arg(c.type).arg(v)));
    }
    for (double v : {Module1::gAcuteBED, Module1::gLateBED, Module1::gAcutePC, Module1::gLateRC,
                     Module1::gKLV, Module1::gTotalAcutePC, Module1::gTotalLatePC})
        QVERIFY(std::isfinite(v));
    // With a ratio of 0 or below the term d/(a/b) is left out, so 5 fractions of 18 Gy give 90 Gy.
    if (model == kModelLQ && !prolif) // no quadratic term: N d RBE
        QCOMPARE_NEAR(Module1::gCourse[0].AcuteBED, 5 * 18.0, 1e-12);
    // The texts are checked as well, since a builder may do arithmetic of its own on finite
    // totals.
    for (const QString &text : allTexts())
        QVERIFY2(!hasBadNumber(text), qPrintable(text));
}

// As the test class is defined in this source file, the include of its moc output must follow
// below.
KALVORA_TEST(TestPlanCore)
#include "tst_plan_core.moc"
