#pragma once

#include <QRect>

class QPainter;

// The plot window's printed page: the current plot at its on-screen size (gPlotWidth x
// gPlotHeight, in page units of 72 to the inch, never scaled), centred in the free area
// between the page header and footer, cut down to that area where it is larger.
namespace PlotCore {

// Places a plot of the given size in the area, each direction by itself: centred when
// smaller, the area itself when equal or larger.
QRect FitToPage(int plotWidth, int plotHeight, const QRect &area);

// Draws the plot page (page 1 of 1); nothing without a painter.
void DrawPage(QPainter *g, int left, int top, int width, int height);

// The page producer of the graphs document. It draws from the globals alone, so it stays
// registered once the plot window has registered it, whether or not the window is open.
void RegisterPlotPage();
void UnregisterPlotPage();

} // namespace PlotCore
