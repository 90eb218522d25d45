/*
 * Builds dates, courses and holiday entries for the scheduling tests. addRule and addSkipDay
 * append to global lists of Module1, so a test has to start from reset globals.
 */
#pragma once

#include "common/HolidayEntries.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/MyDateClass.h"
#include "model/RegimenClass.h"

#include <QDate>
#include <QString>

// Small builders shared by the scheduling tests.
namespace Fixture {

inline DateTime noon(int year, int month, int day)
{
    return DateTime::fromYMD(year, month, day, 12);
}

inline DateTime noon(const QDate &d)
{
    return noon(d.year(), d.month(), d.day());
}

// Weekdays from a mask "SMTWTFS" of '0' and '1', Sunday first.
inline void setWeek(RegimenClass &course, const QString &mask)
{
    // The mask needs at least seven characters, as at() must not be given an index past the end.
    for (int i = 0; i < 7; ++i)
        course.dayEnabled[i] = mask.at(i) == QLatin1Char('1');
    // Counted again here so that the number keeps step with dayEnabled.
    course.numEnabledDays = course.CalcEnabledDays();
}

inline RegimenClass course(const QString &week, int perWeek, int fractions, const DateTime &start)
{
    RegimenClass c;
    c.Init(0);
    setWeek(c, week);
    // Passed separately from the mask, so the two can disagree if a test wants that.
    c.TxDaysPerWk = perWeek;
    c.numFractions = fractions;
    c.startDate = start;
    return c;
}

inline void addRule(int year, int month, int day, int rule, int status,
                    const QString &name = QStringLiteral("h"))
{
    Module1::gHolidays.dateList.append(holidayEntry(year, month, day, rule, status, name));
    // numDays must equal the list size after a change.
    Module1::gHolidays.numDays = qint32(Module1::gHolidays.dateList.size());
}

inline void addSkipDay(int year, int month, int day, int status = kHolidayClosed)
{
    Module1::gUserHolidays.dateList.append(
        holidayEntry(year, month, day, kHolidaySkipDay, status, QStringLiteral("unknown")));
    Module1::gUserHolidays.numDays = qint32(Module1::gUserHolidays.dateList.size());
}

} // namespace Fixture
