#pragma once

#include <QList>
#include <QString>

// The numbers of the two isoeffect plots: total dose against dose per fraction on log-log
// axes, and the reciprocal total dose against dose per fraction. Positions are pixels of
// the plot area, origin at its top-left corner.
namespace Module1 {

// x rounded up to a power of ten; 0 when x is not a positive finite number.
double CalcLogStart(double x);

// Rewrites entry 0 of gIsoEffectPlotData for the log-log plot from the plan's BED, the
// current course and the curve options; its enable switch is left as it is.
void RefreshIsoeffectSet0();

struct LogLogScale
{
    double tdTop = 0, tdBottom = 0; // Gy, top and bottom edge
    double dpfTop = 0, dpfBottom = 0; // Gy, left and right edge
    double decadeHeight = 0, decadeWidth = 0; // pixels
    int numX = 0, numY = 0; // decades
    int plotWidth = 0, plotHeight = 0;
    bool valid = false; // positive axis ends, at least one decade on each axis

    double xOf(double dosePerFraction) const;
    double yOf(double totalDose) const;
};
// From gIsoEffectTDmax, gIsoEffectDpFmax, gNumXLogs and gNumYLogs.
LogLogScale MakeLogLogScale(int plotWidth, int plotHeight);

struct LogTick
{
    double value; // Gy
    double pos; // x for the dose-per-fraction axis, y for the total-dose axis
    bool decade; // a decade tick (labelled); else one inside a decade
    QString label; // of a decade tick: "###.0" (dose per fraction), "-###.0" (total dose), or
                   // its power of ten where those would read 0 or repeat a neighbour
};
QList<LogTick> DosePerFractionTicks(const LogLogScale &scale);
QList<LogTick> TotalDoseTicks(const LogLogScale &scale);

struct IsoeffectPoint
{
    double d = 0; // dose per fraction (Gy)
    double x = 0;
    double lqDose = 0, lqFractions = 0, yLQ = 0; // LQ: total dose (Gy), fractions, position
    double lqlDose = 0, lqlFractions = 0, yLQL = 0; // LQ-L
    bool lqPlaced = false, lqlPlaced = false; // the total dose has a position
};

struct IsoeffectCurveSet
{
    int setIndex = 0;
    bool plotLQ = false, plotLQL = false;
    QList<IsoeffectPoint> points; // from the left edge to the right
    // Whether the segment from point i - 1 to point i is drawn: it ends at one fraction or
    // more, and both ends have a position.
    bool lqSegment(int i) const;
    bool lqlSegment(int i) const;
    // The point where the set's alpha/beta label goes (the start of its first LQ segment);
    // -1 for none.
    int legendPoint() const;
};
// The curves of every enabled set. Entry 0 as it stands: call RefreshIsoeffectSet0 first.
QList<IsoeffectCurveSet> IsoeffectCurves(const LogLogScale &scale);

// Reciprocal isoeffect plot.
struct RecipModel
{
    double abRatio = 0, DT = 0, DTk = 0, gaRatio = 0; // for the tissue of gAcuteEffects
    double BED = 0; // Gy, the plan's total for that tissue
    double RBE = 0; // of the current course
    double REatDT = 0; // RBE + DT / abRatio
};
RecipModel CurrentRecipModel();

struct RecipScale
{
    double firstX = 0, lastX = 0; // Gy per fraction
    double xScale = 0; // pixels per Gy; 0 for equal ends
    double yTop = 0; // 1/Gy at the top edge
    double yScale = 0; // pixels per 1/Gy
    int plotWidth = 0, plotHeight = 0;
    bool valid = false; // a plot area and a y range (gPlotHiY not equal to gPlotLowY)
};
// From gPlotFirstX, gPlotLastX, gPlotLowY and gPlotHiY.
RecipScale MakeRecipScale(int plotWidth, int plotHeight);

struct LinearTick
{
    double value;
    double pos;
    bool major;
    QString label; // for major ticks
};
// x: every whole Gy; a multiple of gPlotXmajorIncr is major (only 0 for an increment of 0).
QList<LinearTick> RecipXTicks(const RecipScale &scale);
// y: the gPlotDivisions + 1 division lines from 0 (only 0 for no divisions), all major.
QList<LinearTick> RecipYTicks(const RecipScale &scale);

struct RecipPoint
{
    double d = 0, x = 0;
    double lqDose = 0, yLQ = 0; // total dose (Gy) and position
    double lqlDose = 0, yLQL = 0;
    bool lqPlaced = false, lqlPlaced = false; // a positive finite total dose
};
QList<RecipPoint> RecipIsoeffectCurve(const RecipScale &scale, const RecipModel &model);

} // namespace Module1
