#pragma once

#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "model/WindowHooks.h"
#include "radiobiology/Radiobiology.h"

// A plan of known parameters for calculation tests: LQ, acute effects, alpha/beta 10 and 3,
// no repopulation, no holidays, no windows, every plan course starting on Monday 2 March 2026.
namespace KnownPlan {

inline DateTime startDay()
{
    return DateTime::fromYMD(2026, 3, 2, 12);
}

inline void reset()
{
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    Module1::gIgnoreHolidays = false;
    WindowHooks::clearWindows();
    Module1::gModel = kModelLQ;
    Module1::gAcuteEffects = true;
    Module1::gABAcute = 10;
    Module1::gABLate = 3;
    Module1::gInclProlif = false;
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQ;
    for (RegimenClass &c : Module1::gCourse)
        c.startDate = startDay();
}

} // namespace KnownPlan
