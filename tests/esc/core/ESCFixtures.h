#pragma once

#include "common/KnownPlan.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "radiobiology/Radiobiology.h"

// A plan of known parameters for the calculator's tests: LQ, alpha/beta 10 and 3, no holidays,
// every plan course starting on Monday 2 March 2026.
namespace ESCFixtures {

inline DateTime day(int offset)
{
    return KnownPlan::startDay().addDays(offset);
}

inline void resetPlan()
{
    KnownPlan::reset();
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
