#pragma once

#include "model/RegimenClass.h"

#include <QtGlobal>

// BED of fractionated courses (EBRT, SRS, HDR, SBRT) and the course's dose accessors.
// Course doses in cGy; the LQ family works in Gy, the KLV factor model in cGy and days.
namespace Module1 {

qint32 GetNumFractions(const RegimenClass &course);
void SetNumFractions(RegimenClass &course, qint32 value);
// Fractions per week.
void SetCourseFrac(RegimenClass &course, qint32 value);

// Treated dose per fraction (cGy): RxFrac x doseTxPct / doseRxPct; 0 when doseRxPct is 0.
double GetDosePerFraction(const RegimenClass &course);
// RxFrac = dose x doseRxPct / 100 (the inverse of GetDosePerFraction only at doseTxPct 100).
void SetDosePerFraction(RegimenClass &course, double dose);
// Prescribed dose per fraction (cGy) for a treated one: dose x doseRxPct / doseTxPct;
// 0 when doseTxPct is 0.
double CalcRxFraction(const RegimenClass &course, double dose);

// LQ BED (Gy) under gModel 0, the KLV factor under gModel 1, else 0. The KLV factor counts
// the elapsed days numDays, plus the break (gap) of the plan course it is; a power with no
// finite value (no elapsed time under a negative exponent, a dose of 0 under a negative
// dose exponent) makes the factor 0.
double CalcBED(const RegimenClass &course, double abRatio);
// BED under the given LQMode (alpha is not used), the KLV factor under gModel 1, else 0.
double CalcBEDSBRT(const RegimenClass &course, double alpha, double abRatio, qint32 lqMode,
                   double DT, double DTk, bool acute);

} // namespace Module1
