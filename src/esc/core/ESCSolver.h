#pragma once

#include "model/RegimenClass.h"

#include <QtGlobal>

// The equivalent single course without its window: the solve of Module1::gAlt against the
// plan's BED or a typed target, the modality rule, and the refresh of the windows that show
// the course. The window's methods of the same names delegate here.
namespace ESCCore {

// The BED (Gy, or the KLV factor) the course aims at: the plan's total of the selected
// tissue when matchTR is set, else its typed targetBED.
double TargetBED(const RegimenClass &course);

// The target and correction handed to the inverse solvers, which aim the uncorrected BED at
// target + correction under the LQ family with gInclProlif. The aim follows the plan's own
// course BED (Module1::CorrectsCourseBED): where the plan does not correct it (the KLV
// model, or no repopulation) the correction is 0 and pc plays no part. Otherwise acute: the
// repopulation loss pc (Gy) is added; late: the course keeps the fraction 1 - pc of its BED,
// so the aim is target / (1 - pc), and a repaired fraction of 1 or more leaves nothing to
// aim at (target 0).
struct SolverAim
{
    double target = 0;
    double correction = 0;
};
SolverAim solverAim(double target, double pc, bool acute);

// Solves course (Module1::gAlt for the window) in place: plan flags reset, start date from
// the plan when autoStart, days, corrections, the solved dose or rate by modality, the BED of
// the selected tissue and its correction; under the KLV model KLV takes that value.
void CalcAltRegimen(RegimenClass &course);

// The RBE that goes with a modality: the radionuclide's for HDR, LDR and permanent implants,
// else 1.
double courseTypeRBE(const RegimenClass &course, qint32 type);
// Sets the course's type and the RBE of that modality (no solve, no display).
void SetCourseType(RegimenClass &course, qint32 type);

// The equivalent course changed: posts the calculator's part.
void HandleESCChanged();

} // namespace ESCCore
