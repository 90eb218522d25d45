/*
 * Lays out the plot window's page and offers it to the printing code as a page producer. DrawPage
 * clears the page, sets the margins, draws header and footer, and gives the plot what is left
 * between them. The order matters, as each step uses positions set or returned by the one before.
 */
#include "plots/core/PlotPage.h"

#include "model/Module1.h"
#include "plots/core/PlotTypes.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageProducers.h"

#include <QPainter>
#include <cmath>

namespace PlotCore {

namespace {

void place(int size, int areaStart, int areaSize, int &start, int &extent)
{
    // Centring rounds down: a size of 51 in an area of 100 starting at 10 begins at 34, from 34.5.
    // An area with no room, where header and footer meet, gives an extent of 0 rather than a
    // negative one.
    if (size < areaSize) {
        start = int(std::floor(areaStart + (double(areaSize) - size) / 2.0));
        extent = std::max(0, size);
    } else {
        start = areaStart;
        extent = std::max(0, areaSize);
    }
}

} // namespace

QRect FitToPage(int plotWidth, int plotHeight, const QRect &area)
{
    int x = 0, y = 0, w = 0, h = 0;
    place(plotWidth, area.left(), area.width(), x, w);
    place(plotHeight, area.top(), area.height(), y, h);
    return QRect(x, y, w, h);
}

void DrawPage(QPainter *g, int left, int top, int width, int height)
{
    if (!g)
        return;
    g->fillRect(left, top, width, height, Module1::gWhiteC);
    Module1::SetPageMargins(left, top, width, height);
    // The margins are globals set by the call above, so they can be read only after it.
    const int freeLeft = Module1::gLeftMargin;
    const int freeWidth = Module1::gRightMargin - Module1::gLeftMargin;
    const int freeTop
        = Module1::DrawPageHeader(g, Module1::gLeftMargin, Module1::gTopMargin, freeWidth);
    const int footerTop = Module1::DrawPageFooter(g, 1, 1);
    const QRect plot = FitToPage(Module1::gPlotWidth, Module1::gPlotHeight,
                                 QRect(freeLeft, freeTop, freeWidth, footerTop - freeTop));
    drawPlot(Module1::gWhichPlot, *g, plot.x(), plot.y(), plot.width(), plot.height());
}

void RegisterPlotPage()
{
    using namespace Printing;
    // The producer captures nothing and ignores its last two arguments, since the page is numbered
    // 1 of 1 whatever they say.
    registerPageProducer(kPlotWindow, kGraphsDocument,
                         PageProducer {[](QPainter *g, int x, int y, int width, int height, int,
                                          int) { DrawPage(g, x, y, width, height); },
                                       {}},
                         true);
}

void UnregisterPlotPage()
{
    Printing::unregisterPageProducers(Printing::kPlotWindow);
}

} // namespace PlotCore
