#pragma once

#include "model/MyDateClass.h"

#include <QString>

// One entry of a holiday list: rule (HolidayRule) on month and day, of every year when year is
// 0, with status (HolidayStatus).
inline MyDateClass holidayEntry(int year, int month, int day, int rule, int status,
                                const QString &name = QString(), const QString &comment = QString())
{
    MyDateClass e;
    e.year = year;
    e.month = month;
    e.day = day;
    e.schedule = rule;
    e.enabled = status;
    e.name = name;
    e.comment = comment;
    return e;
}
