#include "printing/core/PageGraphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace Printing {

namespace {

QFontMetrics metrics(const QPainter &g)
{
    return g.device() ? QFontMetrics(g.font(), g.device()) : QFontMetrics(g.font());
}

// The lines of text wrapped to wrapWidth, each given by its start and length.
struct Line
{
    qsizetype start;
    qsizetype length;
};

// The lines of one paragraph wrapped to a width, by the font and the device's resolution.
struct WrapKey
{
    QFont font;
    int devType;
    int dpiX;
    int dpiY;
    int width;
    QString paragraph;

    bool operator==(const WrapKey &o) const
    {
        return devType == o.devType && dpiX == o.dpiX && dpiY == o.dpiY && width == o.width
            && paragraph == o.paragraph && font == o.font;
    }
};

size_t qHash(const WrapKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.paragraph, k.width, k.font, k.dpiX, k.dpiY, k.devType);
}

// Laying a paragraph out is most of the cost of a page's texts, and a page drawn again after
// an edit wraps mostly the same paragraphs: their lines are kept.
QList<Line> wrapParagraph(const QPainter &g, const QString &paragraph, int wrapWidth)
{
    constexpr qsizetype kKeptParagraphs = 4096;
    static QHash<WrapKey, QList<Line>> kept;
    const QPaintDevice *device = g.device();
    WrapKey key {g.font(),
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 wrapWidth,
                 paragraph};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();

    QList<Line> lines;
    QTextLayout layout(paragraph, g.font(), g.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line takes at least one character, so the loop ends.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        if (line.textLength() <= 0)
            break;
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (kept.size() >= kKeptParagraphs)
        kept.clear();
    kept.insert(std::move(key), lines);
    return lines;
}

// One line of text laid out for the painter's font and device, as drawText lays it out.
struct LineKey
{
    QFont font;
    int devType;
    int dpiX;
    int dpiY;
    Qt::LayoutDirection direction;
    QString text;

    bool operator==(const LineKey &o) const
    {
        return devType == o.devType && dpiX == o.dpiX && dpiY == o.dpiY && direction == o.direction
            && text == o.text && font == o.font;
    }
};

size_t qHash(const LineKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.dpiX, k.dpiY, k.devType, int(k.direction));
}

// Shaping a line is most of the cost of drawing a short text, and a page drawn again draws
// mostly the same texts: their layouts are kept.
const QTextLayout &laidOutLine(const QPainter &g, const QString &text)
{
    constexpr qsizetype kKeptLines = 2048;
    static QHash<LineKey, std::shared_ptr<QTextLayout>> kept;
    const QPaintDevice *device = g.device();
    LineKey key {g.font(),
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 g.layoutDirection(),
                 text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found.value();
    auto layout = std::make_shared<QTextLayout>(text, g.font(), g.device());
    layout->setCacheEnabled(true); // else the shaped glyphs go after each drawing
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(g.layoutDirection());
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setNumColumns(int(qMin<qsizetype>(text.size(), std::numeric_limits<int>::max())));
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (kept.size() >= kKeptLines)
        kept.clear();
    return *kept.insert(std::move(key), std::move(layout)).value();
}

QList<Line> wrapLines(const QPainter &g, const QString &text, int wrapWidth)
{
    QList<Line> lines;
    qsizetype start = 0;
    // Paragraphs end at CR, LF or CRLF; each is laid out on its own.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n')
               && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QString paragraph = text.mid(start, end - start);
        if (wrapWidth <= 0 || paragraph.isEmpty()) {
            lines.append({start, end - start});
        } else {
            for (const Line &line : wrapParagraph(g, paragraph, wrapWidth))
                lines.append({start + line.start, line.length});
        }
        if (end >= text.size())
            break;
        start = end + 1;
        if (text.at(end) == QLatin1Char('\r') && start < text.size()
            && text.at(start) == QLatin1Char('\n'))
            ++start;
    }
    return lines;
}

} // namespace

int toCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= kMaxCoordinate)
        return kMaxCoordinate;
    if (value <= -kMaxCoordinate)
        return -kMaxCoordinate;
    return int(value);
}

QFont pageFont(int points, bool bold, bool italic)
{
    QFont font(QGuiApplication::font().family());
    font.setPixelSize(qBound(1, points, 1000));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void setPageFont(QPainter &g, int points, bool bold, bool italic)
{
    g.setFont(pageFont(points, bold, italic));
}

int lineHeight(const QPainter &g)
{
    return metrics(g).height();
}

int ascent(const QPainter &g)
{
    return metrics(g).ascent();
}

double textAdvance(const QFont &font, const QPaintDevice *device, const QString &text)
{
    constexpr qsizetype kKeptWidths = 4096;
    static QHash<LineKey, double> kept;
    LineKey key {font,
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 Qt::LeftToRight,
                 text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();
    const double advance
        = (device ? QFontMetricsF(font, device) : QFontMetricsF(font)).horizontalAdvance(text);
    if (kept.size() >= kKeptWidths)
        kept.clear();
    kept.insert(std::move(key), advance);
    return advance;
}

int stringWidth(const QPainter &g, const QString &text)
{
    return toCoordinate(textAdvance(g.font(), g.device(), text));
}

int stringHeight(const QPainter &g, const QString &text, int wrapWidth)
{
    const qsizetype count = wrapLines(g, text, wrapWidth).size();
    return toCoordinate(double(qMax<qsizetype>(1, count)) * lineHeight(g));
}

void drawLine(QPainter &g, const QString &text, QPoint at)
{
    // Printers and PDF files get the text as drawText gives it; a picture the kept layout.
    if (!g.paintEngine() || g.paintEngine()->type() != QPaintEngine::Raster) {
        g.drawText(at, text);
        return;
    }
    if (text.isEmpty() || g.pen().style() == Qt::NoPen)
        return;
    const QTextLayout &layout = laidOutLine(g, text);
    if (layout.lineCount() != 1) {
        g.drawText(at, text);
        return;
    }
    // The layout puts the line's top at the point it is drawn at.
    layout.draw(&g, QPointF(at.x(), at.y() - layout.lineAt(0).ascent()));
}

void drawString(QPainter &g, const QString &text, int x, int y, int wrapWidth)
{
    const int step = lineHeight(g);
    // A picture drawn in part: a line that lies wholly outside the part gives no pixel there
    // and is passed over.
    std::optional<QRectF> drawn;
    if (g.hasClipping() && g.paintEngine() && g.paintEngine()->type() == QPaintEngine::Raster)
        drawn = g.clipBoundingRect();
    double baseline = y;
    for (const Line &line : wrapLines(g, text, wrapWidth)) {
        const bool outside = drawn
            && (baseline + 2.0 * step < drawn->top() || baseline - 2.0 * step > drawn->bottom());
        const QString part = text.mid(line.start, line.length);
        if (!outside && !part.trimmed().isEmpty())
            drawLine(g, part, QPoint(x, toCoordinate(baseline)));
        baseline += step;
    }
}

void drawCondensedString(QPainter &g, const QString &text, int x, int y, int width)
{
    constexpr qsizetype kKeptTexts = 2048;
    static QHash<WrapKey, QString> kept;
    const QPaintDevice *device = g.device();
    WrapKey key {g.font(),
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 qMax(0, width),
                 text};
    auto found = kept.constFind(key);
    if (found == kept.constEnd()) {
        if (kept.size() >= kKeptTexts)
            kept.clear();
        found = kept.insert(key, metrics(g).elidedText(text, Qt::ElideRight, qMax(0, width)));
    }
    if (!found.value().isEmpty())
        drawLine(g, found.value(), QPoint(x, y));
}

} // namespace Printing
