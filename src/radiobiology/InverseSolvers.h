#pragma once

#include "model/RegimenClass.h"

#include <QtGlobal>

// Closed-form inverses of the course BED formulas: the dose per fraction (prescribed, cGy)
// or the initial dose rate (cGy/h) that gives a target BED (Gy) or KLV factor for the whole
// course. A negative target counts as 0. Under the LQ family with gInclProlif the correction
// is added to the target. A case outside the model (no fractions, a target of 0, alpha/beta
// 0 in the quadratic forms, RBE 0 or an LDR time of 0 in the KLV forms) gives 0.
namespace Module1 {

double CalcEBRTDosePerFraction(const RegimenClass &course, double target, double correction,
                               double abRatio);
// The dose of one LDR fraction; the target is that of all the course's fractions.
double CalcLDRDosePerFraction(const RegimenClass &course, double target, double correction,
                              double abRatio);
// The initial dose rate of a permanent implant, without the isodose conversion.
double CalcPermDoseRate(const RegimenClass &course, double target, double correction,
                        double abRatio);
// Under LQ-L: the solution above DT, else the LQ one; a gamma/alpha of 0 (flat above DT)
// gives 0 for a target above the BED at DT. alpha is not used.
double CalcSBRTDosePerFraction(const RegimenClass &course, double target, double correction,
                               double alpha, double abRatio, qint32 lqMode, double DT, double DTk,
                               bool acute);

} // namespace Module1
