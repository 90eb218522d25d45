/*
 * Gives a radionuclide's constants and computes the BED or KLV factor of a dose delivered
 * continuously. CalcBEDLDR and CalcBEDPerm choose the formula from the global gModel. Their LQ
 * branches turn cGy into Gy and pass plain numbers to closed forms that read neither a course nor
 * a global, while their KLV branches use the stored dose rate in cGy/h. Both take the RBE from the
 * course, not from the isotope table.
 */
#include "radiobiology/ContinuousBED.h"

#include "model/Module1.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "radiobiology/ModelParameters.h"

#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;
using ModelMath::powOr0;

namespace {

struct Isotope
{
    qint32 code;
    const char *name;
    double thalf; // hours
    double rbe;
};

constexpr double kYear = 365.25 * 24; // hours
constexpr Isotope kIsotopes[] = {
    {kCo60, "Co-60", 5.26 * kYear, 1}, {kPd103, "Pd-103", 17 * 24.0, 1.9},
    {kI125, "I-125", 59.4 * 24, 1.4},  {kCs137, "Cs-137", 30 * kYear, 1},
    {kIr192, "Ir-192", 73.8 * 24, 1},  {kAu198, "Au-198", 2.7 * 24, 1},
    {kRn222, "Rn-222", 3.83 * 24, 1},  {kRa226, "Ra-226", 1600 * kYear, 1},
};
// The positive half-life keeps the decay constant above 0, so an implant with an unlisted code
// still gets a finite total dose.
constexpr Isotope kUnknownIsotope = {0, "?", 59.4 * 24, 1};

const Isotope &isotope(qint32 code)
{
    for (const Isotope &i : kIsotopes) {
        if (i.code == code)
            return i;
    }
    return kUnknownIsotope;
}

} // namespace

QString GetIsotopeName(qint32 code)
{
    return QString::fromLatin1(isotope(code).name);
}

double GetIsotopeThalf(qint32 code)
{
    return isotope(code).thalf;
}

double GetIsotopeLambda(qint32 code)
{
    const double thalf = GetIsotopeThalf(code);
    // Ir-192: 73.8 x 24 = 1771.2 hours, so 0.693 / 1771.2 = 0.000391 per hour.
    return thalf > 0 ? 0.693 / thalf : 0.0;
}

double GetIsotopeRBE(qint32 code)
{
    return isotope(code).rbe;
}

double GetMu(const RegimenClass &course)
{
    return course.Thalf > 0 ? finiteOr0(0.693 / course.Thalf) : 0.0;
}

double CalcLDRRepairFactor(double x)
{
    // Written as a negation so that NaN also ends here.
    if (!(x > 0))
        return 0;
    // The closed form cancels badly for small x; its series is exact to rounding there.
    if (x < 1e-3)
        return 1 - x / 3 + x * x / 12 - x * x * x / 60;
    // expm1 keeps the digits that e^-x - 1 would lose to rounding. For x = 1 the factor is 2 (1 -
    // 0.632) = 0.736.
    return finiteOr0((2 / x) * (1 + std::expm1(-x) / x));
}

double CalcContinuousBED(double dose, double hours, double mu, double rbe, double abRatio)
{
    if (!(abRatio > 0))
        return finiteOr0(dose * rbe);
    const double g = CalcLDRRepairFactor(mu * hours);
    return finiteOr0(dose * (rbe + dose * g / abRatio));
}

double CalcDecayingSourceBED(double r0, double lambda, double mu, double rbe, double abRatio)
{
    if (!(lambda > 0))
        return 0;
    // The dose rate summed over the source's whole decay: 0.07 Gy/h with a half-life of 1425.6
    // hours gives 144 Gy.
    const double dose = r0 / lambda;
    if (!(abRatio > 0))
        return finiteOr0(dose * rbe);
    return finiteOr0(dose * (rbe + r0 / (abRatio * (lambda + mu))));
}

double CalcKLVDecayTime(double lambda, double hours)
{
    // Without this case a lambda of 0 would divide 0 by 0; the formula tends to the plain hours
    // there.
    if (lambda == 0)
        return hours;
    const double k = kKLVRatePower * lambda;
    return finiteOr0(-std::expm1(-k * hours) / k);
}

double CalcBEDLDR(const RegimenClass &course, double abRatio)
{
    switch (gModel) {
    case kModelLQ:
        // This is the BED of a single fraction; CalcCourseBED multiplies it by the number of
        // fractions.
        return CalcContinuousBED(0.01 * GetDosePerFraction(course), course.time, GetMu(course),
                                 course.RBE, abRatio);
    case kModelKLV:
        // The stored dose rate, without the isodose conversion.
        return finiteOr0(course.RBE * kKLVRateFactor * powOr0(course.doseRate, kKLVRatePower)
                         * CalcKLVDecayTime(GetIsotopeLambda(course.isotope), course.time));
    default:
        return 0;
    }
}

double CalcBEDPerm(const RegimenClass &course, double abRatio)
{
    const double lambda = GetIsotopeLambda(course.isotope);
    switch (gModel) {
    case kModelLQ:
        return CalcDecayingSourceBED(0.01 * course.doseRate, lambda, GetMu(course), course.RBE,
                                     abRatio);
    case kModelKLV:
        if (!(lambda > 0))
            return 0;
        // CalcKLVDecayTime tends to 1 / (1.35 lambda) as time grows without end, hence the plain
        // division in place of a call.
        return finiteOr0(course.RBE * kKLVRateFactor * powOr0(course.doseRate, kKLVRatePower)
                         / (kKLVRatePower * lambda));
    default:
        return 0;
    }
}

} // namespace Module1
