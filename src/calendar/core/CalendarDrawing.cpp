/*
 * Paints a month grid from prepared day cells, records what such a painting shows, and puts the
 * same month into words. DrawCalendar paints, while drawnGrid stores the inputs that affect the
 * picture and drawsAs later tells whether painting again would give the same result. The painting
 * and the record have to change together: whatever DrawCalendar or fillCell newly depends on must
 * also enter GridStyle or DrawnGrid::Cell, or a stale picture would count as current. Grids are
 * numbered 0 to 3 and share one cell array, in which grid k starts at k * kCellsPerGrid.
 */
#include "calendar/core/CalendarDrawing.h"

#include "model/Module1.h"
#include "scheduling/HolidayRules.h"
#include "scheduling/PlanCalendar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace CalendarCore {

namespace {

// Rounds to the nearest whole pixel, with halves away from zero: 10.5 gives 11.
int rounded(double v)
{
    return int(std::lround(v));
}

// Frames a rectangle of w x h pixels whose outline lies on its first and last pixel rows.
void frame(QPainter &g, int x, int y, int w, int h, const QColor &colour)
{
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide however the painter is scaled.
    g.setPen(QPen(colour, 0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(x, y, w - 1, h - 1);
}

void line(QPainter &g, int x1, int y1, int x2, int y2, const QColor &colour)
{
    g.setPen(QPen(colour, 0));
    g.drawLine(x1, y1, x2, y2);
}

// y is the baseline of the text, not its top, which is why callers add the font's ascent.
void drawText(QPainter &g, int x, int y, const QString &text, const QColor &colour)
{
    g.setPen(colour);
    g.drawText(x, y, text);
}

} // namespace

QFont calendarFont(int size, bool bold)
{
    const QString name = Module1::GetCalendarFont();
    QFont font = QGuiApplication::font();
    // "System" is no family name here but stands for the application's own font, which is then
    // kept.
    if (name != QLatin1String("System"))
        font.setFamily(name);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(qMax(1, size));
    font.setBold(bold);
    font.setItalic(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString monthTitle(qint32 month, qint32 year)
{
    // monthName is read from index 1, January; a month outside 1..12 gives a title such as "?
    // 2025" instead of a bad index.
    const QString name
        = (month >= 1 && month <= 12) ? Module1::gHolidays.monthName[month] : QStringLiteral("?");
    return name + QLatin1Char(' ') + QString::number(year);
}

// Divides a cell among its colours: whole for one, two triangles, three bands, four quarters, then
// bands for 5 to 16. With no colour the background fills it, and above 16 nothing is painted.
// drawnCell repeats these limits and must follow any change here.
void fillCell(QPainter &g, const CalendarDayClass &cell, int cx, int cy)
{
    const int w = cell.width, h = cell.height, n = cell.cColorCount;
    const auto slot = [&cell](int j) { return cell.cColor[std::clamp(j, 0, 8)]; };
    g.setPen(Qt::NoPen);
    if (n == 0) {
        g.fillRect(cx, cy, w, h, cell.bColor);
    } else if (n == 1) {
        g.fillRect(cx, cy, w, h, slot(0));
    } else if (n == 2) {
        g.setBrush(slot(0));
        // Both triangles are painted before the dividing line, because line() sets a pen and the
        // second triangle would then get an outline.
        g.drawPolygon(QPolygon({QPoint(cx, cy), QPoint(cx + w, cy), QPoint(cx, cy + h)}));
        g.setBrush(slot(1));
        g.drawPolygon(QPolygon({QPoint(cx + w, cy), QPoint(cx + w, cy + h), QPoint(cx, cy + h)}));
        line(g, cx, cy + h, cx + w, cy, Module1::gLightGrayC);
    } else if (n == 3) {
        // Each band starts from the unrounded height, so rounding errors do not add up. For h =
        // 31, b is 10.67 and the bands start at 0, 11 and 21, each 11 high.
        const double b = (h + 1) / 3.0;
        for (int j = 0; j < 3; ++j)
            g.fillRect(cx, rounded(cy + b * j), w, rounded(b), slot(j));
        for (int j = 1; j < 3; ++j)
            line(g, cx, rounded(cy + b * j), cx + w, rounded(cy + b * j), Module1::gLightGrayC);
    } else if (n == 4) {
        // Halves are cut to whole pixels: a width of 31 gives two of 15, leaving the last column
        // unfilled. The cell's frame, drawn afterwards by DrawCalendar, covers that column, and
        // the last row likewise.
        const int hw = int(w * 0.5);
        const double hh = h * 0.5;
        const int hq = int(hh);
        const int mid = int(cy + hh);
        g.fillRect(cx, cy, hw, hq, slot(0));
        g.fillRect(cx + hw, cy, hw, hq, slot(1));
        g.fillRect(cx, mid, hw, hq, slot(2));
        g.fillRect(cx + hw, mid, hw, hq, slot(3));
        line(g, cx + hw, cy, cx + hw, cy + h, Module1::gLightGrayC);
        line(g, cx, mid, cx + w, mid, Module1::gLightGrayC);
    } else if (n >= 5 && n <= 16) {
        // At least one pixel per band, even when there are more colours than rows.
        const double b = std::max(1.0, (h + 1) / double(n));
        // A cell holds nine colour slots; a count beyond them repeats the last.
        for (int j = 0; j < n; ++j)
            g.fillRect(cx, rounded(cy + b * j), w, rounded(b), slot(j));
    }
    g.setBrush(Qt::NoBrush);
}

void DrawCalendar(QPainter &g, const DayCells &cells, int x, int y, int width, int k, qint32 month,
                  qint32 year, bool showClicked, const DateTime &clickedDay, const DateTime &now)
{
    if (k < 0 || k > 3)
        return;
    g.save();
    const int size = Module1::GetCalendarLabelSize();
    g.setFont(calendarFont(size));
    const QFontMetrics fm(g.font());
    const int th = fm.height();
    const int asc = fm.ascent();

    const QString title = monthTitle(month, year);
    const int tw = fm.horizontalAdvance(title);
    drawText(g, int(x + int(width * 0.5) - tw * 0.5), y + asc + 1, title, Module1::gBlackC);
    for (int i = 0; i < 7; ++i) {
        const QString letter = Module1::gWeekDays.value(i);
        // The height is ascent plus descent, so the letters' line ends at y + 31 for any font
        // size. Column i is centred on x + 32 * i + 16, for example x + 112 for the fourth letter.
        drawText(g, int(x + 32 * i + 16 - fm.horizontalAdvance(letter) * 0.5), y + asc - th + 31,
                 letter, Module1::gBlackC);
    }

    for (int i = 0; i < kUsedCellsPerGrid; ++i) {
        const CalendarDayClass &cell = cells[k * kCellsPerGrid + i];
        if (!cell.enabled)
            continue;
        const int cx = x + cell.X, cy = y + cell.Y, w = cell.width, h = cell.height;
        fillCell(g, cell, cx, cy);
        // Today is matched by calendar date, whatever the time in now.
        if (cell.d.year() == now.year() && cell.d.month() == now.month()
            && cell.d.day() == now.day())
            frame(g, cx + 1, cy + 1, w - 2, h - 2, Module1::gBrightBlueC);
        // Uses the same rectangle as today's frame and comes later, so a clicked today shows the
        // clicked colour.
        if (showClicked && cell.d.TotalSeconds() == clickedDay.TotalSeconds())
            frame(g, cx + 1, cy + 1, w - 2, h - 2, Module1::gDarkRedC);
        if (cell.userHoliday) {
            line(g, cx, cy, cx + w - 1, cy + h - 1, Module1::gDarkRedC);
            line(g, cx + w - 1, cy, cx, cy + h - 1, Module1::gDarkRedC);
        }
        frame(g, cx, cy, w, h, cell.fColor);

        // The holiday kind overrides the cell's own text colour; a plain work day keeps it and
        // stays unbolded.
        QColor colour = cell.tColor;
        bool bold = false;
        switch (cell.holiday) {
        case kClosedHoliday:
        case kClosedOffDay:
            colour = Module1::gRedC;
            bold = true;
            break;
        case kOpenHoliday:
        case kOpenOffDay:
            colour = Module1::gDarkRedC;
            bold = true;
            break;
        case kOffDay:
            colour = Module1::gDarkGrayC;
            bold = true;
            break;
        default:
            break;
        }
        g.setFont(calendarFont(size, bold));
        drawText(g, cx + 2, cy + asc + 2, QString::number(cell.d.day()), colour);
        if (bold)
            g.setFont(calendarFont(size));
    }
    g.restore();
}

// Gathers the fonts, names and colours that DrawCalendar and fillCell read from Module1, so that a
// changed setting makes drawsAs return false.
GridStyle gridStyle()
{
    GridStyle style;
    const int size = Module1::GetCalendarLabelSize();
    style.font = calendarFont(size);
    style.boldFont = calendarFont(size, true);
    style.monthNames = Module1::gHolidays.monthName;
    style.weekDays = Module1::gWeekDays;
    style.colours = {Module1::gBlackC,   Module1::gLightGrayC, Module1::gBrightBlueC,
                     Module1::gDarkRedC, Module1::gRedC,       Module1::gDarkGrayC};
    return style;
}

bool DrawnGrid::Cell::operator==(const Cell &o) const
{
    if (enabled != o.enabled)
        return false;
    // Disabled cells are not painted, so two of them are equal whatever their other fields hold.
    if (!enabled)
        return true;
    if (day != o.day || x != o.x || y != o.y || width != o.width || height != o.height
        || colourCount != o.colourCount || usedColours != o.usedColours || holiday != o.holiday
        || userHoliday != o.userHoliday || today != o.today || clicked != o.clicked)
        return false;
    if (frame != o.frame || text != o.text || background != o.background)
        return false;
    // Only colours that reach the screen are compared, so leftovers in unused slots cause no
    // repaint. The count is compared above as well, because 10 and 12 colours both use nine slots
    // but give bands of different height.
    for (int j = 0; j < usedColours; ++j)
        if (colours[j] != o.colours[j])
            return false;
    return true;
}

DrawnGrid::Cell drawnCell(const CalendarDayClass &cell, bool showClicked,
                          const DateTime &clickedDay, const QDate &today)
{
    DrawnGrid::Cell out;
    out.enabled = cell.enabled;
    if (!cell.enabled)
        return out;
    out.day = cell.d.TotalSeconds();
    out.x = cell.X;
    out.y = cell.Y;
    out.width = cell.width;
    out.height = cell.height;
    out.holiday = cell.holiday;
    out.userHoliday = cell.userHoliday;
    out.today = cell.d.date() == today;
    out.clicked = showClicked && cell.d.TotalSeconds() == clickedDay.TotalSeconds();
    out.frame = cell.fColor;
    out.text = cell.tColor;
    const int n = cell.cColorCount;
    out.colourCount = n;
    // The background shows only in a cell without colours; otherwise it keeps its default and
    // cannot make two cells differ.
    if (n == 0)
        out.background = cell.bColor;
    // Follows fillCell: 3 colours use 3 slots, 12 use 9 because the last repeats, and 20 use none
    // because nothing is painted.
    out.usedColours = n < 1 ? 0 : n <= 4 ? n : n <= 16 ? std::min(n, 9) : 0;
    for (int j = 0; j < out.usedColours; ++j)
        out.colours[j] = cell.cColor[j];
    return out;
}

// Records no origin, so the result stands for a grid painted at an unchanged position. An invalid
// k gives a record with valid unset.
DrawnGrid drawnGrid(const DayCells &cells, const GridStyle &style, int width, int k, qint32 month,
                    qint32 year, bool showClicked, const DateTime &clickedDay, const DateTime &now)
{
    DrawnGrid drawn;
    if (k < 0 || k > 3)
        return drawn;
    drawn.valid = true;
    drawn.style = style;
    drawn.width = width;
    drawn.month = month;
    drawn.year = year;
    const QDate today = now.date();
    for (int i = 0; i < kUsedCellsPerGrid; ++i)
        drawn.cells[i] = drawnCell(cells[k * kCellsPerGrid + i], showClicked, clickedDay, today);
    return drawn;
}

bool drawsAs(const DrawnGrid &drawn, const DayCells &cells, const GridStyle &style, int width,
             int k, qint32 month, qint32 year, bool showClicked, const DateTime &clickedDay,
             const DateTime &now)
{
    // No such grid paints nothing, which matches only a record that is itself invalid.
    if (k < 0 || k > 3)
        return !drawn.valid;
    if (!drawn.valid || drawn.width != width || drawn.style != style || drawn.month != month
        || drawn.year != year)
        return false;
    // Only the date of now counts: a record holds through the day and fails after midnight if the
    // mark for today moves in this grid.
    const QDate today = now.date();
    for (int i = 0; i < kUsedCellsPerGrid; ++i)
        if (!(drawnCell(cells[k * kCellsPerGrid + i], showClicked, clickedDay, today)
              == drawn.cells[i]))
            return false;
    return true;
}

void DrawHolidays(QPainter &g, const QString &text, int x, int y, int width)
{
    if (text.isEmpty())
        return;
    g.save();
    const QFont font = calendarFont(10);
    g.setFont(font);
    g.setPen(Module1::gBlackC);
    QTextLayout layout(text, font, g.device());
    layout.beginLayout();
    const QFontMetrics fm(font);
    qreal baseline = y + fm.ascent();
    // createLine returns an invalid line once the text is used up; the limit of 100 bounds the
    // loop in any case.
    for (int lines = 0; lines < 100; ++lines) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(qMax(1, width));
        // A line's position is its top edge, so the ascent is taken off again: line n starts at y
        // + n * fm.height().
        l.setPosition(QPointF(x, baseline - fm.ascent()));
        baseline += fm.height();
    }
    layout.endLayout();
    layout.draw(&g, QPointF(0, 0));
    g.restore();
}

QString gridDescription(const GridInputs &in, const DayCells &cells, int k)
{
    if (k < 0 || k >= 4)
        return {};
    const qint32 month = in.month[size_t(k)], year = in.year[size_t(k)];
    // The title has to stay the first line, since UpdateGridDescriptions cuts it off as the grid's
    // name.
    QStringList lines {monthTitle(month, year)};
    const auto dayList = [](const QList<int> &days) {
        QStringList out;
        for (int d : days)
            out << QString::number(d);
        return out.join(QStringLiteral(", "));
    };
    for (size_t i = 0; i < in.courses.size(); ++i) {
        QList<int> days;
        for (double seconds : in.courses[i].days) {
            const DateTime d = DateTime::fromTotalSeconds(seconds);
            // Two fractions on one day give one number, and days of other months are dropped. Days
            // 5, 3 and 3 of this month become "3, 5" after the sort.
            if (d.month() == month && d.year() == year && !days.contains(d.day()))
                days << d.day();
        }
        if (days.isEmpty())
            continue;
        std::sort(days.begin(), days.end());
        // The number is the course's place in the list, so it stays right when an earlier course
        // has no days this month and is left out.
        const QString head = in.imr ? QStringLiteral("Course %1: ").arg(i + 1)
                                    : QStringLiteral("Treatment days: ");
        lines << head + dayList(days);
    }
    QList<int> holidays, skipped;
    for (int i = 0; i < kUsedCellsPerGrid; ++i) {
        const CalendarDayClass &cell = cells[size_t(k * kCellsPerGrid + i)];
        if (!cell.enabled)
            continue;
        // Plain off days are not listed, but closed and open off days are. A day that is also
        // skipped by the user appears in both lists.
        if (cell.holiday != kWorkDay && cell.holiday != kOffDay)
            holidays << cell.d.day();
        if (cell.userHoliday)
            skipped << cell.d.day();
    }
    if (!holidays.isEmpty())
        lines << QStringLiteral("Holidays: ") + dayList(holidays);
    if (!skipped.isEmpty())
        lines << QStringLiteral("Skipped days: ") + dayList(skipped);
    return lines.join(QLatin1Char('\n'));
}

} // namespace CalendarCore
