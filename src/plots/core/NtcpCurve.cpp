/*
 * Turns a selected tolerance dose into a complication probability curve and the axes, title and
 * markers drawn with it. MakeNtcpPlot comes first: it picks the dose and its probability level,
 * the late-tissue values and the axis scales, and the grid, curve and marker functions then work
 * from that NtcpPlot. A tolerance dose is converted to BED by giving it to a copy of the current
 * course in conventional fractions, and that BED anchors the curve. Some plot settings, the
 * tolerance table and the current course are read again from the globals after set-up, so these
 * must not change between MakeNtcpPlot and the calls that use its result.
 */
#include "plots/core/NtcpCurve.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "plots/core/DoseResponseCurves.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"
#include "radiobiology/ToleranceAlpha.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;

namespace {

double held(double v)
{
    // finiteOr0 has to run first, because std::clamp hands a NaN straight through.
    return std::clamp(finiteOr0(v), -kPixelLimit, kPixelLimit);
}

// The first multiple of 5 not below the whole number n.
double roundUpToFive(double n)
{
    // 41 gives 8.2, then 9, then 45; a multiple such as 45 stays as it is.
    return std::ceil(n / 5.0) * 5.0;
}

// Fractions of a dose (cGy) given at the conventional dose per fraction, fraction dropped.
int conventionalFractions(double dose)
{
    // Written as a negation so that a NaN is turned away together with zero and negative values,
    // before the division.
    if (!(gTDDosePerFraction > 0))
        return 0;
    // The clamp precedes the cast because converting a double outside the range of int is
    // undefined. 5000 cGy at 180 cGy per fraction is 27.8, which gives 27.
    return int(std::trunc(std::clamp(finiteOr0(dose / gTDDosePerFraction), 0.0, 1.0e9)));
}

// A copy of course set to deliver dose (cGy) in conventional fractions; nothing when that is
// less than one fraction.
std::optional<RegimenClass> conventionalCourse(const RegimenClass &course, double dose,
                                               double alpha)
{
    const int fractions = conventionalFractions(dose);
    if (fractions < 1)
        return std::nullopt;
    RegimenClass temp;
    temp.Init(0);
    course.Copy(temp, true);
    temp.totalDose = dose;
    temp.numFractions = fractions;
    // Dividing by the truncated count keeps the total exact, so the fraction size can end up above
    // the conventional one: 5000 cGy in 27 fractions is 185.2 cGy each, not 180.
    temp.RxFrac = dose / fractions;
    temp.Alpha = alpha;
    return temp;
}

bool stepsTo(int k, int increment)
{
    // An increment of 0 would make the remainder undefined; here it marks the first line alone.
    return increment != 0 ? k % increment == 0 : k == 0;
}

} // namespace

double NtcpLateBED(const RegimenClass &c, double alpha, const NtcpLateTissue &late)
{
    // The tissue values come in as arguments rather than from the late-tissue globals, so the same
    // course can be evaluated for the tolerance entry or for the plan.
    switch (c.type) {
    case kEBRT:
        return finiteOr0(CalcBED(c, late.abRatio));
    case kSBRT:
    case kSRS:
    case kHDR: {
        // What GetDTDose(false) gives with the late tissue's values in place.
        const double dt = GetUse2AB(false) ? CalcDT(late.abRatio) : late.DT;
        return finiteOr0(
            CalcBEDSBRT(c, alpha, late.abRatio, GetLQMode(false), dt, late.DTk, false));
    }
    case kLDR:
        return finiteOr0(GetNumFractions(c) * CalcBEDLDR(c, late.abRatio));
    case kPerm:
        return finiteOr0(CalcBEDPerm(c, late.abRatio));
    default:
        return 0;
    }
}

// At bed equal to tdBED the inner exponential is 1 and the result is tdLevel itself. With level
// 0.5, alpha 0.1 and a BED 10 Gy higher, it is exp(-0.693 * 0.368), about 0.77. Far below tdBED
// the inner term may grow to infinity, which still yields 0 because the logarithm of a level under
// 1 is negative.
double NtcpAt(double bed, double alpha, double tdBED, double tdLevel)
{
    // exp(K exp(-alpha B)) with K = ln(tdLevel) / exp(-alpha tdBED), written so that neither
    // exponential overflows on its own.
    const double p = std::exp(std::log(tdLevel) * std::exp(-alpha * (bed - tdBED)));
    return std::clamp(finiteOr0(p), 0.0, 1.0);
}

double NtcpPlot::xOf(double x) const
{
    return held(xScale * (x - xMin));
}

double NtcpPlot::yOf(double probability) const
{
    // The probability becomes a percentage because yLow and yScale are in percentage points;
    // subtracting from the height turns the axis upwards. With a height of 400, a scale of 4 and a
    // low end of 0, 0.05 lands at 380.
    return held(plotHeight - yScale * (100 * probability - yLow));
}

std::optional<NtcpPlot> MakeNtcpPlot(int plotWidth, int plotHeight, bool toleranceShown)
{
    if (gTDindex < 0 || gTDindex >= gTolerance.size() || gModel != kModelLQ)
        return std::nullopt;
    const ToleranceClass &entry = gTolerance.at(gTDindex);
    const RegimenClass &course = gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];

    NtcpPlot p;
    p.plotWidth = plotWidth;
    p.plotHeight = plotHeight;
    p.organ = entry.organ;
    const int column = gTDColumn;
    // Columns 5 to 7 select the 5% doses and 8 to 10 the 50% doses, each in the volume order of
    // the arrays. Any other column falls back to the 5% dose of the whole organ.
    if (column >= 5 && column <= 7) {
        p.tdDose = entry.TD5_5[column - 5];
        p.volumeText = entry.TD5_comment[column - 5];
        p.tdLevel = 0.05;
    } else if (column >= 8 && column <= 10) {
        p.tdDose = entry.TD50_5[column - 8];
        p.volumeText = entry.TD50_comment[column - 8];
        p.tdLevel = 0.5;
    } else {
        p.tdDose = entry.TD5_5[2];
        p.volumeText = entry.TD5_comment[2];
        p.tdLevel = 0.05;
    }
    p.titleText
        = QStringLiteral("5 Yr Tolerance for ") + p.volumeText + QLatin1Char(' ') + entry.organ;

    // Alpha, tissue values and fraction count are switched together, since the anchor BED and the
    // curve must rest on one set of parameters.
    if (toleranceShown) {
        p.ntcpAlpha = GetAlpha(&entry);
        p.late = {entry.abRatio, entry.DT, entry.DTk};
        p.plotFractions = conventionalFractions(p.tdDose);
    } else {
        p.ntcpAlpha = course.Alpha;
        p.late = {gABLate, gDTLate, gDTkLate};
        p.plotFractions = course.numFractions;
    }

    p.bedAxis = gPlotNTCPasBED;
    if (p.bedAxis) {
        const QString r = Format(p.late.abRatio, QStringLiteral("###.00"));
        p.xLabelPlain = QStringLiteral("BED Gy(") + r + QLatin1Char(')');
        p.xLabel = QStringLiteral("BED Gy<sub>(") + r + QStringLiteral(")</sub>");
    } else {
        p.xLabel = QStringLiteral("Total dose (Gy) delivered in ")
            + Format(p.plotFractions, QStringLiteral("###")) + QStringLiteral(" fractions");
        p.xLabelPlain = p.xLabel;
    }

    // Uses the same alpha and tissue values as the curve, which therefore passes through tdLevel
    // at this BED. Below one conventional fraction there is no anchor, and NtcpCurvePoints returns
    // an empty list.
    if (const auto temp = conventionalCourse(course, p.tdDose, p.ntcpAlpha)) {
        p.tdBED = NtcpLateBED(*temp, p.ntcpAlpha, p.late);
        p.tdBEDValid = true;
    }

    if (gPlotAutoX) {
        if (p.bedAxis) {
            const double bed = std::clamp(p.tdBED, -kPixelLimit, kPixelLimit);
            // The axis spans about half to one and a half times the anchor: a BED of 83 Gy gives
            // 41 and 124, rounded up to 45 and 125.
            p.xMin = roundUpToFive(std::trunc(std::floor(bed * 0.5)));
            p.xMax = roundUpToFive(std::trunc(std::floor(bed * 1.5)));
        } else {
            const double dose = held(toleranceShown ? p.tdDose : course.totalDose);
            // The factors combine cGy to Gy with half and twice the dose: 5000 cGy gives an axis
            // from 25 to 100 Gy.
            p.xMin = std::floor(dose * 0.005);
            p.xMax = std::floor(dose * 0.02);
        }
        p.xMajorIncr = 5;
        p.xLabelIncr = 10;
    } else {
        p.xMin = gPlotFirstX;
        p.xMax = gPlotLastX;
        p.xMajorIncr = p.xLabelIncr = gPlotXmajorIncr;
    }
    p.xRange = p.xMax - p.xMin;
    // Keeps the scale finite for equal, reversed or NaN ends. xMax is left alone, so the loops
    // over x still stop at the end that was set.
    if (!(p.xRange > 0))
        p.xRange = 1;
    p.xScale = plotWidth / p.xRange;

    if (gPlotAutoY) {
        p.yScale = plotHeight / 100.0;
        p.yLow = 0;
        p.yValid = true;
    } else {
        const double range = gPlotHiY - gPlotLowY;
        // A negative range counts as valid and simply flips the axis; a zero or non-finite one
        // leaves the scale at 0 and nothing is drawn against y.
        p.yValid = range != 0 && std::isfinite(range);
        p.yScale = p.yValid ? plotHeight * (1 / range) : 0.0;
        p.yLow = gPlotLowY;
    }
    p.yValid = p.yValid && plotHeight > 0;

    p.titlePlain = p.titleText;
    if (gPlotLegend) {
        p.titleText += QStringLiteral(", a/b=") + Format(p.late.abRatio, QStringLiteral("###.00"))
            + QStringLiteral(" Gy");
        // Copied before the dose threshold is added, because from there on the two titles differ
        // by the subscript tags.
        p.titlePlain = p.titleText;
        const bool lqlCourse = course.type == kSBRT || course.type == kSRS || course.type == kHDR;
        if (lqlCourse && gLQModeLate == kLQL) {
            const QString dtText
                = Format(p.late.DT, QStringLiteral("###.00")) + QStringLiteral(" Gy");
            p.titlePlain += QStringLiteral(", DT=") + dtText;
            p.titleText += QStringLiteral(", D<sub>T</sub>=") + dtText;
            if (p.late.DTk != 1) {
                const QString kText
                    = QStringLiteral(", k=") + Format(p.late.DTk, QStringLiteral("###.00"));
                p.titleText += kText;
                p.titlePlain += kText;
            }
        }
    }
    return p;
}

QList<NtcpGridLine> NtcpXGrid(const NtcpPlot &p)
{
    QList<NtcpGridLine> lines;
    // The step cap bounds the loop however wide a range the user has set.
    for (int k = 0; k <= kMaxPlotSteps; ++k) {
        const double x = p.xMin + k;
        if (x > p.xMax)
            break;
        const bool major = stepsTo(k, p.xMajorIncr);
        // Steps are counted from xMin, not from zero: with xMin 45 and increments of 5 and 10, 45
        // and 55 are labelled while 50 is a major line without a label.
        const bool labelled = major && stepsTo(k, p.xLabelIncr);
        lines.append({x, p.xOf(x), major, labelled,
                      labelled ? Format(x, QStringLiteral("###.0")) : QString()});
    }
    return lines;
}

QList<NtcpGridLine> NtcpYGrid(const NtcpPlot &p)
{
    QList<NtcpGridLine> lines;
    if (!p.yValid)
        return lines;
    if (gPlotAutoY) {
        for (int v = 0; v <= 100; v += 5)
            lines.append(
                {double(v), p.yOf(v / 100.0), true, true, Format(v, QStringLiteral("###.0"))});
        return lines;
    }
    // No divisions leaves the line of the axis's low end alone.
    const int divisions = std::clamp(gPlotDivisions, 0, kMaxPlotSteps);
    const double range = gPlotHiY - gPlotLowY;
    for (int j = 0; j <= divisions; ++j) {
        const double offset = divisions > 0 ? j * range / divisions : 0.0;
        const double value = gPlotLowY + offset;
        // Same mapping as yOf, but taken from the offset, so the first line falls exactly on the
        // bottom edge.
        lines.append({value, held(p.plotHeight - p.yScale * offset), true, true,
                      Format(value, QStringLiteral("###"))});
    }
    return lines;
}

QList<NtcpPoint> NtcpCurvePoints(const NtcpPlot &p)
{
    QList<NtcpPoint> points;
    if (!p.yValid || !p.tdBEDValid)
        return points;
    const RegimenClass &current = gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];
    RegimenClass course; // a copy: the plan's course is never changed by the plot
    if (!p.bedAxis) {
        if (p.plotFractions < 1)
            return points;
        course.Init(0);
        current.Copy(course, true);
        course.numFractions = p.plotFractions;
    }
    // Half-unit steps need twice the cap to reach as far as the grid lines do.
    for (int k = 0; k <= 2 * kMaxPlotSteps; ++k) {
        const double x = p.xMin + 0.5 * k;
        if (x > p.xMax)
            break;
        double bed = x;
        if (!p.bedAxis) {
            // Back from Gy to cGy. The number of fractions stays fixed along the curve, so the
            // dose per fraction grows with x: 50 Gy in 25 fractions is 200 cGy each.
            course.totalDose = x * 100;
            course.RxFrac = course.totalDose / p.plotFractions;
            bed = NtcpLateBED(course, p.ntcpAlpha, p.late);
        }
        const double probability = NtcpAt(bed, p.ntcpAlpha, p.tdBED, p.tdLevel);
        points.append({x, bed, probability, QPointF(p.xOf(x), p.yOf(probability))});
    }
    return points;
}

QList<NtcpMarker> NtcpMarkers(const NtcpPlot &p)
{
    QList<NtcpMarker> markers;
    if (!p.yValid || gTDindex < 0 || gTDindex >= gTolerance.size())
        return markers;
    const ToleranceClass &entry = gTolerance.at(gTDindex);
    const RegimenClass &current = gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];
    const std::array<double, 3> *doses[2] = {&entry.TD5_5, &entry.TD50_5};
    const double levels[2] = {0.05, 0.5};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            const double dose = (*doses[pass])[i];
            double x = dose * 0.01;
            if (p.bedAxis) {
                // Converted in the same way as tdBED, so the marker of the selected dose sits on
                // the curve. The others stand at their nominal level, wherever the curve runs.
                const auto temp = conventionalCourse(current, dose, p.ntcpAlpha);
                if (!temp)
                    continue;
                x = NtcpLateBED(*temp, p.ntcpAlpha, p.late);
            }
            markers.append({levels[pass], i, x, QPointF(p.xOf(x), p.yOf(levels[pass])), 2 * i + 5});
        }
    }
    return markers;
}

} // namespace Module1
