#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QPainter;

// The look every plot shares: text sizes and font from the plot window's Size and Font
// menus, the model label of legends, and dashed lines whose rhythm runs on across segments.
namespace PlotCore {

// Point sizes of axis numbers and of titles and legends; an index from a document outside
// the size table counts as "Standard".
int LabelSize();
int TitleSize();
// gFontName when it is installed, else "System".
QString GetPlotFont();
// The plot font at a size (in units of the painter: pixels on screen, points on paper).
QFont plotFont(int size, bool bold);

// "LQ", "LQ<sub>a</sub>-L<sub>b</sub>" (SRS, HDR and SBRT under LQ-L), "KLV", or empty.
QString GetPlotModality(qint32 courseType, double firstValue, double secondValue, bool acute);

// The pieces of a dashed segment: 10 pixels drawn, 10 left open, one step a pixel, the phase
// (0 .. 19) carried by the caller from segment to segment. Returns the drawn pieces and
// advances dashPhase; a segment whose length rounds to 0 leaves it unchanged.
QVector<QLine> dashedPieces(int x1, int y1, int x2, int y2, int &dashPhase);
void DrawDashedLine(QPainter &g, int x1, int y1, int x2, int y2, int &dashPhase);

// A real pixel position as a whole pixel: truncated, clamped, 0 when not finite.
int whole(double v);
// A real to the nearest whole pixel, clamped the same way.
int nearest(double v);

} // namespace PlotCore
