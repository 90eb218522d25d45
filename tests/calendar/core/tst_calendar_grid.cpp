/*
 * Checks the month grids of the calendar, from month arithmetic and paging to cell layout,
 * colours, clicks and course scheduling. Most tests work on process-wide globals: they first put
 * holiday rules, skip days and courses into Module1, then build a month into a shared cell array
 * and read back single days. That order matters, because fraction dates are laid when a course is
 * planned, so rules added later would not move them. The scheduling tests skip the cells and
 * compare start dates, lengths and fraction dates directly. Dates in cells and courses are at
 * noon, so expected values are made at noon too.
 */
#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarFixtures.h"
#include "calendar/core/CalendarGrid.h"
#include "common/TestMain.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"

#include <QTest>
#include <functional>

using namespace CalendarCore;
using CalFixture::noon;

class TestCalendarGrid : public QObject
{
    Q_OBJECT
private:
    // One array holds several grids side by side: grid k begins at index k * kCellsPerGrid.
    // Building one grid leaves the others as they were, so a test can build several months and
    // compare them.
    DayCells cells;

    // Builds grid k for the month in IMR or ESC mode, today being `today`.
    void build(int k, int month, int year, bool imr = true, DateTime today = noon(2000, 1, 1))
    {
        // BuildCalendar returns without touching the cells while this flag is clear, and clears it
        // after a build. Without setting it here, a second build in the same test would silently
        // keep the earlier month.
        Module1::gCalendarDirty = true;
        // The default for today lies in January 2000, outside the months built here, so no cell
        // gets the colour of today's number unless a test passes a date.
        BuildCalendar(cells, k, month, year, imr, today);
    }
    // The cell of day `day` in grid k (the month must have been built).
    const CalendarDayClass *cellOf(int k, int day) const
    {
        // Stops at kUsedCellsPerGrid because the remaining cells of a grid are never laid out. The
        // enabled check comes first, since the blank cells around the month carry no day of it.
        for (int i = k * kCellsPerGrid; i < k * kCellsPerGrid + kUsedCellsPerGrid; ++i)
            if (cells[i].enabled && cells[i].d.day() == day)
                return &cells[i];
        // Null when the month has no such day or the grid was not built. Most callers dereference
        // the result at once, so they must ask for a day that exists.
        return nullptr;
    }

private slots:
    void init()
    {
        useTestPaths();
        // Qt Test calls init before each test function and each data row. The plan, rules and skip
        // days are globals, so without this reset one row's courses would colour the next row's
        // cells.
        CalFixture::resetPlan();
        initCells(cells);
    }

    void weekdayKey_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        // A key of -1 means that the row states no exact key and only the weekday is compared.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("weekday"); // of the 1st, 0 = Sunday
        QTest::newRow("January 1899 is the origin") << 1899 << 1 << 0 << 0;
        // The key is a number whose remainder by 7 is the weekday, not a count of days since 1899,
        // which would be above 45,000 here: 155 % 7 = 1, a Monday.
        QTest::newRow("January 2024, a Monday") << 2024 << 1 << 155 << 1;
        // 155 + 31 + 28 + 1 = 215, and 215 % 7 = 5, a Friday. Without the leap day the result
        // would be Thursday.
        QTest::newRow("March 2024 counts the leap day") << 2024 << 3 << 155 + 31 + 28 + 1 << 5;
        QTest::newRow("March 2025, a Saturday") << 2025 << 3 << -1 << 6;
        QTest::newRow("December 2099") << 2099 << 12 << -1 << 2;
        // Years outside 1899 to 2099 yield key 0. The weekday 0 expected here is just that
        // remainder, not the true weekday of the date.
        QTest::newRow("before 1899") << 1898 << 6 << 0 << 0;
        QTest::newRow("after 2099") << 2100 << 1 << 0 << 0;
    }
    void weekdayKey()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, key);
        QFETCH(int, weekday);
        const int k = iNumOfDays(year, month);
        if (key >= 0)
            QCOMPARE(k, key);
        // A second check against Qt's own calendar. QDate numbers Monday 1 to Sunday 7, so % 7
        // turns Sunday into 0 to match. Key 0 is skipped because it also stands for a year out of
        // range, where the weekday would not agree.
        if (k > 0)
            QCOMPARE(k % 7, QDate(year, month, 1).dayOfWeek() % 7);
        QCOMPARE(k % 7, weekday);
    }

    void monthLengths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        // 2000 is divisible by 400 and so a leap year, while 1900 further down is divisible by 100
        // but not by 400 and has 28 days.
        QTest::newRow("February 2000") << 2000 << 2 << 29;
        QTest::newRow("February 2024") << 2024 << 2 << 29;
        QTest::newRow("February 1900") << 1900 << 2 << 28;
        QTest::newRow("February 2025") << 2025 << 2 << 28;
        QTest::newRow("April") << 2025 << 4 << 30;
        // An invalid month gives length 0 instead of reading past the twelve months.
        QTest::newRow("no month 13") << 2025 << 13 << 0;
    }
    void monthLengths()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(daysInMonth(year, month), days);
    }

    void pinYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("pinned");
        // Years are clamped to 1904..2040, both ends included. Paging is not bound by this range:
        // the navigation rows below step to 12/1903 and into 2041.
        QTest::newRow("below") << 1800 << 1904;
        QTest::newRow("first") << 1904 << 1904;
        QTest::newRow("inside") << 2025 << 2025;
        QTest::newRow("above") << 3000 << 2040;
    }
    void pinYear()
    {
        QFETCH(int, year);
        QFETCH(int, pinned);
        QCOMPARE(PinYear(year), pinned);
    }

    void navigation_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("steps"); // + next, - previous
        QTest::addColumn<QString>("shown"); // the four months after the steps
        QTest::newRow("December 2024") << 12 << 2024 << 0 << "12/2024 1/2025 2/2025 3/2025";
        QTest::newRow("> Month over the year") << 12 << 2040 << 1 << "1/2041 2/2041 3/2041 4/2041";
        QTest::newRow("Month < over the year") << 1 << 1904 << -1 << "12/1903 1/1904 2/1904 3/1904";
        // Paging stops when the fourth month reaches 12/2099. From 8/2099 the first step shows
        // 9/2099 to 12/2099, and the other two steps change nothing.
        QTest::newRow("stops at the last month")
            << 8 << 2099 << 3 << "9/2099 10/2099 11/2099 12/2099";
        // At the lower end it is the first month that stops the paging: one step back reaches
        // 1/1900 and the next two are ignored.
        QTest::newRow("stops at the first month")
            << 2 << 1900 << -3 << "1/1900 2/1900 3/1900 4/1900";
    }
    void navigation()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, steps);
        QFETCH(QString, shown);
        MonthGrids g;
        g.setFirst(month, year);
        // The sign of steps picks the direction and its size the number of calls. Zero steps
        // checks setFirst alone, which must already fill four consecutive months across a year's
        // end.
        for (int i = 0; i < std::abs(steps); ++i)
            steps > 0 ? g.NextMonth() : g.PrevMonth();
        QStringList got;
        for (int k = 0; k < 4; ++k)
            got << QStringLiteral("%1/%2").arg(g.month[k]).arg(g.year[k]);
        QCOMPARE(got.join(QLatin1Char(' ')), shown);
        // Every shown month has its weekday, so no grid keeps another month's days.
        for (int k = 0; k < 4; ++k)
            QVERIFY(iNumOfDays(g.year[k], g.month[k]) > 0);
    }

    void cellLayout_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("lastCell");
        // 1 March 2025 is a Saturday, so day 1 sits in cell 6 and day 31 in cell 6 + 30 = 36. As
        // 36 / 7 = 5, that is the sixth row.
        QTest::newRow("31 days from a Saturday use the sixth row") << 3 << 2025 << 6 << 36;
        QTest::newRow("February from a Sunday fills 0..27") << 2 << 2015 << 0 << 27;
    }
    void cellLayout()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, firstCell);
        QFETCH(int, lastCell);
        // Grid 1 is used instead of grid 0, so that a missing grid offset shows up as cells
        // written in the wrong place.
        build(1, month, year);
        const int base = kCellsPerGrid;
        for (int i = 0; i < kUsedCellsPerGrid; ++i) {
            const CalendarDayClass &c = cells[base + i];
            QCOMPARE(c.enabled, i >= firstCell && i <= lastCell);
            // Cells are 32 apart but 33 wide, so neighbours share a one-pixel border. The extra 32
            // in Y leaves room for the heading band above the first row.
            QCOMPARE(c.X, 32 * (i % 7));
            QCOMPARE(c.Y, 32 * (i / 7) + 32);
            QCOMPARE(c.width, 33);
            if (c.enabled)
                QCOMPARE(c.d, noon(year, month, i - firstCell + 1));
        }
        // The cells of the other grids are not touched.
        QVERIFY(!cells[0].enabled);
        // Index 38 is past the used cells of the grid, so its width is still the 0 it had after
        // initCells.
        QCOMPARE(cells[base + 38].width, 0);
    }

    // March 2025 with a closed and an open holiday, a skip day and one course.
    void knownMonthColoursAndCodes()
    {
        CalFixture::addRule(0, 3, 17, kHolidayFixedDate, kHolidayClosed, QStringLiteral("Closed"));
        CalFixture::addRule(0, 3, 18, kHolidayFixedDate, kHolidayOpen, QStringLiteral("Open"));
        CalFixture::addRule(0, 3, 22, kHolidayFixedDate, kHolidayClosed, QStringLiteral("Sat"));
        Module1::AddHolidayToList(2025, 3, 12, true);
        // Planned after the rules and the skip day, because its ten fractions must step over them:
        // 10, 11, 13, 14, 18, 19, 20, 21, 24 and 25 March. Days 12 and 17 are closed, and 18 is a
        // holiday open for treatment.
        RegimenClass &c = CalFixture::planCourse(0, 10, noon(2025, 3, 10));
        const QColor courseColour = c.bColor;
        build(0, 3, 2025, true, noon(2025, 3, 5));

        struct Expect
        {
            int day;
            int count;
            // With a count of 0 the first slot holds the cell's background instead of a course
            // colour: light grey on a weekday, medium grey on an off day.
            QColor slot0;
            int holiday;
            // Kept apart from the holiday kind: 12 March is closed by a skip day, yet its holiday
            // value stays kWorkDay.
            bool skip;
            QColor number;
        };
        const QColor light = Module1::gLightGrayC, medium = Module1::gMediumGrayC;
        const Expect expected[] = {
            {1, 0, medium, kOffDay, false, Module1::gBlackC}, // Saturday
            {3, 0, light, kWorkDay, false, Module1::gBlackC},
            {5, 0, light, kWorkDay, false, Module1::gBrightBlueC}, // today
            {10, 1, courseColour, kWorkDay, false, Module1::gBlackC}, // first fraction
            {12, 0, light, kWorkDay, true, Module1::gBlackC}, // the skip day closes it
            {13, 1, courseColour, kWorkDay, false, Module1::gBlackC},
            {17, 0, light, kClosedHoliday, false, Module1::gBlackC},
            {18, 1, courseColour, kOpenHoliday, false, Module1::gBlackC},
            {22, 0, medium, kClosedOffDay, false, Module1::gBlackC},
            {25, 1, courseColour, kWorkDay, false, Module1::gBlackC}, // tenth fraction
            {26, 0, light, kWorkDay, false, Module1::gBlackC},
        };
        for (const Expect &e : expected) {
            const CalendarDayClass *cell = cellOf(0, e.day);
            // A null cell must end the test here, before the checks below dereference it. The day
            // in the message tells which entry failed.
            QVERIFY2(cell, qPrintable(QString::number(e.day)));
            const QString day = QStringLiteral("March %1").arg(e.day);
            QVERIFY2(cell->cColorCount == e.count, qPrintable(day));
            QVERIFY2(cell->cColor[0] == e.slot0, qPrintable(day));
            QVERIFY2(cell->holiday == e.holiday, qPrintable(day));
            QVERIFY2(cell->userHoliday == e.skip, qPrintable(day));
            QVERIFY2(cell->tColor == e.number, qPrintable(day));
            QCOMPARE(cell->fColor, Module1::gDarkGrayC);
        }
        // The text names holidays that fall on a day off as well, such as Saturday the 22nd, but
        // not the skip day on the 12th.
        QCOMPARE(Module1::GetHolidays(3, 2025), QStringLiteral("Closed, Open, Sat"));
    }

    void sharedDayColours_data()
    {
        QTest::addColumn<QList<int>>("courses"); // included courses on the same day
        QTest::addColumn<QList<int>>("colourSlots"); // course index per slot
        QTest::addColumn<int>("count");
        // Slots follow the course index, not the order in which the courses were planned: 2, 0, 5
        // comes out as 0, 2, 5.
        QTest::newRow("three in index order") << QList<int> {2, 0, 5} << QList<int> {0, 2, 5} << 3;
        // The count stops at seven, but the eighth colour is still stored in its slot.
        QTest::newRow("all eight count seven")
            << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << 7;
    }
    void sharedDayColours()
    {
        QFETCH(QList<int>, courses);
        QFETCH(QList<int>, colourSlots);
        QFETCH(int, count);
        for (int i : courses)
            CalFixture::planCourse(i, 5, noon(2025, 6, 2));
        build(0, 6, 2025);
        const CalendarDayClass *cell = cellOf(0, 2);
        QCOMPARE(cell->cColorCount, count);
        // Runs over the expected slots and not up to cColorCount, so in the eight-course row the
        // slot beyond the count is checked too.
        for (int s = 0; s < colourSlots.size(); ++s)
            QCOMPARE(cell->cColor[s], Module1::gCourseColor[colourSlots[s]]);
    }

    void whichCoursesColour()
    {
        // planCourse returns the course itself, so it can be excluded after its dates are laid.
        // The course then has a fraction on 2 June that must stay uncoloured.
        CalFixture::planCourse(0, 5, noon(2025, 6, 2)).include = false;
        RegimenClass &sim = CalFixture::planCourse(1, 5, noon(2025, 6, 9));
        sim.simulation = true;
        RegimenClass &longCourse = CalFixture::planCourse(2, 250, noon(2024, 1, 1));
        build(0, 6, 2025);
        QCOMPARE(cellOf(0, 2)->cColorCount, 0); // not included colours nothing
        QCOMPARE(cellOf(0, 9)->cColorCount, 1); // an included simulation does
        // A course of 250 fractions colours its fraction dates 0..199 only.
        const DateTime last = DateTime::fromTotalSeconds(longCourse.fractionDate[199]);
        // Goes into grid 1, and the month after it into grid 2, so neither build overwrites the
        // June grid.
        build(1, last.month(), last.year());
        QCOMPARE(cellOf(1, last.day())->cColorCount, 1);
        // The next treatment day after fraction 199 is that of fraction 200. It belongs to the
        // course but lies past the coloured range, so its cell must have count 0.
        const DateTime after
            = DateTime::fromTotalSeconds(Module1::GetNextTxDay(longCourse, last.TotalSeconds(), 5));
        build(2, after.month(), after.year());
        QCOMPARE(cellOf(2, after.day())->cColorCount, 0);
    }

    void escModeShowsTheEquivalentCourse()
    {
        CalFixture::planCourse(0, 5, noon(2025, 6, 2));
        RegimenClass &alt = Module1::gAlt;
        // The copy brings the dates of 2 June with it. After the start is moved to 16 June,
        // CalcNumDays has to run again, or the fractions would still be laid on the old days.
        alt = Module1::gCourse[0];
        alt.bColor = Module1::gWhiteC;
        alt.startDate = noon(2025, 6, 16);
        Module1::CalcNumDays(alt);
        build(0, 6, 2025, false);
        for (int day = 1; day <= 30; ++day) {
            const CalendarDayClass *cell = cellOf(0, day);
            // In this mode the count is 1 on each day of June, with or without a fraction, so only
            // the colour in slot 0 tells them apart. White on 16 to 20 June, and not on 2 to 6,
            // shows that gAlt is drawn in place of course 0.
            QCOMPARE(cell->cColorCount, 1);
            const bool fraction = day >= 16 && day <= 20;
            QCOMPARE(cell->cColor[0] == Module1::gWhiteC, fraction);
        }
    }

    void buildOnlyWhileDirty()
    {
        build(0, 6, 2025);
        QVERIFY(!Module1::gCalendarDirty);
        // Called directly, since the build helper would set the flag again. With the flag clear
        // the request for July is ignored and the cells keep June.
        BuildCalendar(cells, 0, 7, 2025, true, noon(2000, 1, 1));
        QCOMPARE(cellOf(0, 1)->d.month(), 6); // nothing rebuilt
    }

    // The inputs of the four grids change with everything that changes a cell of them, and
    // stay the same (the cells too) for a change outside the months they show.
    void gridInputsFollowWhatTheGridsShow_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("changes");
        QTest::newRow("a fraction more in the months") << "fractions" << true;
        QTest::newRow("a fraction day on the first shown day") << "first day" << true;
        QTest::newRow("a fraction day on the last shown day") << "last day" << true;
        QTest::newRow("a fraction day the day before them") << "day before" << false;
        QTest::newRow("a fraction day the day after them") << "day after" << false;
        QTest::newRow("a fraction more after them") << "later fractions" << false;
        QTest::newRow("colour of a shown course") << "colour" << true;
        QTest::newRow("a course excluded") << "exclude" << true;
        QTest::newRow("colour of an excluded course") << "excluded colour" << false;
        QTest::newRow("a holiday rule") << "rule" << true;
        QTest::newRow("a holiday's name") << "rule name" << false;
        QTest::newRow("a skip day") << "skip day" << true;
        QTest::newRow("the standard week") << "week" << true;
        QTest::newRow("holidays ignored") << "ignore" << true;
        QTest::newRow("today") << "today" << true;
        QTest::newRow("the months") << "months" << true;
        QTest::newRow("the equivalent course shown") << "esc" << true;
        QTest::newRow("the equivalent course, the plan shown") << "alt" << false;
        QTest::newRow("a cell colour") << "grey" << true;
    }
    void gridInputsFollowWhatTheGridsShow()
    {
        QFETCH(QString, edit);
        QFETCH(bool, changes);
        CalFixture::addRule(0, 12, 25, kHolidayFixedDate, 1, QStringLiteral("Christmas"));
        // The three courses take different roles: course 0 is drawn in March, course 1 lies in
        // August after the shown months, and course 2 falls in April but is excluded.
        CalFixture::planCourse(0, 5, noon(2025, 3, 3));
        CalFixture::planCourse(1, 5, noon(2025, 8, 4));
        CalFixture::planCourse(2, 5, noon(2025, 4, 7)).include = false;
        Module1::gAlt = Module1::gCourse[0];
        MonthGrids months;
        months.setFirst(3, 2025); // March to June
        bool imr = true;
        DateTime today = noon(2025, 3, 20);
        // Captures by reference, so a later call sees an edited today, mode or month. The flag is
        // set inside the loop because each build clears it, and otherwise only grid 0 would be
        // filled.
        const auto buildAll = [&](DayCells &into) {
            for (int k = 0; k < 4; ++k) {
                Module1::gCalendarDirty = true;
                BuildCalendar(into, k, months.month[k], months.year[k], imr, today);
            }
        };
        // Taken together with the cells before the edit runs, since both serve as the reference
        // for the comparisons below.
        const GridInputs before = gridInputs(months, imr, today);
        DayCells built;
        initCells(built);
        buildAll(built);

        RegimenClass &shown = Module1::gCourse[0];
        RegimenClass &later = Module1::gCourse[1]; // in August
        // Each edit changes one thing. The four day edits move a single fraction date of the
        // August course to either side of the shown range, 1 March to 30 June 2025: both end days
        // count as shown, while 28 February and 1 July do not.
        const std::map<QString, std::function<void()>> edits {
            {"fractions",
             [&] { Module1::CalcNumDays(CalFixture::planCourse(0, 6, shown.startDate)); }},
            {"first day", [&] { later.fractionDate[0] = noon(2025, 3, 1).TotalSeconds(); }},
            {"last day", [&] { later.fractionDate[0] = noon(2025, 6, 30).TotalSeconds(); }},
            {"day before", [&] { later.fractionDate[0] = noon(2025, 2, 28).TotalSeconds(); }},
            {"day after", [&] { later.fractionDate[0] = noon(2025, 7, 1).TotalSeconds(); }},
            {"later fractions", [&] { CalFixture::planCourse(1, 9, noon(2025, 8, 4)); }},
            {"colour", [&] { shown.bColor = Module1::gGoldC; }},
            {"exclude", [&] { shown.include = false; }},
            {"excluded colour", [&] { Module1::gCourse[2].bColor = Module1::gGoldC; }},
            {"rule",
             [&] { CalFixture::addRule(0, 4, 18, kHolidayFixedDate, 1, QStringLiteral("Day")); }},
            {"rule name", [&] { Module1::gHolidays.dateList[0].name = QStringLiteral("Xmas"); }},
            {"skip day", [&] { Module1::AddHolidayToList(2025, 5, 11, true); }},
            {"week", [&] { Module1::gPrefs.dayEnabled[6] = true; }},
            {"ignore", [&] { Module1::gIgnoreHolidays = true; }},
            {"today", [&] { today = noon(2025, 3, 21); }},
            {"months", [&] { months.setFirst(4, 2025); }},
            {"esc", [&] { imr = false; }},
            {"alt", [&] { Module1::gAlt.bColor = Module1::gGoldC; }},
            {"grey", [&] { Module1::gMediumGrayC = QColor(100, 100, 100); }},
        };
        // Catches a data row whose name has no edit, where at() would throw.
        QVERIFY(edits.count(edit) == 1);
        edits.at(edit)();
        const GridInputs after = gridInputs(months, imr, today);
        // These two globals are put back once the inputs are taken, and before the comparison,
        // because a failing QCOMPARE returns at once and would skip the restore. The medium grey
        // comes from the first colour of the earlier snapshot.
        Module1::gIgnoreHolidays = false;
        Module1::gMediumGrayC = before.colours[0];
        QCOMPARE(after != before, changes);
        // Changed inputs call for a redraw, so there is nothing more to prove. The rows with equal
        // inputs go on to show that a rebuild gives the same picture.
        if (changes)
            return;
        DayCells again;
        initCells(again);
        buildAll(again);
        for (int k = 0; k < 4; ++k) {
            // Compares what would be drawn instead of the raw cells, so a difference that is not
            // visible does not count.
            const auto drawn = [&](const DayCells &c) {
                return drawnGrid(c, GridStyle(), 225, k, months.month[k], months.year[k], false,
                                 DateTime(), today);
            };
            QVERIFY2(drawn(again) == drawn(built), qPrintable(QStringLiteral("grid %1").arg(k)));
        }
    }

    void hitTest_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("day"); // 0: no cell
        // June 2025 starts on a Sunday: day 1 in cell 0 of grid 0.
        QTest::newRow("inside day 1") << 10 << 40 << 1;
        // Cell 0 spans x = 0 to 32 and cell 1 starts at 32. A cell excludes its left edge and
        // includes its right one, so 32 is still day 1 and x = 0 belongs to no cell.
        QTest::newRow("the shared border belongs to the first") << 32 << 40 << 1;
        QTest::newRow("the leftmost column is no cell") << 0 << 40 << 0;
        QTest::newRow("the heading band") << 10 << 20 << 0;
        // x = 40 is column 1 and y = 72 is row 1, below the heading and the first row: cell 1 * 7
        // + 1 = 8, which holds day 9.
        QTest::newRow("day 9") << 40 << 72 << 9;
        // Column 3 of row 5 would be cell 38, beyond the used cells of the grid.
        QTest::newRow("after the last day") << 100 << 200 << 0;
    }
    void hitTest()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, day);
        build(0, 6, 2025);
        const int i = hitCell(cells, 0, x, y);
        // hitCell answers a negative index when nothing is hit. That must be tested before
        // indexing, and it becomes 0 to match the data rows.
        QCOMPARE(i < 0 ? 0 : cells[i].d.day(), day);
    }

    void clickKinds_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("kind");
        QTest::newRow("plain") << int(Qt::NoModifier) << int(ClickKind::StartDate);
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << int(ClickKind::SkipDay);
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << int(ClickKind::OutlookStart);
        // Shift takes precedence when both keys are held. Alt changes nothing, so it acts like a
        // plain click.
        QTest::newRow("Shift with Ctrl")
            << int(Qt::ShiftModifier | Qt::ControlModifier) << int(ClickKind::SkipDay);
        QTest::newRow("Alt alone") << int(Qt::AltModifier) << int(ClickKind::StartDate);
    }
    void clickKinds()
    {
        QFETCH(int, modifiers);
        QFETCH(int, kind);
        QCOMPARE(int(clickKind(Qt::KeyboardModifiers(modifiers))), kind);
    }

    void skipDayToggles()
    {
        build(0, 6, 2025);
        // Held by reference, so that the toggle changes the cell inside the array. The point is
        // that of day 9, Monday 9 June.
        CalendarDayClass &cell = cells[hitCell(cells, 0, 40, 72)];
        toggleSkipDay(cell);
        // The toggle updates the cell and the global list together, so the two agree without a
        // rebuild.
        QVERIFY(cell.userHoliday);
        QCOMPARE(Module1::gUserHolidays.dateList.size(), 1);
        const MyDateClass &e = Module1::gUserHolidays.dateList.first();
        QCOMPARE(e.name, QStringLiteral("unknown"));
        QCOMPARE(e.comment, QStringLiteral("user defined"));
        QCOMPARE(e.enabled, qint32(kHolidayClosed));
        // The second toggle must remove the entry, not add another or merely disable it, hence the
        // empty list.
        toggleSkipDay(cell);
        QVERIFY(!cell.userHoliday);
        QVERIFY(Module1::gUserHolidays.dateList.isEmpty());
    }

    void startDates_data()
    {
        QTest::addColumn<QDate>("clicked");
        QTest::addColumn<QDate>("start");
        QTest::newRow("a Saturday moves to Monday") << QDate(2025, 3, 1) << QDate(2025, 3, 3);
        // The click is on Saturday the 15th. The search passes the weekend and the closed Monday
        // 17th, and stops on Tuesday the 18th, which is an open holiday.
        QTest::newRow("a closed Monday moves to Tuesday")
            << QDate(2025, 3, 15) << QDate(2025, 3, 18);
        QTest::newRow("an open holiday is kept") << QDate(2025, 3, 18) << QDate(2025, 3, 18);
        QTest::newRow("a skip day moves on") << QDate(2025, 3, 12) << QDate(2025, 3, 13);
    }
    void startDates()
    {
        QFETCH(QDate, clicked);
        QFETCH(QDate, start);
        CalFixture::addRule(0, 3, 17, kHolidayFixedDate, kHolidayClosed, QStringLiteral("C"));
        CalFixture::addRule(0, 3, 18, kHolidayFixedDate, kHolidayOpen, QStringLiteral("O"));
        Module1::AddHolidayToList(2025, 3, 12, true);
        // Starts in January, away from the dates under test, so an unchanged start cannot pass as
        // a correct one.
        RegimenClass &c = CalFixture::planCourse(0, 3, noon(2025, 1, 6));
        CalFixture::MessageLog log;
        // The click is given at 9 o'clock while the result is compared at noon, so this also
        // checks that the start is brought to noon.
        QVERIFY(
            setStartDate(c, DateTime::fromYMD(clicked.year(), clicked.month(), clicked.day(), 9)));
        QCOMPARE(c.startDate, noon(start.year(), start.month(), start.day()));
        // Fraction dates count from 1, so index 1 is the first fraction. It must equal the new
        // start, which shows that the dates were laid again and not left in January.
        QCOMPARE(c.fractionDate[1], c.startDate.TotalSeconds());
        QVERIFY(log.texts.isEmpty());
    }

    void startDateWithoutTreatmentDayKeepsTheOld()
    {
        // Rules that close every weekday of every month.
        for (int m = 1; m <= 12; ++m)
            for (int w = 1; w <= 7; ++w)
                for (int n = 1; n <= 5; ++n)
                    CalFixture::addRule(0, m, n, w, kHolidayClosed, QStringLiteral("closed"));
        RegimenClass &c = Module1::gCourse[0];
        c.startDate = noon(2025, 3, 4);
        // Takes the place of the message display while in scope, answering 1 to each request, and
        // its destructor removes the handler again.
        CalFixture::MessageLog log;
        QVERIFY(!setStartDate(c, noon(2025, 3, 10)));
        QCOMPARE(c.startDate, noon(2025, 3, 4));
        // Counted before revalidateStartDate is called, so the single message belongs to
        // setStartDate alone.
        QCOMPARE(log.texts.size(), 1);
        QVERIFY(log.texts.first().contains(QStringLiteral("No treatment day")));
        QVERIFY(!revalidateStartDate(c));
        QCOMPARE(c.startDate, noon(2025, 3, 4));
    }

    // Three courses laid end to end over a closed holiday.
    void sequencingOverAHoliday()
    {
        CalFixture::addRule(0, 3, 17, kHolidayFixedDate, kHolidayClosed, QStringLiteral("C"));
        CalFixture::planCourse(0, 5, noon(2025, 3, 10)); // Mon 10 .. Fri 14
        CalFixture::planCourse(1, 3, noon(2025, 1, 1));
        CalFixture::planCourse(2, 4, noon(2024, 1, 1));
        CalFixture::planCourse(3, 4, noon(2024, 1, 1)).include = false;
        CalFixture::planCourse(4, 4, noon(2024, 1, 1)).simulation = true;
        autoSequence(Module1::gCourse);
        // The first included course is the anchor: its start is kept and the later ones are moved
        // behind it. Their own starts lie before it and are overwritten.
        QCOMPARE(Module1::gCourse[0].startDate, noon(2025, 3, 10));
        // The Monday after is the holiday: course 2 starts on the Tuesday, ends Thursday.
        QCOMPARE(Module1::gCourse[1].startDate, noon(2025, 3, 18));
        QCOMPARE(Module1::gCourse[1].numDays, 3);
        QCOMPARE(Module1::gCourse[2].startDate, noon(2025, 3, 21));
        // numDays counts calendar days from the first fraction to the last, weekend included:
        // Friday 21 to Wednesday 26 March is 6 days for 4 fractions.
        QCOMPARE(Module1::gCourse[2].numDays, 6); // Fri, Mon, Tue, Wed
        QCOMPARE(Module1::gCourse[2].fractionDate[4], noon(2025, 3, 26).TotalSeconds());
        // Left out courses keep their dates.
        QCOMPARE(Module1::gCourse[3].startDate, noon(2024, 1, 1));
        QCOMPARE(Module1::gCourse[4].startDate, noon(2024, 1, 1));
    }

    void sequencingUsesTheLengthByType()
    {
        RegimenClass &ldr = CalFixture::planCourse(0, 2, noon(2025, 3, 3));
        ldr.type = kLDR;
        ldr.time = 48; // hours per fraction
        ldr.Tgap = 7; // days between fractions
        // Needed after the type, time and gap are set, because planCourse worked out the length
        // before they were known.
        Module1::CalcCourseDays(ldr); // 2 x 2 days + 7 = 11 days: Mon 3 .. Thu 13
        QCOMPARE(ldr.numDays, 11);
        CalFixture::planCourse(1, 5, noon(2024, 1, 1));
        autoSequence(Module1::gCourse);
        // The next course starts the day after those 11 days, Friday the 14th. Two fractions
        // counted as plain weekdays would have ended on the 4th and put it on the 5th.
        QCOMPARE(Module1::gCourse[1].startDate, noon(2025, 3, 14));
    }

    void sequencingSevenDayWeekAfterFiveDays()
    {
        CalFixture::planCourse(0, 5, noon(2025, 3, 10));
        RegimenClass &c = CalFixture::planCourse(1, 5, noon(2024, 1, 1));
        for (int d = 0; d < 7; ++d)
            c.dayEnabled[d] = true;
        // Kept in step with the seven flags set above, since planCourse left it at 5.
        c.numEnabledDays = 7;
        autoSequence(Module1::gCourse);
        // The first course ends on Friday the 14th. The second may treat on Saturday by its own
        // flags, yet it starts on Monday the 17th.
        QCOMPARE(Module1::gCourse[1].startDate, noon(2025, 3, 17)); // not the weekend
    }

    void fitToPatientTurnsToTheEarliestStart()
    {
        CalFixture::planCourse(3, 5, noon(2026, 7, 20));
        CalFixture::planCourse(5, 5, noon(2026, 5, 4));
        MonthGrids g;
        g.setFirst(1, 2020);
        // Course 5 starts in May and course 3 in July, so the later index wins by its earlier
        // date. The first month becomes May 2026 and the fourth August.
        fitToPatient(g);
        QCOMPARE(g.month[0], 5);
        QCOMPARE(g.year[0], 2026);
        QCOMPARE(g.month[3], 8);
        // With none included: the earliest course that is neither simulation nor complete.
        for (RegimenClass &c : Module1::gCourse)
            c.include = false;
        // Excluded like the others, but earlier than the 2026 starts of courses 3 and 5, so the
        // grids turn back to November 2021.
        Module1::gCourse[6].startDate = noon(2021, 11, 8);
        fitToPatient(g);
        QCOMPARE(g.month[0], 11);
        QCOMPARE(g.year[0], 2021);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file.
// Without it the class's meta-object code would be missing at link time.
KALVORA_TEST(TestCalendarGrid)
#include "tst_calendar_grid.moc"
