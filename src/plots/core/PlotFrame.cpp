/*
 * Lays out and draws the surroundings of a plot, then its curves and legend lines inside them. The
 * y range comes first, because begin measures the y numbers to find the left margin; begin fixes
 * the geometry that the later steps read. drawXAxis must precede drawYAxis, which uses the number
 * font and label ascent it leaves behind. The frame's parts are value structs handed to frameStep,
 * which draws them at once or notes them for the kept picture. Curves and legend lines are either
 * noted as well or drawn after a flush, so that they land on top of the frame.
 */
#include "plots/core/PlotFrame.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "plots/core/TextFit.h"
#include "plots/core/TickLabels.h"
#include "printing/core/PageGraphics.h"

#include <QPaintEngine>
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
    // A point at parameter t is inside an edge while p * t <= q, for the left, right, top and
    // bottom edges in turn. For a segment from x = -40 to 60 and a left edge at -20, p is -100 and
    // q is -20, so t is 0.2 and the cut starts at x = -20.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is wholly outside when q is negative,
        // otherwise the edge does not limit it. Handling it here also avoids a division by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, so the start moves up; a
        // positive one means it leaves, so the end moves down. Once they pass each other, nothing
        // is left inside.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the original start, so it is saved before a is overwritten.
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

// After the rotation the text's own x axis points up the page, so starting at minus half the width
// centres it on y with its baseline on x. A text 60 pixels wide starts 30 pixels below y. The save
// and restore keep the caller's font, pen and transform.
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

// The steps of a frame. Each draws from its own values only: they are the key of the kept
// frame (FrameKey takes every member), so a value a step draws from cannot be left out of it.

// Background, title, x title and the y title read upwards, each fitted to its row.
struct BeginStep
{
    QRect area;
    QColor white, black;
    QFont titleFont;
    bool drawTitle = true;
    FittedLine title, xTitle, yTitle;
    int titleY = 0, xTitleY = 0, yTitleX = 0;

    void draw(QPainter &d) const
    {
        d.fillRect(area, white);
        d.setPen(black);
        if (drawTitle) {
            d.setFont(title.font);
            d.drawText(title.start, titleY, title.text);
        }
        d.setFont(xTitle.font);
        d.drawText(xTitle.start, xTitleY, xTitle.text);
        upwards(d, yTitle.text, yTitleX, yTitle.centre, black, yTitle.font);
        // Leaves the same font that begin leaves on the painter, whether the step is drawn at once
        // or later.
        d.setFont(titleFont);
    }
};

// One rotated text as a frame step, so that its values enter the key of the kept frame.
struct UpwardsStep
{
    QString text;
    int x = 0, y = 0;
    QColor colour;
    QFont font;

    void draw(QPainter &d) const { upwards(d, text, x, y, colour, font); }
};

// The x grid, ticks and numbers of the fractions first..last.
struct XAxisStep
{
    QFont font;
    // With an increment of 0 the remainder is the position itself, which makes position 0 the sole
    // major one.
    qint64 first = 0, last = 0, increment = 0;
    bool minor = false, major = false;
    QColor minorColour, majorColour, black;
    double scale = 0;
    int plotLeft = 0, plotTop = 0, plotBottom = 0, numberY = 0;
    // The numbers stay within the row's left and right and clear of the lowest y number.
    QRect row, keepClear;

    // Works in two passes: the first collects the major positions and their numbers to find how
    // many must be skipped, the second draws. The step has to be known before the first number is
    // placed.
    void draw(QPainter &d) const
    {
        d.setFont(font);
        // Where the numbers of the major positions would run together, only every step-th major
        // position, counted in increments from 0, is numbered.
        QList<double> numbered;
        QStringList numbers;
        for (qint64 x = first; x <= last; ++x) {
            if ((increment != 0 ? x % increment : x) != 0)
                continue;
            numbered.append(plotLeft + scale * double(x - first));
            numbers.append(Format(double(x), QStringLiteral("##")));
        }
        const qint64 step = Module1::AxisNumberStep(d, numbered, numbers, Qt::Horizontal);
        Module1::AxisNumberRow placed(d, row.left(), row.left() + row.width(), keepClear);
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
            // Counting in increments from 0 rather than from first keeps the same numbers when the
            // range is shifted. With increment 5 and step 2, the ticks stand at 5, 10, 15 and 20
            // but the numbers at 10 and 20.
            if (increment != 0 && (x / increment) % step != 0)
                continue;
            const QString number = Format(double(x), QStringLiteral("##"));
            // A number for which no place is returned is left out, while its tick and grid line
            // are already drawn.
            if (const std::optional<int> at = placed.place(number, xPix, numberY))
                d.drawText(*at, numberY, number);
        }
    }
};

// The y grid, ticks and numbers of the levels.
struct YAxisStep
{
    QFont font;
    QString mask;
    // Pixels for one unit of the y value.
    double yScale = 0;
    bool major = false;
    QColor majorColour, black;
    int plotLeft = 0, plotRight = 0, plotBottom = 0;
    double halfAscent = 0;
    QVector<YLevel> levels;
    QRect keepClear; // the title's box: a number there is left out

    void draw(QPainter &d) const
    {
        d.setFont(font);
        // Where the numbers would run together, only every step-th numbered level keeps its
        // number.
        QList<double> numbered;
        for (const YLevel &level : levels)
            if (level.numbered)
                numbered.append(yScale * level.offset);
        const int step = Module1::AxisNumberStep(d, numbered, {}, Qt::Vertical);
        int count = 0;
        for (const YLevel &level : levels) {
            // Pixel rows grow downwards, so the offset is taken away from the bottom edge.
            const double yPix = plotBottom - yScale * level.offset;
            const int y = whole(yPix);
            if (major)
                line(d, majorColour, plotLeft, y, plotRight, y);
            line(d, black, plotLeft, y, plotLeft - 5, y);
            // The count advances for numbered levels alone, because the test before it ends the
            // condition early. The first numbered level has count 0 and passes for any step, which
            // lowestYNumber relies on.
            if (!level.numbered || count++ % step != 0)
                continue;
            const QString number = Format(level.value, mask);
            // The tick takes 5 of the 7 pixels. lowestYNumber repeats this placement, so the two
            // must be changed together.
            const int x = plotLeft - Printing::stringWidth(d, number) - 7;
            // Half the ascent below the level puts the middle of the digits about on the grid
            // line.
            const int baseline = whole(yPix + halfAscent);
            if (Module1::KeepsClear(Module1::NumberBox(d, number, x, baseline), keepClear))
                d.drawText(x, baseline, number);
        }
    }
};

// The x and y axis lines.
struct AxesStep
{
    QColor black;
    int plotLeft = 0, plotRight = 0, plotTop = 0, plotBottom = 0;

    void draw(QPainter &d) const
    {
        line(d, black, plotLeft, plotBottom, plotRight, plotBottom);
        line(d, black, plotLeft, plotBottom, plotLeft, plotTop);
    }
};

} // namespace

CurvePen tissuePen(bool acute, bool twoPixelChosen)
{
    const bool heavy = acute ? Module1::gAcuteHeavy : Module1::gLateHeavy;
    CurvePen pen;
    pen.colour = acute ? Module1::gAcuteColor : Module1::gLateColor;
    pen.dashed = acute ? Module1::gAcuteDashed : Module1::gLateDashed;
    if (heavy) {
        pen.width = 3;
        // curveLines subtracts the offset from both coordinates, which moves a heavy curve one
        // pixel left and up.
        pen.offset = 1;
    } else {
        // Width 2 needs both twoPixelChosen and the tissue that gAcuteEffects selects; in the
        // other cases the width is 1.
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

void PlotFrame::begin(const QString &title, const QString &xTitle, const QString &yTitle,
                      const QString &yMask, bool drawTitle)
{
    // Stored before the margin is computed, because widestYNumber formats the levels with it.
    m_yMask = yMask;
    const QFont titleFont = plotFont(TitleSize(), true);
    m_g.setFont(titleFont);
    m_titleHeight = Printing::lineHeight(m_g);
    m_titleAscent = Printing::ascent(m_g);
    const int titleDescent = m_titleHeight - m_titleAscent;

    m_g.setFont(plotFont(LabelSize(), true));
    const int labelHeight = Printing::lineHeight(m_g);
    const int numberWidth = Printing::stringWidth(m_g, QStringLiteral("000000"));
    // The first margin leaves room for the label height and six digits: from left 0, with a label
    // height of 14 and digits 42 wide, it is 64. The next line widens it where the y numbers need
    // more: a widest number of 60 and a title height of 20 give 90.
    m_plotLeft = m_left + labelHeight + numberWidth + 8;
    m_plotLeft = std::max(m_plotLeft, yNumbersLeft(widestYNumber()));
    // In a rectangle too narrow for the margin the plot width becomes 0 instead of negative. The
    // scale is then 0 too, and drawXAxis and drawCurve draw nothing.
    m_plotRight = std::max(m_plotLeft, m_left + m_width - 20);
    // The difference is taken in 64 bits so that far apart ends cannot overflow. A span of 0 or
    // less gives scale 0, which avoids the division.
    const qint64 span = qint64(Module1::gPlotLastX) - Module1::gPlotFirstX;
    m_xScale = span > 0 ? double(plotWidth()) / double(span) : 0;
    m_xCentre = whole(m_plotLeft + plotWidth() / 2.0);

    m_plotTop = m_top + m_titleHeight + 8;
    // Two title heights and 8 pixels stay free below for the x numbers and the x title. With top
    // 0, height 400 and title height 20 the plot area runs from 28 to 352.
    m_plotBottom = std::max(m_plotTop, m_top + m_height - 2 * m_titleHeight - 8);
    m_yCentre = whole(m_plotTop + plotHeight() / 2.0);

    // The y title has the left edge from top to bottom; the title and the x title the rows
    // right of it.
    const int size = TitleSize(), least = leastTextSize(size);
    const int rowLeft = m_left + m_titleHeight + 2, rowRight = m_left + m_width - 2;
    // This line is read upwards, so its centre and limits are y positions, unlike those of the two
    // titles below.
    const FittedLine yTitleLine = fitCentredLine(m_g, yTitle, size, true, least, m_yCentre,
                                                 m_top + 2, m_top + m_height - 2);
    const FittedLine xTitleLine
        = fitCentredLine(m_g, xTitle, size, true, least, m_xCentre, rowLeft, rowRight);
    const FittedLine titleLine
        = fitCentredLine(m_g, title, size, true, least, m_xCentre, rowLeft, rowRight);
    const int titleY = m_top + m_titleAscent + 2;
    m_titleBox
        = drawTitle ? Module1::TextLineBox(m_g, titleLine.text, titleLine.start, titleY) : QRect();
    // A noted step has not touched the painter yet, and the measuring above changed its font, so
    // the font and pen that the drawn step would leave are set here.
    m_g.setFont(titleFont);
    m_g.setPen(Module1::gBlackC);

    frameStep(BeginStep {QRect(m_left, m_top, m_width, m_height), Module1::gWhiteC,
                         Module1::gBlackC, titleFont, drawTitle, titleLine, xTitleLine, yTitleLine,
                         titleY, m_top + m_height - titleDescent - 1, yTitleX()});
}

void PlotFrame::drawUpwards(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold)
{
    frameStep(UpwardsStep {text, x, y, colour, plotFont(size, bold)});
}

void PlotFrame::clippedText(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold, bool upwards)
{
    // The noted frame must be on the painter before this text, or it would cover it later. The
    // text is ink that no noted op describes, hence the second call.
    flush();
    untracked();
    m_g.save();
    // The clip is set before the translation, so it is in the coordinates of the whole plot; after
    // the translation it would be shifted by the margins twice.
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
    // Set before the early return, because drawYAxis needs the number font and this ascent even
    // when there is no x scale.
    m_labelAscent = Printing::ascent(m_g);
    if (m_xScale <= 0)
        return;
    const qint64 first = Module1::gPlotFirstX;
    // The range is cut to 10000 steps past first, which bounds the loops in the step.
    // lowestYNumber measures in the painter's font, so the number font has to be set by now.
    frameStep(XAxisStep {font, first, std::min<qint64>(Module1::gPlotLastX, first + kMaxPositions),
                         Module1::gPlotXmajorIncr, Module1::gPlotXminor, Module1::gPlotXmajor,
                         Module1::gMinorGridColor, Module1::gMajorGridColor, Module1::gBlackC,
                         m_xScale, m_plotLeft, m_plotTop, m_plotBottom,
                         m_plotBottom + m_labelAscent + 6, QRect(m_left, m_top, m_width, m_height),
                         lowestYNumber()});
}

// The axis ends at top itself, not at the next hundred: a top of 350 gives levels at 0, 100, 200
// and 300 in a range of 350. A negative or NaN top gives no levels.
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
    // Eleven levels including both ends; a top of 2 gives 0, 0.2, 0.4 and so on up to 2.
    for (int k = 0; k <= 10; ++k)
        m_levels.append({k * 0.1 * top, k * 0.1 * top, true});
}

void PlotFrame::setAutoYHundredths(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    // Levels stand at steps of 5 percent of top, and those at whole tens of percent carry a
    // number. For a top of 200 the grid step is 10 and the numbers are 20 apart.
    for (int i = 0; i <= 100; i += 5)
        m_levels.append({i * 0.01 * top, i * 0.01 * top, i % 10 == 0});
}

void PlotFrame::setManualY()
{
    m_low = Module1::gPlotLowY;
    m_range = Module1::gPlotHiY - Module1::gPlotLowY;
    m_levels.clear();
    const qint64 divisions = std::clamp<qint64>(Module1::gPlotDivisions, 0, kMaxPositions);
    // A range of 0 is the mark for no usable y range, which the y axis, the curves and the number
    // measuring test for. Limits that are equal, reversed or not finite end up here.
    if (!std::isfinite(m_low) || !std::isfinite(m_range) || m_range <= 0) {
        m_range = 0;
        return;
    }
    // Without divisions there are no levels, but the range stays valid, so curves can still be
    // drawn.
    if (divisions < 1)
        return;
    for (qint64 j = 0; j <= divisions; ++j) {
        // Computed from the index rather than by adding steps, so rounding errors do not pile up.
        // From 20 to 80 in 3 divisions the offsets are 0, 20, 40 and 60 and the numbers 20, 40, 60
        // and 80.
        const double offset = double(j) * m_range / double(divisions);
        m_levels.append({offset, m_low + offset, true});
    }
}

int PlotFrame::widestYNumber()
{
    // Written as a negated comparison so that a NaN range is caught as well.
    if (!(m_range > 0) || !std::isfinite(m_range))
        return 0;
    // This changes the painter's font, so a caller that measures or draws afterwards must set its
    // own.
    m_g.setFont(plotFont(LabelSize(), false));
    int widest = 0;
    for (const YLevel &level : std::as_const(m_levels))
        if (level.numbered)
            widest = std::max(widest, Printing::stringWidth(m_g, Format(level.value, m_yMask)));
    return widest;
}

// Gives the x axis the box its numbers must avoid. The result holds only while the 7 pixel gap,
// the half ascent and the scale here match those of YAxisStep.
QRect PlotFrame::lowestYNumber() const
{
    if (!(m_range > 0) || !std::isfinite(m_range))
        return {};
    // The lowest numbered level: the levels rise from the low value, and the first numbered
    // one keeps its number whatever the step.
    for (const YLevel &level : std::as_const(m_levels)) {
        if (!level.numbered)
            continue;
        const QString number = Format(level.value, m_yMask);
        const double yPix = m_plotBottom - plotHeight() / m_range * level.offset;
        return Module1::NumberBox(m_g, number, m_plotLeft - Printing::stringWidth(m_g, number) - 7,
                                  whole(yPix + m_labelAscent / 2.0));
    }
    return {};
}

int PlotFrame::yNumbersLeft(int widest) const
{
    // Right of the y title, whose glyphs end one title line height from the left, 2 pixels
    // to spare, and 7 pixels left of the axis as the numbers are drawn.
    return m_left + m_titleHeight + 1 + 2 + widest + 7;
}

// Call it after drawXAxis, which provides both the number font taken from the painter here and
// m_labelAscent.
void PlotFrame::drawYAxis()
{
    if (!(m_range > 0) || !std::isfinite(m_range))
        return;
    // The numbers are drawn in the painter's font of the moment.
    frameStep(YAxisStep {m_g.font(), m_yMask, plotHeight() / m_range, Module1::gPlotYmajor,
                         Module1::gMajorGridColor, Module1::gBlackC, m_plotLeft, m_plotRight,
                         m_plotBottom, m_labelAscent / 2.0, m_levels, m_titleBox});
}

void PlotFrame::drawAxes()
{
    frameStep(AxesStep {Module1::gBlackC, m_plotLeft, m_plotRight, m_plotTop, m_plotBottom});
}

// The origin is the top left corner of the plot area, with the first fraction at x = 0. With low
// 20, range 40 and height 200, a value of 30 lies a quarter of the way up, at y = 150. Without a y
// range the result is NaN, which curveLines skips.
QPointF PlotFrame::map(double fractions, double value) const
{
    if (!(m_range > 0))
        return QPointF(qQNaN(), qQNaN());
    const double h = plotHeight();
    return QPointF(m_xScale * (fractions - Module1::gPlotFirstX),
                   h - h * ((value - m_low) / m_range));
}

// Turns the points into whole-pixel lines in plot-area coordinates. With batch they are returned;
// without it they are drawn here with the painter's current pen and the returned list is empty.
// Point 0 is read unchecked, so both lists must hold at least one value; drawCurve asks for two.
std::vector<QLine> PlotFrame::curveLines(const QVector<double> &fractions,
                                         const QVector<double> &values, const CurvePen &pen,
                                         bool roundFirst, bool batch)
{
    const int n = int(std::min(fractions.size(), values.size()));
    // Segments are cut a little outside the plot area, so far points stay in pixel range.
    const QRectF bounds(-20, -20, plotWidth() + 40, plotHeight() + 40);
    const auto point = [&](int i) {
        QPointF p = map(fractions[i], values[i]);
        // Rounding comes before the pen offset is taken off, so the offset shifts the curve by
        // whole pixels.
        if (roundFirst)
            p = QPointF(nearest(p.x()), nearest(p.y()));
        return p - QPointF(pen.offset, pen.offset);
    };
    std::vector<QLine> lines;
    const auto draw = [&](const QLine &l) {
        if (batch)
            lines.push_back(l);
        else
            m_g.drawLine(l);
    };
    // One phase is passed along for the whole curve, so that the dash pattern can run on across
    // its points instead of starting afresh at each segment.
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
    return lines;
}

void PlotFrame::drawCurve(const QVector<double> &fractions, const QVector<double> &values,
                          const CurvePen &pen, bool roundFirst)
{
    const int n = int(std::min(fractions.size(), values.size()));
    // A curve needs two common points and both scales; the negated tests also reject NaN.
    if (n < 2 || !(m_range > 0) || !(m_xScale > 0))
        return;
    QPen qpen(pen.colour, std::max(1, pen.width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // While noting, the lines are collected rather than drawn, hence batch is true whatever the
    // paint engine.
    if (noting()) {
        noteCurve(qpen, curveLines(fractions, values, pen, roundFirst, true));
        return;
    }
    flush();
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    m_g.setPen(qpen);
    // The raster engine draws each line of a batch on its own, as one call a line would, so
    // a screen or picture gets the lines in one call; other engines get a call a line.
    const QPaintEngine *engine = m_g.paintEngine();
    const bool batch = engine && engine->type() == QPaintEngine::Raster;
    const std::vector<QLine> lines = curveLines(fractions, values, pen, roundFirst, batch);
    // The list is empty when curveLines has already drawn the lines one by one, or when no segment
    // touched the bounds.
    if (!lines.empty())
        m_g.drawLines(lines.data(), int(lines.size()));
    m_g.restore();
}

// Sets the colour but not the font: the caller must have put the line's font on the painter.
void PlotFrame::drawLegend(const QString &text, const QColor &colour, bool subscripted, QPoint at)
{
    m_g.setPen(colour);
    if (subscripted)
        Module1::DrawSubscriptedString(m_g, text, at.x(), at.y());
    else
        m_g.drawText(at, text);
}

int PlotFrame::legendBlock(const QList<BlockLine> &lines, int x, int y, int bottom, bool fromBottom,
                           int top)
{
    // The smallest size the block may shrink to is derived from its largest line.
    int largest = 0;
    for (const BlockLine &line : lines)
        largest = std::max(largest, line.size);
    const QList<PlacedLine> placed = layoutBlock(m_g, lines, x, y, m_left + m_width - 2, top,
                                                 bottom, leastTextSize(largest), fromBottom);
    // Starts at the baseline y, which is also the result for an empty block. With baselines at 50
    // and 70 and an ascent of 12 the result is 38.
    int highest = y;
    for (const PlacedLine &line : placed) {
        // The ascent and the drawing both depend on the painter's font, and neither noteLegend nor
        // drawLegend is passed one, so it is set before them.
        m_g.setFont(line.font);
        highest = std::min(highest, line.at.y() - Printing::ascent(m_g));
        if (noting()) {
            noteLegend(line.text, line.colour, line.subscripted, line.at);
        } else {
            flush();
            drawLegend(line.text, line.colour, line.subscripted, line.at);
        }
    }
    return highest;
}

} // namespace PlotCore
