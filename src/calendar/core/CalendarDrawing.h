#pragma once

#include "calendar/core/CalendarGrid.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <array>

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

// What every grid draws alike: its fonts, month names, weekday letters and fixed colours.
struct GridStyle
{
    QFont font, boldFont;
    std::array<QString, 14> monthNames;
    QList<QString> weekDays;
    std::array<QColor, 6> colours;
    bool operator==(const GridStyle &) const = default;
};
GridStyle gridStyle();

// Everything DrawCalendar draws for one grid, as values: equal values paint equal pixels, so
// a grid whose drawing stayed the same need not be repainted.
struct DrawnGrid
{
    // What is drawn of a cell: nothing of a disabled one, the background only without course
    // colours, and only the colour slots that fillCell reads.
    struct Cell
    {
        bool enabled = false;
        double day = 0;
        qint32 x = 0, y = 0, width = 0, height = 0, colourCount = 0, usedColours = 0, holiday = 0;
        bool userHoliday = false, today = false, clicked = false;
        QColor frame, background, text;
        std::array<QColor, 9> colours;
        bool operator==(const Cell &other) const;
    };
    bool valid = false; // false: never drawn
    GridStyle style;
    int width = 0;
    qint32 month = 0, year = 0; // the title
    std::array<Cell, kUsedCellsPerGrid> cells;
    bool operator==(const DrawnGrid &) const = default;
};
// What DrawCalendar draws of the cell: its today frame by today, its clicked frame by
// clickedDay while showClicked.
DrawnGrid::Cell drawnCell(const CalendarDayClass &cell, bool showClicked,
                          const DateTime &clickedDay, const QDate &today);
// What DrawCalendar draws for grid k with these arguments and the style in force.
DrawnGrid drawnGrid(const DayCells &cells, const GridStyle &style, int width, int k, qint32 month,
                    qint32 year, bool showClicked, const DateTime &clickedDay, const DateTime &now);
// Whether DrawCalendar would draw grid k as drawn with these arguments (drawnGrid's value,
// compared without building it).
bool drawsAs(const DrawnGrid &drawn, const DayCells &cells, const GridStyle &style, int width,
             int k, qint32 month, qint32 year, bool showClicked, const DateTime &clickedDay,
             const DateTime &now);

// Fills one cell's rectangle by its colour count (the split, banded and quartered fills).
void fillCell(QPainter &g, const CalendarDayClass &cell, int cx, int cy);

// What grid k shows, for screen readers: its title, then a line for each shown course with
// its treatment days in the month ("Course 2: 3, 4, 5"; "Treatment days: ..." for the
// equivalent course), the month's holidays and the plan's skip days. in and cells as the
// grids were built from and with.
QString gridDescription(const GridInputs &in, const DayCells &cells, int k);

// A month's holiday names at size 10, first baseline at y + ascent, wrapped to width.
void DrawHolidays(QPainter &g, const QString &text, int x, int y, int width);

} // namespace CalendarCore
