/*
 * Checks the calendar calculations of a treatment plan: its earliest start day, how courses
 * overlap in time, and the font and label size used to show them. The tests write directly into
 * the global course array, so before each one the globals are reset and all eight courses are
 * moved out of the way. A test then sets up just the courses it needs and compares the results.
 * The overlap codes are tested twice, first as computed from course periods and then as turned
 * into text and colour.
 */
#include "SchedulingFixtures.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/WindowHooks.h"
#include "scheduling/PlanCalendar.h"

using namespace Fixture;

namespace {

// A course of the plan with a period, included or not.
void setCourse(int i, QDate start, int days, bool include, bool simulation = false,
               bool complete = false)
{
    // A reference, so the assignments change the plan itself. Fields not set here keep their
    // values from InitGlobals.
    RegimenClass &c = Module1::gCourse[i];
    c.startDate = noon(start);
    c.numDays = days;
    c.include = include;
    c.simulation = simulation;
    c.planComplete = complete;
}

// Puts every plan course out of the way: not included and a simulation.
void clearPlan()
{
    // Leaving courses out is not enough: CalcMinStartDay falls back to courses not included, and 1
    // January 2009 would then win. The simulation flag keeps them out of that fallback as well.
    for (int i = 0; i < 8; ++i)
        setCourse(i, QDate(2009, 1, 1), 10, false, true);
}

} // namespace

class TestPlanCalendar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init()
    {
        Module1::InitGlobals();
        // Must follow InitGlobals, which would otherwise overwrite the cleared courses.
        clearPlan();
    }
    // Drops the calendar hooks after every test so that none carry over to the next.
    void cleanup() { WindowHooks::calendar() = {}; }

    void planStartDate();
    void planStartDateWithoutIncludedCourses();
    void planStartDateDefaultsToToday();
    void planStartDateLeavesOneOut();
    void sequenceCodes_data();
    void sequenceCodes();
    void sequenceTextAndColour_data();
    void sequenceTextAndColour();
    void calendarFontFallsBack();
    void calendarLabelSize_data();
    void calendarLabelSize();
};

void TestPlanCalendar::planStartDate()
{
    // Courses 1, 3 and 4 start before 3 March but are each ruled out by one flag, so overlooking
    // any of these flags would change the result.
    setCourse(0, QDate(2009, 3, 10), 5, true);
    setCourse(2, QDate(2009, 3, 3), 5, true);
    setCourse(1, QDate(2009, 3, 1), 5, true, true); // a simulation
    setCourse(3, QDate(2009, 2, 1), 5, true, false, true); // complete
    setCourse(4, QDate(2009, 2, 2), 5, false); // not included
    // Replaces noon with 07:15 to show that the result is moved to noon of the start day.
    Module1::gCourse[2].startDate = DateTime::fromYMD(2009, 3, 3, 7, 15);
    QCOMPARE(DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1)), noon(2009, 3, 3));
}

void TestPlanCalendar::planStartDateWithoutIncludedCourses()
{
    // With no included course to use, the earliest one not included counts. The complete course of
    // 1 April is still passed over, leaving 5 May.
    setCourse(5, QDate(2009, 5, 5), 5, false);
    setCourse(6, QDate(2009, 6, 1), 5, false);
    setCourse(7, QDate(2009, 4, 1), 5, false, false, true); // complete
    QCOMPARE(DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1)), noon(2009, 5, 5));
}

void TestPlanCalendar::planStartDateDefaultsToToday()
{
    // The only course that is not a simulation is complete, so neither the search nor its fallback
    // finds a candidate.
    setCourse(0, QDate(2009, 5, 5), 5, true, false, true);
    const DateTime before = DateTime::today12();
    const DateTime result = DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1));
    QVERIFY(result == before || result == DateTime::today12()); // midnight may pass
}

void TestPlanCalendar::planStartDateLeavesOneOut()
{
    setCourse(0, QDate(2009, 3, 1), 5, true);
    setCourse(1, QDate(2009, 3, 8), 5, true);
    // The argument is the index of a course to leave out, and -1 leaves none out. Without course 0
    // the earliest start is 8 March.
    QCOMPARE(DateTime::fromTotalSeconds(Module1::CalcMinStartDay(0)), noon(2009, 3, 8));
}

void TestPlanCalendar::sequenceCodes_data()
{
    // Courses as {start day of March 2009, days, included}; expected codes in course order.
    QTest::addColumn<QList<QList<int>>>("courses");
    // 0 means no shared day, 1 an overlap, and 2 that the course lies wholly within another one.
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("one course alone") << QList<QList<int>> {{1, 20, 1}} << QList<int> {0};
    QTest::newRow("partial overlap")
        << QList<QList<int>> {{1, 20, 1}, {15, 16, 1}} << QList<int> {1, 1};
    QTest::newRow("later one overlaps an earlier course")
        << QList<QList<int>> {{15, 16, 1}, {1, 20, 1}} << QList<int> {1, 1};
    // The code is not symmetric: 10 to 20 March lies inside 1 to 30 March and gets 2, while the
    // outer course gets 1.
    QTest::newRow("inside another")
        << QList<QList<int>> {{1, 30, 1}, {10, 11, 1}} << QList<int> {1, 2};
    QTest::newRow("back to back") << QList<QList<int>> {{1, 10, 1}, {11, 10, 1}}
                                  << QList<int> {0, 0};
    // The last day is start + days - 1, so 1 March with 10 days ends on the 10th and shares that
    // day with the second course. Starting on the 11th, as in the row above, avoids it.
    QTest::newRow("last day meets first day")
        << QList<QList<int>> {{1, 10, 1}, {10, 10, 1}} << QList<int> {1, 1};
    // Equal periods each lie within the other, so both get 2.
    QTest::newRow("same period") << QList<QList<int>> {{5, 10, 1}, {5, 10, 1}} << QList<int> {2, 2};
    QTest::newRow("same start, shorter is inside")
        << QList<QList<int>> {{5, 20, 1}, {5, 10, 1}} << QList<int> {1, 2};
    QTest::newRow("not included") << QList<QList<int>> {{1, 30, 1}, {10, 11, 0}}
                                  << QList<int> {0, 0};
    // Zero days counts as one, so the second course occupies 5 March and lies inside the first.
    QTest::newRow("no length is one day")
        << QList<QList<int>> {{1, 10, 1}, {5, 0, 1}} << QList<int> {1, 2};
    // The periods are 1 to 30 March, 10 to 14 March, 25 March to 3 April and 12 March to 10 April.
    // The second lies in the first and the third in the fourth, so both get 2 although they also
    // partly overlap others.
    QTest::newRow("inside outweighs overlaps")
        << QList<QList<int>> {{1, 30, 1}, {10, 5, 1}, {25, 10, 1}, {12, 30, 1}}
        << QList<int> {1, 2, 2, 1};
}

void TestPlanCalendar::sequenceCodes()
{
    QFETCH(QList<QList<int>>, courses);
    QFETCH(QList<int>, codes);
    for (qsizetype i = 0; i < courses.size(); ++i)
        setCourse(int(i), QDate(2009, 3, courses[i][0]), courses[i][1], courses[i][2] != 0,
                  true); // simulations count like any other course here
    // A separate loop, because a course's code depends on all the others being in place first.
    for (qsizetype i = 0; i < courses.size(); ++i)
        QCOMPARE(Module1::CalcCourseSequence(int(i)), codes[i]);
    // The courses not set are neither included nor touched by the others.
    QCOMPARE(Module1::CalcCourseSequence(7), 0);
}

void TestPlanCalendar::sequenceTextAndColour_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("sequential") << 0 << "Sequential" << QColor(0, 0, 0);
    QTest::newRow("overlapping") << 1 << "Overlapping" << QColor(128, 0, 0);
    QTest::newRow("concomitant") << 2 << "Concomitant" << QColor(255, 64, 64);
    // Codes outside 0 to 2 give a question mark in black rather than an error.
    QTest::newRow("unknown 3") << 3 << "?" << QColor(0, 0, 0);
    QTest::newRow("unknown -1") << -1 << "?" << QColor(0, 0, 0);
}

void TestPlanCalendar::sequenceTextAndColour()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(Module1::GetCourseSequence(code), text);
    QCOMPARE(Module1::GetCourseSequenceColor(code), colour);
}

void TestPlanCalendar::calendarFontFallsBack()
{
    Module1::gCalendarFontName = QStringLiteral("No Such Font Kalvora 1234");
    QCOMPARE(Module1::GetCalendarFont(), QStringLiteral("System"));
    // The fallback is only returned: the stored name stays, so the user's choice is not lost where
    // the font is missing.
    QCOMPARE(Module1::gCalendarFontName, QStringLiteral("No Such Font Kalvora 1234"));
}

void TestPlanCalendar::calendarLabelSize_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    // Index 0 stands for the standard size of 10. Explicit sizes run from index 1 to 11, and an
    // index outside 0 to 11 also gives 10.
    QTest::newRow("standard") << 0 << 10;
    QTest::newRow("first entry") << 1 << 9;
    QTest::newRow("16 points") << 7 << 16;
    QTest::newRow("last entry") << 11 << 30;
    QTest::newRow("damaged document, too large") << 12 << 10;
    QTest::newRow("damaged document, negative") << -1 << 10;
}

void TestPlanCalendar::calendarLabelSize()
{
    QFETCH(int, index);
    QFETCH(int, size);
    Module1::gCalendarFontSizeIndex = index;
    QCOMPARE(Module1::GetCalendarLabelSize(), size);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
KALVORA_TEST(TestPlanCalendar)
#include "tst_plan_calendar.moc"
