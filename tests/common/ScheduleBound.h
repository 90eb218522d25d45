#pragma once

#include "common/HolidayEntries.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/TreatmentDays.h"

// Plans at the ten-year bound of treatment days.

// Holiday rules that close every day of every year: no course fits within the bound.
inline void closeEveryDay()
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            Module1::gHolidays.dateList.append(
                holidayEntry(0, m, d, kHolidayFixedDate, kHolidayClosed, QStringLiteral("h")));
    Module1::gHolidays.numDays = qint32(Module1::gHolidays.dateList.size());
}

// The most fractions (below 999) of course, once a week, that end within the bound.
inline qint32 mostFractionsOnceAWeek(RegimenClass course)
{
    Module1::SetCourseFrac(course, 1);
    for (course.numFractions = 400; course.numFractions < 999; ++course.numFractions) {
        RegimenClass longer = course;
        ++longer.numFractions;
        if (!Module1::FitsSchedule(longer))
            break;
    }
    return course.numFractions;
}
