#include "plots/core/PlotCourses.h"

#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>

namespace PlotCore {

namespace {

bool linearQuadraticLinear(qint32 type)
{
    return type == kSRS || type == kHDR || type == kSBRT;
}

} // namespace

Tissue tissue(bool acute)
{
    Tissue t;
    t.abRatio = Module1::GetABRatio(acute);
    t.lqMode = Module1::GetLQMode(acute);
    t.DT = Module1::GetDTDose(acute);
    t.DTk = Module1::GetDTkFactor(acute);
    t.acute = acute;
    return t;
}

RegimenClass workingCourse()
{
    RegimenClass course;
    course.Init(0);
    const int active = std::clamp<int>(Module1::gCourseNum, 0, int(Module1::gCourse.size()) - 1);
    Module1::gCourse[active].Copy(course, true);
    if (course.type == kLDR || course.type == kPerm)
        course.type = kEBRT;
    return course;
}

void setFractions(RegimenClass &course, qint32 n)
{
    course.numFractions = n;
    Module1::CalcCourseDays(course);
    Module1::CalcCoursePC(course, course.startDate.TotalSeconds());
}

double CalcPlotBED(const RegimenClass &course, double alpha, double abRatio, qint32 lqMode,
                   double DT, double DTk, bool acute)
{
    if (linearQuadraticLinear(course.type))
        return Module1::CalcBEDSBRT(course, alpha, abRatio, lqMode, DT, DTk, acute);
    return Module1::CalcBED(course, abRatio);
}

double CalcPlotBED(const RegimenClass &course, const Tissue &t)
{
    return CalcPlotBED(course, course.Alpha, t.abRatio, t.lqMode, t.DT, t.DTk, t.acute);
}

double CalcPlotDpF(const RegimenClass &course, double target, double, double alpha, double abRatio,
                   qint32 lqMode, double DT, double DTk, bool acute)
{
    const double pc = course.GetPC(acute);
    if (linearQuadraticLinear(course.type))
        return Module1::CalcSBRTDosePerFraction(course, target, pc, alpha, abRatio, lqMode, DT, DTk,
                                                acute);
    return Module1::CalcEBRTDosePerFraction(course, target, pc, abRatio);
}

double CalcPlotDpF(const RegimenClass &course, double target, const Tissue &t)
{
    return CalcPlotDpF(course, target, course.GetPC(t.acute), course.Alpha, t.abRatio, t.lqMode,
                       t.DT, t.DTk, t.acute);
}

} // namespace PlotCore
