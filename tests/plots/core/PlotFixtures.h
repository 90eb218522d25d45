#pragma once

#include "common/KnownPlan.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

// A plan of known parameters for the plots: one included EBRT course of 30 fractions of
// 200 cGy from Monday 2 March 2026, LQ, alpha/beta 10 and 3, no repopulation, no holidays;
// its totals 72 and 100 Gy set as the plan window's recalculation leaves them.
namespace PlotFixtures {

inline void resetPlan()
{
    KnownPlan::reset();
    RegimenClass &c = Module1::gCourse[0];
    c.type = kEBRT;
    c.include = true;
    c.numFractions = 30;
    c.RxFrac = 200;
    c.totalDose = 6000;
    Module1::CalcCourseDays(c);
    Module1::gCourseNum = 0;
    Module1::gAcuteBED = 72;
    Module1::gLateBED = 100;
    Module1::gPlotFirstX = 0;
    Module1::gPlotLastX = 50;
    Module1::gPlotAutoY = true;
}

} // namespace PlotFixtures
