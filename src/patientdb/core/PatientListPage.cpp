#include "patientdb/core/PatientListPage.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"
#include "printing/core/PageProducers.h"

#include <QImage>
#include <QPainter>
#include <optional>

namespace PatientListPage {

namespace {

using PatientList::Table;

constexpr int kFontPoints = 9;
// The footer's page text is measured at its widest, so a longer page number never pushes the
// footer into the table.
constexpr int kWidestPageNumber = 99999;

// Where the table goes on a page at (0, 0), and which rows each page holds. Counting and
// drawing both come from here, so they always agree.
struct Layout
{
    int left = 0, top = 0, limit = 0; // grid left, top margin, lowest y above the footer
    int columns = 0, columnWidth = 0, ascent = 0;
    QList<int> heights; // [0] the heading row, [i + 1] row i
    QList<int> pageStarts; // first row of each page; an empty table has one page
};

// The row heights of the last table measured: printing a long list asks for every page.
struct MeasuredTable
{
    Table table;
    int columnWidth = 0;
    QString family;
    QList<int> heights;
};
std::optional<MeasuredTable> &lastMeasured()
{
    static std::optional<MeasuredTable> measured;
    return measured;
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

QList<int> rowHeights(const QPainter &m, const Table &table, int width)
{
    const QString family = m.font().family();
    std::optional<MeasuredTable> &cache = lastMeasured();
    if (cache && cache->columnWidth == width && cache->family == family && cache->table == table)
        return cache->heights;

    const int line = Printing::lineHeight(m);
    const int wrap = textWidth(width);
    const int columns = int(table.headings.size());
    QList<int> heights;
    heights.reserve(table.rows.size() + 1);
    int h = 0;
    for (int j = 0; j < columns; ++j)
        h = qMax(h, cellHeight(m, table.headings[j], wrap, line));
    heights.append(h);
    for (const PatientList::Row &row : table.rows) {
        h = 0;
        for (int j = 0; j < columns; ++j)
            h = qMax(h, cellHeight(m, row.value(j).text, wrap, line));
        heights.append(h);
    }
    cache = MeasuredTable {table, width, family, heights};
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

    Printing::setPageFont(m, kFontPoints);
    out.ascent = Printing::ascent(m);
    out.heights = rowHeights(m, table, out.columnWidth);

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
    const int a = layout.ascent;
    const int L = x + layout.left;
    const int R = L + n * w;
    const QPen rule(Module1::gBlackC, 0);
    Printing::setPageFont(*g, kFontPoints);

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
    int b = top + a;
    const int bottom = y + layout.limit;
    auto drawRow = [&](int i) { // -1: the headings
        // A row taller than a whole page is cut at the footer.
        const int rowHeight = qMin(layout.heights[i + 1], qMax(0, bottom - (b - a) - 1));
        g->save();
        g->setClipRect(QRect(L, b - a, R - L, rowHeight + 1), Qt::IntersectClip);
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
            g->fillRect(QRect(c + 1, b - a, w, rowHeight), Module1::gWhiteC);
            g->setPen(colour);
            Printing::drawString(*g, text, c + 1, b, textWidth(w));
            c += w;
        }
        g->restore();
        const int yB = b - a + rowHeight + 1;
        g->setPen(rule);
        g->drawLine(L, yB, R, yB);
        for (int k = 0; k <= n; ++k)
            g->drawLine(L + k * w, b - a, L + k * w, yB);
        b += rowHeight + 2;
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
