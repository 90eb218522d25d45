#pragma once

#include "calendar/core/CalendarGrid.h"

#include <QByteArray>
#include <QFont>
#include <QString>

class QPainter;

// Drawing of one month grid from its cells, on the screen or a printed page (one unit per
// pixel or per point: nothing is scaled).
namespace CalendarCore {

// The calendar font (Module1::GetCalendarFont, "System" being the application's font) at a
// size in units.
QFont calendarFont(int size, bool bold = false);

// The grid's title: the month name of the rules in force, a blank and the year.
QString monthTitle(qint32 month, qint32 year);

// Draws grid k from cells 42k .. 42k + 37 at (x, y); width only centres the title. The day
// clickedDay is framed when showClicked; now decides the today frame.
void DrawCalendar(QPainter &g, const DayCells &cells, int x, int y, int width, int k, qint32 month,
                  qint32 year, bool showClicked, const DateTime &clickedDay, const DateTime &now);

// Everything DrawCalendar draws for grid k with these arguments, as one value: equal keys
// paint equal pixels, so a grid whose key stayed the same need not be repainted.
QByteArray drawnGridKey(const DayCells &cells, int width, int k, qint32 month, qint32 year,
                        bool showClicked, const DateTime &clickedDay, const DateTime &now);

// Fills one cell's rectangle by its colour count (the split, banded and quartered fills).
void fillCell(QPainter &g, const CalendarDayClass &cell, int cx, int cy);

// A month's holiday names at size 10, first baseline at y + ascent, wrapped to width.
void DrawHolidays(QPainter &g, const QString &text, int x, int y, int width);

} // namespace CalendarCore
