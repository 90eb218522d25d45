/*
 * Resets a calendar cell's index, date, colour count and holiday marks.
 */
#include "model/CalendarDayClass.h"

void CalendarDayClass::Init(qint32 index)
{
    n = index;
    d = DateTime::today12();
    cColorCount = 1;
    holiday = 0;
    userHoliday = false;
}
