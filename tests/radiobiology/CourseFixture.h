#pragma once

#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "radiobiology/Radiobiology.h"

// A course with the record's defaults (30 x 200 cGy, RBE 1, isodoses 100 %) of a type.
inline RegimenClass makeCourse(qint32 type = kEBRT, qint32 fractions = 30, double rxFrac = 200)
{
    RegimenClass course;
    course.Init(0);
    course.type = type;
    course.numFractions = fractions;
    course.RxFrac = rxFrac;
    return course;
}

// A fixed plan date (seconds of the date type), so no result depends on today.
inline double planDay(int dayOffset = 0)
{
    return DateTime::fromYMD(2026, 3, 2, 12).addDays(dayOffset).TotalSeconds();
}
