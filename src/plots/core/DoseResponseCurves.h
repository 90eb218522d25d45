#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <array>

class IsoEffectClass;

// The numbers of the single-fraction dose-response plot: surviving fraction (logarithmic)
// against dose (Gy). Positions are pixels of the plot area, origin at its top-left corner.
namespace Module1 {

// Most steps any axis or curve loop of the plots takes, whatever the settings.
constexpr int kMaxPlotSteps = 100000;
// Pixel positions are held within this, so they convert to Int32 safely.
constexpr double kPixelLimit = 1.0e6;

// The current course's values for the tissue gAcuteEffects selects (the legend shows them).
struct SurvivalModel
{
    double abRatio = 0; // Gy
    double DT = 0; // Gy
    double DTk = 0;
    double alpha = 0; // 1/Gy
    double beta = 0; // 1/Gy^2, 0 without a positive alpha/beta
    double gamma = 0; // 1/Gy
    double D0 = 0; // Gy
    double n = 0;
    double Dq = 0; // Gy
    double gaRatio = 0;
};
SurvivalModel CurrentSurvivalModel();

// Rewrites entry 0 of gIsoEffectPlotData from the current course, its tissue values and the
// curve options, and enables it.
void RefreshSurvivalSet0();

enum SurvivalCurve { kCurveLQ, kCurveLQLX, kCurveLQL, kCurveAlpha, kCurveBeta, kSurvivalCurves };

// The five surviving fractions of a curve set after one dose (Gy), by SurvivalCurve.
std::array<double, kSurvivalCurves> SurvivalAt(const IsoEffectClass &set, double dose);

struct SurvivalScale
{
    double firstX = 0; // Gy at the left edge
    double xSpan = 0; // Gy
    double xScale = 0; // pixels per Gy; 0 for an empty span
    int plotWidth = 0, plotHeight = 0;
    int numLogs = 0; // decades
    double invLnMinSF = 0; // 1 / ln(10^-numLogs)
    int decadeShift = 0; // pixels, one decade with the extrapolation option
    bool valid = false; // a plot area, at least one decade and a span not below 0

    double xOf(double dose) const;
    // Surviving fraction to pixels, by the axis's own scale (above 1 lies above S = 1). No
    // value, 0 or below: a little below the plot area. Held within kPixelLimit.
    double yOf(double survival) const;
};
// From gPlotFirstX, gPlotLastX, gNumYLogs and gPlotN.
SurvivalScale MakeSurvivalScale(int plotWidth, int plotHeight);

struct DoseTick
{
    double dose; // Gy
    double x;
    bool numbered; // every gPlotXmajorIncr-th tick from the first; only the first for 0
    QString label; // "##.0" of the dose when numbered
};
QList<DoseTick> SurvivalDoseTicks(const SurvivalScale &scale);

struct SurvivalTick
{
    double value; // surviving fraction
    double y;
    bool decade; // a numbered decade line; else a line inside a decade
};
// Per decade, the ticks 10 down to 2 tenths (10, 8, ... 2 above five decades), from the top.
QList<SurvivalTick> SurvivalAxisTicks(const SurvivalScale &scale);

struct DataPointMark
{
    int index; // into gXData, gYData
    QPointF centre;
    QRect disc; // 7 x 7 pixels round the centre
};
// Every stored pair from the first. A surviving fraction above 1 keeps its own height, held
// to the top edge of the plot area; one of 0 or below has no place and is left out.
QList<DataPointMark> DataPointMarks(const SurvivalScale &scale);

struct SurvivalCurveSet
{
    int setIndex = 0; // into gIsoEffectPlotData
    QList<double> doses; // Gy, 0.5 Gy apart from the first dose
    std::array<QList<QPointF>, kSurvivalCurves> points; // one per dose
    std::array<bool, kSurvivalCurves> shown {}; // the set's curve switches
};
// The curves of every enabled set, in set order. Entry 0 as it stands: call
// RefreshSurvivalSet0 first.
QList<SurvivalCurveSet> SurvivalCurves(const SurvivalScale &scale);

} // namespace Module1
