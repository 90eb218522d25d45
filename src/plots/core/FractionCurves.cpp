/*
 * Computes the curves of the plots against number of fractions: for each number it sets the
 * course's length, then either solves for the dose per fraction that reaches a BED or works out
 * the BED of a given dose. Each curve function changes one working course throughout its loop, so
 * doses carry over from step to step and the order of the steps matters. The largest value is
 * tracked along the way, for autoTopValue to turn into an axis top.
 */
#include "plots/core/FractionCurves.h"

#include "model/Module1.h"
#include "plots/core/PlotCourses.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>
#include <cmath>

namespace PlotCore {

namespace {

// NaN never becomes the largest value.
void track(double &largest, double value)
{
    // Infinity is left out as well, so one unusable point cannot set the scale, though it still
    // stays in its curve.
    if (std::isfinite(value) && value > largest)
        largest = value;
}

// The plan course the plots start from, its index clamped to the plan's courses.
const RegimenClass &activeCourse()
{
    return Module1::gCourse[std::clamp<int>(Module1::gCourseNum, 0,
                                            int(Module1::gCourse.size()) - 1)];
}

// Acute and late BED of the working course at each plotted number of fractions, setDoses
// giving the course its doses for n fractions.
template<typename SetDoses> ConstantCurves constantCurves(double fixed, SetDoses setDoses)
{
    ConstantCurves c;
    c.fixed = fixed;
    RegimenClass course = workingCourse();
    c.fractions = plottedFractions();
    c.first.reserve(c.fractions.size());
    c.second.reserve(c.fractions.size());
    for (double n : c.fractions) {
        // The number of fractions comes first, so that the days are worked out for this n.
        // setDoses follows, and both BED calls then read the same finished course.
        course.numFractions = qint32(n);
        Module1::CalcCourseDays(course);
        setDoses(course, n);
        const double acute = CalcPlotBED(course, tissue(true));
        const double late = CalcPlotBED(course, tissue(false));
        c.first.append(acute);
        track(c.largestFirst, acute);
        c.second.append(late);
        track(c.largestSecond, late);
    }
    return c;
}

} // namespace

QVector<double> plottedFractions()
{
    // Starting at 1 or above keeps the division by n in constantTotalDoseCurves away from zero.
    const qint64 first = std::max<qint64>(1, Module1::gPlotFirstX);
    // The 64-bit sum cannot overflow even when the first number is near the 32-bit limit. From 1,
    // the last number is at most 5000.
    const qint64 last = std::min<qint64>(Module1::gPlotLastX, first + kMaxCurvePoints - 1);
    QVector<double> fractions;
    // A reversed range, or one that ends below 1, gives no numbers, and the curves then stay
    // empty.
    if (last < first)
        return fractions;
    fractions.reserve(int(last - first + 1));
    for (qint64 n = first; n <= last; ++n)
        fractions.append(double(n));
    return fractions;
}

double autoTopValue(double largest)
{
    // The starting value of -1 in TwoCurves ends here when no point was usable.
    if (!std::isfinite(largest) || largest <= 0)
        return 100;
    // Both 200 and 250 give 2 * 100 + 100 = 300, so the largest value stays below the top.
    const double top = std::floor(largest * 0.01) * 100 + 100;
    return std::isfinite(top) && top > 0 ? top : 100;
}

TwoCurves singleCourseCurves()
{
    TwoCurves c;
    RegimenClass course = workingCourse();
    // Built from the fresh working copy, before the loop starts to change it.
    const FractionDays days(course);
    c.fractions = plottedFractions();
    c.first.reserve(c.fractions.size());
    c.second.reserve(c.fractions.size());
    const Tissue acute = tissue(true), late = tissue(false);
    for (double n : c.fractions) {
        days.apply(course, qint32(n));
        // The late solve starts from the course as the acute one left it.
        course.RxFrac = CalcPlotDpF(course, Module1::gAcuteBED, acute);
        c.first.append(course.RxFrac);
        track(c.largestFirst, course.RxFrac);
        course.RxFrac = CalcPlotDpF(course, Module1::gLateBED, late);
        c.second.append(course.RxFrac);
        track(c.largestSecond, course.RxFrac);
    }
    return c;
}

TwoCurves lqAgainstLqlCurves()
{
    TwoCurves c;
    RegimenClass course = workingCourse();
    const FractionDays days(course);
    const bool acute = Module1::gAcuteEffects;
    const double target = acute ? Module1::gAcuteBED : Module1::gLateBED;
    c.fractions = plottedFractions();
    c.first.reserve(c.fractions.size());
    c.second.reserve(c.fractions.size());
    for (double n : c.fractions) {
        days.apply(course, qint32(n));
        const Tissue t = tissue(acute);
        // Asked after days.apply, so that it sees the course at this number of fractions.
        const double pc = course.GetPC(acute);
        course.RxFrac = Module1::CalcSBRTDosePerFraction(course, target, pc, course.Alpha,
                                                         t.abRatio, t.lqMode, t.DT, t.DTk, acute);
        c.first.append(course.RxFrac);
        track(c.largestFirst, course.RxFrac);
        // Takes the same target and pc as the first solve but no LQ mode, DT or DTk, so the gap
        // between the curves comes from the model.
        course.RxFrac = Module1::CalcEBRTDosePerFraction(course, target, pc, t.abRatio);
        c.second.append(course.RxFrac);
        track(c.largestSecond, course.RxFrac);
    }
    return c;
}

ConstantCurves constantDosePerFractionCurves()
{
    // The dose per fraction stays as the working course brought it and only the total grows: at
    // 200 cGy, 10 fractions give 2000 and 20 give 4000.
    return constantCurves(
        Module1::GetDosePerFraction(activeCourse()),
        [](RegimenClass &course, double n) { course.totalDose = n * course.RxFrac; });
}

ConstantCurves constantTotalDoseCurves()
{
    // Read once and captured by value, so the total stays fixed while the dose per fraction
    // shrinks: 6000 cGy gives 300 in 20 fractions and 200 in 30.
    const double total = activeCourse().totalDose;
    return constantCurves(total, [total](RegimenClass &course, double n) {
        course.totalDose = total;
        course.RxFrac = total / n; // n >= 1
    });
}

BedFamilyCurves bedFamilyCurves()
{
    BedFamilyCurves c;
    RegimenClass course = workingCourse();
    const FractionDays days(course);
    const Tissue t = tissue(Module1::gAcuteEffects);
    c.fractions = plottedFractions();
    for (auto &curve : c.dose)
        curve.reserve(c.fractions.size());
    for (double n : c.fractions) {
        // Length and corrections once per number of fractions, not per curve.
        days.apply(course, qint32(n));
        // The levels rise from 20 to 200 on the same course, so each solve finds the dose of the
        // level before it in RxFrac.
        for (int k = 0; k < BedFamilyCurves::kCurves; ++k) {
            course.RxFrac = CalcPlotDpF(course, BedFamilyCurves::level(k), t);
            c.dose[k].append(course.RxFrac);
            track(c.largest, course.RxFrac);
        }
    }
    return c;
}

double ConstantEffectsCurves::largest() const
{
    // The four values start at 0, so without a usable point the result is 0, which autoTopValue
    // turns into 100.
    return std::max(
        {largestLateAtAcuteHold, largestLateReduced, largestAcuteAtLateHold, largestAcuteReduced});
}

ConstantEffectsCurves constantEffectsCurves()
{
    ConstantEffectsCurves c;
    RegimenClass course = workingCourse();
    const FractionDays days(course);
    c.fractions = plottedFractions();
    const int size = c.fractions.size();
    for (QVector<double> *a : {&c.acuteHoldDose, &c.lateAtAcuteHold, &c.lateReduced,
                               &c.lateHoldDose, &c.acuteAtLateHold, &c.acuteReduced})
        a->reserve(size);
    const double factor = Module1::gPlotLateFactor;
    for (double n : c.fractions) {
        days.apply(course, qint32(n));
        const Tissue acute = tissue(true), late = tissue(false);

        // The first half holds the acute BED and records the late BED that comes with it. The
        // total dose is brought into line with RxFrac before each BED call, so the course is
        // consistent when it is read.
        course.RxFrac = CalcPlotDpF(course, Module1::gAcuteBED, acute);
        c.acuteHoldDose.append(course.RxFrac);
        course.totalDose = n * course.RxFrac;
        c.lateAtAcuteHold.append(CalcPlotBED(course, late));
        // The factor acts on the holding dose still in RxFrac, which was stored above before this
        // overwrites it. A factor of 0.8 turns 200 cGy into 160, a total of 4800 in 30 fractions.
        course.RxFrac = factor * course.RxFrac;
        course.totalDose = n * course.RxFrac;
        c.lateReduced.append(CalcPlotBED(course, late));

        // The same steps with the tissues swapped. This solve replaces the reduced dose that the
        // first half left in RxFrac.
        course.RxFrac = CalcPlotDpF(course, Module1::gLateBED, late);
        c.lateHoldDose.append(course.RxFrac);
        course.totalDose = n * course.RxFrac;
        c.acuteAtLateHold.append(CalcPlotBED(course, acute));
        course.RxFrac = factor * course.RxFrac;
        course.totalDose = n * course.RxFrac;
        c.acuteReduced.append(CalcPlotBED(course, acute));

        // Only the four BED lists are tracked; the holding doses are in cGy and have no part in
        // largest().
        track(c.largestLateAtAcuteHold, c.lateAtAcuteHold.last());
        track(c.largestLateReduced, c.lateReduced.last());
        track(c.largestAcuteAtLateHold, c.acuteAtLateHold.last());
        track(c.largestAcuteReduced, c.acuteReduced.last());
    }
    return c;
}

} // namespace PlotCore
