/*
 * Turns months and the plan's courses into grids of day cells, and turns clicks on those cells
 * back into changes of skip days and start dates. MonthGrids picks the months, iNumOfDays gives
 * the weekday a month begins on, and BuildCalendar fills the cells from the fraction dates and
 * holiday rules held in Module1. gridInputs gathers the same state as a comparable value, so the
 * two must be changed together. Module1::gCalendarDirty has to be set before each BuildCalendar
 * call that is meant to do work. Changes of a start date go through one bounded search,
 * ValidateStartDate, whose callers put the old date back when it fails.
 */
#include "calendar/core/CalendarGrid.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>

namespace CalendarCore {

namespace {

// Entry 0 is a filler so that months 1..12 index directly; February has 28 days here and the leap
// day is added by the users of the table.
constexpr int kMonthLen[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Puts months on one running scale, so that ranges compare as plain integers: September 2099 is
// 2099 * 12 + 8 = 25196, and dividing by 12 gives back 2099 with remainder 8.
qint32 monthIndex(qint32 year, qint32 month)
{
    return year * 12 + (month - 1);
}

} // namespace

void initCells(DayCells &cells)
{
    for (int n = 0; n < kCellCount; ++n) {
        cells[n] = CalendarDayClass();
        cells[n].Init(n);
    }
}

bool IsLeapYr(qint32 year)
{
    // Both century cases lie in the shown range: 1900 is no leap year, 2000 is one.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

qint32 PinYear(qint32 year)
{
    return std::clamp<qint32>(year, 1904, 2040);
}

qint32 daysInMonth(qint32 year, qint32 month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthLen[month] + ((month == 2 && IsLeapYr(year)) ? 1 : 0);
}

qint32 iNumOfDays(qint32 year, qint32 month)
{
    if (year < 1899 || year > 2099 || month < 1 || month > 12)
        return 0;
    qint32 key = 0;
    // A year of 365 days moves the weekday on by 1 and a leap year by 2, so only these remainders
    // are summed, from 1899, which began on a Sunday. March 2024: 125 years, 30 of them leap, give
    // 155; January and February add 59 and the leap day 1; 215 % 7 = 5, a Friday.
    for (qint32 y = 1899; y < year; ++y)
        key += IsLeapYr(y) ? 2 : 1;
    for (qint32 m = 1; m < month; ++m)
        key += kMonthLen[m];
    if (IsLeapYr(year) && month > 2)
        key += 1;
    return key;
}

void MonthGrids::setFirst(qint32 m, qint32 y)
{
    m = std::clamp<qint32>(m, 1, 12);
    const qint32 lowest = monthIndex(kFirstShownYear, 1);
    const qint32 highest = monthIndex(kLastFirstGridYear, kLastFirstGridMonth);
    // The year is bounded before it is multiplied, so an extreme value cannot overflow. The index
    // is then clamped as a whole: December 2099 becomes September 2099, which leaves December for
    // grid 3.
    const qint32 index = std::clamp(monthIndex(std::clamp<qint32>(y, 0, 9999), m), lowest, highest);
    year[0] = index / 12;
    month[0] = index % 12 + 1;
    ValidateMonths();
}

bool MonthGrids::NextMonth()
{
    if (monthIndex(year[0], month[0]) >= monthIndex(kLastFirstGridYear, kLastFirstGridMonth))
        return false;
    setFirst(month[0] == 12 ? 1 : month[0] + 1, month[0] == 12 ? year[0] + 1 : year[0]);
    return true;
}

bool MonthGrids::PrevMonth()
{
    if (monthIndex(year[0], month[0]) <= monthIndex(kFirstShownYear, 1))
        return false;
    setFirst(month[0] == 1 ? 12 : month[0] - 1, month[0] == 1 ? year[0] - 1 : year[0]);
    return true;
}

void MonthGrids::ValidateMonths()
{
    // Each grid is derived from the one before it, so the loop has to run upwards.
    for (int k = 1; k < 4; ++k) {
        month[k] = month[k - 1] + 1;
        year[k] = year[k - 1];
        if (month[k] > 12) {
            month[k] = 1;
            year[k] = year[k - 1] + 1;
        }
    }
}

void BuildCalendar(DayCells &cells, int k, qint32 month, qint32 year, bool imr,
                   const DateTime &today)
{
    if (!Module1::gCalendarDirty)
        return;
    // Cleared before k is checked, so a call with a k outside 0..3 uses up the flag too.
    Module1::gCalendarDirty = false;
    if (k < 0 || k > 3)
        return;
    const int base = k * kCellsPerGrid;
    const qint32 key = iNumOfDays(year, month);
    if (key <= 0) {
        // No weekday for this month: show nothing rather than another month's days.
        for (int j = 0; j < kUsedCellsPerGrid; ++j)
            cells[base + j].enabled = false;
        return;
    }
    const RegimenClass &shown
        = imr ? Module1::gCourse[std::clamp(Module1::gCourseNum, 0, 7)] : Module1::gAlt;
    // The span of each course's fraction days, so a day outside it needs no search.
    struct Span
    {
        // The initial 0 .. -1 is an empty span: no time passes both comparisons in treats, so a
        // course without fraction dates matches no day.
        double first = 0, last = -1;
    };
    const auto spanOf = [](const RegimenClass &c) {
        Span span;
        // The loop includes index last, hence size() - 1 as the upper bound; an empty list gives
        // -1 and the loop does not run.
        const qint32 last
            = std::min<qint32>(Module1::GetNumFractions(c), qint32(c.fractionDate.size()) - 1);
        for (qint32 f = 0; f <= last; ++f) {
            const double d = c.fractionDate[f];
            if (span.last < span.first) {
                span.first = span.last = d;
            } else {
                span.first = std::min(span.first, d);
                span.last = std::max(span.last, d);
            }
        }
        return span;
    };
    std::array<Span, 8> spans;
    for (int i = 0; i < 8; ++i)
        spans[i] = spanOf(Module1::gCourse[i]);
    const Span shownSpan = spanOf(shown);
    // Also the number of blank cells before day 1. At most 6 + 31 = 37 cells are needed, so the 38
    // used ones always hold the month.
    const qint32 first = key % 7;
    const qint32 len = daysInMonth(year, month);
    int column = 0, row = 0;
    for (int j = 1; j <= kUsedCellsPerGrid; ++j) {
        CalendarDayClass &cell = cells[base + j - 1];
        const QColor grey
            = (column == 0 || column == 6) ? Module1::gMediumGrayC : Module1::gLightGrayC;
        cell.weekDay = column;
        cell.week = row;
        // Cells are 32 apart but 33 wide, so neighbours share a border line and seven columns take
        // 7 * 32 + 1 = 225 units. The first 32 units of height stay free above the cells.
        cell.X = 32 * column;
        cell.Y = 32 * row + 32;
        cell.width = 33;
        cell.height = 33;
        // With first = 5 and len = 31, cells j = 6 .. 36 hold days 1 .. 31. The others keep the
        // date and holiday marks of an earlier build, so enabled must be tested before those are
        // read.
        if (j <= first || j > first + len) {
            cell.enabled = false;
            cell.fColor = Module1::gDarkGrayC;
            cell.cColorCount = 1;
            for (int s = 0; s < 8; ++s)
                cell.cColor[s] = grey;
            cell.tColor = Module1::gBlackC;
        } else {
            const qint32 day = j - first;
            cell.enabled = true;
            // Noon matters: treats compares total seconds for exact equality, so a fraction date
            // at another time of day would not colour its cell.
            cell.d = DateTime::fromYMD(year, month, day, 12, 0, 0);
            cell.holiday = Module1::IsNationalHoliday(month, day, year);
            cell.userHoliday = Module1::IsUserHoliday(month, day, year);
            std::array<QColor, 9> colours;
            for (int s = 0; s < 8; ++s)
                colours[s] = grey;
            const double seconds = cell.d.TotalSeconds();
            const auto treats = [seconds](const RegimenClass &c, const Span &span) {
                if (seconds < span.first || seconds > span.last)
                    return false;
                const qint32 last = std::min<qint32>(Module1::GetNumFractions(c),
                                                     qint32(c.fractionDate.size()) - 1);
                for (qint32 f = 0; f <= last; ++f)
                    if (c.fractionDate[f] == seconds)
                        return true;
                return false;
            };
            qint32 count = 0;
            if (imr) {
                for (int i = 0; i < 8; ++i) {
                    const RegimenClass &c = Module1::gCourse[i];
                    if (!c.include || !treats(c, spans[i]))
                        continue;
                    // Colours fill the slots in course order: when only courses 2 and 5 treat the
                    // day, slots 0 and 1 are set, the count is 2 and the other slots stay grey. An
                    // untreated day has count 0.
                    colours[count] = c.bColor;
                    if (count < 7)
                        ++count;
                }
            } else {
                // The single course fills all eight slots; an untreated day also has count 1, with
                // grey slots.
                count = 1;
                if (treats(shown, shownSpan))
                    for (int s = 0; s < 8; ++s)
                        colours[s] = shown.bColor;
            }
            const bool isToday
                = today.year() == year && today.month() == month && today.day() == day;
            cell.fColor = Module1::gDarkGrayC;
            cell.bColor = grey;
            cell.cColorCount = count;
            for (int s = 0; s < 8; ++s)
                cell.cColor[s] = colours[s];
            cell.tColor = isToday ? Module1::gBrightBlueC : Module1::gBlackC;
        }
        if (++column > 6) {
            column = 0;
            ++row;
        }
    }
}

GridInputs gridInputs(const MonthGrids &months, bool imr, const DateTime &today)
{
    GridInputs in;
    in.month = months.month;
    in.year = months.year;
    in.imr = imr;
    // Only the date is kept, so the inputs stay equal while the clock runs within one day.
    in.today = today.date();
    // A cell's day lies within the shown months: a fraction day outside them colours none.
    const double first = DateTime::fromYMD(months.year[0], months.month[0], 1).TotalSeconds();
    const double last = DateTime::fromYMD(months.year[3], months.month[3],
                                          daysInMonth(months.year[3], months.month[3]), 23, 59, 59)
                            .TotalSeconds();
    const auto course = [first, last](const RegimenClass &c, bool include) {
        GridInputs::Course out;
        out.include = include;
        // Leaving the colour and days at their defaults means that editing an excluded course does
        // not make the inputs differ.
        if (!include)
            return out; // its days are not shown
        out.colour = c.bColor;
        const qint32 count
            = std::min<qint32>(Module1::GetNumFractions(c), qint32(c.fractionDate.size()) - 1);
        for (qint32 f = 0; f <= count; ++f) {
            const double d = c.fractionDate[f];
            if (d >= first && d <= last)
                out.days.push_back(d);
        }
        return out;
    };
    if (imr) {
        in.courses.reserve(8);
        for (const RegimenClass &c : Module1::gCourse)
            in.courses.push_back(course(c, c.include));
    } else {
        in.courses.push_back(course(Module1::gAlt, true));
    }
    // Any further setting that the holiday lookups or the cell colours come to depend on must be
    // added from here on, or grids would compare as unchanged after it changes.
    in.ignoreHolidays = Module1::gIgnoreHolidays;
    in.standardWeek = Module1::gPrefs.dayEnabled;
    const auto rules = [](const QList<MyDateClass> &list) {
        std::vector<GridInputs::Rule> out;
        out.reserve(size_t(list.size()));
        for (const MyDateClass &e : list)
            out.push_back({e.month, e.day, e.schedule, e.enabled, e.year});
        return out;
    };
    in.rules = rules(Module1::gHolidays.dateList);
    in.skipDays = rules(Module1::gUserHolidays.dateList);
    in.colours = {Module1::gMediumGrayC, Module1::gLightGrayC, Module1::gDarkGrayC,
                  Module1::gBlackC, Module1::gBrightBlueC};
    return in;
}

int hitCell(const DayCells &cells, int k, int x, int y)
{
    if (k < 0 || k > 3)
        return -1;
    for (int i = k * kCellsPerGrid; i < (k + 1) * kCellsPerGrid; ++i) {
        const CalendarDayClass &c = cells[i];
        // The strict bounds give a shared border to one cell only: column 0 takes x = 1 .. 32,
        // column 1 takes 33 .. 64. The result indexes the whole cell array, not the grid.
        if (c.enabled && c.X < x && x < c.X + c.width && c.Y < y && y < c.Y + c.height)
            return i;
    }
    return -1;
}

ClickKind clickKind(Qt::KeyboardModifiers modifiers)
{
    // Shift is tested first, so it wins when both keys are held.
    if (modifiers & Qt::ShiftModifier)
        return ClickKind::SkipDay;
    if (modifiers & Qt::ControlModifier)
        return ClickKind::OutlookStart;
    return ClickKind::StartDate;
}

void toggleSkipDay(CalendarDayClass &cell)
{
    // Flipped first, so that the list receives the new state and agrees with the cell.
    cell.userHoliday = !cell.userHoliday;
    Module1::AddHolidayToList(cell.d.year(), cell.d.month(), cell.d.day(), cell.userHoliday);
}

bool ValidateStartDate(RegimenClass &course)
{
    DateTime date = course.startDate;
    // If a course is not treated at weekends, a Saturday start moves on to Monday in two steps,
    // holidays aside. The bound ends the search when no day of the week is enabled.
    for (qint64 step = 0; Module1::IsAnyHoliday(course, date) == 1; ++step) {
        if (step >= Module1::kMaxScheduleDays) {
            course.startDate = date;
            return false;
        }
        date = date.addDays(1);
    }
    course.startDate = date;
    return true;
}

namespace {

// The ten years are fixed wording; the search is bounded by Module1::kMaxScheduleDays, so a change
// there needs this text changed as well.
void tellNoTreatmentDay(const DateTime &from)
{
    Msg::show(QStringLiteral("No treatment day was found within ten years after %1.")
                  .arg(from.shortDate()),
              QStringLiteral("The course keeps its start date. Check the treatment days and "
                             "the holidays in force."),
              Msg::Icon::Warning);
}

} // namespace

bool setStartDate(RegimenClass &course, const DateTime &day)
{
    const DateTime old = course.startDate;
    DateTime start = day;
    // BuildCalendar matches fraction dates against noon, so the clicked day's own time is dropped.
    start.setNoon();
    course.startDate = start;
    if (!ValidateStartDate(course)) {
        // The search has left the date where it ended, so the old start is restored before the
        // fractions are laid again.
        course.startDate = old;
        tellNoTreatmentDay(start);
        Module1::CalcNumDays(course);
        return false;
    }
    Module1::CalcNumDays(course);
    return true;
}

// Unlike setStartDate, this does not lay the fractions again, even when the start has moved; that
// is left to the caller.
bool revalidateStartDate(RegimenClass &course)
{
    const DateTime old = course.startDate;
    if (ValidateStartDate(course))
        return true;
    course.startDate = old;
    tellNoTreatmentDay(old);
    return false;
}

void autoSequence(std::array<RegimenClass, 8> &courses)
{
    const auto takesPart = [](const RegimenClass &c) { return c.include && !c.simulation; };
    int previous = -1;
    for (int j = 0; j < int(courses.size()); ++j) {
        // A skipped course does not become the previous one: with course 2 excluded, course 3
        // follows course 1.
        if (!takesPart(courses[j]))
            continue;
        if (previous >= 0) {
            RegimenClass &c = courses[j];
            // The previous course was already moved in an earlier pass, so shifts carry through
            // the whole chain.
            c.startDate = Module1::nextCourseStart(courses[previous], c);
            // The length by type, as the plan's recalculation counts it (LDR, implants).
            Module1::CalcCourseDays(c);
            if (c.type != kEBRT && c.type != kSRS && c.type != kHDR && c.type != kSBRT)
                Module1::CalcNumDays(c); // fraction dates follow the new start
        }
        previous = j;
    }
}

void fitToPatient(MonthGrids &grids)
{
    const DateTime d = DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1));
    // setFirst clamps, so a start outside the shown range lands on the nearest month that can be
    // shown.
    grids.setFirst(d.month(), d.year());
}

} // namespace CalendarCore
