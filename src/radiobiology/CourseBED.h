#pragma once

#include "model/RegimenClass.h"

// A plan course's acute and late BED (or KLV factor) and the time corrections of the LQ
// family. Dates are seconds of the date type; referenceDate is the plan's earliest start.
namespace Module1 {

// AcutePC = CalcAcutePC, then LateRC = CalcLateRepair.
void CalcCoursePC(RegimenClass &course, double referenceDate);
// BED (Gy) lost to repopulation from referenceDate to the end of the course (its break
// counted once more); 0 when referenceDate is not positive and Tk is positive.
double CalcAcutePC(const RegimenClass &course, double referenceDate);
// Fraction (0..1) of late damage repaired before the next included plan course starts.
double CalcLateRepair(const RegimenClass &course, double referenceDate);
// Writes AcuteBED and LateBED by course type, then, under the LQ family with gInclProlif,
// subtracts AcutePC and scales LateBED by 1 - LateRC (both kept at 0 or more). Run
// CalcCoursePC first. A course of an unknown type keeps both values, uncorrected.
void CalcCourseBED(RegimenClass &course);

// The plan totals.
double GetBED(bool acute);
double GetPC(bool acute);

} // namespace Module1
