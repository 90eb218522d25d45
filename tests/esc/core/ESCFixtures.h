#pragma once

#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "model/WindowHooks.h"
#include "radiobiology/Radiobiology.h"

// A plan of known parameters for the calculator's tests: LQ, alpha/beta 10 and 3, no holidays,
// every plan course starting on Monday 2 March 2026.
namespace ESCFixtures {

inline DateTime day(int offset)
{
    return DateTime::fromYMD(2026, 3, 2, 12).addDays(offset);
}

inline void resetPlan()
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
        c.startDate = day(0);
}

// The equivalent course of a type with a typed target, starting with the plan.
inline RegimenClass &setAlt(qint32 type, int fractions, double target)
{
    RegimenClass &alt = Module1::gAlt;
    alt.type = type;
    alt.numFractions = fractions;
    alt.matchTR = false;
    alt.targetBED = target;
    alt.autoStart = true;
    alt.isotope = type == kPerm ? 125 : 192;
    alt.RBE = type == kPerm ? 1.4 : 1;
    alt.time = type == kLDR ? 24 : 0;
    alt.doseRxPct = 100;
    alt.doseTxPct = 100;
    return alt;
}

} // namespace ESCFixtures
