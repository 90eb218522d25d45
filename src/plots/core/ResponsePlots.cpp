/*
 * Paints four plots: surviving fraction against dose, total dose against dose per fraction on log
 * axes, the reciprocal form of that, and NTCP. Each erases its rectangle and lays out the plot
 * area, widens the left margin if the y numbers need it, and settles its scale only after that,
 * because the scale depends on the final width. Picture, titles, grid and numbers follow; the
 * curves are then drawn inside a PlotArea, which clips them and moves the origin, and the axis
 * lines go over them. The helpers share the painter, so its current font and pen pass from one
 * step to the next.
 */
#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "plots/core/CurveClip.h"
#include "plots/core/DoseResponseCurves.h"
#include "plots/core/IsoeffectCurves.h"
#include "plots/core/NtcpCurve.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotPictures.h"
#include "plots/core/PlotStyle.h"
#include "plots/core/PlotTypes.h"
#include "plots/core/TextFit.h"
#include "plots/core/TickLabels.h"
#include "printing/core/PageGraphics.h"
#include "radiobiology/ModelParameters.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// The painting of the dose-response, isoeffect and NTCP plots. Their numbers come from the
// core computations; painting changes nothing but entry 0 of the curve sets, which the
// dose-response and log-log plots refresh from the current course.

namespace PlotCore {

namespace {

using namespace Module1;

// The plot area inside the rectangle, and the title font's measures.
struct Layout
{
    // All of these are in the painter's coordinates, whereas tick and curve positions are relative
    // to (plotLeft, plotTop). Only begin and holdYNumbers change the horizontal ones, and they
    // must keep plotWidth and xCentre in step with plotLeft.
    int left = 0, top = 0, width = 0, height = 0, bottom = 0;
    int plotLeft = 0, plotTop = 0, plotBottom = 0, plotWidth = 0, plotHeight = 0;
    double plotRight = 0;
    int xCentre = 0, yCentre = 0;
    int titleHeight = 0, titleAscent = 0, titleDescent = 0;

    // The area ends just short of the axis line at plotBottom: with plotTop 26 and plotBottom 356
    // it covers rows 26 to 355. The curves clipped to it therefore stop above that line.
    QRect area() const { return QRect(plotLeft, plotTop, plotWidth, plotHeight); }
    int right() const { return whole(plotRight); }
};

// Erases the rectangle and lays out the plot area: the left margin holds one line of the
// margin font (the rotated y title) and six digits of it.
Layout begin(QPainter &g, int left, int top, int width, int height, bool labelMargin)
{
    Layout l;
    l.left = left;
    l.top = top;
    l.width = std::max(0, width);
    l.height = std::max(0, height);
    l.bottom = top + l.height;
    g.fillRect(left, top, l.width, l.height, gWhiteC);

    // The margin is measured in the bold label or title font, as labelMargin says. The title font
    // then replaces it and is still in the painter on return, so a plot must set the font of its
    // numbers before it measures them.
    g.setFont(plotFont(labelMargin ? LabelSize() : TitleSize(), true));
    const int marginHeight = Printing::lineHeight(g);
    const int numberWidth = Printing::stringWidth(g, QStringLiteral("000000"));
    l.plotLeft = left + marginHeight + numberWidth + 8;
    l.plotRight = std::max(double(l.plotLeft), double(left) + l.width - 20);
    l.plotWidth = std::max(0, whole(l.plotRight - l.plotLeft));
    l.xCentre = whole(l.plotLeft + l.plotWidth / 2.0);

    g.setFont(plotFont(TitleSize(), true));
    l.titleHeight = Printing::lineHeight(g);
    l.titleAscent = Printing::ascent(g);
    l.titleDescent = l.titleHeight - l.titleAscent;
    l.plotTop = top + l.titleHeight + 8;
    // Two title lines are kept free below the plot, for the x numbers and the x title. With height
    // 400, top 0 and a title line of 18, plotTop is 26, plotBottom 400 - 36 - 8 = 356 and
    // plotHeight 330. A rectangle that is too low gives a height of 0.
    l.plotBottom = std::max(l.plotTop, l.bottom - 2 * l.titleHeight - 8);
    l.plotHeight = l.plotBottom - l.plotTop;
    l.yCentre = whole(l.plotTop + l.plotHeight / 2.0);
    return l;
}

// Widens the left margin where the widest of the y numbers (in the painter's font) would run
// into the y title: they stand right of its glyphs, which end one title line height from the
// left, with 2 pixels to spare, and 7 pixels left of the axis as they are drawn.
void holdYNumbers(const QPainter &g, Layout &l, const QStringList &numbers)
{
    int widest = 0;
    for (const QString &number : numbers)
        widest = std::max(widest, Printing::stringWidth(g, number));
    // With left 0, a title line of 18 and a widest number of 60, needed is 0 + 18 + 1 + 2 + 60 + 7
    // = 88. A plotLeft of 72 then moves to 88, and the widest number starts at 88 - 60 - 7 = 21,
    // two pixels past the title's end at 19.
    const int needed = l.left + l.titleHeight + 1 + 2 + widest + 7;
    if (needed <= l.plotLeft)
        return;
    // The right edge stays, so the plot gets narrower: from 72 to 88 with plotRight 480 the width
    // falls from 408 to 392. A scale made from the old width no longer fits and has to be made
    // again.
    l.plotLeft = needed;
    l.plotRight = std::max(double(l.plotLeft), l.plotRight);
    l.plotWidth = std::max(0, whole(l.plotRight - l.plotLeft));
    l.xCentre = whole(l.plotLeft + l.plotWidth / 2.0);
}

// For each tick, whether it is numbered and keeps its number: of the numbered ones, every
// step-th from the first by the plots' one rule (AxisNumberStep), in the painter's font.
template<class Tick, class Numbered, class At, class Label>
QList<bool> keptNumbers(const QPainter &g, const QList<Tick> &ticks, Qt::Orientation along,
                        Numbered numbered, At at, Label label)
{
    QList<double> positions;
    QStringList numbers;
    for (const Tick &t : ticks) {
        if (!numbered(t))
            continue;
        positions.append(at(t));
        numbers.append(label(t));
    }
    // The step is found from the numbered ticks alone, so minor ticks between them do not count.
    // It is a divisor below and must be at least 1.
    const int step = AxisNumberStep(g, positions, numbers, along);
    QList<bool> kept;
    kept.reserve(ticks.size());
    int count = 0;
    // The result has one entry per tick, in tick order, so callers can index both lists alike. The
    // count moves on only at numbered ticks: with step 2 the first, third and fifth of them keep
    // their numbers, whatever minor ticks lie between.
    for (const Tick &t : ticks)
        kept.append(numbered(t) && count++ % step == 0);
    return kept;
}

// Where the lowest of the y numbers drawn stands (kept[i]: tick i keeps its number), drawn as
// the plots draw them: 7 pixels left of the axis, the baseline half the ascent below the tick.
template<class Tick, class At, class Label>
QRect lowestNumber(const QPainter &g, const Layout &l, int ascent, const QList<Tick> &ticks,
                   const QList<bool> &kept, At at, Label label)
{
    // Positions grow downwards, so the lowest number is the one with the greatest position. Of
    // equal positions the first is taken, and a plot without kept numbers gives an empty
    // rectangle.
    qsizetype lowest = -1;
    for (qsizetype i = 0; i < ticks.size(); ++i)
        if (kept.at(i) && (lowest < 0 || at(ticks.at(i)) > at(ticks.at(lowest))))
            lowest = i;
    if (lowest < 0)
        return {};
    const QString number = label(ticks.at(lowest));
    const double y = l.plotTop + at(ticks.at(lowest));
    // The place must be worked out just as yNumber does it, and in the same font. If one of the
    // two changes alone, the x numbers keep clear of the wrong spot.
    return NumberBox(g, number, l.plotLeft - Printing::stringWidth(g, number) - 7,
                     whole(y + ascent / 2.0));
}

// The x numbers' row: within the rectangle, clear of the lowest y number.
AxisNumberRow numberRow(const QPainter &g, const Layout &l, const QRect &lowestYNumber)
{
    return AxisNumberRow(g, l.left, l.left + l.width, lowestYNumber);
}

// The background picture under everything else, on the unclipped painter.
void drawPicture(QPainter &g, const Layout &l)
{
    // The destination is taken from the plot area, so this must follow holdYNumbers. The picture
    // is not clipped and can reach into the margins, which is why the titles and numbers are drawn
    // after it.
    const std::optional<QRect> dest = PictureDestination(l.area());
    if (dest)
        g.drawImage(*dest, gBkgPicture, PictureSource());
}

// A text rotated to read upwards, centred on (x, y), its baseline on x.
void upwardsText(QPainter &g, const QString &text, int x, int y, const QColor &colour,
                 const QFont &font)
{
    g.save();
    g.setFont(font);
    g.setPen(colour);
    const int w = Printing::stringWidth(g, text);
    // The origin moves to the point first and turns there; turned first, the offset would turn
    // too. After the turn, the text's direction runs up the page, so a text 100 wide starts 50
    // pixels below y and ends 50 above it.
    g.translate(x, y);
    g.rotate(-90);
    g.drawText(whole(-w / 2.0), 0, text);
    g.restore();
}

// The y title read upwards along the left edge, fitted to the rectangle's height.
void yTitle(QPainter &g, const Layout &l, const QString &text)
{
    const int size = TitleSize();
    const FittedLine line = fitCentredLine(g, text, size, true, leastTextSize(size), l.yCentre,
                                           l.top + 2, l.bottom - 2);
    // With an ascent of 14 in a title line of 18, the baseline is at left + 15: the glyphs begin
    // one pixel inside the rectangle and their descent of 4 ends at left + 19. That is left +
    // titleHeight + 1, the edge that holdYNumbers and rowLine count on.
    upwardsText(g, line.text, l.left + l.titleAscent + 1, line.centre, gBlackC, line.font);
}

// A line of the title row or the x title's, centred on the plot area and fitted to the row
// right of the y title.
FittedLine rowLine(QPainter &g, const Layout &l, const QString &text, bool bold,
                   const QString &centredBy = QString())
{
    const int size = TitleSize();
    return fitCentredLine(g, text, size, bold, leastTextSize(size), l.xCentre,
                          l.left + l.titleHeight + 2, l.left + l.width - 2, centredBy);
}

// Draws the titles; returns where the plot's title stands, for the y numbers to keep clear of.
QRect titles(QPainter &g, const Layout &l, const QString &title, const QString &xTitle,
             const QString &yTitleText)
{
    g.setPen(gBlackC);
    QRect box;
    if (!title.isEmpty()) {
        const int baseline = l.top + l.titleAscent + 2;
        // The title is drawn in the font that the painter holds after the fit, which may be
        // smaller than the title size, so nothing may change the font between the fit and
        // drawText. The x title below relies on the same.
        const FittedLine line = rowLine(g, l, title, true);
        box = TextLineBox(g, line.text, line.start, baseline);
        g.drawText(line.start, baseline, line.text);
    }
    const FittedLine line = rowLine(g, l, xTitle, true);
    g.drawText(line.start, l.bottom - l.titleDescent - 1, line.text);
    yTitle(g, l, yTitleText);
    g.setFont(plotFont(TitleSize(), true));
    return box;
}

// Draws a y number 7 pixels left of the axis, its baseline half the ascent below the tick,
// unless it would run into the box to keep clear of (the title).
void yNumber(QPainter &g, const Layout &l, int ascent, double y, const QString &number,
             const QRect &keepClear)
{
    // For plotLeft 88 and a number 40 wide, x is 88 - 40 - 7 = 41; a tick at y 100 with an ascent
    // of 10 puts the baseline at 105. The number takes the painter's current font and pen, and one
    // that is left out still has its tick.
    const int x = l.plotLeft - Printing::stringWidth(g, number) - 7;
    const int baseline = whole(y + ascent / 2.0);
    if (KeepsClear(NumberBox(g, number, x, baseline), keepClear))
        g.drawText(x, baseline, number);
}

// Leaves the painter's pen in the given colour, and callers depend on it: several numbers are
// drawn in the black pen of the tick just before them. A grid line put between a tick and its
// number would change the number's colour.
void line(QPainter &g, const QColor &colour, double x1, double y1, double x2, double y2)
{
    g.setPen(QPen(colour, 1));
    g.drawLine(whole(x1), whole(y1), whole(x2), whole(y2));
}

// Drawn after the PlotArea has ended, because the bottom line lies on plotBottom, outside the
// clip, and so that the curves do not cover the axes.
void axisLines(QPainter &g, const Layout &l)
{
    line(g, gBlackC, l.plotLeft, l.plotBottom, l.right(), l.plotBottom);
    line(g, gBlackC, l.plotLeft, l.plotBottom, l.plotLeft, l.plotTop);
}

// Painter state of the clipped plot area, origin at its top-left corner.
class PlotArea
{
public:
    PlotArea(QPainter &g, const Layout &l) : m_g(g), m_width(l.plotWidth), m_height(l.plotHeight)
    {
        m_g.save();
        // The clip is given in the rectangle's coordinates, so it must be set before the origin
        // moves. Set afterwards, it would be shifted by plotLeft and plotTop a second time.
        m_g.setClipRect(l.area());
        m_g.translate(l.plotLeft, l.plotTop);
    }
    // Undoes the clip, the origin, the font and the pen at the end of the scope. The plots
    // therefore hold the object in a block of its own that closes before the axis lines.
    ~PlotArea() { m_g.restore(); }
    // A copy would restore the painter's state a second time for a single save.
    PlotArea(const PlotArea &) = delete;
    PlotArea &operator=(const PlotArea &) = delete;

    // One curve segment: cut to (a little beyond) the plot area first, so a far point never
    // reaches the pixel conversion and the dash rhythm runs on over the part cut away. A heavy
    // segment's ends move up and left a pixel unless centred is set.
    void segment(QPointF a, QPointF b, const QColor &colour, bool heavy, bool dashed, int &phase,
                 bool centred = false)
    {
        const double o = heavy && !centred ? 1 : 0;
        QLineF piece(a - QPointF(o, o), b - QPointF(o, o));
        // Taken before the cut, because a dashed segment that lies wholly outside must still move
        // the phase on by its full length.
        const double length = piece.length();
        double before = 0;
        // The frame reaches 4 pixels past the area on each side, more than half the 3 pixel pen
        // and its square cap, so the ends made by the cut stay hidden by the clip. An area 392
        // wide is cut at -4 and 396.
        const QRectF frame(-4, -4, m_width + 8.0, m_height + 8.0);
        if (!ClipSegment(piece, frame, &before)) {
            // A length that is not a number would pass through std::min in advanced and reach the
            // conversion to int, so such a segment leaves the phase as it was.
            if (dashed && std::isfinite(length))
                phase = advanced(phase, length);
            return;
        }
        m_g.setPen(QPen(colour, heavy ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const int x1 = whole(piece.x1()), y1 = whole(piece.y1());
        const int x2 = whole(piece.x2()), y2 = whole(piece.y2());
        if (dashed) {
            // The phase first moves on by the part cut off before the visible piece, so that the
            // dashes start where they would be had the whole segment been drawn.
            phase = advanced(phase, before);
            DrawDashedLine(m_g, x1, y1, x2, y2, phase);
        } else {
            m_g.drawLine(x1, y1, x2, y2);
        }
    }

    QPainter &painter() { return m_g; }

private:
    static int advanced(int phase, double steps)
    {
        // Steps are rounded to the nearest whole and reduced by the dash period of 20: phase 15
        // and 12.6 steps give 15 + 13 = 28, so 8. The upper bound is applied before the rounding,
        // and a phase from 0 to 19 stays in that range for steps that are not negative.
        const double n = std::fmod(std::floor(std::min(steps, 1.0e9) + 0.5), 20.0);
        return (phase + int(n)) % 20;
    }

    QPainter &m_g;
    int m_width, m_height;
};

} // namespace

void DrawSurvivingFraction(QPainter &g, int left, int top, int width, int height)
{
    Layout l = begin(g, left, top, width, height, false);
    g.setFont(plotFont(LabelSize(), false));
    const auto decade = [](const SurvivalTick &t) { return t.decade; };
    const auto decadeLabel = [](const SurvivalTick &t) { return PowerOfTenLabel(t.value); };
    {
        // This first scale serves only to get the texts of the decade numbers, for their widths.
        // It is made from the layout before widening and then dropped; the scale that places the
        // ticks and curves is made further down.
        QStringList numbers;
        for (const SurvivalTick &t :
             SurvivalAxisTicks(MakeSurvivalScale(l.plotWidth, l.plotHeight)))
            if (t.decade)
                numbers.append(decadeLabel(t));
        holdYNumbers(g, l, numbers);
    }
    drawPicture(g, l);
    const QRect title = titles(g, l, QStringLiteral("Single Fraction Dose-Response"),
                               QStringLiteral("Dose (Gy)"), QStringLiteral("Surviving Fraction"));

    g.setFont(plotFont(LabelSize(), false));
    const int ascent = Printing::ascent(g);
    // Must come before SurvivalCurves and the reading of the set's colours below, which would
    // otherwise show entry 0 as an earlier course left it.
    RefreshSurvivalSet0();
    const SurvivalModel model = CurrentSurvivalModel();
    const SurvivalScale scale = MakeSurvivalScale(l.plotWidth, l.plotHeight);

    const auto survivalAt = [](const SurvivalTick &t) { return t.y; };
    const QList<SurvivalTick> survivalTicks = SurvivalAxisTicks(scale);
    const QList<bool> survivalNumbers
        = keptNumbers(g, survivalTicks, Qt::Vertical, decade, survivalAt, decadeLabel);
    const QList<DoseTick> doseTicks = SurvivalDoseTicks(scale);
    const QList<bool> doseNumbers = keptNumbers(
        g, doseTicks, Qt::Horizontal, [](const DoseTick &t) { return t.numbered; },
        [](const DoseTick &t) { return t.x; }, [](const DoseTick &t) { return t.label; });
    AxisNumberRow doseRow = numberRow(
        g, l, lowestNumber(g, l, ascent, survivalTicks, survivalNumbers, survivalAt, decadeLabel));
    const int doseBaseline = l.plotBottom + 5 + ascent + 1;
    for (qsizetype i = 0; i < doseTicks.size(); ++i) {
        const DoseTick &t = doseTicks.at(i);
        const double px = l.plotLeft + t.x;
        if (gPlotXmajor)
            line(g, gMajorGridColor, px, l.plotTop, px, l.plotBottom);
        line(g, gBlackC, px, l.plotBottom, px, l.plotBottom + 5);
        if (!doseNumbers.at(i))
            continue;
        // An empty result leaves the number out, while its tick and grid line are already drawn.
        // The text takes the black pen of that tick.
        if (const std::optional<int> at = doseRow.place(t.label, px, doseBaseline))
            g.drawText(*at, doseBaseline, t.label);
    }
    for (qsizetype i = 0; i < survivalTicks.size(); ++i) {
        const SurvivalTick &t = survivalTicks.at(i);
        const double y = l.plotTop + t.y;
        line(g, gBlackC, l.plotLeft, y, l.plotLeft - 5, y);
        // Ticks between the decades get the same 5 pixel mark but no number, and their grid lines
        // have a switch and a colour of their own.
        if (t.decade) {
            if (survivalNumbers.at(i))
                yNumber(g, l, ascent, y, decadeLabel(t), title);
            if (gPlotYmajor)
                line(g, gMajorGridColor, l.plotLeft, y, l.right(), y);
        } else if (gPlotYminor) {
            line(g, gMinorGridColor, l.plotLeft, y, l.right(), y);
        }
    }

    {
        PlotArea area(g, l);
        // The discs are drawn before the curves, so that a curve crossing one stays visible. They
        // are filled without an outline, and the brush is cleared again afterwards.
        if (gPlotDataPoints) {
            g.setPen(Qt::NoPen);
            g.setBrush(gBlackC);
            for (const DataPointMark &mark : DataPointMarks(scale))
                g.drawEllipse(mark.disc);
            g.setBrush(Qt::NoBrush);
        }
        for (const SurvivalCurveSet &set : SurvivalCurves(scale)) {
            // The set is looked up by its stored index and not by its place in the returned list.
            // The rows of styles must keep the order in which the set holds its curves, since one
            // index c picks the visibility, the points and the style.
            const IsoEffectClass &e = gIsoEffectPlotData.at(set.setIndex);
            // clang-format off
            const struct { QColor colour; bool heavy, dashed; } styles[kSurvivalCurves] = {
                {e.lateColor,   e.lateHeavy,   e.lateDashed},
                {e.acute2Color, e.acute2Heavy, e.acute2Dashed},
                {e.acuteColor,  e.acuteHeavy,  e.acuteDashed},
                {e.alphaColor,  e.alphaHeavy,  e.alphaDashed},
                {e.betaColor,   e.betaHeavy,   e.betaDashed},
            };
            // clang-format on
            int phases[kSurvivalCurves] = {};
            // Segment i joins points i - 1 and i, so a set with fewer than two doses draws
            // nothing. The curves are drawn in turn at each dose step, and each keeps its own
            // phase; with a shared one, a dashed curve would be upset by the others.
            for (int i = 1; i < set.doses.size(); ++i)
                for (int c = 0; c < kSurvivalCurves; ++c)
                    if (set.shown[c])
                        area.segment(set.points[c][i - 1], set.points[c][i], styles[c].colour,
                                     styles[c].heavy, styles[c].dashed, phases[c]);
        }
    }
    axisLines(g, l);
    if (!gPlotLegend)
        return;

    // A course number out of range takes the nearest course: number 5 of three courses reads index
    // 2, and -1 reads index 0. The list must hold at least one course, because clamp needs an
    // upper bound that is not below the lower.
    const RegimenClass &course = gCourse[std::clamp(gCourseNum, 0, int(gCourse.size()) - 1)];
    const int size = TitleSize();
    const QString mask = QStringLiteral("##.000");
    // The Greek letters are used only when a Symbol font family is found; otherwise the row is
    // written with a/b.
    const bool greek = !FontFamilyAvailable(QStringLiteral("Symbol")).isEmpty();
    const QString gy = QStringLiteral(" Gy");
    const QList<BlockLine> lines = {
        {QStringLiteral("Model = ")
             + GetPlotModality(course.type, model.abRatio, model.DT, gAcuteEffects),
         gAcuteColor, size, true, true, false},
        {QStringLiteral("Model = LQ"), gLateColor, size, true, false, false},
        {(greek ? QStringLiteral("\u03b1/\u03b2 = ") : QStringLiteral("a/b = "))
             + Format(model.alpha, mask) + QLatin1Char('/') + Format(model.beta, mask)
             + QStringLiteral(" = ") + Format(model.abRatio, mask),
         gBlackC, size, false, false, false},
        {QStringLiteral("D<sub>0</sub> = ") + Format(model.D0, QStringLiteral("###.00")) + gy,
         gBlackC, size, false, true, false},
        {QStringLiteral("D<sub>q</sub> = ") + Format(model.Dq, QStringLiteral("###.00")) + gy,
         gBlackC, size, false, true, false},
        {QStringLiteral("D<sub>T</sub> = ") + Format(model.DT, QStringLiteral("###.00")) + gy,
         gBlackC, size, false, true, false},
        {QStringLiteral("n = ") + Format(model.n, QStringLiteral("##.00")), gBlackC, size, false,
         false, false},
    };
    // The last baseline a line above the plot area's bottom.
    for (const PlacedLine &line :
         layoutBlock(g, lines, l.plotLeft + 32, l.plotBottom, l.left + l.width - 2, l.plotTop,
                     l.plotBottom, leastTextSize(size), true)) {
        g.setFont(line.font);
        g.setPen(line.colour);
        if (line.subscripted)
            DrawSubscriptedString(g, line.text, line.at.x(), line.at.y());
        else
            g.drawText(line.at, line.text);
    }
}

void DrawIsoEffectPlot(QPainter &g, int left, int top, int width, int height)
{
    Layout l = begin(g, left, top, width, height, false);
    g.setFont(plotFont(LabelSize(), false));
    const auto decade = [](const LogTick &t) { return t.decade; };
    const auto at = [](const LogTick &t) { return t.pos; };
    const auto label = [](const LogTick &t) { return t.label; };
    {
        // As in the dose-response plot, a first scale gives the number texts for the margin, and
        // the one used for drawing is made again from the final width.
        QStringList numbers;
        for (const LogTick &t : TotalDoseTicks(MakeLogLogScale(l.plotWidth, l.plotHeight)))
            if (t.decade)
                numbers.append(t.label);
        holdYNumbers(g, l, numbers);
    }
    drawPicture(g, l);
    const QRect title
        = titles(g, l, QStringLiteral("Isoeffect Curves"), QStringLiteral("Dose/Fraction (Gy)"),
                 QStringLiteral("Total Dose (Gy)"));

    g.setFont(plotFont(LabelSize(), false));
    const int ascent = Printing::ascent(g);
    const int labelHeight = Printing::lineHeight(g);
    const LogLogScale scale = MakeLogLogScale(l.plotWidth, l.plotHeight);
    const QList<LogTick> yTicks = TotalDoseTicks(scale);
    const QList<bool> yNumbers = keptNumbers(g, yTicks, Qt::Vertical, decade, at, label);
    const QList<LogTick> xTicks = DosePerFractionTicks(scale);
    const QList<bool> xNumbers = keptNumbers(g, xTicks, Qt::Horizontal, decade, at, label);
    AxisNumberRow xRow = numberRow(g, l, lowestNumber(g, l, ascent, yTicks, yNumbers, at, label));
    const int xBaseline = l.plotBottom + 5 + ascent + 1;
    for (qsizetype i = 0; i < xTicks.size(); ++i) {
        const LogTick &t = xTicks.at(i);
        const double x = l.plotLeft + t.pos;
        line(g, gBlackC, x, l.plotBottom, x, l.plotBottom + 5);
        if (t.decade) {
            g.setPen(gBlackC);
            if (xNumbers.at(i))
                if (const std::optional<int> from = xRow.place(t.label, x, xBaseline))
                    g.drawText(*from, xBaseline, t.label);
            if (gPlotXmajor)
                line(g, gMajorGridColor, x, l.plotTop, x, l.plotBottom);
        } else if (gPlotXminor) {
            line(g, gMinorGridColor, x, l.plotTop, x, l.plotBottom);
        }
    }
    for (qsizetype i = 0; i < yTicks.size(); ++i) {
        const LogTick &t = yTicks.at(i);
        const double y = l.plotTop + t.pos;
        line(g, gBlackC, l.plotLeft, y, l.plotLeft - 5, y);
        if (t.decade) {
            g.setPen(gBlackC);
            if (yNumbers.at(i))
                yNumber(g, l, ascent, y, t.label, title);
            if (gPlotYmajor)
                line(g, gMajorGridColor, l.plotLeft, y, l.right(), y);
        } else if (gPlotYminor) {
            line(g, gMinorGridColor, l.plotLeft, y, l.right(), y);
        }
    }

    // Entry 0 has to be renewed before IsoeffectCurves reads the sets and before the loop takes
    // their colours.
    RefreshIsoeffectSet0();
    {
        PlotArea area(g, l);
        g.setFont(plotFont(TitleSize(), true));
        const int labelDescent = Printing::lineHeight(g) - Printing::ascent(g);
        for (const IsoeffectCurveSet &set : IsoeffectCurves(scale)) {
            const IsoEffectClass &e = gIsoEffectPlotData.at(set.setIndex);
            int lqPhase = 0, lqlPhase = 0;
            // Without a legend the index is -1, which i - 1 cannot equal as i starts at 1, so no
            // label is drawn.
            const int legendAt = gPlotLegend ? set.legendPoint() : -1;
            for (int i = 1; i < set.points.size(); ++i) {
                const IsoeffectPoint &a = set.points[i - 1], &b = set.points[i];
                if (set.lqSegment(i))
                    area.segment(QPointF(a.x, a.yLQ), QPointF(b.x, b.yLQ), e.lateColor, e.lateHeavy,
                                 e.lateDashed, lqPhase);
                if (i - 1 == legendAt) {
                    // Left of and below the curve's point, moved inside the plot area where
                    // that would cut it.
                    const QString label = Format(e.abRatio, QStringLiteral("##.0"));
                    const int w = Printing::stringWidth(g, label);
                    // A label 30 wide at a point with x 200 starts at 200 - 30 - 8 = 162. At x 20
                    // it would start at -18 and is moved to 1; near the right edge of an area 392
                    // wide it starts at 360 at most.
                    const int x = std::max(1, std::min(whole(a.x - w - 8), l.plotWidth - w - 2));
                    // With an area 330 high, a descent of 4 and a line height of 13, a point at y
                    // 320 would put the baseline at 333; it is held at 330 - 4 - 1 = 325. The
                    // lower bound keeps the ascent below the top edge.
                    const int y = std::max(
                        Printing::ascent(g) + 1,
                        std::min(whole(a.yLQ + labelHeight), l.plotHeight - labelDescent - 1));
                    // Set for each label, because the segments drawn before it leave their own pen
                    // in the painter.
                    g.setPen(e.lateColor);
                    g.drawText(x, y, label);
                }
                if (set.lqlSegment(i))
                    area.segment(QPointF(a.x, a.yLQL), QPointF(b.x, b.yLQL), e.acuteColor,
                                 e.acuteHeavy, e.acuteDashed, lqlPhase);
            }
        }
    }
    axisLines(g, l);
    g.setFont(plotFont(LabelSize(), false));
    g.setPen(gBlackC);
}

void DrawRecipIsoEffectPlot(QPainter &g, int left, int top, int width, int height)
{
    Layout l = begin(g, left, top, width, height, false);
    g.setFont(plotFont(LabelSize(), false));
    const auto major = [](const LinearTick &t) { return t.major; };
    const auto at = [](const LinearTick &t) { return t.pos; };
    const auto label = [](const LinearTick &t) { return t.label; };
    {
        QStringList numbers;
        for (const LinearTick &t : RecipYTicks(MakeRecipScale(l.plotWidth, l.plotHeight)))
            numbers.append(t.label);
        holdYNumbers(g, l, numbers);
    }
    drawPicture(g, l);
    const QRect title
        = titles(g, l, QStringLiteral("Isoeffect Curves"), QStringLiteral("Dose/Fraction (Gy)"),
                 QStringLiteral("Reciprocal Total Dose (Gy-1)"));

    g.setFont(plotFont(LabelSize(), false));
    const int ascent = Printing::ascent(g);
    const RecipScale scale = MakeRecipScale(l.plotWidth, l.plotHeight);
    const QList<LinearTick> yTicks = RecipYTicks(scale);
    // Each y tick here carries a number, so the test passes them all and only the step thins them
    // out. On the x axis just the major ticks are numbered.
    const QList<bool> yNumbers = keptNumbers(
        g, yTicks, Qt::Vertical, [](const LinearTick &) { return true; }, at, label);
    const QList<LinearTick> xTicks = RecipXTicks(scale);
    const QList<bool> xNumbers = keptNumbers(g, xTicks, Qt::Horizontal, major, at, label);
    AxisNumberRow xRow = numberRow(g, l, lowestNumber(g, l, ascent, yTicks, yNumbers, at, label));
    const int xBaseline = l.plotBottom + 5 + ascent + 1;
    for (qsizetype i = 0; i < xTicks.size(); ++i) {
        const LinearTick &t = xTicks.at(i);
        const double x = l.plotLeft + t.pos;
        if (t.major) {
            if (gPlotXmajor)
                line(g, gMajorGridColor, x, l.plotTop, x, l.plotBottom);
            line(g, gBlackC, x, l.plotBottom, x, l.plotBottom + 5);
            if (xNumbers.at(i))
                if (const std::optional<int> from = xRow.place(t.label, x, xBaseline))
                    g.drawText(*from, xBaseline, t.label);
        } else if (gPlotXminor) {
            line(g, gMinorGridColor, x, l.plotTop, x, l.plotBottom);
        }
    }
    for (qsizetype i = 0; i < yTicks.size(); ++i) {
        const LinearTick &t = yTicks.at(i);
        const double y = l.plotTop + t.pos;
        // The grid line comes before the tick, so that the black pen of the tick is the one that
        // the number is drawn in.
        if (gPlotYmajor)
            line(g, gMajorGridColor, l.plotLeft, y, l.right(), y);
        line(g, gBlackC, l.plotLeft, y, l.plotLeft - 5, y);
        if (yNumbers.at(i))
            yNumber(g, l, ascent, y, t.label, title);
    }

    const QList<RecipPoint> points = RecipIsoeffectCurve(scale, CurrentRecipModel());
    {
        PlotArea area(g, l);
        int lqPhase = 0, lqlPhase = 0;
        for (int i = 1; i < points.size(); ++i) {
            const RecipPoint &a = points[i - 1], &b = points[i];
            // Both ends must have a place on the scale. A point without one leaves a gap on each
            // side of it, and the curve is not joined across; the LQ and LQL curves are judged
            // separately, so one can break off where the other goes on.
            if (gPlotLQ && a.lqPlaced && b.lqPlaced)
                area.segment(QPointF(a.x, a.yLQ), QPointF(b.x, b.yLQ), gLateColor, gLateHeavy,
                             gLateDashed, lqPhase);
            if (gPlotLQL && a.lqlPlaced && b.lqlPlaced)
                area.segment(QPointF(a.x, a.yLQL), QPointF(b.x, b.yLQL), gAcuteColor, gAcuteHeavy,
                             gAcuteDashed, lqlPhase);
        }
    }
    axisLines(g, l);
}

namespace {

// Where the numbers of the lines would run together, only every step-th numbered line keeps
// its number (in the painter's font).
QList<NtcpGridLine> readableNumbers(QList<NtcpGridLine> lines, const QPainter &g,
                                    Qt::Orientation along)
{
    const QList<bool> kept = keptNumbers(
        g, lines, along, [](const NtcpGridLine &t) { return t.labelled; },
        [](const NtcpGridLine &t) { return t.pos; }, [](const NtcpGridLine &t) { return t.label; });
    // Only the number is taken away: position and major flag stay, so a line that loses its number
    // keeps its tick and its grid line. The list is a copy, and the caller's own is unchanged.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].labelled = kept.at(i);
    return lines;
}

} // namespace

void DrawNTCPPlot(QPainter &g, int left, int top, int width, int height)
{
    // Checked before begin, so in these cases the rectangle is not even erased. The returns
    // further down, where no plot can be made, come after it and leave the bare background.
    if (gTDindex < 0 || gTDindex >= gTolerance.size() || gModel != kModelLQ)
        return;
    Layout l = begin(g, left, top, width, height, true);
    std::optional<NtcpPlot> plot = MakeNtcpPlot(l.plotWidth, l.plotHeight, gToleranceShown);
    if (!plot)
        return;
    // The numbers and the title line in the plot font at the title size, not bold.
    const QFont numberFont = plotFont(TitleSize(), false);
    g.setFont(numberFont);
    {
        QStringList numbers;
        for (const NtcpGridLine &t : NtcpYGrid(*plot))
            if (t.labelled)
                numbers.append(t.label);
        const int plotLeft = l.plotLeft;
        holdYNumbers(g, l, numbers);
        // The plot is fitted to the area's width, so it is made again only when the margin has
        // moved. This second attempt can come back empty too and is tested before it is used.
        if (l.plotLeft != plotLeft)
            plot = MakeNtcpPlot(l.plotWidth, l.plotHeight, gToleranceShown);
        if (!plot)
            return;
    }
    drawPicture(g, l);

    g.setPen(gBlackC);
    {
        const FittedLine line = rowLine(g, l, plot->xLabel, true, plot->xLabelPlain);
        // Raised where its sub-script, a descent and a pixel lower, would leave the rectangle.
        const int descent = Printing::lineHeight(g) - Printing::ascent(g);
        // For a text descent of 4 and a sub-script descent of 3, lowest is 4 + 1 + 3 = 8. With the
        // rectangle's bottom at 400 and a title descent of 4, the baseline is the smaller of 394
        // and 391, so the sub-script ends at 399. Without a sub-script, lowest is 4 and the
        // baseline stays at 394.
        int lowest = descent;
        if (plot->xLabel.contains(QLatin1String("<sub>"))) {
            const QFont font = g.font();
            // Follows the size rule of DrawSubscriptedString, two smaller from 12 up, and must
            // change with it. The font is set only for measuring and put back, because the label
            // is drawn in the painter's font.
            g.setFont(plotFont(line.font.pixelSize() >= 12 ? line.font.pixelSize() - 2
                                                           : line.font.pixelSize(),
                               true));
            lowest = descent + 1 + Printing::lineHeight(g) - Printing::ascent(g);
            g.setFont(font);
        }
        DrawSubscriptedString(g, line.text, line.start,
                              std::min(l.bottom - l.titleDescent - 2, l.bottom - 1 - lowest));
    }

    const int ascent = l.titleAscent;
    g.setFont(numberFont);
    // The y numbers are thinned first, since the row of x numbers has to keep clear of the lowest
    // one that remains and not of one already dropped.
    const QList<NtcpGridLine> yGrid = readableNumbers(NtcpYGrid(*plot), g, Qt::Vertical);
    QList<bool> yNumbered;
    for (const NtcpGridLine &t : yGrid)
        yNumbered.append(t.labelled);
    AxisNumberRow xRow
        = numberRow(g, l,
                    lowestNumber(
                        g, l, ascent, yGrid, yNumbered, [](const NtcpGridLine &t) { return t.pos; },
                        [](const NtcpGridLine &t) { return t.label; }));
    const int xBaseline = l.plotBottom + ascent + 6;
    for (const NtcpGridLine &t : readableNumbers(NtcpXGrid(*plot), g, Qt::Horizontal)) {
        const double x = l.plotLeft + t.pos;
        if (t.major) {
            if (gPlotXmajor)
                line(g, gMajorGridColor, x, l.plotTop, x, l.plotBottom);
            line(g, gBlackC, x, l.plotBottom, x, l.plotBottom + 5);
            if (t.labelled)
                if (const std::optional<int> from = xRow.place(t.label, x, xBaseline))
                    g.drawText(*from, xBaseline, t.label);
        } else if (gPlotXminor) {
            line(g, gMinorGridColor, x, l.plotTop, x, l.plotBottom);
        }
    }
    yTitle(g, l, QStringLiteral("% Normal Tissue Complication Probability (NTCP)"));
    // The title line drawn with the legend, its subscripts a descent and a pixel lower.
    QRect titleLine;
    FittedLine title;
    // The title is fitted here but drawn last. The y numbers need its box now, while the curves
    // must not cover its text. With the legend off the box stays empty.
    if (gPlotLegend) {
        title = rowLine(g, l, plot->titleText, false, plot->titlePlain);
        const int descent = Printing::lineHeight(g) - Printing::ascent(g);
        // If the fit returned the text unchanged, it still holds its tags, and measuring those
        // would make the box too wide, so the plain form is measured instead. A text altered by
        // the fit is measured as it is.
        titleLine = TextLineBox(g, title.text == plot->titleText ? plot->titlePlain : title.text,
                                title.start, l.plotTop - l.titleDescent - 2)
                        .adjusted(0, 0, 0, descent + 1);
    }
    // The y title and the fitted title have changed the painter's font, and yNumber measures and
    // draws in the current one.
    g.setFont(numberFont);
    for (const NtcpGridLine &t : yGrid) {
        const double y = l.plotTop + t.pos;
        if (gPlotYmajor)
            line(g, gMajorGridColor, l.plotLeft, y, l.right(), y);
        line(g, gBlackC, l.plotLeft, y, l.plotLeft - 5, y);
        if (t.labelled)
            yNumber(g, l, ascent, y, t.label, titleLine);
    }

    {
        PlotArea area(g, l);
        const QList<NtcpPoint> curve = NtcpCurvePoints(*plot);
        int phase = 0;
        // Passing true for centred keeps a heavy curve from moving up and left by a pixel, so it
        // runs through the middle of the markers.
        for (int i = 1; i < curve.size(); ++i)
            area.segment(curve[i - 1].pos, curve[i].pos, gLateColor, gLateHeavy, gLateDashed, phase,
                         true);
        g.setPen(QPen(gLateColor, 1));
        g.setBrush(Qt::NoBrush);
        for (const NtcpMarker &m : NtcpMarkers(*plot)) {
            // A rectangle outlined with a 1 pixel pen covers one pixel more than its width. For
            // size 7, half is 3 and the width 6, which covers x - 3 to x + 3: seven pixels about
            // the point.
            const int half = (m.size - 1) / 2;
            g.drawRect(whole(m.pos.x()) - half, whole(m.pos.y()) - half, m.size - 1, m.size - 1);
        }
    }
    axisLines(g, l);

    if (gPlotLegend) {
        // Font, start and baseline must be those of the box measured above, or the y numbers would
        // have kept clear of the wrong place.
        g.setFont(title.font);
        g.setPen(gBlackC);
        DrawSubscriptedString(g, title.text, title.start, l.plotTop - l.titleDescent - 2);
    }
    g.setFont(plotFont(LabelSize(), false));
}

} // namespace PlotCore
