#include "plots/core/PlotFrame.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageGraphics.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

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

} // namespace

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
{ }

void PlotFrame::begin(const QString &title, const QString &xTitle, const QString &yTitle,
                      bool drawTitle)
{
    m_g.fillRect(m_left, m_top, m_width, m_height, Module1::gWhiteC);

    m_g.setFont(plotFont(LabelSize(), true));
    const int labelHeight = Printing::lineHeight(m_g);
    const int numberWidth = Printing::stringWidth(m_g, QStringLiteral("000000"));
    m_plotLeft = m_left + labelHeight + numberWidth + 8;
    m_plotRight = std::max(m_plotLeft, m_left + m_width - 20);
    const qint64 span = qint64(Module1::gPlotLastX) - Module1::gPlotFirstX;
    m_xScale = span > 0 ? double(plotWidth()) / double(span) : 0;
    m_xCentre = whole(m_plotLeft + plotWidth() / 2.0);

    m_g.setFont(plotFont(TitleSize(), true));
    m_titleHeight = Printing::lineHeight(m_g);
    m_titleAscent = Printing::ascent(m_g);
    const int titleDescent = m_titleHeight - m_titleAscent;
    m_g.setPen(Module1::gBlackC);
    if (drawTitle) {
        const int w = Printing::stringWidth(m_g, title);
        m_g.drawText(whole(m_xCentre - w / 2.0), m_top + m_titleAscent + 2, title);
    }
    m_plotTop = m_top + m_titleHeight + 8;
    m_plotBottom = std::max(m_plotTop, m_top + m_height - 2 * m_titleHeight - 8);
    m_yCentre = whole(m_plotTop + plotHeight() / 2.0);

    const int w = Printing::stringWidth(m_g, xTitle);
    m_g.drawText(whole(m_xCentre - w / 2.0), m_top + m_height - titleDescent - 1, xTitle);
    drawUpwards(yTitle, yTitleX(), m_yCentre, Module1::gBlackC, TitleSize(), true);
}

void PlotFrame::drawUpwards(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold)
{
    m_g.save();
    m_g.setFont(plotFont(size, bold));
    const int w = Printing::stringWidth(m_g, text);
    m_g.setPen(colour);
    m_g.translate(x, y);
    m_g.rotate(-90);
    m_g.drawText(whole(-w / 2.0), 0, text);
    m_g.restore();
}

void PlotFrame::clippedText(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold, bool upwards)
{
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
    m_g.setFont(plotFont(LabelSize(), false));
    m_labelAscent = Printing::ascent(m_g);
    if (m_xScale <= 0)
        return;
    const qint64 first = Module1::gPlotFirstX;
    const qint64 last = std::min<qint64>(Module1::gPlotLastX, first + kMaxPositions);
    const qint64 increment = Module1::gPlotXmajorIncr;
    for (qint64 x = first; x <= last; ++x) {
        const int xPix = whole(m_plotLeft + m_xScale * double(x - first));
        const qint64 r = increment != 0 ? x % increment : x;
        if (r != 0) {
            if (Module1::gPlotXminor)
                line(m_g, Module1::gMinorGridColor, xPix, m_plotTop, xPix, m_plotBottom);
            continue;
        }
        if (Module1::gPlotXmajor)
            line(m_g, Module1::gMajorGridColor, xPix, m_plotTop, xPix, m_plotBottom);
        line(m_g, Module1::gBlackC, xPix, m_plotBottom, xPix, m_plotBottom + 5);
        const QString number = Format(double(x), QStringLiteral("##"));
        const int w = Printing::stringWidth(m_g, number);
        m_g.drawText(whole(xPix - w / 2.0), m_plotBottom + m_labelAscent + 6, number);
    }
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
    for (const YLevel &level : m_levels) {
        const double yPix = m_plotBottom - yScale * level.offset;
        const int y = whole(yPix);
        if (Module1::gPlotYmajor)
            line(m_g, Module1::gMajorGridColor, m_plotLeft, y, m_plotRight, y);
        line(m_g, Module1::gBlackC, m_plotLeft, y, m_plotLeft - 5, y);
        if (!level.numbered)
            continue;
        const QString number = Format(level.value, mask);
        const int w = Printing::stringWidth(m_g, number);
        m_g.drawText(m_plotLeft - w - 7, whole(yPix + m_labelAscent / 2.0), number);
    }
}

void PlotFrame::drawAxes()
{
    line(m_g, Module1::gBlackC, m_plotLeft, m_plotBottom, m_plotRight, m_plotBottom);
    line(m_g, Module1::gBlackC, m_plotLeft, m_plotBottom, m_plotLeft, m_plotTop);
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
        if (pen.dashed)
            DrawDashedLine(m_g, whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()), phase);
        else
            m_g.drawLine(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()));
    }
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
