/*
 * Works out the geometry of two isoeffect plots, one with logarithmic axes and one of reciprocal
 * total dose against dose per fraction, and paints nothing itself. For each plot a scale is made
 * first from the plot's size and Module1's globals, and ticks and curve points are then computed
 * from that scale. The logarithmic curves come from the stored sets in gIsoEffectPlotData, whose
 * first entry RefreshIsoeffectSet0 fills from the current settings; the reciprocal curve takes a
 * RecipModel read from the same settings. Results that are not finite become 0 or leave a point
 * unplaced, and positions are held within kPixelLimit.
 */
#include "plots/core/IsoeffectCurves.h"

#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "plots/core/DoseResponseCurves.h"
#include "plots/core/TickLabels.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;

namespace {

const double kInvLn10 = 1.0 / std::log(10.0);

// Zero gives minus infinity and a negative value NaN, so callers pass positions built from it
// through place or finiteOr0.
double log10Of(double v)
{
    return std::log(v) * kInvLn10;
}

const RegimenClass &currentCourse()
{
    // A course number out of range falls back to the nearest course. The list must hold at least
    // one, or the clamp's upper limit would lie below its lower one.
    return gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];
}

// A position, or nothing when it is not finite; held within kPixelLimit.
bool place(double v, double &out)
{
    // On failure out keeps its old value.
    if (!std::isfinite(v))
        return false;
    out = std::clamp(v, -kPixelLimit, kPixelLimit);
    return true;
}

// Decades of an axis that the loops walk at most.
constexpr int kMaxDecades = kMaxPlotSteps / 20;

// Labels the decade ticks by mask, told apart where the mask cannot.
void labelDecades(QList<LogTick> &ticks, const QString &mask)
{
    QList<double> values;
    for (const LogTick &t : ticks)
        if (t.decade)
            values << t.value;
    const QStringList labels = DistinctTickLabels(values, mask, TickDigits::PowerOfTen);
    // Labels were made for the decade ticks only, in list order, so they are handed back by a
    // counter of their own and not by the tick's index.
    qsizetype next = 0;
    for (LogTick &t : ticks)
        if (t.decade)
            t.label = labels.at(next++);
}

} // namespace

// Gives the power of ten at or above x: for 250 the logarithm is about 2.4, rounded up to 3, so
// the result is 1000.
double CalcLogStart(double x)
{
    // Written as a negated test so that NaN is caught too. The 0 returned is what MakeLogLogScale
    // recognises as unusable.
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    return std::pow(10.0, std::ceil(std::log(x) / std::log(10.0)));
}

void RefreshIsoeffectSet0()
{
    // Must come before the reference to entry 0 is taken, since appending can move the list's
    // contents.
    while (gIsoEffectPlotData.size() < 16)
        gIsoEffectPlotData.append(IsoEffectClass());
    const bool acute = gAcuteEffects;
    const RegimenClass &course = currentCourse();
    IsoEffectClass &set = gIsoEffectPlotData[0];
    set.courseNum = gCourseNum;
    set.BED = finiteOr0(GetBED(acute));
    set.alpha = course.Alpha;
    set.abRatio = GetABRatio(acute);
    set.DT = GetDTDose(acute);
    set.DTk = GetDTkFactor(acute);
    set.gaRatio = finiteOr0(CalcGammaOverAlpha(set.abRatio, set.DT, set.DTk, acute));
    set.RBE = course.RBE;
    // The effect per unit dose at DT: with RBE 1, DT 6 and a ratio of 3 it is 1 + 2 = 3. A ratio
    // of 0 leaves the RBE alone.
    set.RE1 = set.RBE + (set.abRatio != 0 ? finiteOr0(set.DT / set.abRatio) : 0.0);
    set.lateColor = gLateColor;
    set.acuteColor = gAcuteColor;
    set.plotLQ = gPlotLQ;
    set.plotLQL = gPlotLQL;
    set.acuteHeavy = gAcuteHeavy;
    set.lateHeavy = gLateHeavy;
    set.acuteDashed = gAcuteDashed;
    set.lateDashed = gLateDashed;
}

// The x axis runs from high to low dose. With a width of 400, two decades and a top of 1000, a
// dose of 1000 lies at 0, 100 at 200 and 10 at 400.
double LogLogScale::xOf(double d) const
{
    // log10(d / dpfBottom) without forming dpfBottom, which underflows for many decades.
    return plotWidth - decadeWidth * (log10Of(d) - log10Of(dpfTop) + numX);
}

// The top value lies at 0 and each decade below it one decadeHeight further down.
double LogLogScale::yOf(double D) const
{
    return plotHeight - decadeHeight * (log10Of(D) - log10Of(tdTop) + numY);
}

LogLogScale MakeLogLogScale(int plotWidth, int plotHeight)
{
    LogLogScale s;
    s.plotWidth = plotWidth;
    s.plotHeight = plotHeight;
    s.tdTop = CalcLogStart(gIsoEffectTDmax);
    s.dpfTop = CalcLogStart(gIsoEffectDpFmax);
    s.numX = gNumXLogs;
    s.numY = gNumYLogs;
    // The upper limits on the decades bound the loops over ticks and points; a scale that fails
    // here is returned before anything is divided by its counts.
    s.valid = plotWidth > 0 && plotHeight > 0 && s.tdTop > 0 && s.dpfTop > 0 && s.numX >= 1
        && s.numY >= 1 && s.numX <= kMaxDecades && s.numY <= kMaxDecades;
    if (!s.valid)
        return s;
    s.tdBottom = s.tdTop / std::pow(10.0, s.numY);
    s.dpfBottom = s.dpfTop / std::pow(10.0, s.numX);
    s.decadeHeight = double(plotHeight) / s.numY;
    s.decadeWidth = double(plotWidth) / s.numX;
    return s;
}

QList<LogTick> DosePerFractionTicks(const LogLogScale &scale)
{
    QList<LogTick> ticks;
    if (!scale.valid)
        return ticks;
    // Above five decades only the even tenths 10, 8, 6, 4 and 2 get a tick.
    const int step = scale.numX > 5 ? 2 : 1;
    double v = scale.dpfTop;
    for (int j = 1; j <= scale.numX; ++j) {
        // Stops at 2 because the value at 1 is the next decade's 10.
        for (int k = 10; k >= 2; k -= step) {
            double x = 0;
            if (place(scale.decadeWidth * j - scale.decadeWidth * log10Of(k), x))
                ticks.append({k == 10 ? v : v * k * 0.1, x, k == 10, {}});
        }
        v *= 0.1;
    }
    labelDecades(ticks, QStringLiteral("###.0"));
    return ticks;
}

QList<LogTick> TotalDoseTicks(const LogLogScale &scale)
{
    QList<LogTick> ticks;
    if (!scale.valid)
        return ticks;
    const int step = scale.numY > 5 ? 2 : 1;
    for (int j = 1; j <= scale.numY; ++j) {
        for (int k = 10; k >= 2; k -= step) {
            // log10 of k tenths of the decade value tdTop / 10^(j - 1).
            const double logT = log10Of(k) - 1 + log10Of(scale.tdTop) - (j - 1);
            // The decade terms cancel, leaving decadeHeight times j less the logarithm of k. With
            // a top of 10000, j = 2 and k = 5 the value is 500.
            double y = 0;
            if (place(scale.plotHeight
                          - scale.decadeHeight * (logT - log10Of(scale.tdTop) + scale.numY),
                      y))
                ticks.append({std::pow(10.0, logT), y, k == 10, {}});
        }
    }
    labelDecades(ticks, QStringLiteral("-###.0"));
    return ticks;
}

// The piece from point i - 1 to point i is drawn only if both ends have a position and the point
// at i needs at least one fraction.
bool IsoeffectCurveSet::lqSegment(int i) const
{
    return plotLQ && i > 0 && i < points.size() && points.at(i).lqFractions >= 1
        && points.at(i).lqPlaced && points.at(i - 1).lqPlaced;
}

bool IsoeffectCurveSet::lqlSegment(int i) const
{
    return plotLQL && i > 0 && i < points.size() && points.at(i).lqlFractions >= 1
        && points.at(i).lqlPlaced && points.at(i - 1).lqlPlaced;
}

// Returns the starting point of the first LQ piece that is drawn, or -1 if there is none.
int IsoeffectCurveSet::legendPoint() const
{
    for (int i = 1; i < points.size(); ++i)
        if (lqSegment(i))
            return i - 1;
    return -1;
}

QList<IsoeffectCurveSet> IsoeffectCurves(const LogLogScale &scale)
{
    QList<IsoeffectCurveSet> sets;
    if (!scale.valid)
        return sets;
    for (int k = 0; k < gIsoEffectPlotData.size() && k < 16; ++k) {
        const IsoEffectClass &e = gIsoEffectPlotData.at(k);
        if (!e.enable)
            continue;
        IsoeffectCurveSet set;
        // Disabled sets are skipped, so a set's place in the result can differ from its index;
        // this keeps the index.
        set.setIndex = k;
        set.plotLQ = e.plotLQ;
        set.plotLQL = e.plotLQL;
        double v = scale.dpfTop;
        for (int j = 1; j <= scale.numX; ++j) {
            // Repeated subtraction, as the points have always been placed: 1.00 down to 0.15.
            for (double m = 1.0; m >= 0.1; m -= 0.05) {
                IsoeffectPoint p;
                p.d = v * m;
                p.x = std::clamp(finiteOr0(scale.xOf(p.d)), -kPixelLimit, kPixelLimit);
                // With RBE 1, d 3 and a ratio of 3 this is 2, so a BED of 60 needs a total dose of
                // 30 in 10 fractions.
                const double re = e.RBE + p.d / e.abRatio;
                p.lqDose = finiteOr0(e.BED / re);
                p.lqFractions = finiteOr0(p.lqDose / p.d);
                // A dose of 0, which also stands for a failed calculation, has no place on a
                // logarithmic axis.
                p.lqPlaced = p.lqDose > 0 && place(scale.yOf(p.lqDose), p.yLQ);
                // Below DT both models agree.
                if (p.d < e.DT) {
                    p.lqlDose = p.lqDose;
                    p.lqlFractions = p.lqFractions;
                } else {
                    // From DT on the effect per fraction grows linearly. With BED 52, DT 6, RE1 3,
                    // gaRatio 4 and d 8 it is 18 + 8 = 26, giving 2 fractions. At d = DT the
                    // second term is 0, so the curve joins the LQ one without a step.
                    p.lqlFractions = finiteOr0(e.BED / (e.DT * e.RE1 + e.gaRatio * (p.d - e.DT)));
                    p.lqlDose = finiteOr0(p.lqlFractions * p.d);
                }
                p.lqlPlaced = p.lqlDose > 0 && place(scale.yOf(p.lqlDose), p.yLQL);
                set.points.append(p);
            }
            v *= 0.1;
        }
        sets.append(set);
    }
    return sets;
}

// Uses the same formulas as RefreshIsoeffectSet0 but reads the settings afresh, without touching
// the stored sets.
RecipModel CurrentRecipModel()
{
    const bool acute = gAcuteEffects;
    RecipModel m;
    m.abRatio = GetABRatio(acute);
    m.DT = GetDTDose(acute);
    m.DTk = GetDTkFactor(acute);
    m.gaRatio = finiteOr0(CalcGammaOverAlpha(m.abRatio, m.DT, m.DTk, acute));
    m.BED = finiteOr0(GetBED(acute));
    m.RBE = currentCourse().RBE;
    m.REatDT = m.RBE + (m.abRatio != 0 ? finiteOr0(m.DT / m.abRatio) : 0.0);
    return m;
}

RecipScale MakeRecipScale(int plotWidth, int plotHeight)
{
    RecipScale s;
    s.plotWidth = plotWidth;
    s.plotHeight = plotHeight;
    s.firstX = gPlotFirstX;
    s.lastX = gPlotLastX;
    const double span = s.lastX - s.firstX;
    // An empty x range gives a factor of 0, which puts every x at 0 instead of dividing by zero.
    s.xScale = span != 0 ? plotWidth / span : 0.0;
    const double range = gPlotHiY - gPlotLowY;
    s.valid = plotWidth > 0 && plotHeight > 0 && range != 0 && std::isfinite(range);
    if (s.valid) {
        // The axis runs from 0 up to the reciprocal of the y range. With a range of 4000 and a
        // height of 400, yScale is 1600000, so a total dose of 8000 lies 200 pixels above the
        // bottom.
        s.yTop = 1.0 / range;
        s.yScale = plotHeight / s.yTop;
        s.valid = std::isfinite(s.yTop) && std::isfinite(s.yScale);
    }
    return s;
}

QList<LinearTick> RecipXTicks(const RecipScale &scale)
{
    QList<LinearTick> ticks;
    // Tests the width only, so the x axis keeps its ticks when the y range is unusable.
    if (scale.plotWidth <= 0)
        return ticks;
    // Caps the number of ticks; the 64-bit sum cannot overflow near the largest int.
    const qint64 last = std::min<qint64>(qint64(scale.lastX), qint64(scale.firstX) + kMaxPlotSteps);
    for (qint64 i = qint64(scale.firstX); i <= last; ++i) {
        // An increment of 0 leaves only the value 0 major.
        const bool major = gPlotXmajorIncr != 0 ? i % gPlotXmajorIncr == 0 : i == 0;
        double x = 0;
        place((i - scale.firstX) * scale.xScale, x);
        ticks.append(
            {double(i), x, major, major ? Format(double(i), QStringLiteral("##")) : QString()});
    }
    return ticks;
}

QList<LinearTick> RecipYTicks(const RecipScale &scale)
{
    QList<LinearTick> ticks;
    if (!scale.valid)
        return ticks;
    // No divisions leaves the origin line alone.
    const int divisions = std::clamp(gPlotDivisions, 0, kMaxPlotSteps);
    QList<double> values;
    for (int j = 0; j <= divisions; ++j) {
        const double v = divisions > 0 ? j * (scale.yTop / divisions) : 0.0;
        double y = 0;
        // Skips tick and value together, so the labels below match the ticks by index.
        if (!place(scale.plotHeight - scale.yScale * v, y))
            continue;
        ticks.append({v, y, true, {}});
        values << v;
    }
    const QStringList labels
        = DistinctTickLabels(values, QStringLiteral("#.000"), TickDigits::Decimals);
    for (qsizetype i = 0; i < ticks.size(); ++i)
        ticks[i].label = ticks[i].value > 0 ? labels.at(i) : QStringLiteral("0");
    return ticks;
}

QList<RecipPoint> RecipIsoeffectCurve(const RecipScale &scale, const RecipModel &m)
{
    QList<RecipPoint> points;
    if (!scale.valid)
        return points;
    for (int k = 0; k <= 2 * kMaxPlotSteps; ++k) {
        // Computed from k each time, so the half steps gather no rounding error; the loop's limit
        // bounds the points for a very wide range.
        const double d = scale.firstX + 0.5 * k;
        if (d > scale.lastX)
            break;
        RecipPoint p;
        p.d = d;
        p.x = std::clamp(finiteOr0((d - scale.firstX) * scale.xScale), -kPixelLimit, kPixelLimit);
        const double re = m.RBE + d / m.abRatio;
        p.lqDose = finiteOr0(m.BED / re);
        // The height is the reciprocal of the dose, so a larger total dose lies lower. An unplaced
        // point is still appended, with its flag off.
        p.lqPlaced = p.lqDose > 0 && place(scale.plotHeight - scale.yScale / p.lqDose, p.yLQ);
        if (d < m.DT) {
            p.lqlDose = p.lqDose;
        } else {
            // The effect of one fraction, as in IsoeffectCurves; the BED divided by it gives the
            // fractions, and times d the total dose.
            const double perFraction = m.DT * m.REatDT + m.gaRatio * (d - m.DT);
            p.lqlDose = finiteOr0(m.BED / perFraction * d);
        }
        p.lqlPlaced = p.lqlDose > 0 && place(scale.plotHeight - scale.yScale / p.lqlDose, p.yLQL);
        points.append(p);
    }
    return points;
}

} // namespace Module1
