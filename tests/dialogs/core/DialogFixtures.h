#pragma once

#include "model/DateTime.h"
#include "model/Module1.h"

namespace DialogFixtures {

// Plan course index: EBRT, n fractions of d cGy at 100 % isodoses, starting day days after
// 2 March 2026.
inline void setCourse(int index, int n, double d, bool include, int day = 0)
{
    RegimenClass &c = Module1::gCourse[size_t(index)];
    c.type = kEBRT;
    c.numFractions = n;
    c.RxFrac = d;
    c.totalDose = n * d;
    c.doseRxPct = 100;
    c.doseTxPct = 100;
    c.include = include;
    c.startDate = DateTime::fromYMD(2026, 3, 2, 12).addDays(day);
}

} // namespace DialogFixtures
