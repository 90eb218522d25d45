#include "radiobiology/InverseSolvers.h"

#include "model/Module1.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

#include <algorithm>
#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;
using ModelMath::largerRoot;
using ModelMath::powOr0;

namespace {

// The BED (Gy) each fraction must reach under the LQ family; 0 without fractions or target.
double perFractionTarget(const RegimenClass &course, double target, double correction)
{
    const qint32 n = GetNumFractions(course);
    if (n <= 0 || !(target > 0))
        return 0;
    return (gInclProlif ? target + correction : target) / n;
}

// The KLV factor model's dose per fraction (cGy, prescribed). The elapsed time is numDays
// alone: no break is added here.
double klvDosePerFraction(const RegimenClass &course, double target)
{
    if (!(target > 0) || course.KLVdPower == 0)
        return 0;
    const double n = std::max(1, GetNumFractions(course));
    const double scale = course.RBE * 0.001 * n * powOr0(course.numDays / n, course.KLVTNPower);
    if (!(scale > 0)) // RBE 0, or no elapsed time: no dose reaches the target
        return 0;
    return CalcRxFraction(course, powOr0(target / scale, 1 / course.KLVdPower));
}

} // namespace

double CalcEBRTDosePerFraction(const RegimenClass &course, double target, double correction,
                               double abRatio)
{
    switch (gModel) {
    case kModelLQ: {
        // N d (RBE + d / abRatio) = N g, d in Gy
        const double g = perFractionTarget(course, target, correction);
        const double c = abRatio != 0 ? 1 / abRatio : 0.0;
        const double q = abRatio / 2;
        const double d = std::max(largerRoot(q, course.RBE, c, g), 0.0);
        return CalcRxFraction(course, 100 * d);
    }
    case kModelKLV:
        return klvDosePerFraction(course, target);
    default:
        return 0;
    }
}

double CalcLDRDosePerFraction(const RegimenClass &course, double target, double correction,
                              double abRatio)
{
    switch (gModel) {
    case kModelLQ: {
        // D (RBE + G D / abRatio) = g, D in Gy
        const double g = perFractionTarget(course, target, correction);
        const double repair = CalcLDRRepairFactor(GetMu(course) * course.time);
        const double c = abRatio != 0 ? repair / abRatio : 0.0;
        const double q = c != 0 ? 1 / (2 * c) : 0.0;
        const double dose = std::max(largerRoot(q, course.RBE, c, g), 0.0);
        return CalcRxFraction(course, 100 * dose);
    }
    case kModelKLV: {
        const qint32 n = GetNumFractions(course);
        if (!(target > 0) || n <= 0)
            return 0;
        // The course counts the factor of one fraction N times.
        const double hours = course.time;
        const double scale = course.RBE * kKLVRateFactor
            * CalcKLVDecayTime(GetIsotopeLambda(course.isotope), hours);
        if (!(scale > 0)) // RBE 0, or a fraction of no duration
            return 0;
        const double rate = powOr0(target / n / scale, 1 / kKLVRatePower); // cGy/h
        return CalcRxFraction(course, hours * rate);
    }
    default:
        return 0;
    }
}

double CalcPermDoseRate(const RegimenClass &course, double target, double correction,
                        double abRatio)
{
    const double lambda = GetIsotopeLambda(course.isotope);
    if (!(lambda > 0))
        return 0;
    switch (gModel) {
    case kModelLQ: {
        // (R / lambda) (RBE + R / (abRatio (lambda + mu))) = a, R in Gy/h
        const double a = target > 0 ? (gInclProlif ? target + correction : target) : 0.0;
        const double denominator = abRatio * lambda * (GetMu(course) + lambda);
        const double c = denominator != 0 ? 1 / denominator : 0.0;
        const double q = c != 0 ? 1 / (2 * c) : 0.0;
        return finiteOr0(100 * std::fabs(largerRoot(q, course.RBE / lambda, c, a)));
    }
    case kModelKLV: {
        if (!(target > 0))
            return 0;
        const double scale = course.RBE * kKLVRateFactor / (kKLVRatePower * lambda);
        if (!(scale > 0)) // RBE 0
            return 0;
        return powOr0(target / scale, 1 / kKLVRatePower);
    }
    default:
        return 0;
    }
}

double CalcSBRTDosePerFraction(const RegimenClass &course, double target, double correction,
                               double alpha, double abRatio, qint32 lqMode, double DT, double DTk,
                               bool acute)
{
    const qint32 n = GetNumFractions(course);
    if (!(target > 0) || n < 1)
        return 0;
    if (gModel == kModelKLV)
        return CalcEBRTDosePerFraction(course, target, correction, abRatio);
    if (gModel != kModelLQ || !(abRatio > 0))
        return 0;
    switch (lqMode) {
    case kLQ:
        return CalcEBRTDosePerFraction(course, target, correction, abRatio);
    case kLQL: {
        const double total = gInclProlif ? target + correction : target;
        const double slope = CalcGammaOverAlpha(abRatio, DT, DTk, acute);
        // BED per fraction beyond what a fraction of DT gives: N (DT (RBE + DT/ab) + K (d - DT))
        const double beyond = total / n - DT * (course.RBE + DT / abRatio);
        double above; // treated dose per fraction (Gy) on the linear part
        if (slope == 0) {
            // Flat above DT: a target beyond the BED at DT cannot be reached.
            if (beyond > 0)
                return 0;
            above = 0;
        } else {
            above = std::max(finiteOr0(DT + beyond / slope), 0.0);
        }
        // Compared as the treated dose, as the forward formula does: the prescribed value
        // differs from it under an isodose conversion.
        if (above < DT)
            return CalcEBRTDosePerFraction(course, target, correction, abRatio);
        return CalcRxFraction(course, 100 * above);
    }
    default:
        return 0;
    }
}

} // namespace Module1
