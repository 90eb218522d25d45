#pragma once

#include <QVector>
#include <QtGlobal>
#include <array>

// The curve points of the plots against number of fractions, computed apart from their
// painting from the plan state and the plot settings. Each reads the active course through a
// working copy and changes no plan state.
namespace PlotCore {

// Most numbers of fractions a curve computes: the x range is cut here, so an absurd range
// from a document cannot make a loop or an allocation without end.
constexpr int kMaxCurvePoints = 5000;

// The numbers of fractions of the x range that get a point: gPlotFirstX .. gPlotLastX, from 1,
// at most kMaxCurvePoints of them.
QVector<double> plottedFractions();

// The automatic top of a y axis: the next multiple of 100 above the largest value (an exact
// multiple gets another 100); 100 when there is no positive value.
double autoTopValue(double largest);

// Two curves over the same numbers of fractions, with the largest value of each (-1 when
// no value is larger).
struct TwoCurves
{
    QVector<double> fractions;
    QVector<double> first, second;
    double largestFirst = -1, largestSecond = -1;
    double largest() const { return std::max(largestFirst, largestSecond); }
};

// Single courses equivalent to the plan: the dose per fraction (cGy) that reaches the plan's
// acute BED (first) and late BED (second).
TwoCurves singleCourseCurves();

// Single course equivalents of the chosen tissue: solved under its LQ mode (first) and by
// plain LQ (second), doses per fraction in cGy.
TwoCurves lqAgainstLqlCurves();

// BED of the active course at its dose per fraction for N fractions: acute (first), late
// (second). fixedDose is the treated dose per fraction (cGy) of the title.
struct ConstantCurves : TwoCurves
{
    double fixed = 0;
};
ConstantCurves constantDosePerFractionCurves();
// BED of the active course's total dose in N fractions; fixed is that total dose (cGy).
ConstantCurves constantTotalDoseCurves();

// Ten curves of constant BED 20 .. 200 Gy for the chosen tissue: the dose per fraction (cGy)
// at every number of fractions.
struct BedFamilyCurves
{
    static constexpr int kCurves = 10;
    QVector<double> fractions;
    std::array<QVector<double>, kCurves> dose;
    double largest = 0;
    static double level(int curve) { return 20.0 * (curve + 1); }
};
BedFamilyCurves bedFamilyCurves();

// Constant acute and late reactions: the holding doses per fraction (cGy) for the plan's
// acute and late BED and the other tissue's BED at them, also at F x the holding dose.
struct ConstantEffectsCurves
{
    QVector<double> fractions;
    QVector<double> acuteHoldDose, lateAtAcuteHold, lateReduced;
    QVector<double> lateHoldDose, acuteAtLateHold, acuteReduced;
    double largestLateAtAcuteHold = 0, largestLateReduced = 0;
    double largestAcuteAtLateHold = 0, largestAcuteReduced = 0;
    double largest() const;
};
ConstantEffectsCurves constantEffectsCurves();

} // namespace PlotCore
