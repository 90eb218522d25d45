#pragma once

#include "common/HolidayEntries.h"
#include "common/TestUtil.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/MyDateClass.h"
#include "model/RegimenClass.h"
#include "scheduling/TreatmentDays.h"

#include <QStringList>

// Builders shared by the calendar core tests.
namespace CalFixture {

inline DateTime noon(int year, int month, int day)
{
    return DateTime::fromYMD(year, month, day, 12);
}

// Fresh globals with Monday-to-Friday as the standard week and no holidays.
inline void resetPlan()
{
    Module1::InitGlobals();
    Module1::gHolidays.Init();
    Module1::gUserHolidays.Init();
    for (int i = 0; i < 7; ++i)
        Module1::gPrefs.dayEnabled[i] = i >= 1 && i <= 5;
    Module1::gPrefs.TxDaysPerWk = 5;
    for (int i = 0; i < 8; ++i) {
        Module1::gCourse[i].Init(i);
        Module1::gCourse[i].include = false;
    }
}

inline void addRule(int year, int month, int day, int rule, int status, const QString &name)
{
    Module1::gHolidays.dateList.append(holidayEntry(year, month, day, rule, status, name));
    Module1::gHolidays.numDays = qint32(Module1::gHolidays.dateList.size());
}

// Course i included, Monday to Friday, n fractions from start, its fraction dates laid.
inline RegimenClass &planCourse(int i, int fractions, const DateTime &start)
{
    RegimenClass &c = Module1::gCourse[i];
    c.Init(i);
    c.include = true;
    for (int d = 0; d < 7; ++d)
        c.dayEnabled[d] = d >= 1 && d <= 5;
    c.numEnabledDays = 5;
    c.TxDaysPerWk = 5;
    c.numFractions = fractions;
    c.startDate = start;
    c.numDays = Module1::CalcNumDays(c);
    return c;
}

// Collects the texts of the messages shown.
struct MessageLog
{
    QStringList texts;
    MessageLog()
    {
        Msg::setHandler([this](const Msg::Request &r) {
            texts << r.text;
            return 1;
        });
    }
    ~MessageLog() { Msg::setHandler({}); }
};

} // namespace CalFixture
