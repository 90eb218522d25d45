/*
 * Solves a single course for the dose or dose rate that reaches a target BED, then stores the BED
 * that dose really gives. CalcAltRegimen fixes the start date, counts the days, works out the
 * corrections, has solverAim turn target and correction into what the inverse solvers take, and
 * computes the BED forward from the solved course. The tissue, model and repopulation switch are
 * read from Module1's globals, so a solve belongs to the settings of that moment.
 */
#include "esc/core/ESCSolver.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>
#include <cmath>

namespace ESCCore {

using Module1::ModelMath::finiteOr0;

double TargetBED(const RegimenClass &course)
{
    return course.matchTR ? Module1::GetBED(Module1::gAcuteEffects) : course.targetBED;
}

SolverAim solverAim(double target, double pc, bool acute)
{
    if (!Module1::CorrectsCourseBED())
        return {target, 0};
    if (acute)
        return {target, pc};
    const double kept = 1 - pc;
    // The negated tests also catch values that are not numbers, which a plain <= 0 would let
    // through.
    if (!(kept > 0) || !(target > 0))
        return {0, 0};
    // With a target of 90 and pc 0.1 the kept fraction is 0.9, so the correction is 90 / 0.9 - 90
    // = 10 and the solver aims at 100, of which 90 remains.
    return {target, finiteOr0(target / kept - target)};
}

void CalcAltRegimen(RegimenClass &course)
{
    using namespace Module1;
    const bool acute = gAcuteEffects;
    const double ab = GetABRatio(acute);
    const qint32 lqMode = GetLQMode(acute);
    const double DT = GetDTDose(acute);
    const double DTk = GetDTkFactor(acute);
    const double target = TargetBED(course);

    course.include = true;
    course.simulation = false;
    course.planComplete = false;
    course.gap = 0;
    if (course.autoStart)
        course.startDate = DateTime::fromTotalSeconds(CalcMinStartDay(-1));

    // pc stays 0 without corrections, and for a type without a branch.
    double pc = 0;
    auto correctionsFor = [&] {
        if (!gInclProlif)
            return;
        // Both corrections are stored on the course whichever tissue is selected, taken at the
        // start date settled above; only the selected tissue's goes into pc.
        const double s = course.startDate.TotalSeconds();
        course.AcutePC = CalcAcutePC(course, s);
        course.LateRC = CalcLateRepair(course, s);
        pc = course.GetPC(acute);
    };

    bool solved = true;
    const qint32 n = course.numFractions;
    switch (course.type) {
    case kEBRT: {
        CalcCourseDays(course);
        correctionsFor();
        const SolverAim aim = solverAim(target, pc, acute);
        // The dose is stored on the course first because the total and the BED below are computed
        // from the course itself.
        course.RxFrac = CalcEBRTDosePerFraction(course, aim.target, aim.correction, ab);
        course.totalDose = finiteOr0(n * GetDosePerFraction(course));
        course.SetBED(CalcBED(course, ab), acute);
        break;
    }
    case kSRS:
    case kHDR:
    case kSBRT: {
        CalcCourseDays(course);
        correctionsFor();
        const SolverAim aim = solverAim(target, pc, acute);
        course.RxFrac = CalcSBRTDosePerFraction(course, aim.target, aim.correction, course.Alpha,
                                                ab, lqMode, DT, DTk, acute);
        course.totalDose = finiteOr0(n * GetDosePerFraction(course));
        course.SetBED(CalcBEDSBRT(course, course.Alpha, ab, lqMode, DT, DTk, acute), acute);
        break;
    }
    case kLDR: {
        CalcCourseDays(course);
        if (n >= 1) {
            correctionsFor();
            const SolverAim aim = solverAim(target, pc, acute);
            course.RxFrac = CalcLDRDosePerFraction(course, aim.target, aim.correction, ab);
            course.totalDose = finiteOr0(n * GetDosePerFraction(course));
        } else {
            // The correction of the last solve is kept but not applied: nothing is given.
            course.RxFrac = 0;
            course.totalDose = 0;
            pc = gInclProlif ? course.GetPC(acute) : 0.0;
        }
        course.doseRate
            = course.time > 0 && course.RxFrac > 0 ? finiteOr0(course.RxFrac / course.time) : 0.0;
        // CalcBEDLDR's result is multiplied by the number of insertions here, unlike the BED
        // functions of the other types.
        course.SetBED(finiteOr0(n * CalcBEDLDR(course, ab)), acute);
        break;
    }
    case kPerm: {
        CalcCourseDays(course);
        correctionsFor();
        const SolverAim aim = solverAim(target, pc, acute);
        course.doseRate = CalcPermDoseRate(course, aim.target, aim.correction, ab);
        // Mean life 1.44 half-lives (hours), to the isodose of the BED.
        course.totalDose = course.doseRxPct != 0
            ? finiteOr0(
                ((1.44 * course.doseRate) * GetIsotopeThalf(course.isotope) * course.doseTxPct)
                / course.doseRxPct)
            : 0.0;
        course.SetBED(CalcBEDPerm(course, ab), acute);
        break;
    }
    default:
        solved = false;
        break;
    }

    const double bed = course.GetBED(acute);
    if (gModel == kModelKLV) {
        course.KLV = std::max(finiteOr0(bed), 0.0);
    } else if (CorrectsCourseBED() && solved) {
        // As the plan corrects its own courses, so the course pasted into the plan keeps it.
        course.SetBED(CorrectedCourseBED(bed, pc, acute), acute);
    }
}

double courseTypeRBE(const RegimenClass &course, qint32 type)
{
    switch (type) {
    case kHDR:
    case kLDR:
    case kPerm:
        return Module1::GetIsotopeRBE(course.isotope);
    default:
        return 1;
    }
}

void SetCourseType(RegimenClass &course, qint32 type)
{
    course.type = type;
    course.RBE = courseTypeRBE(course, type);
}

void HandleESCChanged()
{
    PlanNotices::post(PlanNotices::Calculator);
}

} // namespace ESCCore
