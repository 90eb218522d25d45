/*
 * Paints the plots whose x axis is the number of fractions. Each public function follows the same
 * path: it builds a PlotFrame on the painter, fetches its points, sets the y range, calls the
 * frame's begin, draws axes and curves, and ends with the legend if gPlotLegend is on. That order
 * matters because begin needs the y range, and mapping points, measuring labels and placing
 * legends need the frame that begin has laid out. The model, the tissue switches, colours and pens
 * are read from Module1's globals at the moment of painting. The helpers in the unnamed namespace
 * hold what several plots share, chiefly legend lines, and the label placing that needs text to be
 * measured first.
 */
#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/FractionCurves.h"
#include "plots/core/PlotCourses.h"
#include "plots/core/PlotFrame.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "plots/core/PlotTypes.h"
#include "plots/core/TextFit.h"
#include "plots/core/TickLabels.h"
#include "printing/core/PageGraphics.h"
#include "radiobiology/Radiobiology.h"

#include <QPainter>

// The painting of the plots against number of fractions; their points come from
// FractionCurves, so painting reads the plan and changes nothing.

namespace PlotCore {

namespace {

const QString kFractionsTitle = QStringLiteral("Number of Fractions");
const QString kDoseTitle = QStringLiteral("Dose per Fraction (cGy)");
// Used in two ways: begin draws it as the y title of the constant dose and constant total dose
// plots, while DrawConstEffects hands begin an empty title and draws this text itself through
// upwardsBedTitle.
const QString kBedTitle = QStringLiteral("Biologically Effective Dose (BED)");

// A negative BED is still printed, but with a question mark before the whole line. The result
// carries sub tags around the alpha/beta, so it has to go into a legend line whose subscripted
// flag is on.
QString bedLine(const QString &start, double bed, double abRatio)
{
    return (bed < 0 ? QStringLiteral("?") : QString()) + start
        + Format(bed, QStringLiteral("-####.00")) + QStringLiteral(" Gy<sub>")
        + Module1::FormatForSubscript(abRatio) + QStringLiteral("</sub>");
}

// Here the question mark for a negative value comes at the end of the line, not at its start as in
// bedLine. The text holds no sub tags, so callers pass false for subscripted.
QString klvLine()
{
    return QStringLiteral("KLV = ") + Format(Module1::gKLV, QStringLiteral("-####.00"))
        + (Module1::gKLV < 0 ? QStringLiteral("?") : QString());
}

// The text holds no sub tags either; its callers turn the subscripted flag off.
QString ratioLine(const QString &start, double abRatio)
{
    return start + Format(abRatio, QStringLiteral("##.0"));
}

// Before the frame's begin: its left margin holds the widest y number.
void setYRange(PlotFrame &frame, double largest, bool tenths)
{
    // With the automatic range off, largest is ignored and the frame takes the manual range.
    // Otherwise tenths selects the rounding: the plots with BED on the y axis pass true, those
    // with dose per fraction in cGy pass false.
    if (!Module1::gPlotAutoY)
        frame.setManualY();
    else if (tenths)
        frame.setAutoYTenths(autoTopValue(largest));
    else
        frame.setAutoYEvery100(autoTopValue(largest));
}

// A legend line at the title size, bold; a blank line of that height.
BlockLine legendText(const QString &text, const QColor &colour, bool subscripted = true)
{
    // The values are given by position, so a change in the order of BlockLine's members must be
    // followed here, in blankLine and in the brace lists further down.
    return {text, colour, TitleSize(), true, subscripted, false};
}

BlockLine blankLine()
{
    // The last flag is what makes this a blank line; the text lines in this file leave it false.
    return {QString(), QColor(), TitleSize(), true, true, true};
}

// The frame's legend: from a quarter of the plot width left of its centre, 40 pixels below
// the plot area's top.
void frameLegend(PlotFrame &frame, const QList<BlockLine> &lines)
{
    // With a plot width of 400 and a centre at 300, the block starts at 300 - 100 = 200.
    frame.legendBlock(lines, whole(frame.xCentre() - frame.plotWidth() / 4.0), frame.plotTop() + 40,
                      frame.plotBottom());
}

// Axes and curves of the constant dose and constant total dose plots.
void drawConstantCurves(PlotFrame &frame, const ConstantCurves &c)
{
    // The axes go down first, so the curves are painted over them.
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();
    // The meaning of the two curves depends on the model: for KLV only first is used, for LQ first
    // is the acute curve and second the late one. Under a model other than these two the axes
    // stand alone.
    if (Module1::gModel == kModelKLV) {
        frame.drawCurve(c.fractions, c.first, klvPen());
    } else if (Module1::gModel == kModelLQ) {
        if (Module1::gPlotAcute)
            frame.drawCurve(
                c.fractions, c.first,
                stylePen(Module1::gAcuteColor, Module1::gAcuteHeavy, Module1::gAcuteDashed));
        if (Module1::gPlotLate)
            frame.drawCurve(
                c.fractions, c.second,
                stylePen(Module1::gLateColor, Module1::gLateHeavy, Module1::gLateDashed));
    }
}

// Acute and late entries of the constant dose and constant total dose plots.
QList<BlockLine> tissueRatioLegend(qint32 type)
{
    // Builds the LQ legend from the globals, two lines for each plotted tissue. The type is that
    // of the working course and only goes on to GetPlotModality.
    QList<BlockLine> lines;
    if (Module1::gPlotAcute)
        lines << legendText(
            QStringLiteral("Acute model = ")
                + GetPlotModality(type, Module1::gABAcute, Module1::GetDTDose(true), true),
            Module1::gAcuteColor)
              << legendText(ratioLine(QStringLiteral("alpha/beta = "), Module1::gABAcute),
                            Module1::gAcuteColor, false);
    // Added whatever the switches say: with the acute tissue off, the late entries start one line
    // lower, and with both off the legend is a single blank line.
    lines << blankLine();
    if (Module1::gPlotLate)
        lines << legendText(
            QStringLiteral("Late model = ")
                + GetPlotModality(type, Module1::gABLate, Module1::GetDTDose(false), false),
            Module1::gLateColor)
              << legendText(ratioLine(QStringLiteral("alpha/beta = "), Module1::gABLate),
                            Module1::gLateColor, false);
    return lines;
}

// The y title of the constant reactions plot read upwards, the late alpha/beta unit above
// it and the acute one below, at the title size where the three fit the rectangle's height,
// moved inside it.
void upwardsBedTitle(PlotFrame &frame, QPainter &g)
{
    const auto unit = [](double ratio) {
        return QStringLiteral("Gy(") + Format(ratio, QStringLiteral("##.0")) + QStringLiteral(")");
    };
    // An empty string stands for a unit that is not shown; the tests with isEmpty below rely on
    // it, both for the space needed and for the drawing.
    const QString lateUnit = Module1::gPlotLate ? unit(Module1::gABLate) : QString();
    const QString acuteUnit = Module1::gPlotAcute ? unit(Module1::gABAcute) : QString();
    // Two pixels stay free at either end of the frame's height, and the three texts must fit
    // between these limits.
    const int low = frame.top() + 2, high = frame.top() + frame.height() - 2;
    const int largest = TitleSize(), least = leastTextSize(largest);
    int size = largest, half = 0, lateWidth = 0, acuteWidth = 0, centre = frame.yCentre();
    // Each pass makes the size a point smaller until it is least, so the loop ends.
    for (;; --size) {
        // The places are measured in the plain font, the texts drawn bold.
        g.setFont(plotFont(size, false));
        // These plain widths set the distances between the three texts; the bold widths, measured
        // after the font change, only tell how far the drawn texts reach.
        half = whole(0.5 * Printing::stringWidth(g, kBedTitle));
        lateWidth = Printing::stringWidth(g, lateUnit);
        acuteWidth = Printing::stringWidth(g, acuteUnit);
        g.setFont(plotFont(size, true));
        // The added pixel makes up for the half lost when an odd width is divided by two.
        const int titleHalf = Printing::stringWidth(g, kBedTitle) / 2 + 1;
        // The reach upwards from the title's centre. The late unit is centred at half + lateWidth
        // from there, so it ends half its own bold width further on; without a late unit the title
        // alone counts.
        const int above = lateUnit.isEmpty()
            ? titleHalf
            : std::max(titleHalf, half + lateWidth + Printing::stringWidth(g, lateUnit) / 2 + 1);
        // The same reach downwards, with the acute unit.
        const int below = acuteUnit.isEmpty()
            ? titleHalf
            : std::max(titleHalf, half + acuteWidth + Printing::stringWidth(g, acuteUnit) / 2 + 1);
        // With above 90, below 70 and limits of 2 and 202, the 160 needed fit into 200 and this
        // size is taken. At the least size the loop stops even if the texts do not fit.
        if (above + below <= high - low || size <= least) {
            // Moves the centre only as far as needed: in the example above it is held between 92
            // and 132. If the texts are too long even at the least size, the outer max wins, so
            // the upper end stays at the limit and the excess runs out at the bottom.
            centre = std::max(low + above, std::min(centre, high - below));
            break;
        }
    }
    frame.drawUpwards(kBedTitle, frame.yTitleX(), centre, Module1::gBlackC, size, true);
    // A smaller y is higher on the page, so subtracting puts the late unit above the title.
    // Centred one full unit width beyond the title's end, a unit 60 wide leaves a gap of about 30.
    if (!lateUnit.isEmpty())
        frame.drawUpwards(lateUnit, frame.yTitleX(), centre - half - lateWidth, Module1::gLateColor,
                          size, true);
    if (!acuteUnit.isEmpty())
        frame.drawUpwards(acuteUnit, frame.yTitleX(), centre + half + acuteWidth,
                          Module1::gAcuteColor, size, true);
}

// A curve label of the family of BED curves: its curve, text and baseline start in plot-area
// coordinates.
struct FamilyLabel
{
    // The curve's index in the family. It pairs the label with its curve when painting and decides
    // whether the label stays when labels are thinned out.
    int curve = 0;
    QString text;
    QPoint at;
};

// The labels of the family's curves, each centred on the curve's point one number of
// fractions before its place. A label the plot area would cut is left out, and where labels
// would run into each other only every second, third, ... curve keeps its label.
QList<FamilyLabel> familyLabels(const PlotFrame &frame, QPainter &g, const BedFamilyCurves &c)
{
    // The first label sits a tenth of the x range in from the left, and each further curve's label
    // three fractions later. With a range of 1 to 41 the offset is 4, so the places are 5, 8, 11
    // and so on.
    const qint64 labelStart = whole((double(Module1::gPlotLastX) - Module1::gPlotFirstX) / 10.0);
    // The index into the points is counted from the first point, not from gPlotFirstX. An empty
    // list gives 0 here, and the size check below then skips every curve.
    const double firstDrawn = c.fractions.isEmpty() ? 0 : c.fractions.first();
    // Starts at 0, 0 because the mapped points and the label boxes are in plot-area coordinates,
    // without the frame's own offset.
    const QRect area(0, 0, frame.plotWidth(), frame.plotHeight());
    const QFont number = plotFont(LabelSize(), false), bold = plotFont(LabelSize(), true);
    QList<FamilyLabel> labels;
    QList<QRect> boxes;
    for (int k = 0; k < BedFamilyCurves::kCurves; ++k) {
        const double place = double(Module1::gPlotFirstX) + 3.0 * k + double(labelStart);
        // Takes the points to be one fraction apart. With the first point at 1 and a place of 5
        // the index is 3, which is the point at 4 fractions.
        const int at = int(place - firstDrawn) - 1;
        // Leaves out a label whose place lies beyond the last x or has no point before it. The
        // index must be checked before the arrays are read below.
        if (place <= firstDrawn || place > Module1::gPlotLastX || at < 0 || at >= c.fractions.size()
            || !frame.hasYScale())
            continue;
        const QPointF p = frame.map(c.fractions[at], c.dose[k][at]);
        const QString text = Format(BedFamilyCurves::level(k), QStringLiteral("###"));
        // Centred by the plain number's width, drawn bold.
        g.setFont(number);
        const QPoint start(whole(p.x() - Printing::stringWidth(g, text) / 2.0),
                           whole(p.y() + frame.labelAscent() / 2.0));
        g.setFont(bold);
        // Measured while the bold font is set, because that is how the label is painted; the plain
        // font would give too small a box for the clash test.
        const QRect box = Module1::TextLineBox(g, text, start.x(), start.y());
        if (!area.contains(box))
            continue;
        labels.append({k, text, start});
        boxes.append(box);
    }
    // Tries the labels at step 1, then 2, and so on, and takes the first step without a clash;
    // step 2, for instance, keeps curves 0, 2 and 4. The choice goes by curve index, not by
    // position in the list, so labels already left out do not shift the pattern. At the last step
    // only curve 0 can remain, which has nothing to run into.
    for (int step = 1; step <= BedFamilyCurves::kCurves; ++step) {
        QList<FamilyLabel> kept;
        QList<QRect> keptBoxes;
        bool clear = true;
        for (qsizetype i = 0; i < labels.size() && clear; ++i) {
            if (labels[i].curve % step != 0)
                continue;
            // Compares the box with all those kept so far at this step. Once clear is false it
            // stays false, and the loop over the labels ends.
            for (const QRect &other : std::as_const(keptBoxes))
                clear = clear && Module1::KeepsClear(boxes[i], other);
            kept.append(labels[i]);
            keptBoxes.append(boxes[i]);
        }
        if (clear)
            return kept;
    }
    return labels.mid(0, 1);
}

} // namespace

// Draws the single course equivalents as dose per fraction against number of fractions. KLV has
// one curve and a legend of its own and returns early; LQ has a curve and two legend lines for
// each plotted tissue.
void DrawESCPlot(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const TwoCurves c = singleCourseCurves();
    // Has to come before begin, which lays out the left margin from the y numbers.
    setYRange(frame, c.largest(), false);
    frame.begin(QStringLiteral("Single Courses Equivalent to IMR"), kFractionsTitle, kDoseTitle,
                QStringLiteral("###"));
    const qint32 type = workingCourse().type;
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();
    if (Module1::gModel == kModelKLV) {
        frame.drawCurve(c.fractions, c.first, klvPen());
        if (Module1::gPlotLegend)
            frameLegend(frame,
                        {legendText(QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                                    Module1::gBlackC),
                         legendText(klvLine(), Module1::gBlackC, false)});
        return;
    }
    // Under a model that is neither KLV nor LQ the plot keeps its title and axes but has no curves
    // and no legend.
    if (Module1::gModel != kModelLQ)
        return;
    if (Module1::gPlotAcute)
        frame.drawCurve(c.fractions, c.first, tissuePen(true));
    if (Module1::gPlotLate)
        frame.drawCurve(c.fractions, c.second, tissuePen(false));
    if (!Module1::gPlotLegend)
        return;
    QList<BlockLine> lines;
    if (Module1::gPlotAcute)
        lines << legendText(
            QStringLiteral("Model = ")
                + GetPlotModality(type, Module1::gABAcute, Module1::GetDTDose(true), true),
            Module1::gAcuteColor)
              << legendText(
                     bedLine(QStringLiteral("Acute BED = "), Module1::gAcuteBED, Module1::gABAcute),
                     Module1::gAcuteColor);
    // Stays in the list even when the acute lines are missing, as in tissueRatioLegend.
    lines << blankLine();
    if (Module1::gPlotLate)
        lines << legendText(
            QStringLiteral("Model = ")
                + GetPlotModality(type, Module1::gABLate, Module1::GetDTDose(false), false),
            Module1::gLateColor)
              << legendText(
                     bedLine(QStringLiteral("Late BED = "), Module1::gLateBED, Module1::gABLate),
                     Module1::gLateColor);
    frameLegend(frame, lines);
}

// Draws the whole family of curves for one tissue, the one gAcuteEffects selects. Unlike in the
// other plots, gPlotAcute and gPlotLate play no part here.
void DrawBEDPlot(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const BedFamilyCurves c = bedFamilyCurves();
    setYRange(frame, c.largest, false);
    frame.begin(QStringLiteral("Family of Equivalent BED Curves"), kFractionsTitle, kDoseTitle,
                QStringLiteral("###"));
    const qint32 type = workingCourse().type;
    const bool acute = Module1::gAcuteEffects;
    const Tissue t = tissue(acute);
    frame.drawXAxis();
    frame.drawYAxis();

    // Worked out for all curves before any is painted, since whether a label stays depends on the
    // others. It needs the y scale, so it must come after begin.
    const QList<FamilyLabel> labels = familyLabels(frame, g, c);
    // The labels are in ascending curve order, so one index moving forward is enough to pair them
    // with the curves.
    qsizetype next = 0;
    for (int k = 0; k < BedFamilyCurves::kCurves; ++k) {
        const QColor colour = Module1::gBEDColor[k];
        frame.drawCurve(c.fractions, c.dose[k],
                        stylePen(colour, Module1::gBEDHeavy[k], Module1::gBEDDashed[k]));
        // A curve without a label does not move the index on. Each label is painted right after
        // its own curve, so later curves may cross it.
        if (next < labels.size() && labels[next].curve == k) {
            const FamilyLabel &label = labels[next++];
            frame.clippedText(label.text, label.at.x(), label.at.y(), colour, LabelSize(), true);
        }
    }
    // Comes after the curves here, so that the axes lie over the curves and labels; the other
    // plots in this file draw them first.
    frame.drawAxes();
    if (!Module1::gPlotLegend)
        return;
    // Must be set before centred is called, because that measures with whatever font the painter
    // holds, and the labels have left another size there.
    g.setFont(plotFont(TitleSize(), true));
    const int ly = frame.plotTop() + frame.titleAscent() + 20;
    // With the plot's left edge at 50, a width of 400 and a text 100 wide, the result is 50 + 150
    // = 200.
    const auto centred = [&](const QString &text) {
        return frame.plotLeft() + whole((frame.plotWidth() - Printing::stringWidth(g, text)) / 2.0);
    };
    if (Module1::gModel == kModelLQ) {
        const QString model
            = QStringLiteral("Model = ") + GetPlotModality(type, t.abRatio, t.DT, acute);
        // The block's x comes from the width of the model line alone, the BED line plays no part
        // in it.
        frame.legendBlock(
            {legendText(model, Module1::gBlackC), blankLine(),
             legendText(QStringLiteral("BED Gy<sub>") + Module1::FormatForSubscript(t.abRatio)
                            + QStringLiteral("</sub>"),
                        Module1::gBlackC)},
            centred(model), ly, frame.plotBottom());
    } else if (Module1::gModel == kModelKLV) {
        const QString model = QStringLiteral("Model = KLV");
        frame.legendBlock({legendText(model, Module1::gBlackC)}, centred(model), ly,
                          frame.plotBottom());
    }
}

// Draws BED against number of fractions for one fixed dose per fraction, which is read back from
// the curves for the title, so that title and points agree.
void DrawConstDosePerFrac(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const ConstantCurves c = constantDosePerFractionCurves();
    setYRange(frame, c.largest(), true);
    frame.begin(QStringLiteral("Dose/fraction = ") + Format(c.fixed, QStringLiteral("###.0"))
                    + QStringLiteral(" cGy"),
                kFractionsTitle, kBedTitle, QStringLiteral("###.0"));
    const qint32 type = workingCourse().type;
    drawConstantCurves(frame, c);
    const bool klv = Module1::gModel == kModelKLV;
    if (!Module1::gPlotLegend)
        return;
    const bool acute = Module1::gAcuteEffects;
    // KLV gets a single model line, with the ratio and DT dose of the tissue gAcuteEffects
    // selects; any other model gets the acute and late entries. The block starts at the plot's
    // centre, not left of it as with frameLegend.
    frame.legendBlock(
        klv ? QList<BlockLine> {legendText(QStringLiteral("Model = ")
                                               + GetPlotModality(type, Module1::GetABRatio(acute),
                                                                 Module1::GetDTDose(acute), false),
                                           Module1::gBlackC)}
            : tissueRatioLegend(type),
        frame.xCentre(), frame.plotTop() + 40, frame.plotBottom());
}

// The counterpart of DrawConstDosePerFrac with the total dose held fixed; axes, curves and the LQ
// legend come from the same helpers.
void DrawConstTotalDose(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const ConstantCurves c = constantTotalDoseCurves();
    setYRange(frame, c.largest(), true);
    frame.begin(QStringLiteral("Total Dose = ") + Format(c.fixed, QStringLiteral("####.0"))
                    + QStringLiteral(" cGy"),
                kFractionsTitle, kBedTitle, QStringLiteral("###.0"));
    const qint32 type = workingCourse().type;
    drawConstantCurves(frame, c);
    const bool klv = Module1::gModel == kModelKLV;
    if (!Module1::gPlotLegend)
        return;
    // The KLV line is written out as a BlockLine because it is plain and at the label size, where
    // legendText would make it bold and title-sized.
    frame.legendBlock(
        klv ? QList<BlockLine> {{QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                                 Module1::gBlackC, LabelSize(), false, true, false}}
            : tissueRatioLegend(type),
        frame.xCentre(), frame.plotTop() + 40, frame.plotBottom());
}

// Draws each tissue's BED while the other tissue's BED is held constant, with optional dose labels
// along the curves and a legend block for each plotted tissue.
void DrawConstEffects(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const ConstantEffectsCurves c = constantEffectsCurves();
    // Does the work of setYRange with a finer rounding, in hundredths, which that helper does not
    // offer.
    if (!Module1::gPlotAutoY)
        frame.setManualY();
    else
        frame.setAutoYHundredths(autoTopValue(c.largest()));
    // Gets no title texts: the y title has coloured units at its ends and is drawn by
    // upwardsBedTitle below.
    frame.begin(QString(), kFractionsTitle, QString(), QStringLiteral("###.0"), false);
    // The two measurements below depend on this font. They must be taken before upwardsBedTitle,
    // which leaves the painter with another one.
    g.setFont(plotFont(LabelSize(), true));
    const int halfAscent = whole(0.5 * Printing::ascent(g));
    const int labelLineHeight = Printing::lineHeight(g);
    upwardsBedTitle(frame, g);

    const RegimenClass course = workingCourse();
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();

    const auto doseLabels = [&](const QVector<double> &values, const QVector<double> &doses,
                                const QColor &colour) {
        if (!Module1::gPlotDpF || !frame.hasYScale())
            return;
        // Stops at the shortest of the three lists, so lists of unequal length are never read past
        // their end.
        for (int i = 0; i < c.fractions.size() && i < values.size() && i < doses.size(); ++i) {
            const QPointF p = frame.map(c.fractions[i], values[i]);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(doses[i]))
                continue;
            // For a point at 120, 200 and a half ascent of 4 the text is placed at 124, 160, that
            // is 40 pixels above the curve.
            frame.clippedText(Format(doses[i], QStringLiteral("####")),
                              whole(nearest(p.x()) + double(halfAscent)),
                              whole(double(nearest(p.y())) - 40), colour, LabelSize(), false, true);
        }
    };
    if (Module1::gModel == kModelLQ) {
        // The reduced curve needs both switches and is drawn first, so that the tissue's main
        // curve lies over it.
        if (Module1::gPlotAcute && Module1::gPlotDRF)
            frame.drawCurve(
                c.fractions, c.acuteReduced,
                stylePen(Module1::gAcute2Color, Module1::gAcute2Heavy, Module1::gAcute2Dashed),
                true);
        if (Module1::gPlotAcute) {
            frame.drawCurve(
                c.fractions, c.acuteAtLateHold,
                stylePen(Module1::gAcuteColor, Module1::gAcuteHeavy, Module1::gAcuteDashed), true);
            // The labels take the colour of the other tissue because the doses are those that hold
            // that tissue's BED; the same holds, the other way round, for the late curve below.
            doseLabels(c.acuteAtLateHold, c.lateHoldDose, Module1::gLateColor);
        }
        if (Module1::gPlotLate && Module1::gPlotDRF)
            frame.drawCurve(
                c.fractions, c.lateReduced,
                stylePen(Module1::gLate2Color, Module1::gLate2Heavy, Module1::gLate2Dashed), true);
        if (Module1::gPlotLate) {
            frame.drawCurve(
                c.fractions, c.lateAtAcuteHold,
                stylePen(Module1::gLateColor, Module1::gLateHeavy, Module1::gLateDashed), true);
            doseLabels(c.lateAtAcuteHold, c.acuteHoldDose, Module1::gAcuteColor);
        }
    }
    if (!Module1::gPlotLegend)
        return;

    // Both texts are needed whichever tissue is plotted, because each legend block names its own
    // model and then the other.
    const QString acuteModel = QStringLiteral("Acute model = ")
        + GetPlotModality(course.type, Module1::gABAcute, Module1::GetDTDose(true), true);
    const QString lateModel = QStringLiteral("Late model = ")
        + GetPlotModality(course.type, Module1::gABLate, Module1::GetDTDose(false), false);
    // Stays empty when proliferation is off, so joining it into the blocks below adds no line.
    QList<BlockLine> repopulation;
    if (Module1::gInclProlif) {
        QString text = QStringLiteral("Repopulation settings: ");
        if (Module1::gGenericProlif)
            text += QStringLiteral("k = ") + Format(course.k, QStringLiteral("##.00"))
                + QStringLiteral(" Gy/day, Tk = ") + Format(course.Tk, QStringLiteral("##.0"))
                + QStringLiteral(" days");
        else
            text += QStringLiteral("alpha = ") + Format(course.Alpha, QStringLiteral("##.00"))
                + QStringLiteral("/Gy, Tk = ") + Format(course.Tk, QStringLiteral("##.0"))
                + QStringLiteral(" days, Tpot = ") + Format(course.Tpot, QStringLiteral("##.0"))
                + QStringLiteral(" days");
        repopulation << BlockLine {text, Module1::gBlackC, LabelSize(), false, false, false};
    }
    const int legendX = whole(frame.plotLeft() + 0.1 * frame.plotWidth());
    // One block a plotted tissue: the models with its own first, the other tissue's held BED
    // and its own alpha/beta.
    const auto tissueBlock = [&](bool late, const QString &caption) {
        const int size = LabelSize();
        // The held values belong to the other tissue: the late block shows the acute BED with the
        // acute alpha/beta, and the acute block the late ones.
        const double heldBED = late ? Module1::gAcuteBED : Module1::gLateBED;
        const double heldRatio = late ? Module1::gABAcute : Module1::gABLate;
        return QList<BlockLine> {
                   {late ? lateModel : acuteModel, Module1::gBlackC, size, true, true, false},
                   {late ? acuteModel : lateModel, Module1::gBlackC, size, true, true, false},
                   {caption, Module1::gBlackC, size, true, false, false}}
        + repopulation
            + QList<BlockLine> {
                {(late ? QStringLiteral("Acute") : QStringLiteral("Late"))
                     + QStringLiteral(" BED = constant for all fractionations ")
                     + Format(heldBED, QStringLiteral("###.0")) + QStringLiteral(" Gy<sub>")
                     + Module1::FormatForSubscript(heldRatio) + QStringLiteral("</sub>"),
                 Module1::gBlackC, size, false, true, false},
                {ratioLine(late ? QStringLiteral("Late alpha/beta = ")
                                : QStringLiteral("Acute alpha/beta = "),
                           late ? Module1::gABLate : Module1::gABAcute),
                 late ? Module1::gLateColor : Module1::gAcuteColor, size, false, false, false}};
    };
    // The acute block ends a line above the plot area's bottom, at most half-way up; the late
    // block above it.
    int lateBottom = frame.plotBottom();
    // Goes first because its result is the lower limit of the late block. Without an acute block
    // that limit remains the plot area's bottom.
    if (Module1::gPlotAcute)
        lateBottom
            = frame.legendBlock(
                  tissueBlock(false, QStringLiteral("Acute effects for constant late reactions")),
                  legendX, frame.plotBottom(), frame.plotBottom(), true,
                  frame.plotTop() + frame.plotHeight() / 2)
            - 2;
    if (Module1::gPlotLate)
        frame.legendBlock(
            tissueBlock(true, QStringLiteral("Late reactions for constant acute effects")), legendX,
            frame.plotTop() + labelLineHeight + 4, lateBottom);
}

// Draws the same kinds of curves as DrawESCPlot, from the points of lqAgainstLqlCurves, but its LQ
// legend describes only one tissue.
void DrawESCLQLPlot(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const TwoCurves c = lqAgainstLqlCurves();
    setYRange(frame, c.largest(), false);
    frame.begin(QStringLiteral("Single Course Equivalents: LQ vs LQL"), kFractionsTitle, kDoseTitle,
                QStringLiteral("###"));
    const qint32 type = workingCourse().type;
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();
    const bool klv = Module1::gModel == kModelKLV;
    if (klv) {
        frame.drawCurve(c.fractions, c.first, klvPen());
    } else if (Module1::gModel == kModelLQ) {
        if (Module1::gPlotAcute)
            frame.drawCurve(c.fractions, c.first, tissuePen(true));
        if (Module1::gPlotLate)
            frame.drawCurve(c.fractions, c.second, tissuePen(false));
    } else {
        // Leaves before the legend, so a model other than KLV and LQ shows axes alone.
        return;
    }
    if (!Module1::gPlotLegend)
        return;
    if (klv) {
        frameLegend(frame,
                    {legendText(QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                                Module1::gBlackC),
                     legendText(klvLine(), Module1::gBlackC, false)});
        return;
    }
    // The legend follows gAcuteEffects, not the two plot switches that decide which curves are
    // drawn.
    const bool acute = Module1::gAcuteEffects;
    const double ab = acute ? Module1::gABAcute : Module1::gABLate;
    frameLegend(
        frame,
        {legendText(QStringLiteral("Model = ")
                        + GetPlotModality(type, ab, Module1::GetDTDose(acute), acute),
                    Module1::gAcuteColor),
         legendText(bedLine(acute ? QStringLiteral("Acute BED = ") : QStringLiteral("Late BED = "),
                            acute ? Module1::gAcuteBED : Module1::gLateBED, ab),
                    Module1::gAcuteColor)});
}

} // namespace PlotCore
