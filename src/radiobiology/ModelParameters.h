#pragma once

#include <QString>
#include <QtGlobal>

// BioModel: the plan's model, held in Module1::gModel.
enum BioModel : qint32 {
    kModelLQ = 0, // linear-quadratic family (LQ and LQ-L)
    kModelKLV = 1, // KLV factor model
};

// LQMode: the linear-quadratic variant of one tissue class.
enum LQMode : qint32 {
    kLQ = 0, // plain linear-quadratic
    kLQL = 1, // linear above the transition dose DT
};

// The plan's model parameters for acute (acute = true) and late (false) reacting tissue.
// Doses in Gy.
namespace Module1 {

double GetABRatio(bool acute);
void SetABRatio(double value, bool acute);
// Twice alpha/beta while DT is tied to it, else the stored DT.
double GetDTDose(bool acute);
// While DT is tied, stores twice the current alpha/beta and ignores value.
void SetDTDose(double value, bool acute);
double GetDTkFactor(bool acute);
void SetDTkFactor(double value, bool acute);
qint32 GetLQMode(bool acute);
double GetGARatio(bool acute);
void SetGARatio(double value, bool acute);
bool GetUse2AB(bool acute);
bool GetUseTangent(bool acute);

// Name of the variant a course type is computed with: "LQ" for EBRT, LDR and permanent
// implants; the tissue's mode for SRS, HDR, SBRT and courseType -1; "" for other types.
// A mode outside the name table gives "?".
QString GetLQModeName(bool acute, qint32 courseType);

// gamma/alpha: with the tangent on, DTk (2 DT / abRatio + 1); else the stored ratio.
// With the tangent on, an alpha/beta that is not positive has no quadratic term, so the
// tangent slope is alpha itself and the result is DTk.
double CalcGammaOverAlpha(double abRatio, double DT, double DTk, bool acute);
// gamma (1/Gy) = alpha x gamma/alpha.
double CalcGamma(double alpha, double abRatio, double DT, double DTk, bool acute);
// DT tied to alpha/beta: 2 x abRatio.
double CalcDT(double abRatio);
// D0 (Gy) of the final straight part of the LQ-L survival curve; writes the extrapolation
// number into n. A final slope gamma of 0 has no D0: the result is 0 and n the survival at DT.
double CalcD0(double alpha, double abRatio, double DT, double DTk, bool acute, double &n);
// Dq (Gy) = D0 ln n; 0 when n is not positive.
double CalcDQ(double D0, double n);

} // namespace Module1
