/*
 * Lays out the calendar as one page: header, footer, four month grids in two rows of two, the
 * holiday names under each grid and a legend of the courses. DrawPage refills the caller's cells
 * grid by grid and draws each grid straight after building it, using the margins that Module1
 * keeps for the page.
 */
#include "calendar/core/CalendarPage.h"

#include "calendar/core/CalendarDrawing.h"
#include "model/Module1.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/TreatmentDays.h"

#include <QPainter>

namespace CalendarCore {

void DrawPage(QPainter *g, int x, int y, int width, int height, bool imr, DayCells &cells,
              const MonthGrids &grids, const DateTime &today)
{
    if (!g)
        return;
    g->fillRect(x, y, width, height, Module1::gWhiteC);
    // Has to come before the margins are read, since they are globals set for this page size.
    Module1::SetPageMargins(x, y, width, height);
    const int left = Module1::gLeftMargin;
    Module1::DrawPageFooter(g, 1, 1);
    const int top
        = Module1::DrawPageHeader(g, left, Module1::gTopMargin, Module1::gRightMargin - left);
    // Taken once, so that the four grids agree on the today frame even if midnight passes while
    // drawing.
    const DateTime now = DateTime::now();
    for (int k = 0; k < 4; ++k) {
        // Grids are 225 units wide and high, so a step of 240 leaves a gap of 15; k = 3 lands at
        // left + 240, top + 240.
        const int bx = left + (k % 2) * 240;
        const int by = top + (k / 2) * 240;
        // BuildCalendar clears the flag on each call; without this line the later grids would keep
        // their old cells.
        Module1::gCalendarDirty = true;
        BuildCalendar(cells, k, grids.month[k], grids.year[k], imr, today);
        DrawCalendar(*g, cells, bx, by, 225, k, grids.month[k], grids.year[k], false, DateTime(),
                     now);
        DrawHolidays(*g, Module1::GetHolidays(grids.month[k], grids.year[k]), bx, by + 225, 225);
    }
    // A landscape page has room to the right of the grids; a portrait or square one gets the
    // legend below them.
    if (height < width)
        DrawLegend(*g, left + 480, top, imr);
    else
        DrawLegend(*g, left, top + 480, imr);
}

QString legendLine(int number, const RegimenClass &course)
{
    return QString::number(number) + QStringLiteral(". ") + course.name + QStringLiteral(", ")
        + QString::number(course.numFractions) + QStringLiteral(" fractions in ")
        + Module1::CourseDaysText(course) + QStringLiteral(" days.");
}

void DrawLegend(QPainter &g, int x, int y, bool imr)
{
    g.save();
    Printing::setPageFont(g, 10);
    const int a = Printing::ascent(g);
    const int h = Printing::lineHeight(g);
    // Puts the top of the first swatch at y + 1, as each swatch reaches one ascent up from its
    // baseline.
    int baseline = y + a + 1;
    const auto line = [&](const QColor &swatch, const QString &text) {
        g.fillRect(x + 2, baseline - a, a, a, swatch);
        g.setPen(QPen(Module1::gBlackC, 0));
        g.setBrush(Qt::NoBrush);
        g.drawRect(x + 2, baseline - a, a, a);
        g.drawText(x + 18, baseline, text);
        baseline += h;
    };
    if (imr) {
        // Numbers follow the course's place in the plan, so with course 2 excluded the lines read
        // 1 and 3.
        for (int i = 0; i < 8; ++i)
            if (Module1::gCourse[i].include)
                line(Module1::gCourseColor[i], legendLine(i + 1, Module1::gCourse[i]));
    } else {
        line(Module1::gWhiteC, legendLine(1, Module1::gAlt));
    }
    g.restore();
}

} // namespace CalendarCore
