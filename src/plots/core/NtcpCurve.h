#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class RegimenClass;

// The numbers of the NTCP plot: the complication probability (%) of the selected tolerance
// entry's organ against the late BED, or the total dose, of the current course. Positions
// are pixels of the plot area, origin at its top-left corner. Nothing here changes the plan,
// its courses or the late-tissue globals: the curve is computed on copies.
namespace Module1 {

// Late-responding tissue's values for the BED of the plot.
struct NtcpLateTissue
{
    double abRatio = 0; // Gy
    double DT = 0; // Gy, as stored (GetDTDose ties it to alpha/beta when that is on)
    double DTk = 0;
};

// The late BED (Gy) of a course under those values, by its type; 0 for other types.
double NtcpLateBED(const RegimenClass &course, double alpha, const NtcpLateTissue &late);

// NTCP at BED b of a curve through (tdBED, tdLevel) with slope alpha; 0..1.
double NtcpAt(double bed, double alpha, double tdBED, double tdLevel);

struct NtcpPlot
{
    double tdDose = 0; // cGy, of the selected column
    double tdLevel = 0.05; // 0.05 or 0.5
    QString volumeText;
    QString organ;
    double ntcpAlpha = 0; // 1/Gy
    int plotFractions = 0;
    NtcpLateTissue late; // the entry's while the tolerance window shows, else the plan's
    double tdBED = 0; // Gy: tdDose in conventional fractions
    bool tdBEDValid = false; // tdDose gives at least one conventional fraction
    bool bedAxis = true;
    double xMin = 0, xMax = 0, xRange = 1, xScale = 0;
    int xMajorIncr = 5, xLabelIncr = 10;
    bool yValid = false; // a y range to draw on
    double yScale = 0; // pixels per percentage point
    double yLow = 0;
    int plotWidth = 0, plotHeight = 0;
    QString xLabel; // may hold sub-script tags
    QString xLabelPlain; // the same without them, for its width
    QString titleText; // with the legend's values when gPlotLegend is on
    QString titlePlain;

    double xOf(double x) const;
    double yOf(double probability) const;
};

// The plot's set-up for the selected entry (gTDindex, gTDColumn): nothing when no valid entry
// is selected or the model is not the LQ family. toleranceShown tells whether the tolerance
// window is visible; then the entry's values stand in for the late tissue's.
std::optional<NtcpPlot> MakeNtcpPlot(int plotWidth, int plotHeight, bool toleranceShown);

struct NtcpGridLine
{
    double value; // x unit (Gy or Gy of BED) or percent
    double pos;
    bool major;
    bool labelled;
    QString label;
};
QList<NtcpGridLine> NtcpXGrid(const NtcpPlot &plot);
QList<NtcpGridLine> NtcpYGrid(const NtcpPlot &plot);

struct NtcpPoint
{
    double x; // Gy or Gy of BED
    double bed; // Gy
    double probability; // 0..1
    QPointF pos;
};
// The curve, 0.5 apart from xMin; empty when it has no defined course (no tolerance BED, or
// no fractions on the dose axis) or no y range.
QList<NtcpPoint> NtcpCurvePoints(const NtcpPlot &plot);

struct NtcpMarker
{
    double level; // 0.05 or 0.5
    int volume; // 0 one third, 1 two thirds, 2 whole organ
    double x;
    QPointF pos;
    int size; // pixels: 5, 7, 9
};
// The six tolerance doses of the entry; a dose below one conventional fraction has none on
// the BED axis.
QList<NtcpMarker> NtcpMarkers(const NtcpPlot &plot);

} // namespace Module1
