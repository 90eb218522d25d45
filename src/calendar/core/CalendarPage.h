#pragma once

#include "calendar/core/CalendarGrid.h"

class QPainter;

// The printed calendar page: header, the four shown months with their holidays, the course
// legend and the footer, in page units (72 to the inch).
namespace CalendarCore {

// Draws the page into (x, y, width, height); the grids are rebuilt into cells for the mode
// given by imr. today: the day whose number is blue.
void DrawPage(QPainter *g, int x, int y, int width, int height, bool imr, DayCells &cells,
              const MonthGrids &grids, const DateTime &today);

// The legend's line of course index i (plan courses) or of the equivalent course (i < 0).
QString legendLine(int number, const RegimenClass &course);

// The legend with its top-left corner at (x, y).
void DrawLegend(QPainter &g, int x, int y, bool imr);

} // namespace CalendarCore
