#include "plots/core/PlotFrame.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/PlotCourses.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageGraphics.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace PlotCore {

namespace {

// Grid positions and levels drawn at most: beyond this a range from a document is cut.
constexpr qint64 kMaxPositions = 10000;

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

void line(QPainter &g, const QColor &colour, int x1, int y1, int x2, int y2)
{
    g.setPen(QPen(colour, 1));
    g.drawLine(x1, y1, x2, y2);
}

void upwards(QPainter &g, const QString &text, int x, int y, const QColor &colour,
             const QFont &font)
{
    g.save();
    g.setFont(font);
    const int w = Printing::stringWidth(g, text);
    g.setPen(colour);
    g.translate(x, y);
    g.rotate(-90);
    g.drawText(whole(-w / 2.0), 0, text);
    g.restore();
}

// The values a frame step draws from, side by side as raw bytes: a key is only ever compared
// with another one of the same run.
class Key
{
public:
    template<class T> Key &operator<<(const T &value) requires std::is_trivially_copyable_v<T>
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    Key &operator<<(const QString &text)
    {
        *this << text.size();
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2);
        return *this;
    }
    Key &operator<<(const QColor &colour) { return *this << colour.rgba64(); }
    Key &operator<<(const QFont &font)
    {
        return *this << font.key() << int(font.hintingPreference());
    }
    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    std::string m_bytes;
};

// The frame last drawn through a kept picture: its key, its pixels and the pen its steps left.
struct KeptFrame
{
    QByteArray key;
    QImage image;
    QPen pen;
};

KeptFrame &keptFrame()
{
    static KeptFrame kept;
    return kept;
}

int framePictureDraws = 0;

// The painter draws whole pixels of a 32-bit raster picture that the rectangle covers, so a
// picture of the rectangle put down on it gives the pixels of drawing there directly.
bool canKeepFrame(const QPainter &g, const QRect &rect)
{
    const QPaintEngine *engine = g.paintEngine();
    const QPaintDevice *device = g.device();
    if (!engine || !device || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->depth() != 32)
        return false;
    if (engine->paintDevice()->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(engine->paintDevice())->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)
            return false;
    }
    const QTransform t = g.worldTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx())
        || t.dy() != std::round(t.dy()))
        return false;
    // The picture must measure its texts as the device does.
    const auto keepsDpi = [](int dpi) { return qRound(qRound(dpi / 0.0254) * 0.0254) == dpi; };
    if (!keepsDpi(device->logicalDpiX()) || !keepsDpi(device->logicalDpiY()))
        return false;
    const double ratio = device->devicePixelRatio();
    if (g.hasClipping() || g.opacity() != 1
        || g.compositionMode() != QPainter::CompositionMode_SourceOver || ratio != std::round(ratio)
        || ratio < 1 || Module1::gWhiteC.alpha() != 255)
        return false;
    return rect.translated(int(t.dx()), int(t.dy()))
        == QRect(0, 0, device->width(), device->height());
}

} // namespace

int keptFrameDraws()
{
    return framePictureDraws;
}

void forgetKeptPlots()
{
    keptFrame() = KeptFrame();
    forgetKeptDays();
}

CurvePen tissuePen(bool acute, bool twoPixelChosen)
{
    const bool heavy = acute ? Module1::gAcuteHeavy : Module1::gLateHeavy;
    CurvePen pen;
    pen.colour = acute ? Module1::gAcuteColor : Module1::gLateColor;
    pen.dashed = acute ? Module1::gAcuteDashed : Module1::gLateDashed;
    if (heavy) {
        pen.width = 3;
        pen.offset = 1;
    } else {
        pen.width = twoPixelChosen && acute == Module1::gAcuteEffects ? 2 : 1;
    }
    return pen;
}

CurvePen klvPen()
{
    CurvePen pen;
    pen.colour = Module1::gBlackC;
    return pen;
}

CurvePen stylePen(const QColor &colour, bool heavy, bool dashed)
{
    CurvePen pen;
    pen.colour = colour;
    pen.dashed = dashed;
    if (heavy) {
        pen.width = 3;
        pen.offset = 1;
    }
    return pen;
}

PlotFrame::PlotFrame(QPainter &g, int left, int top, int width, int height)
    : m_g(g), m_left(left), m_top(top), m_width(std::max(0, width)), m_height(std::max(0, height))
{
    m_deferring
        = m_width > 0 && m_height > 0 && canKeepFrame(g, QRect(m_left, m_top, m_width, m_height));
    if (m_deferring) {
        Key key;
        key << m_left << m_top << m_width << m_height << g.device()->devicePixelRatio()
            << g.device()->logicalDpiX() << g.device()->logicalDpiY() << int(g.renderHints());
        m_key = key.bytes();
    }
}

PlotFrame::~PlotFrame()
{
    flush();
}

void PlotFrame::frameStep(const QByteArray &key, std::function<void(QPainter &)> draw)
{
    if (!m_deferring) {
        draw(m_g);
        return;
    }
    m_key += key;
    m_steps.push_back(std::move(draw));
}

void PlotFrame::flush()
{
    if (!m_deferring)
        return;
    m_deferring = false;
    if (m_steps.empty())
        return;
    KeptFrame &kept = keptFrame();
    if (kept.key != m_key) {
        kept.key.clear();
        const QPaintDevice *device = m_g.device();
        const double ratio = device->devicePixelRatio();
        QImage image(int(m_width * ratio), int(m_height * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        QPainter d(&image);
        d.setRenderHints(m_g.renderHints());
        d.translate(-m_left, -m_top);
        for (const auto &step : m_steps)
            step(d);
        kept.pen = d.pen();
        d.end();
        kept.image = image;
        kept.key = m_key;
        ++framePictureDraws;
    }
    m_g.drawImage(QPoint(m_left, m_top), kept.image);
    m_g.setPen(kept.pen);
    m_steps.clear();
}

void PlotFrame::begin(const QString &title, const QString &xTitle, const QString &yTitle,
                      bool drawTitle)
{
    m_g.setFont(plotFont(LabelSize(), true));
    const int labelHeight = Printing::lineHeight(m_g);
    const int numberWidth = Printing::stringWidth(m_g, QStringLiteral("000000"));
    m_plotLeft = m_left + labelHeight + numberWidth + 8;
    m_plotRight = std::max(m_plotLeft, m_left + m_width - 20);
    const qint64 span = qint64(Module1::gPlotLastX) - Module1::gPlotFirstX;
    m_xScale = span > 0 ? double(plotWidth()) / double(span) : 0;
    m_xCentre = whole(m_plotLeft + plotWidth() / 2.0);

    const QFont titleFont = plotFont(TitleSize(), true);
    m_g.setFont(titleFont);
    m_titleHeight = Printing::lineHeight(m_g);
    m_titleAscent = Printing::ascent(m_g);
    const int titleDescent = m_titleHeight - m_titleAscent;
    m_g.setPen(Module1::gBlackC);
    m_plotTop = m_top + m_titleHeight + 8;
    m_plotBottom = std::max(m_plotTop, m_top + m_height - 2 * m_titleHeight - 8);
    m_yCentre = whole(m_plotTop + plotHeight() / 2.0);

    const QRect area(m_left, m_top, m_width, m_height);
    const QColor white = Module1::gWhiteC, black = Module1::gBlackC;
    const int titleY = m_top + m_titleAscent + 2;
    const int xTitleY = m_top + m_height - titleDescent - 1;
    const int xCentre = m_xCentre, yCentre = m_yCentre, yTitle_x = yTitleX();
    Key key;
    key << 'B' << area << white << black << titleFont << drawTitle << title << xTitle << yTitle
        << titleY << xTitleY << xCentre << yCentre << yTitle_x;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.fillRect(area, white);
        d.setFont(titleFont);
        d.setPen(black);
        if (drawTitle) {
            const int w = Printing::stringWidth(d, title);
            d.drawText(whole(xCentre - w / 2.0), titleY, title);
        }
        const int w = Printing::stringWidth(d, xTitle);
        d.drawText(whole(xCentre - w / 2.0), xTitleY, xTitle);
        upwards(d, yTitle, yTitle_x, yCentre, black, titleFont);
    });
}

void PlotFrame::drawUpwards(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold)
{
    const QFont font = plotFont(size, bold);
    Key key;
    key << 'U' << text << x << y << colour << font;
    frameStep(key.bytes(), [=](QPainter &d) { upwards(d, text, x, y, colour, font); });
}

void PlotFrame::clippedText(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold, bool upwards)
{
    flush();
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    if (upwards) {
        drawUpwards(text, x, y, colour, size, bold);
    } else {
        m_g.setFont(plotFont(size, bold));
        m_g.setPen(colour);
        m_g.drawText(x, y, text);
    }
    m_g.restore();
}

void PlotFrame::drawXAxis()
{
    const QFont font = plotFont(LabelSize(), false);
    m_g.setFont(font);
    m_labelAscent = Printing::ascent(m_g);
    if (m_xScale <= 0)
        return;
    const qint64 first = Module1::gPlotFirstX;
    const qint64 last = std::min<qint64>(Module1::gPlotLastX, first + kMaxPositions);
    const qint64 increment = Module1::gPlotXmajorIncr;
    const bool minor = Module1::gPlotXminor, major = Module1::gPlotXmajor;
    const QColor minorColour = Module1::gMinorGridColor, majorColour = Module1::gMajorGridColor,
                 black = Module1::gBlackC;
    const double scale = m_xScale;
    const int plotLeft = m_plotLeft, plotTop = m_plotTop, plotBottom = m_plotBottom;
    const int numberY = m_plotBottom + m_labelAscent + 6;
    Key key;
    key << 'X' << font << first << last << increment << minor << major << minorColour << majorColour
        << black << scale << plotLeft << plotTop << plotBottom << numberY;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.setFont(font);
        for (qint64 x = first; x <= last; ++x) {
            const int xPix = whole(plotLeft + scale * double(x - first));
            const qint64 r = increment != 0 ? x % increment : x;
            if (r != 0) {
                if (minor)
                    line(d, minorColour, xPix, plotTop, xPix, plotBottom);
                continue;
            }
            if (major)
                line(d, majorColour, xPix, plotTop, xPix, plotBottom);
            line(d, black, xPix, plotBottom, xPix, plotBottom + 5);
            const QString number = Format(double(x), QStringLiteral("##"));
            const int w = Printing::stringWidth(d, number);
            d.drawText(whole(xPix - w / 2.0), numberY, number);
        }
    });
}

void PlotFrame::setAutoYEvery100(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (qint64 v = 0; v <= top && m_levels.size() < kMaxPositions; v += 100)
        m_levels.append({double(v), double(v), true});
}

void PlotFrame::setAutoYTenths(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (int k = 0; k <= 10; ++k)
        m_levels.append({k * 0.1 * top, k * 0.1 * top, true});
}

void PlotFrame::setAutoYHundredths(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (int i = 0; i <= 100; i += 5)
        m_levels.append({i * 0.01 * top, i * 0.01 * top, i % 10 == 0});
}

void PlotFrame::setManualY()
{
    m_low = Module1::gPlotLowY;
    m_range = Module1::gPlotHiY - Module1::gPlotLowY;
    m_levels.clear();
    const qint64 divisions = std::clamp<qint64>(Module1::gPlotDivisions, 0, kMaxPositions);
    if (!std::isfinite(m_low) || !std::isfinite(m_range) || m_range <= 0) {
        m_range = 0;
        return;
    }
    if (divisions < 1)
        return;
    for (qint64 j = 0; j <= divisions; ++j) {
        const double offset = double(j) * m_range / double(divisions);
        m_levels.append({offset, m_low + offset, true});
    }
}

void PlotFrame::drawYAxis(const QString &mask)
{
    if (!(m_range > 0) || !std::isfinite(m_range))
        return;
    const double yScale = plotHeight() / m_range;
    // The numbers are drawn in the painter's font of the moment.
    const QFont font = m_g.font();
    const bool major = Module1::gPlotYmajor;
    const QColor majorColour = Module1::gMajorGridColor, black = Module1::gBlackC;
    const int plotLeft = m_plotLeft, plotRight = m_plotRight, plotBottom = m_plotBottom;
    const double halfAscent = m_labelAscent / 2.0;
    const QVector<YLevel> levels = m_levels;
    Key key;
    key << 'Y' << font << mask << yScale << major << majorColour << black << plotLeft << plotRight
        << plotBottom << halfAscent << qint64(levels.size());
    for (const YLevel &level : levels)
        key << level.offset << level.value << level.numbered;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.setFont(font);
        for (const YLevel &level : levels) {
            const double yPix = plotBottom - yScale * level.offset;
            const int y = whole(yPix);
            if (major)
                line(d, majorColour, plotLeft, y, plotRight, y);
            line(d, black, plotLeft, y, plotLeft - 5, y);
            if (!level.numbered)
                continue;
            const QString number = Format(level.value, mask);
            const int w = Printing::stringWidth(d, number);
            d.drawText(plotLeft - w - 7, whole(yPix + halfAscent), number);
        }
    });
}

void PlotFrame::drawAxes()
{
    const QColor black = Module1::gBlackC;
    const int plotLeft = m_plotLeft, plotRight = m_plotRight, plotTop = m_plotTop,
              plotBottom = m_plotBottom;
    Key key;
    key << 'A' << black << plotLeft << plotRight << plotTop << plotBottom;
    frameStep(key.bytes(), [=](QPainter &d) {
        line(d, black, plotLeft, plotBottom, plotRight, plotBottom);
        line(d, black, plotLeft, plotBottom, plotLeft, plotTop);
    });
}

QPointF PlotFrame::map(double fractions, double value) const
{
    if (!(m_range > 0))
        return QPointF(qQNaN(), qQNaN());
    const double h = plotHeight();
    return QPointF(m_xScale * (fractions - Module1::gPlotFirstX),
                   h - h * ((value - m_low) / m_range));
}

void PlotFrame::drawCurve(const QVector<double> &fractions, const QVector<double> &values,
                          const CurvePen &pen, bool roundFirst)
{
    const int n = int(std::min(fractions.size(), values.size()));
    if (n < 2 || !(m_range > 0) || !(m_xScale > 0))
        return;
    flush();
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    QPen qpen(pen.colour, std::max(1, pen.width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_g.setPen(qpen);
    // Segments are cut a little outside the plot area, so far points stay in pixel range.
    const QRectF bounds(-20, -20, plotWidth() + 40, plotHeight() + 40);
    const auto point = [&](int i) {
        QPointF p = map(fractions[i], values[i]);
        if (roundFirst)
            p = QPointF(nearest(p.x()), nearest(p.y()));
        return p - QPointF(pen.offset, pen.offset);
    };
    // The raster engine draws each line of a batch on its own, as one call a line would, so
    // a screen or picture gets the lines in one call; other engines get a call a line.
    const QPaintEngine *engine = m_g.paintEngine();
    const bool batch = engine && engine->type() == QPaintEngine::Raster;
    QVarLengthArray<QLine, 256> lines;
    const auto draw = [&](const QLine &l) {
        if (batch)
            lines.append(l);
        else
            m_g.drawLine(l);
    };
    int phase = 0;
    QPointF previous = point(0);
    for (int i = 1; i < n; ++i) {
        const QPointF current = point(i);
        QPointF a = previous, b = current;
        previous = current;
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
            || !std::isfinite(b.y()))
            continue;
        if (!clipSegment(a, b, bounds))
            continue;
        if (pen.dashed) {
            for (const QLine &piece :
                 dashedPieces(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()), phase))
                draw(piece);
        } else {
            draw(QLine(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y())));
        }
    }
    if (!lines.isEmpty())
        m_g.drawLines(lines.constData(), int(lines.size()));
    m_g.restore();
}

void PlotFrame::setLegendFont(bool labelSize, bool bold)
{
    m_g.setFont(plotFont(labelSize ? LabelSize() : TitleSize(), bold));
}

void PlotFrame::setLegendPosition(int x, int y)
{
    m_legendX = x;
    m_legendY = y;
}

int PlotFrame::legendLineHeight() const
{
    return Printing::lineHeight(m_g);
}

void PlotFrame::legendLine(const QString &text, const QColor &colour, bool subscripted)
{
    flush();
    m_g.setPen(colour);
    if (subscripted)
        Module1::DrawSubscriptedString(m_g, text, m_legendX, m_legendY);
    else
        m_g.drawText(m_legendX, m_legendY, text);
    m_legendY += legendLineHeight();
}

void PlotFrame::legendSkip()
{
    m_legendY += legendLineHeight();
}

} // namespace PlotCore
