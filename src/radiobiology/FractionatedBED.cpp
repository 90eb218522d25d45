/*
 * Computes the BED or KLV factor of a course given in separate fractions, and converts between
 * prescribed and treated dose. Both entry points start from GetDosePerFraction, so the isodose
 * conversion is applied before any model sees the dose. The global gModel then selects the LQ
 * family, which scales the dose to Gy, or klvFactor, which keeps cGy and ignores abRatio, so acute
 * and late come out equal.
 */
#include "radiobiology/FractionatedBED.h"

#include "model/Module1.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

namespace Module1 {

using ModelMath::finiteOr0;
using ModelMath::powOr0;

qint32 GetNumFractions(const RegimenClass &course)
{
    return course.numFractions;
}

void SetNumFractions(RegimenClass &course, qint32 value)
{
    course.numFractions = value;
}

void SetCourseFrac(RegimenClass &course, qint32 value)
{
    // Leaves numFractions as it is; the total number of fractions is set separately.
    course.TxDaysPerWk = value;
}

double GetDosePerFraction(const RegimenClass &course)
{
    if (course.doseRxPct == 0)
        return 0;
    // 200 cGy prescribed to the 80% isodose and treated at 100% gives 200 x 100 / 80 = 250 cGy.
    return finiteOr0(course.RxFrac * course.doseTxPct / course.doseRxPct);
}

void SetDosePerFraction(RegimenClass &course, double dose)
{
    // Uses the doseRxPct held now, so a new percentage must be set before the dose.
    course.RxFrac = dose * course.doseRxPct / 100;
}

double CalcRxFraction(const RegimenClass &course, double dose)
{
    if (course.doseTxPct == 0)
        return 0;
    return finiteOr0(dose * course.doseRxPct / course.doseTxPct);
}

namespace {

// N d (RBE + d / abRatio), d in Gy; no quadratic term when abRatio is not positive.
double lqBED(double n, double d, double rbe, double abRatio)
{
    // 30 fractions of 2 Gy with RBE 1 and abRatio 10 give 60 x 1.2 = 72 Gy.
    if (abRatio > 0)
        return finiteOr0(n * d * (rbe + d / abRatio));
    return finiteOr0(n * d * rbe);
}

// RBE x 0.001 N d^KLVdPower (T/N)^KLVTNPower, d in cGy, T in days.
double klvFactor(const RegimenClass &course)
{
    double days = course.numDays;
    // The break is read from the plan's entry at this index, not from the course passed in, so a
    // changed gap on a copy has no effect here.
    const qint32 index = course.courseNum;
    // A plan course counts its own break before it; course 0 never has one.
    if (index > 0 && index < qint32(gCourse.size()) && course.include && !course.simulation)
        days += gCourse[index].gap;
    const double dose = GetDosePerFraction(course);
    // At least 1, because days is divided by n below. The LQ branches use the count as it is, so
    // no fractions give 0 there.
    const double n = GetNumFractions(course) < 1 ? 1.0 : double(GetNumFractions(course));
    return finiteOr0(course.RBE * 0.001 * n * powOr0(dose, course.KLVdPower)
                     * powOr0(days / n, course.KLVTNPower));
}

} // namespace

double CalcBED(const RegimenClass &course, double abRatio)
{
    switch (gModel) {
    case kModelLQ: {
        const double n = GetNumFractions(course);
        return lqBED(n, 0.01 * GetDosePerFraction(course), course.RBE, abRatio);
    }
    case kModelKLV:
        return klvFactor(course);
    default:
        return 0;
    }
}

double CalcBEDSBRT(const RegimenClass &course, double alpha, double abRatio, qint32 lqMode,
                   double DT, double DTk, bool acute)
{
    // Tested before lqMode: the LQ mode, DT and DTk matter only under the LQ family.
    if (gModel == kModelKLV)
        return klvFactor(course);
    if (gModel != kModelLQ)
        return 0;
    const double n = GetNumFractions(course);
    const double dc = GetDosePerFraction(course);
    const double d = 0.01 * dc;
    switch (lqMode) {
    case kLQ:
        return lqBED(n, d, course.RBE, abRatio);
    case kLQL:
        // DT is in Gy and dc in cGy, hence the 100. At d = DT both forms give the same BED, so
        // there is no jump. Above it, 3 fractions of 18 Gy with DT 10, abRatio 10, RBE 1 and slope
        // 2 give 3 x (20 + 16) = 108 Gy.
        if (dc < 100 * DT)
            return lqBED(n, d, course.RBE, abRatio);
        if (!(abRatio > 0))
            return 0;
        // Linear above DT with slope gamma/alpha; that part is not scaled by RBE.
        return finiteOr0(n
                         * (DT * (course.RBE + DT / abRatio)
                            + CalcGammaOverAlpha(abRatio, DT, DTk, acute) * (d - DT)));
    default:
        return 0;
    }
}

} // namespace Module1
