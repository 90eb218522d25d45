#include "patientdb/core/PatientListPage.h"

#include "model/DateTime.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"
#include "printing/core/PageProducers.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace PatientListPage {

namespace {

using PatientList::Table;

constexpr int kFontPoints = 9;
// The smallest size the captions are set in to keep their words whole.
constexpr int kSmallestCaptionPoints = 5;
// The footer's page text is measured at its widest, so a longer page number never pushes the
// footer into the table.
constexpr int kWidestPageNumber = 99999;

// Where the table goes on a page at (0, 0), and which rows each page holds. Counting and
// drawing both come from here, so they always agree.
struct Layout
{
    int left = 0, top = 0, limit = 0; // grid left, top margin, lowest y above the footer
    int columns = 0, columnWidth = 0, ascent = 0;
    int captionPoints = kFontPoints, captionAscent = 0; // the heading row's font
    QList<int> heights; // [0] the heading row, [i + 1] row i
    QList<int> pageStarts; // first row of each page; an empty table has one page
};

// The row heights of the last table measured, with what they were measured for: printing a
// long list asks for every page. Dropped with the other caches.
struct MeasuredTable
{
    Table table;
    int columnWidth = 0;
    QString family;
    int captionPoints = 0;
    QList<int> heights;
};
std::optional<MeasuredTable> &lastMeasured()
{
    static KeptCaches::Cache<std::optional<MeasuredTable>> measured("patient list row heights");
    return measured.contents();
}

// Text wraps one unit inside both rules of its column, so the next cell's white box never
// covers its last letters.
int textWidth(int columnWidth)
{
    return qMax(1, columnWidth - 2);
}

int cellHeight(const QPainter &m, const QString &text, int width, int lineHeight)
{
    // One line for a text that fits with room to spare; the wrapping layout for the rest.
    const bool oneParagraph
        = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    if (oneParagraph && Printing::stringWidth(m, text) + 2 < width)
        return lineHeight;
    return Printing::stringHeight(m, text, width);
}

// The size of the captions in columns `width` wide: the table's, or the largest smaller one at
// which every word of every caption fits its column, so that none breaks inside a word
// ("Patien t"). The table's columns stay equal; below the smallest size a word still breaks.
int captionPoints(const QPainter &m, const QStringList &headings, int width)
{
    const int wrap = textWidth(width);
    int points = kFontPoints;
    for (; points > kSmallestCaptionPoints; --points) {
        const QFont font = Printing::pageFont(points);
        // A word and the 1 unit after it within the column's text width.
        const auto fits = [&](const QString &heading) {
            return Printing::wordsFit(font, m.device(), heading, wrap - 1);
        };
        if (std::all_of(headings.cbegin(), headings.cend(), fits))
            break;
    }
    return points;
}

// The row heights, the heading row's in the caption size, the others in the painter's font.
QList<int> rowHeights(QPainter &m, const Table &table, int width, int captionSize)
{
    const QString family = m.font().family();
    std::optional<MeasuredTable> &cache = lastMeasured();
    if (cache && cache->columnWidth == width && cache->family == family
        && cache->captionPoints == captionSize && cache->table == table)
        return cache->heights;

    const int line = Printing::lineHeight(m);
    const int wrap = textWidth(width);
    const int columns = int(table.headings.size());
    QList<int> heights;
    heights.reserve(table.rows.size() + 1);
    int h = 0;
    m.save();
    Printing::setPageFont(m, captionSize);
    const int captionLine = Printing::lineHeight(m);
    for (int j = 0; j < columns; ++j)
        h = qMax(h, cellHeight(m, table.headings[j], wrap, captionLine));
    m.restore();
    heights.append(h);
    for (const PatientList::Row &row : table.rows) {
        h = 0;
        for (int j = 0; j < columns; ++j)
            h = qMax(h, cellHeight(m, row.value(j).text, wrap, line));
        heights.append(h);
    }
    cache = MeasuredTable {table, width, family, captionSize, heights};
    return heights;
}

Layout layOut(const Table &table, int width, int height)
{
    Layout out;
    // Measured on a picture of the page's own units, whatever device the page goes to.
    QImage picture(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(72 / 0.0254);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    QPainter m(&picture);

    Module1::SetPageMargins(0, 0, width, height);
    out.left = Module1::gLeftMargin;
    out.top = Module1::gTopMargin;
    out.limit = Module1::DrawPageFooter(&m, kWidestPageNumber, kWidestPageNumber);
    out.columns = int(table.headings.size());
    if (out.columns > 0)
        out.columnWidth = Printing::toCoordinate(
            double(Module1::gRightMargin - Module1::gLeftMargin) / out.columns);

    out.captionPoints = captionPoints(m, table.headings, out.columnWidth);
    Printing::setPageFont(m, out.captionPoints);
    out.captionAscent = Printing::ascent(m);
    Printing::setPageFont(m, kFontPoints);
    out.ascent = Printing::ascent(m);
    out.heights = rowHeights(m, table, out.columnWidth, out.captionPoints);

    // A row's cells start at its top and its bottom rule lies at top + height + 1; the next
    // row starts 2 below its height. A row that fits no page alone still gets one.
    const int firstRowTop = out.top + out.heights[0] + 2;
    int rowTop = firstRowTop;
    out.pageStarts.append(0);
    for (int i = 0; i < int(table.rows.size()); ++i) {
        const int h = out.heights[i + 1];
        if (rowTop + h + 1 > out.limit && out.pageStarts.last() != i) {
            out.pageStarts.append(i);
            rowTop = firstRowTop;
        }
        rowTop += h + 2;
    }
    return out;
}

} // namespace

int CountPages(const Table &table, int width, int height)
{
    return int(layOut(table, width, height).pageStarts.size());
}

void DrawPage(QPainter *g, int x, int y, int width, int height, int page, int pages,
              const Table &table, const QDate &today)
{
    if (!g)
        return;
    const Layout layout = layOut(table, width, height);

    g->save();
    g->fillRect(QRect(x, y, width, height), Module1::gWhiteC);
    Module1::SetPageMargins(x, y, width, height);
    Module1::DrawPageFooter(g, page, pages);

    const int n = layout.columns;
    const int w = layout.columnWidth;
    const int L = x + layout.left;
    const int R = L + n * w;
    const QPen rule(Module1::gBlackC, 0);

    int first = 0, end = 0; // the rows of this page, none for a page past the last
    const qsizetype pageIndex = page - 1;
    if (pageIndex >= 0 && pageIndex < layout.pageStarts.size()) {
        first = layout.pageStarts[pageIndex];
        end = pageIndex + 1 < layout.pageStarts.size() ? layout.pageStarts[pageIndex + 1]
                                                       : int(table.rows.size());
    }

    const int top = y + layout.top;
    g->setPen(rule);
    g->drawLine(L, top - 1, R, top - 1);
    int rowTop = top;
    const int bottom = y + layout.limit;
    auto drawRow = [&](int i) { // -1: the headings
        Printing::setPageFont(*g, i < 0 ? layout.captionPoints : kFontPoints);
        const int b = rowTop + (i < 0 ? layout.captionAscent : layout.ascent);
        // A row taller than a whole page is cut at the footer.
        const int rowHeight = qMin(layout.heights[i + 1], qMax(0, bottom - rowTop - 1));
        g->save();
        g->setClipRect(QRect(L, rowTop, R - L, rowHeight + 1), Qt::IntersectClip);
        int c = L;
        for (int j = 0; j < n; ++j) {
            QColor colour = i >= 0 && i % 2 == 0 ? Module1::gDarkBlueC : Module1::gBlackC;
            QString text;
            if (i < 0) {
                text = table.headings[j];
            } else {
                const PatientList::Cell cell = table.rows[i].value(j);
                text = cell.text;
                if (j >= 3) {
                    const int days = PatientList::DaysAhead(cell.tag, today);
                    if (days >= 0)
                        colour = Module1::gDayColor[days];
                }
            }
            // The white box hides whatever lies beneath the cell.
            g->fillRect(QRect(c + 1, rowTop, w, rowHeight), Module1::gWhiteC);
            g->setPen(colour);
            Printing::drawString(*g, text, c + 1, b, textWidth(w));
            c += w;
        }
        g->restore();
        const int yB = rowTop + rowHeight + 1;
        g->setPen(rule);
        g->drawLine(L, yB, R, yB);
        for (int k = 0; k <= n; ++k)
            g->drawLine(L + k * w, rowTop, L + k * w, yB);
        rowTop += rowHeight + 2;
    };
    if (n > 0) {
        drawRow(-1);
        for (int i = first; i < end; ++i)
            drawRow(i);
    }
    g->restore();
}

void registerPage(const std::function<Table()> &snapshot)
{
    using namespace Printing;
    PageProducer producer;
    producer.drawPage
        = [snapshot](QPainter *g, int x, int y, int width, int height, int page, int pages) {
              DrawPage(g, x, y, width, height, page, pages, snapshot ? snapshot() : Table(),
                       DateTime::now().date());
          };
    producer.countPages = [snapshot]() -> qint32 {
        const QSize size = pageSize();
        return CountPages(snapshot ? snapshot() : Table(), size.width(), size.height());
    };
    registerPageProducer(kPatientDatabaseWindow, kPatientDatabaseDocument, producer, true);
}

void unregisterPage()
{
    Printing::unregisterPageProducers(Printing::kPatientDatabaseWindow);
}

} // namespace PatientListPage
