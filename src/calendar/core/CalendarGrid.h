#pragma once

#include "model/CalendarDayClass.h"
#include "model/DateTime.h"

#include <QColor>
#include <QDate>
#include <Qt>
#include <array>
#include <vector>

class RegimenClass;

// The calendar window's month grids without widgets: calendar arithmetic, the four shown
// months, the day cells and what a click on one of them does to the plan.
namespace CalendarCore {

// The day cells: grid k (0..3) owns cells 42k .. 42k + 41, of which the first 38 are used.
constexpr int kCellCount = 170;
constexpr int kCellsPerGrid = 42;
constexpr int kUsedCellsPerGrid = 38;
using DayCells = std::array<CalendarDayClass, kCellCount>;

// Cells with their indexes (CalendarDayClass::Init).
void initCells(DayCells &cells);

// Gregorian leap year.
bool IsLeapYr(qint32 year);
// The year clamped to 1904 .. 2040 (the year field's range).
qint32 PinYear(qint32 year);
// Days of the month (1..12) in the year; 0 for a month outside 1..12.
qint32 daysInMonth(qint32 year, qint32 month);
// A key whose remainder modulo 7 is the weekday of the month's first day (0 = Sunday);
// 0 for years outside 1899 .. 2099.
qint32 iNumOfDays(qint32 year, qint32 month);

// The months the grids can show: every grid's month must have a weekday key, so the first
// grid stays between January 1900 and September 2099.
constexpr qint32 kFirstShownYear = 1900;
constexpr qint32 kLastFirstGridYear = 2099;
constexpr qint32 kLastFirstGridMonth = 9;

// The four shown months: grid 0 is set, grids 1..3 follow it month by month.
struct MonthGrids
{
    std::array<qint32, 4> month {1, 2, 3, 4};
    std::array<qint32, 4> year {2000, 2000, 2000, 2000};

    // Grid 0 at month/year, kept inside the shown range, and the rest derived.
    void setFirst(qint32 month, qint32 year);
    // Grid 0 one month later or earlier; false (nothing changes) at the end of the range.
    bool NextMonth();
    bool PrevMonth();
    // Derives grids 1..3 from grid 0.
    void ValidateMonths();
};

// Fills the cells of grid k for month/year from the plan's included courses (imr) or the
// equivalent course gAlt, the holiday rules and the plan's skip days. Works only while
// Module1::gCalendarDirty is set and clears it. today: the day whose number is blue. A month
// without a weekday key leaves every cell of the grid disabled. It reads nothing that
// gridInputs does not gather.
void BuildCalendar(DayCells &cells, int k, qint32 month, qint32 year, bool imr,
                   const DateTime &today);

// Everything BuildCalendar reads for the four grids of these months: the months, the colours
// and the treated days in them of the courses it shows, the holiday rules, the plan's skip
// days, the standard week, today and the cells' colours. Grids built from equal inputs are
// equal.
struct GridInputs
{
    struct Course
    {
        bool include = false;
        QColor colour;
        std::vector<double> days; // its fraction days within the months
        bool operator==(const Course &) const = default;
    };
    struct Rule
    {
        qint32 month = 0, day = 0, schedule = 0, enabled = 0, year = 0;
        bool operator==(const Rule &) const = default;
    };
    std::array<qint32, 4> month {}, year {};
    bool imr = true;
    QDate today;
    std::vector<Course> courses; // the eight of the plan, or the equivalent course alone
    bool ignoreHolidays = false;
    std::array<bool, 7> standardWeek {};
    std::vector<Rule> rules, skipDays;
    std::array<QColor, 5> colours;
    bool operator==(const GridInputs &) const = default;
};
GridInputs gridInputs(const MonthGrids &months, bool imr, const DateTime &today);

// The cell of grid k that strictly contains (x, y) in grid pixels, -1 for none.
int hitCell(const DayCells &cells, int k, int x, int y);

// What a click on a day does, by the modifier keys held.
enum class ClickKind { StartDate, SkipDay, OutlookStart };
ClickKind clickKind(Qt::KeyboardModifiers modifiers);

// Flips the cell's skip-day mark and adds or removes the plan's skip day of its date.
void toggleSkipDay(CalendarDayClass &cell);

// Moves the course's start date forward off days it is not treated on. False when no
// treatment day lies within the scheduling bound (the date is then left where the search
// ended).
bool ValidateStartDate(RegimenClass &course);
// Sets the course's start to day (at noon), moved to its next treatment day, and lays its
// fractions from there. When no treatment day is found the old start date stays, the user
// is told, and false is returned.
bool setStartDate(RegimenClass &course, const DateTime &day);
// The same check for a start date already set (after a change of the treatment week): the
// old start date is restored and the user told when no treatment day is found.
bool revalidateStartDate(RegimenClass &course);

// Lays the included, non-simulation courses back to back in index order: the first keeps its
// start, each later one starts on its first treatment day after the previous one's last day;
// the course lengths are those of their type.
void autoSequence(std::array<RegimenClass, 8> &courses);

// The first grid on the month of the plan's earliest start.
void fitToPatient(MonthGrids &grids);

} // namespace CalendarCore
