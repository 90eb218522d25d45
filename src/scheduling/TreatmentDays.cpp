/*
 * Lays a course's fractions out on the calendar and derives its length in days. CalcCourseDays
 * chooses by course type: fractionated types walk from one treatment day to the next through
 * nextTxDay, while the implant types use a formula. The walk asks a HolidayLookup about each
 * candidate day and stops at a limit of kMaxScheduleDays after its start. A walk that reaches the
 * limit yields a length PastScheduleBound recognises, which the text and acceptance functions
 * build on.
 */
#include "scheduling/TreatmentDays.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/HolidayRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Module1::DayFacts;

// The numbering of DayFacts::weekday. The course's own day indices are one lower, hence the
// "weekday - 1" comparisons below.
constexpr int kSunday = 1, kMonday = 2, kFriday = 6, kSaturday = 7;

bool isWorkingWeekday(int weekday)
{
    return weekday >= kMonday && weekday <= kFriday;
}

// A date with the facts of its calendar day, so a walk converts dates only at jumps.
struct Day
{
    DateTime date;
    DayFacts facts;

    static Day of(const DateTime &d) { return {d, Module1::dayFacts(d)}; }
};

// One search: the days after a date up to a last day that may be examined.
class DaySearch
{
public:
    // The course and the lookup are held by reference and must outlive the search; the limit is
    // copied.
    DaySearch(const RegimenClass &course, const Module1::HolidayLookup &holidays,
              const DateTime &limit)
        : m_course(course), m_holidays(holidays), m_limit(limit)
    { }

    // Only status 1 closes a day. An open holiday has status 2 and can be treated.
    bool treatable(const DayFacts &f) const { return m_holidays.IsAnyHoliday(m_course, f) != 1; }

    // Steps a day at a time from `from` until pred(facts of the day) holds.
    template<typename Pred> std::optional<Day> stepUntil(const Day &from, Pred pred) const
    {
        Day d = from;
        while (true) {
            d.date = d.date.addDays(1);
            // The limit day itself may still be examined. This test also ends the loop when no day
            // ever satisfies pred.
            if (d.date > m_limit)
                return std::nullopt;
            // The facts must advance together with the date, one day each, or pred would judge the
            // wrong day.
            d.facts = Module1::nextDayFacts(d.facts);
            if (pred(d.facts))
                return d;
        }
    }

    std::optional<Day> nextTreatable(const Day &from) const
    {
        return stepUntil(from, [this](const DayFacts &f) { return treatable(f); });
    }

    std::optional<Day> nextTreatableWorkingDay(const Day &from) const
    {
        return stepUntil(from, [this](const DayFacts &f) {
            return isWorkingWeekday(f.weekday) && treatable(f);
        });
    }

    // A fixed jump; a closed day reached moves on to the next treatable working weekday.
    std::optional<Day> jump(const Day &from, int days) const
    {
        const DateTime date = from.date.addDays(days);
        if (date > m_limit)
            return std::nullopt;
        const Day d = Day::of(date);
        if (treatable(d.facts))
            return d;
        // The next jump starts from the day reached, so the pattern shifts: Monday plus 3 is
        // Thursday; if that is closed, Friday is used, and from there the jump of 4 leads to
        // Tuesday.
        return nextTreatableWorkingDay(d);
    }

private:
    const RegimenClass &m_course;
    const Module1::HolidayLookup &m_holidays;
    DateTime m_limit;
};

// Days from the given weekday (Monday .. Friday) to the next day of a fixed pattern.
int patternJump(int perWeek, int weekday)
{
    // Indexed by weekday - 1 (Sunday first); weekends never get here.
    static constexpr int kTwo[7] = {1, 3, 3, 2, 4, 4, 1};
    // Monday reads entry 1 and goes 2 days to Wednesday, then Friday, then 3 days to Monday. A
    // start on Tuesday gives Tuesday and Thursday, then joins the Monday pattern.
    static constexpr int kThree[7] = {1, 2, 2, 2, 4, 3, 1};
    // Runs Monday to Thursday, then jumps 4 days to Monday; a Friday start goes 3 days to Monday.
    static constexpr int kFour[7] = {1, 1, 1, 1, 4, 3, 1};
    const int i = weekday - 1;
    switch (perWeek) {
    case 2:
        return kTwo[i];
    case 3:
        return kThree[i];
    default:
        return kFour[i];
    }
}

// The next treatment day strictly after `from`, searching no further than limit.
std::optional<Day> nextTxDay(const RegimenClass &course, const Module1::HolidayLookup &holidays,
                             const Day &from, qint32 perWeekIn, const DateTime &limit)
{
    const DaySearch s(course, holidays, limit);
    // A count outside 1..7 is taken as all seven weekdays enabled.
    const int enabled
        = (course.numEnabledDays < 1 || course.numEnabledDays > 7) ? 7 : course.numEnabledDays;
    const int perWeek = Module1::TxDaysPerWeek(perWeekIn);
    const int weekday = from.facts.weekday;
    const bool weekend = weekday == kSaturday || weekday == kSunday;

    switch (perWeek) {
    case 1:
        if (enabled >= 2) {
            // The same weekday a week on; if that is closed, the next treatable working day.
            const DateTime date = from.date.addDays(7);
            if (date > limit)
                return std::nullopt;
            const Day d = Day::of(date);
            if (s.treatable(d.facts))
                return d;
            // The following week is counted from this substitute day, so a closed Monday moved to
            // Tuesday keeps later weeks on Tuesday.
            return s.nextTreatableWorkingDay(d);
        }
        // With a single weekday enabled, the next treatable day is already a week or more away.
        return s.nextTreatable(from);
    case 2:
        if (enabled == 3 || enabled == 4) {
            // Twice a week on Monday, Wednesday and Friday uses the outer two, Monday and Friday,
            // for the widest spacing.
            const int first = course.FirstEnabledDay(), last = course.LastEnabledDay();
            return s.stepUntil(from, [&](const DayFacts &f) {
                return (f.weekday - 1 == first || f.weekday - 1 == last) && s.treatable(f);
            });
        }
        if (enabled >= 5)
            return weekend ? s.nextTreatableWorkingDay(from)
                           : s.jump(from, patternJump(2, weekday));
        return s.nextTreatable(from);
    case 3:
    case 4:
        // A weekend start steps to a working weekday and on while it is closed: the same as
        // the next treatable working weekday.
        if (enabled > perWeek)
            return weekend ? s.nextTreatableWorkingDay(from)
                           : s.jump(from, patternJump(perWeek, weekday));
        // No more weekdays are enabled than are wanted, so each treatable one is used.
        return s.nextTreatable(from);
    case 5: {
        const int firstOff = course.FirstDisabledDay();
        // Six enabled days with, say, Wednesday off: leaving out Sunday too brings the week down
        // to five, with Saturday among them.
        if (enabled == 6 && firstOff != kSunday - 1) {
            return s.stepUntil(from, [&](const DayFacts &f) {
                return f.weekday != kSunday && f.weekday - 1 != firstOff && s.treatable(f);
            });
        }
        // Sunday is the day off, or all seven days are enabled; Monday to Friday then makes the
        // five.
        if (enabled >= 6)
            return s.nextTreatableWorkingDay(from);
        return s.nextTreatable(from);
    }
    case 6:
        if (enabled == 7)
            return s.stepUntil(
                from, [&](const DayFacts &f) { return f.weekday != kSunday && s.treatable(f); });
        return s.nextTreatable(from);
    default:
        return s.nextTreatable(from);
    }
}

// Nearest whole number, halves away from zero; not-a-number and overflow give bounded values.
qint32 roundDays(double days)
{
    // A NaN would pass both range tests below, and converting it to an integer is undefined.
    if (std::isnan(days))
        return 0;
    const double r = std::round(days);
    // Tested before the cast, because converting a double outside the integer's range is
    // undefined.
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(r);
}

} // namespace

namespace Module1 {

qint32 TxDaysPerWeek(qint32 perWeek)
{
    // Zero and negative values mean the usual five, so 0 gives 5 and 9 gives 7.
    if (perWeek < 1)
        return 5;
    return perWeek > 7 ? 7 : perWeek;
}

double GetNextTxDay(const RegimenClass &course, double date, qint32 perWeek)
{
    const DateTime from = DateTime::fromTotalSeconds(date);
    const DateTime limit = from.addDays(kMaxScheduleDays);
    const std::optional<Day> next
        = nextTxDay(course, HolidayLookup(), Day::of(from), perWeek, limit);
    // A failed search returns the limit date, which a caller cannot tell from a treatment day
    // found there.
    return (next ? next->date : limit).TotalSeconds();
}

DateTime lastCourseDay(const RegimenClass &course)
{
    // Widened before subtracting, so the smallest numDays cannot overflow. A course of 0 days ends
    // on the day before its start.
    return course.startDate.addDays(qint64(course.numDays) - 1);
}

DateTime nextCourseStart(const RegimenClass &previous, const RegimenClass &course)
{
    // At least five a week, so that a weekly course does not hold back its successor by a week.
    // The weekdays tested are those of the new course.
    const qint32 perWeek = std::max<qint32>(previous.TxDaysPerWk, 5);
    return DateTime::fromTotalSeconds(
        GetNextTxDay(course, lastCourseDay(previous).TotalSeconds(), perWeek));
}

qint32 CalcNumDays(RegimenClass &course)
{
    course.TxDaysPerWk = TxDaysPerWeek(course.TxDaysPerWk);
    // Clears the dates of an earlier, perhaps longer layout. Entry 0 stays 0, as recording starts
    // at 1.
    for (int i = 0; i < 200; ++i)
        course.fractionDate[i] = 0;

    qint64 remaining = GetNumFractions(course);
    int index = 0;
    const DateTime first = course.startDate;
    // The whole walk stays within the bound, so no course can run on for ever.
    const DateTime limit = first.addDays(kMaxScheduleDays);
    const HolidayLookup holidays;
    // The start date is taken as a treatment day without a holiday test; only later days are
    // searched for.
    Day current = Day::of(first);
    const auto record = [&] {
        // Counts on past the table's end, so fractions from the 200th on are not stored but still
        // lengthen the course.
        ++index;
        if (index < 200)
            course.fractionDate[index] = current.date.TotalSeconds();
    };
    while (true) {
        if (course.BID) {
            // Two fractions share a day, and an odd count still needs its last day: five fractions
            // take three days.
            remaining -= 2;
            record();
            record();
        } else {
            remaining -= 1;
            record();
        }
        // Tested after recording, so even a course of no fractions occupies its first day.
        if (remaining < 1)
            break;
        const std::optional<Day> next
            = nextTxDay(course, holidays, current, course.TxDaysPerWk, limit);
        // Ending at the limit makes the result kMaxScheduleDays + 1, just enough for
        // PastScheduleBound to hold.
        if (!next) {
            // No treatable day left within reach: the course ends at the bound.
            current.date = limit;
            break;
        }
        current = *next;
    }
    // Both end days count: six daily fractions from a Monday, with weekends off and no holidays,
    // end on the next Monday, giving 7 + 1 = 8.
    return qint32(first.daysTo(current.date) + 1);
}

bool PastScheduleBound(const RegimenClass &course)
{
    switch (course.type) {
    case kEBRT:
    case kSRS:
    case kHDR:
    case kSBRT:
    case kLDR:
        return course.numDays > kMaxScheduleDays;
    // Permanent implants are never past the bound, since their length comes from the isotope and
    // not from a calendar walk.
    default:
        return false;
    }
}

QString PastBoundEndText()
{
    return QStringLiteral("over 10 years");
}

QString PastBoundDaysText()
{
    return QStringLiteral("> ") + QString::number(kMaxScheduleDays);
}

QString CourseDaysText(const RegimenClass &course)
{
    return PastScheduleBound(course) ? PastBoundDaysText()
                                     : Format(course.numDays, QStringLiteral("###"));
}

bool FitsSchedule(const RegimenClass &course)
{
    // CalcCourseDays rewrites numDays and fraction dates, so a copy is laid out and the caller's
    // course stays as it was.
    RegimenClass laid = course;
    CalcCourseDays(laid);
    return !PastScheduleBound(laid);
}

bool ScheduleAccepts(const RegimenClass &before, const RegimenClass &after)
{
    if (FitsSchedule(after))
        return true;
    // A course that is already too long can still be edited in other respects. An edit to one of
    // these schedule fields is accepted only when the result fits.
    const bool sameDays = before.type == after.type && before.numFractions == after.numFractions
        && before.BID == after.BID && before.TxDaysPerWk == after.TxDaysPerWk
        && before.dayEnabled == after.dayEnabled && before.startDate == after.startDate
        && before.time == after.time && before.Tgap == after.Tgap;
    return sameDays && !FitsSchedule(before);
}

void CalcCourseDays(RegimenClass &course)
{
    const qint32 n = GetNumFractions(course);
    switch (course.type) {
    case kEBRT:
    case kSRS:
    case kHDR:
    case kSBRT:
        course.numDays = CalcNumDays(course);
        break;
    case kLDR: {
        // time is divided by 24, while Tgap is added in days between fractions: two fractions of
        // 48 with a gap of 7 give 4 + 7 = 11 days.
        double days = double(n) * course.time / 24.0;
        if (n > 1)
            days += course.Tgap * double(n - 1);
        course.numDays = roundDays(days);
        break;
    }
    case kPerm:
        // A value of 1440 from GetIsotopeThalf gives 60 x 1.44 = 86.4, stored as 86.
        course.numDays = roundDays(GetIsotopeThalf(course.isotope) / 24.0 * 1.44);
        break;
    // Other types keep the numDays they came with.
    default:
        break;
    }
}

} // namespace Module1
