/*
 * Computes the numbers of the dose-response plot from the plan's globals and leaves the painting
 * to its callers. MakeSurvivalScale turns the axis settings and the plot size into one mapping
 * that the tick, data point and curve functions share, and these return an empty list when it is
 * not valid. RefreshSurvivalSet0 copies the current course's values into entry 0 of
 * gIsoEffectPlotData, which SurvivalCurves reads, so it has to run before the curves are made.
 */
#include "plots/core/DoseResponseCurves.h"

#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;

namespace {

double heldPixel(double v)
{
    return std::clamp(v, -kPixelLimit, kPixelLimit);
}

// A truncated pixel, as the plots convert their positions.
int pixel(double v)
{
    // The value is held within the limit before the conversion, because converting a double beyond
    // the int range is undefined. Truncation goes toward zero: -2.7 gives -2.
    return int(std::trunc(heldPixel(v)));
}

const RegimenClass &currentCourse()
{
    return gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];
}

} // namespace

SurvivalModel CurrentSurvivalModel()
{
    const bool acute = gAcuteEffects;
    const RegimenClass &course = currentCourse();
    SurvivalModel m;
    m.abRatio = GetABRatio(acute);
    m.DT = GetDTDose(acute);
    m.DTk = GetDTkFactor(acute);
    m.alpha = course.Alpha;
    // With an alpha of 0.3 and a ratio of 10 this gives 0.03.
    m.beta = m.abRatio > 0 ? finiteOr0(m.alpha / m.abRatio) : 0.0;
    m.gamma = finiteOr0(CalcGamma(m.alpha, m.abRatio, m.DT, m.DTk, acute));
    m.gaRatio = finiteOr0(CalcGammaOverAlpha(m.abRatio, m.DT, m.DTk, acute));
    // CalcD0 hands back n beside its result, and CalcDQ takes both, which fixes the order of these
    // calls.
    double n = 0;
    m.D0 = finiteOr0(CalcD0(m.alpha, m.abRatio, m.DT, m.DTk, acute, n));
    m.n = finiteOr0(n);
    m.Dq = finiteOr0(CalcDQ(m.D0, m.n));
    return m;
}

void RefreshSurvivalSet0()
{
    // Pads the list to the 16 entries SurvivalCurves looks at; entries already there are kept.
    while (gIsoEffectPlotData.size() < 16)
        gIsoEffectPlotData.append(IsoEffectClass());
    const SurvivalModel m = CurrentSurvivalModel();
    const RegimenClass &course = currentCourse();
    IsoEffectClass &set = gIsoEffectPlotData[0];
    set.enable = true;
    set.courseNum = gCourseNum;
    set.BED = finiteOr0(GetBED(gAcuteEffects));
    set.alpha = course.Alpha;
    set.abRatio = m.abRatio;
    set.beta = m.beta;
    set.n = m.n;
    set.DT = m.DT;
    set.DTk = m.DTk;
    set.gamma = m.gamma;
    set.gaRatio = m.gaRatio;
    set.RBE = course.RBE;
    // An RBE of 1, a DT of 14 and a ratio of 10 give 2.4.
    set.RE1 = set.RBE + (m.abRatio != 0 ? finiteOr0(m.DT / m.abRatio) : 0.0);
    TakePlotStyle(set);
}

// The LQL curve follows LQ below DT and is a straight line on the logarithmic axis from there on.
// At DT itself the gamma term is 0, so with an RBE of 1 the line starts at the LQ value.
std::array<double, kSurvivalCurves> SurvivalAt(const IsoEffectClass &s, double D)
{
    std::array<double, kSurvivalCurves> sf {};
    sf[kCurveLQ] = std::exp(-(s.alpha * D + s.beta * D * D));
    // On the logarithmic axis this is a straight line that meets dose 0 at n, so it starts above a
    // survival of 1 when n is larger than 1.
    sf[kCurveLQLX] = s.n * std::exp(-s.gamma * D);
    // A dose equal to DT takes the linear branch.
    sf[kCurveLQL] = D < s.DT
        ? sf[kCurveLQ]
        : std::exp(-(s.alpha * s.DT * s.RBE + s.beta * s.DT * s.DT + s.gamma * (D - s.DT)));
    sf[kCurveAlpha] = std::exp(-s.alpha * D * s.RBE);
    sf[kCurveBeta] = std::exp(-s.beta * D * D);
    return sf;
}

double SurvivalScale::xOf(double dose) const
{
    return heldPixel(finiteOr0(xScale * (dose - firstX)));
}

double SurvivalScale::yOf(double survival) const
{
    // Below the lowest decade, so the clip cuts it off like the rest of a falling curve.
    const double below = plotHeight + 10.0;
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(survival > 0) || !std::isfinite(survival))
        return below;
    // Both logarithm factors are negative below a survival of 1, so y grows downward. With 4
    // decades, 400 pixels and no shift, 0.01 lies at 200.
    const double y = decadeShift + plotHeight * (std::log(survival) * invLnMinSF);
    return std::isfinite(y) ? heldPixel(y) : below;
}

SurvivalScale MakeSurvivalScale(int plotWidth, int plotHeight)
{
    SurvivalScale s;
    s.firstX = gPlotFirstX;
    s.xSpan = double(gPlotLastX) - double(gPlotFirstX);
    s.plotWidth = plotWidth;
    s.plotHeight = plotHeight;
    s.numLogs = gNumYLogs;
    s.xScale = s.xSpan > 0 ? plotWidth / s.xSpan : 0.0;
    s.valid = plotWidth > 0 && plotHeight > 0 && s.numLogs >= 1 && s.xSpan >= 0;
    if (s.numLogs >= 1) {
        // ln(10^-N), without forming 10^-N, which underflows for many decades.
        s.invLnMinSF = 1.0 / (-s.numLogs * std::log(10.0));
        s.decadeShift = gPlotN ? plotHeight / s.numLogs : 0;
    }
    return s;
}

QList<DoseTick> SurvivalDoseTicks(const SurvivalScale &scale)
{
    QList<DoseTick> ticks;
    if (!scale.valid)
        return ticks;
    // Ticks stand 1 Gy apart with both ends included, so a span of 10 gives 11.
    for (int k = 0; k <= kMaxPlotSteps && k <= scale.xSpan; ++k) {
        const double dose = scale.firstX + k;
        // An increment of 0 numbers only the first tick.
        const bool numbered = gPlotXmajorIncr != 0 ? k % gPlotXmajorIncr == 0 : k == 0;
        ticks.append({dose, scale.xOf(dose), numbered,
                      numbered ? Format(dose, QStringLiteral("##.0")) : QString()});
    }
    return ticks;
}

QList<SurvivalTick> SurvivalAxisTicks(const SurvivalScale &scale)
{
    QList<SurvivalTick> ticks;
    if (!scale.valid)
        return ticks;
    const int step = scale.numLogs <= 5 ? 1 : 2;
    // Decade j's top line is 10^(1-j), or 10^(2-j) with the extrapolation option.
    const int decades = std::min(scale.numLogs, kMaxPlotSteps / 10);
    const int topPower = gPlotN ? 1 : 0;
    for (int j = 1; j <= decades; ++j) {
        const int power = topPower - (j - 1);
        // m counts tenths of the decade's top line and stops at 2, because 1 tenth is the next
        // decade's top: 0.1 comes again as 10 tenths of 0.1.
        for (int m = 10; m >= 2; m -= step) {
            const double value = m * 0.1 * std::pow(10.0, power);
            ticks.append({value, scale.yOf(value), m == 10});
        }
    }
    return ticks;
}

QList<DataPointMark> DataPointMarks(const SurvivalScale &scale)
{
    QList<DataPointMark> marks;
    if (!scale.valid)
        return marks;
    const qsizetype count = std::min(gXData.size(), gYData.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Stored doses are in cGy and the axis is in Gy, so 250 becomes 2.5.
        const double dose = gXData.at(i) * 0.01;
        const double survival = gYData.at(i);
        if (!(survival > 0) || !std::isfinite(survival) || !std::isfinite(dose))
            continue;
        double y = scale.yOf(survival);
        if (survival > 1)
            y = std::max(y, 0.0);
        const QPointF centre(scale.xOf(dose), y);
        // Three pixels on each side of the centre pixel make 7: a centre x of 50.6 covers 47 to
        // 53.
        marks.append({int(i), centre, QRect(pixel(centre.x() - 3), pixel(centre.y() - 3), 7, 7)});
    }
    return marks;
}

QList<SurvivalCurveSet> SurvivalCurves(const SurvivalScale &scale)
{
    QList<SurvivalCurveSet> sets;
    if (!scale.valid)
        return sets;
    for (int k = 0; k < gIsoEffectPlotData.size() && k < 16; ++k) {
        const IsoEffectClass &entry = gIsoEffectPlotData.at(k);
        if (!entry.enable)
            continue;
        SurvivalCurveSet set;
        set.setIndex = k;
        set.shown = {entry.plotLQ, entry.plotLQLX, entry.plotLQL, entry.plotAlpha, entry.plotBeta};
        // Steps are half grays, so the limit is doubled to reach as far as the dose ticks do. A
        // span of 3 gives 7 points.
        for (int step = 0; step <= 2 * kMaxPlotSteps && step * 0.5 <= scale.xSpan; ++step) {
            const double i = step * 0.5;
            const double dose = scale.firstX + i;
            const double x = scale.xOf(dose);
            const std::array<double, kSurvivalCurves> sf = SurvivalAt(entry, dose);
            // Points are made for switched-off curves too, so each list stays parallel to doses.
            set.doses.append(dose);
            for (int c = 0; c < kSurvivalCurves; ++c)
                set.points[c].append(QPointF(x, scale.yOf(sf[c])));
        }
        sets.append(set);
    }
    return sets;
}

} // namespace Module1
