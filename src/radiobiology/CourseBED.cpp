/*
 * Works out a course's acute and late BED in two passes that share state through the course.
 * CalcCoursePC first stores the repopulation loss and the repaired fraction; CalcCourseBED then
 * picks a formula by course type and applies those stored values, so running it alone would
 * correct with outdated ones. Late repair also depends on the other courses in gCourse: moving,
 * including or excluding one can change the result of another.
 */
#include "radiobiology/CourseBED.h"

#include "model/Module1.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

#include <algorithm>
#include <optional>

namespace Module1 {

using ModelMath::finiteOr0;

void CalcCoursePC(RegimenClass &course, double referenceDate)
{
    course.AcutePC = CalcAcutePC(course, referenceDate);
    course.LateRC = CalcLateRepair(course, referenceDate);
}

double CalcAcutePC(const RegimenClass &course, double referenceDate)
{
    double days = 0;
    if (referenceDate > 0) {
        // The break before the course is added once more, although it already lies between
        // referenceDate and the start: kept as the model defines the repopulation time.
        days = (course.startDate.TotalSeconds() + course.numDays * gSecondsPerDay
                + course.gap * gSecondsPerDay - referenceDate)
            / gSecondsPerDay;
    }
    // With Alpha 0.3 and Tpot 5 days the rate is 0.693 / 1.5 = 0.462 Gy per day. A product that is
    // not positive leaves it at 0, so nothing is lost.
    double rate = 0; // Gy per day
    if (gGenericProlif)
        rate = course.k;
    else if (course.Alpha * course.Tpot > 0)
        rate = 0.693 / (course.Alpha * course.Tpot);
    // Repopulation starts only after Tk days: 40 days with Tk 28 and a rate of 0.6 lose 12 x 0.6 =
    // 7.2 Gy.
    if (days < course.Tk)
        return 0;
    return finiteOr0(rate * (days - course.Tk));
}

double CalcLateRepair(const RegimenClass &course, double referenceDate)
{
    if (!course.useLateRepair)
        return 0;
    double days = 0;
    if (referenceDate > 0) {
        // Unlike the acute time, this end does not count the course's break.
        const double end = course.startDate.TotalSeconds() + course.numDays * gSecondsPerDay;
        std::optional<double> interval;
        // Finds the shortest wait until another included course. Slot 0 is left out, and a course
        // starting at or before this end does not count. If none follows, days stays 0 and so does
        // the repair.
        for (qint32 i = 1; i < qint32(gCourse.size()); ++i) {
            if (i == course.courseNum || !gCourse[i].include)
                continue;
            const double diff = gCourse[i].startDate.TotalSeconds() - end;
            if (diff > 0 && (!interval || diff < *interval))
                interval = diff;
        }
        if (interval)
            days = *interval / gSecondsPerDay;
    }
    // LateRepair is a fraction per year: 0.1 over 730.5 days gives 0.2. The clamp below keeps 1 -
    // LateRC from turning negative.
    const double repaired = finiteOr0(course.LateRepair * days / 365.25);
    return std::max(std::min(repaired, 1.0), 0.0);
}

void CalcCourseBED(RegimenClass &course)
{
    switch (course.type) {
    case kEBRT:
        course.AcuteBED = CalcBED(course, gABAcute);
        course.LateBED = CalcBED(course, gABLate);
        break;
    case kSRS:
    case kHDR:
    case kSBRT:
        course.AcuteBED = CalcBEDSBRT(course, course.Alpha, gABAcute, GetLQMode(true),
                                      GetDTDose(true), GetDTkFactor(true), true);
        course.LateBED = CalcBEDSBRT(course, course.Alpha, gABLate, GetLQMode(false),
                                     GetDTDose(false), GetDTkFactor(false), false);
        break;
    case kLDR: {
        // CalcBEDLDR covers one fraction, so it is scaled here; CalcBEDPerm already covers the
        // whole implant and is not.
        const double n = GetNumFractions(course);
        course.AcuteBED = finiteOr0(n * CalcBEDLDR(course, gABAcute));
        course.LateBED = finiteOr0(n * CalcBEDLDR(course, gABLate));
        break;
    }
    case kPerm:
        course.AcuteBED = CalcBEDPerm(course, gABAcute);
        course.LateBED = CalcBEDPerm(course, gABLate);
        break;
    default:
        // A type without a model leaves both values as they were, and correcting them would
        // shrink them again on every recalculation.
        return;
    }
    // Each case that gets here has just written both values afresh, so the correction is applied
    // once per call.
    if (CorrectsCourseBED()) {
        course.AcuteBED = CorrectedCourseBED(course.AcuteBED, course.AcutePC, true);
        course.LateBED = CorrectedCourseBED(course.LateBED, course.LateRC, false);
    }
}

bool CorrectsCourseBED()
{
    return gModel == kModelLQ && gInclProlif;
}

double CorrectedCourseBED(double bed, double pc, bool acute)
{
    if (!CorrectsCourseBED())
        return finiteOr0(bed);
    // Acute 72 Gy less 7.2 gives 64.8; late 100 Gy with 0.2 repaired gives 80. A loss larger than
    // the BED gives 0.
    return std::max(finiteOr0(acute ? bed - pc : bed * (1 - pc)), 0.0);
}

double GetBED(bool acute)
{
    return acute ? gAcuteBED : gLateBED;
}

double GetPC(bool acute)
{
    return acute ? gAcutePC : gLateRC;
}

} // namespace Module1
