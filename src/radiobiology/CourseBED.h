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
// Writes AcuteBED and LateBED by course type, each corrected by CorrectedCourseBED. Run
// CalcCoursePC first. A course of an unknown type keeps both values, uncorrected.
void CalcCourseBED(RegimenClass &course);

// Whether the plan corrects its course BEDs for repopulation and late repair: under the LQ
// family with gInclProlif only; the KLV factor model never does.
bool CorrectsCourseBED();
// A course's BED of one effect as the plan corrects it: acute less the repopulation pc (Gy),
// late times 1 - pc (pc the repaired fraction), never below 0. Unchanged (but finite) when
// CorrectsCourseBED() is false.
double CorrectedCourseBED(double bed, double pc, bool acute);

// The plan totals.
double GetBED(bool acute);
double GetPC(bool acute);

} // namespace Module1
