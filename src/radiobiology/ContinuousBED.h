#pragma once

#include "model/RegimenClass.h"

#include <QString>
#include <QtGlobal>

// IsotopeCode: the radionuclide of a brachytherapy course, held as its mass number.
enum IsotopeCode : qint32 {
    kCo60 = 60,
    kPd103 = 103,
    kI125 = 125,
    kCs137 = 137,
    kIr192 = 192,
    kAu198 = 198,
    kRn222 = 222,
    kRa226 = 226,
};

// Continuous irradiation: LDR fractions and permanent implants. Dose rates in cGy/h on the
// course, times and half-lives in hours.
namespace Module1 {

// The fixed constants of the KLV model's continuous forms (dose rate in cGy/h).
constexpr double kKLVRateFactor = 0.00476;
constexpr double kKLVRatePower = 1.35;

// The radionuclide table; an unknown code is named "?" and decays as I-125 with RBE 1.
QString GetIsotopeName(qint32 code);
double GetIsotopeThalf(qint32 code);
// Decay constant 0.693 / half-life per hour; 0 when the half-life is not positive.
double GetIsotopeLambda(qint32 code);
double GetIsotopeRBE(qint32 code);

// Repair rate 0.693 / Thalf per hour of the course's tissue; 0 when Thalf is not positive.
double GetMu(const RegimenClass &course);

// BED (Gy) or, under gModel 1, the KLV factor of one LDR fraction.
double CalcBEDLDR(const RegimenClass &course, double abRatio);
// BED (Gy) or, under gModel 1, the KLV factor of a whole permanent implant. A source that
// does not decay (decay constant 0) has no finite implant dose and gives 0.
double CalcBEDPerm(const RegimenClass &course, double abRatio);

// Closed forms behind the course operations, in Gy and hours.
// Repair factor G(x) = (2 / x) (1 - (1 - e^-x) / x) of a constant dose rate over x = mu t;
// 0 when x is not positive.
double CalcLDRRepairFactor(double x);
// D (RBE + G(mu t) D / abRatio) of a dose D (Gy) given evenly over t hours; D RBE when
// abRatio is not positive.
double CalcContinuousBED(double dose, double hours, double mu, double rbe, double abRatio);
// (R0 / lambda) (RBE + R0 / (abRatio (lambda + mu))) of a source decaying from R0 (Gy/h);
// 0 when lambda is not positive; (R0 / lambda) RBE when abRatio is not positive.
double CalcDecayingSourceBED(double r0, double lambda, double mu, double rbe, double abRatio);
// The KLV model's effective time (1 - e^(-1.35 lambda t)) / (1.35 lambda) in hours; t when
// lambda is 0.
double CalcKLVDecayTime(double lambda, double hours);

} // namespace Module1
