/*
 * Reads and writes the plan's model parameters and derives the final slope of the LQ-L survival
 * curve from them. The accessors pick the acute or the late global by the acute flag. The
 * calculations take alpha, alpha/beta and DT as arguments, but still read the tangent switch and
 * the stored ratio from the plan. Results flow from gamma/alpha to gamma, then to D0 and n, and
 * last to Dq.
 */
#include "radiobiology/ModelParameters.h"

#include "model/Module1.h"
#include "radiobiology/ModelMath.h"

#include <cmath>

namespace Module1 {

using ModelMath::finiteOr0;

double GetABRatio(bool acute)
{
    return acute ? gABAcute : gABLate;
}

void SetABRatio(double value, bool acute)
{
    (acute ? gABAcute : gABLate) = value;
}

double GetDTDose(bool acute)
{
    // Computed on each read, so a later change of alpha/beta shows at once, whatever DT is stored.
    if (GetUse2AB(acute))
        return 2 * GetABRatio(acute);
    return acute ? gDTAcute : gDTLate;
}

void SetDTDose(double value, bool acute)
{
    (acute ? gDTAcute : gDTLate) = GetUse2AB(acute) ? 2 * GetABRatio(acute) : value;
}

double GetDTkFactor(bool acute)
{
    return acute ? gDTkAcute : gDTkLate;
}

void SetDTkFactor(double value, bool acute)
{
    (acute ? gDTkAcute : gDTkLate) = value;
}

qint32 GetLQMode(bool acute)
{
    return acute ? gLQModeAcute : gLQModeLate;
}

double GetGARatio(bool acute)
{
    return acute ? gGARatioAcute : gGARatioLate;
}

void SetGARatio(double value, bool acute)
{
    (acute ? gGARatioAcute : gGARatioLate) = value;
}

bool GetUse2AB(bool acute)
{
    return acute ? gUse2ABAcute : gUse2ABLate;
}

bool GetUseTangent(bool acute)
{
    return acute ? gUseTangentAcute : gUseTangentLate;
}

QString GetLQModeName(bool acute, qint32 courseType)
{
    qint32 index;
    switch (courseType) {
    case kEBRT:
    case kLDR:
    case kPerm:
        index = 0;
        break;
    case kSRS:
    case kHDR:
    case kSBRT:
    case -1:
        index = GetLQMode(acute);
        break;
    default:
        return QString();
    }
    // The mode may lie outside the name table, and at() requires a valid index.
    if (index < 0 || index >= gLQModeName.size())
        return QStringLiteral("?");
    return gLQModeName.at(index);
}

double CalcGammaOverAlpha(double abRatio, double DT, double DTk, bool acute)
{
    if (!GetUseTangent(acute))
        return GetGARatio(acute);
    if (!(abRatio > 0))
        return finiteOr0(DTk);
    // With abRatio 10, DT 20 and DTk 1 this is 1 x (40 / 10 + 1) = 5.
    return finiteOr0(DTk * (2 * DT / abRatio + 1));
}

double CalcGamma(double alpha, double abRatio, double DT, double DTk, bool acute)
{
    return finiteOr0(alpha * CalcGammaOverAlpha(abRatio, DT, DTk, acute));
}

double CalcDT(double abRatio)
{
    return 2 * abRatio;
}

double CalcD0(double alpha, double abRatio, double DT, double DTk, bool acute, double &n)
{
    // ln S of the LQ survival at DT, taken in log form so a deep survival cannot underflow.
    const double quadratic = abRatio > 0 ? DT / abRatio : 0.0;
    const double lnS = -alpha * DT * (quadratic + 1);
    const double gamma = CalcGamma(alpha, abRatio, DT, DTk, acute);
    // Extends the final line back to dose 0: alpha 0.3, abRatio 10, DT 20 and gamma 1.5 give lnS =
    // -18 and n = exp(-18 + 30) = exp(12).
    n = finiteOr0(std::exp(lnS + gamma * DT));
    if (gamma == 0)
        return 0;
    // ln S - ln(S / e) with e to twelve decimals, so D0 is 1/|gamma| to within rounding.
    static const double lnE12 = std::log(2.718281828459);
    return finiteOr0(std::fabs(lnE12 / gamma));
}

double CalcDQ(double D0, double n)
{
    if (!(n > 0))
        return 0;
    // Continuing that example, D0 = 1 / 1.5 and ln n = 12 give Dq = 8 Gy.
    return finiteOr0(D0 * std::log(n));
}

} // namespace Module1
