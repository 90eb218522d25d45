#pragma once

#include "model/DateTime.h"
#include "model/MyDateClass.h"
#include "model/RegimenClass.h"

#include <QVarLengthArray>
#include <QtGlobal>
#include <array>

// HolidayKind: a date's class for display: the deciding rule's status (0 none), plus 3 when
// the weekday lies outside the standard treatment week.
enum HolidayKind : qint32 {
    kWorkDay = 0,
    kClosedHoliday = 1,
    kOpenHoliday = 2,
    kOffDay = 3,
    kClosedOffDay = 4,
    kOpenOffDay = 5,
};

namespace Module1 {

// What the rule list (rules 0..7) says of a date, against the preferences' treatment week.
qint32 IsNationalHoliday(qint32 month, qint32 day, qint32 year);
// Whether the date is one of the plan's skip days (a skip day of year 0 is every year's).
bool IsUserHoliday(qint32 month, qint32 day, qint32 year);
// 1 when the course is not treated on the date (not one of its weekdays, or closed by the
// deciding entry); 0 an ordinary treatment day; 2 an open holiday; other statuses unchanged.
qint32 IsAnyHoliday(const RegimenClass &course, qint32 month, qint32 day, qint32 year);
qint32 IsAnyHoliday(const RegimenClass &course, const DateTime &date);

// The facts of one calendar day that the rules look at, for searches that test many days.
struct DayFacts
{
    int year = 0, month = 0, day = 0;
    int weekday = 0; // 1 = Sunday .. 7 = Saturday
    bool lastOfMonth = false; // the same weekday a week later lies in another month
};
DayFacts dayFacts(const DateTime &date);
// The facts of the calendar day after f, without going through a date.
DayFacts nextDayFacts(const DayFacts &f);
qint32 IsAnyHoliday(const RegimenClass &course, const DayFacts &day);

// The two holiday lists sorted by month (list order kept within a month), for searches that
// test many days in a row: the same answers as IsAnyHoliday, without scanning the months that
// cannot match. Valid while the lists stay unchanged.
class HolidayLookup
{
public:
    HolidayLookup();
    qint32 IsAnyHoliday(const RegimenClass &course, const DayFacts &day) const;

private:
    using Bucket = QVarLengthArray<const MyDateClass *, 8>;
    std::array<Bucket, 13> m_rules, m_skipDays; // by month 1..12
};

} // namespace Module1
