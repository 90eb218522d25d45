#pragma once

#include "model/Module1.h"
#include "radiobiology/ModelParameters.h"

// Eight included courses of every modality, one after the other, with repopulation on and
// the LQ-L variant for both effects; course 1 active.
inline void setUpEightCoursePlan()
{
    const qint32 types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, kEBRT, kSRS};
    const DateTime monday = DateTime::fromYMD(2026, 3, 2, 12);
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.Init(i);
        c.include = true;
        c.type = types[i];
        c.time = 10;
        c.startDate = monday.addDays(70 * i);
    }
    Module1::gInclProlif = true;
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQL;
    Module1::gCourseNum = 0;
}
