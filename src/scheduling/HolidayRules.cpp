#include "scheduling/HolidayRules.h"

#include "model/Module1.h"

#include <limits>

namespace {

using Module1::DayFacts;

// The date is taken at noon; the numbers given are what the rules compare.
DayFacts factsOf(int month, int day, int year)
{
    DayFacts f = Module1::dayFacts(DateTime::fromYMD(year, month, day, 12));
    f.year = year;
    f.month = month;
    f.day = day;
    return f;
}

// Rules 0..7 of the rule list.
bool matchesRule(const MyDateClass &e, const DayFacts &f)
{
    if (e.month != f.month || (e.year != 0 && e.year != f.year))
        return false;
    if (e.schedule == kHolidayFixedDate)
        return e.day == f.day;
    if (e.schedule >= kHolidayFirstWeekday && e.schedule <= kHolidayLastWeekday) {
        if (e.schedule != f.weekday || e.day <= 0)
            return false;
        if (e.day < 5)
            return f.day >= 7 * e.day - 6 && f.day <= 7 * e.day;
        return f.lastOfMonth;
    }
    return false;
}

// A dated skip day of exactly this year.
bool matchesSkipDay(const MyDateClass &e, const DayFacts &f)
{
    return e.schedule == kHolidaySkipDay && e.day == f.day && e.month == f.month
        && e.year == f.year;
}

int monthDays(int year, int month)
{
    static constexpr int kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && QDate::isLeapYear(year) ? 29 : kMonthDays[month];
}

const MyDateClass &deref(const MyDateClass &e)
{
    return e;
}

const MyDateClass &deref(const MyDateClass *e)
{
    return *e;
}

// The course's week first; then a dated entry of the rule list for this very day, a skip day
// of the plan, and the first matching rule, in that order.
template<typename Rules, typename SkipDays>
qint32 anyHoliday(const RegimenClass &course, const DayFacts &f, const Rules &rules,
                  const SkipDays &skipDays)
{
    if (Module1::gIgnoreHolidays)
        return 0;
    if (!course.dayEnabled[f.weekday - 1])
        return 1;
    // One pass over the rule list: a dated entry wins at once; otherwise the first matching
    // rule is kept for after the skip days.
    const MyDateClass *rule = nullptr;
    for (const auto &item : rules) {
        const MyDateClass &e = deref(item);
        if (matchesSkipDay(e, f))
            return e.enabled;
        if (!rule && matchesRule(e, f))
            rule = &e;
    }
    for (const auto &item : skipDays) {
        const MyDateClass &e = deref(item);
        if (matchesSkipDay(e, f))
            return e.enabled;
    }
    return rule ? rule->enabled : 0;
}

} // namespace

namespace Module1 {

DayFacts dayFacts(const DateTime &date)
{
    DayFacts f;
    const QDate q = date.date();
    q.getDate(&f.year, &f.month, &f.day);
    f.weekday = q.dayOfWeek() % 7 + 1;
    f.lastOfMonth = f.day + 7 > monthDays(f.year, f.month);
    return f;
}

DayFacts nextDayFacts(const DayFacts &f)
{
    DayFacts n = f;
    n.weekday = f.weekday % 7 + 1;
    n.day = f.day + 1;
    if (n.day > monthDays(n.year, n.month)) {
        n.day = 1;
        if (++n.month > 12) {
            n.month = 1;
            ++n.year;
        }
    }
    n.lastOfMonth = n.day + 7 > monthDays(n.year, n.month);
    return n;
}

qint32 IsAnyHoliday(const RegimenClass &course, const DayFacts &f)
{
    return anyHoliday(course, f, gHolidays.dateList, gUserHolidays.dateList);
}

HolidayLookup::HolidayLookup()
{
    // Entries of other months, or of no valid month, can never match a day of this one.
    for (const MyDateClass &e : gHolidays.dateList)
        if (e.month >= 1 && e.month <= 12)
            m_rules[e.month].append(&e);
    for (const MyDateClass &e : gUserHolidays.dateList)
        if (e.month >= 1 && e.month <= 12)
            m_skipDays[e.month].append(&e);
}

qint32 HolidayLookup::IsAnyHoliday(const RegimenClass &course, const DayFacts &f) const
{
    if (f.month < 1 || f.month > 12)
        return Module1::IsAnyHoliday(course, f);
    return anyHoliday(course, f, m_rules[f.month], m_skipDays[f.month]);
}

qint32 IsNationalHoliday(qint32 month, qint32 day, qint32 year)
{
    if (gIgnoreHolidays)
        return 0;
    const DayFacts f = factsOf(month, day, year);
    qint32 status = 0;
    for (const MyDateClass &e : gHolidays.dateList) {
        if (matchesRule(e, f)) {
            status = e.enabled;
            break;
        }
    }
    if (gPrefs.dayEnabled[f.weekday - 1])
        return status;
    return status > std::numeric_limits<qint32>::max() - 3 ? status : status + 3;
}

bool IsUserHoliday(qint32 month, qint32 day, qint32 year)
{
    if (gIgnoreHolidays)
        return false;
    for (const MyDateClass &e : gUserHolidays.dateList)
        if (e.schedule == kHolidaySkipDay && e.month == month && e.day == day
            && (e.year == 0 || e.year == year))
            return true;
    return false;
}

qint32 IsAnyHoliday(const RegimenClass &course, qint32 month, qint32 day, qint32 year)
{
    if (gIgnoreHolidays)
        return 0;
    return IsAnyHoliday(course, factsOf(month, day, year));
}

qint32 IsAnyHoliday(const RegimenClass &course, const DateTime &date)
{
    return IsAnyHoliday(course, dayFacts(date));
}

} // namespace Module1
