#pragma once

#include <QString>
#include <QtGlobal>

// HolidayRule: how an entry's month and day name its date.
enum HolidayRule : qint32 {
    kHolidayFixedDate = 0, // month and day
    kHolidayFirstWeekday = 1, // 1..7: that weekday (1 = Sunday) of the month, day = n
    kHolidayLastWeekday = 7,
    kHolidaySkipDay = 8, // one dated day: year, month and day
};

// HolidayStatus: what an entry does to treatment.
enum HolidayStatus : qint32 {
    kHolidayDisabled = 0, // counts as an ordinary day
    kHolidayClosed = 1, // no fraction is laid on the day
    kHolidayOpen = 2, // shown as a holiday, treated as usual
};

// One entry of a holiday list.
class MyDateClass
{
public:
    qint32 month = 0; // 1..12
    qint32 day = 0; // day of the month (rules 0 and 8) or n of a weekday rule (5+ = last)
    qint32 schedule = 0; // HolidayRule
    QString comment;
    QString name;
    qint32 enabled = 0; // HolidayStatus
    qint32 year = 0; // the one year it applies to; 0 = every year

    // Clears the date and switches the entry on; rule, name and comment stay.
    void Init();
};
