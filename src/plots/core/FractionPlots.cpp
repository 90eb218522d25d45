#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/FractionCurves.h"
#include "plots/core/PlotCourses.h"
#include "plots/core/PlotFrame.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "plots/core/PlotTypes.h"
#include "printing/core/PageGraphics.h"
#include "radiobiology/Radiobiology.h"

#include <QPainter>

// The painting of the plots against number of fractions; their points come from
// FractionCurves, so painting reads the plan and changes nothing.

namespace PlotCore {

namespace {

const QString kFractionsTitle = QStringLiteral("Number of Fractions");
const QString kDoseTitle = QStringLiteral("Dose per Fraction (cGy)");
const QString kBedTitle = QStringLiteral("Biologically Effective Dose (BED)");

QString bedLine(const QString &start, double bed, double abRatio)
{
    return (bed < 0 ? QStringLiteral("?") : QString()) + start
        + Format(bed, QStringLiteral("-####.00")) + QStringLiteral(" Gy<sub>")
        + Module1::FormatForSubscript(abRatio) + QStringLiteral("</sub>");
}

QString klvLine()
{
    return QStringLiteral("KLV = ") + Format(Module1::gKLV, QStringLiteral("-####.00"))
        + (Module1::gKLV < 0 ? QStringLiteral("?") : QString());
}

QString ratioLine(const QString &start, double abRatio)
{
    return start + Format(abRatio, QStringLiteral("##.0"));
}

// Before the frame's begin: its left margin holds the widest y number.
void setYRange(PlotFrame &frame, double largest, bool tenths)
{
    if (!Module1::gPlotAutoY)
        frame.setManualY();
    else if (tenths)
        frame.setAutoYTenths(autoTopValue(largest));
    else
        frame.setAutoYEvery100(autoTopValue(largest));
}

// The frame's legend position: a quarter of the plot width left of its centre.
void frameLegend(PlotFrame &frame)
{
    frame.setLegendFont();
    frame.setLegendPosition(whole(frame.xCentre() - frame.plotWidth() / 4.0), frame.plotTop() + 40);
}

// Axes and curves of the constant dose and constant total dose plots.
void drawConstantCurves(PlotFrame &frame, const ConstantCurves &c)
{
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();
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
void tissueRatioLegend(PlotFrame &frame, qint32 type)
{
    if (Module1::gPlotAcute) {
        frame.legendLine(
            QStringLiteral("Acute model = ")
                + GetPlotModality(type, Module1::gABAcute, Module1::GetDTDose(true), true),
            Module1::gAcuteColor);
        frame.legendLine(ratioLine(QStringLiteral("alpha/beta = "), Module1::gABAcute),
                         Module1::gAcuteColor, false);
    }
    frame.legendSkip();
    if (Module1::gPlotLate) {
        frame.legendLine(
            QStringLiteral("Late model = ")
                + GetPlotModality(type, Module1::gABLate, Module1::GetDTDose(false), false),
            Module1::gLateColor);
        frame.legendLine(ratioLine(QStringLiteral("alpha/beta = "), Module1::gABLate),
                         Module1::gLateColor, false);
    }
}

} // namespace

void DrawESCPlot(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const TwoCurves c = singleCourseCurves();
    setYRange(frame, c.largest(), false);
    frame.begin(QStringLiteral("Single Courses Equivalent to IMR"), kFractionsTitle, kDoseTitle,
                QStringLiteral("###"));
    const qint32 type = workingCourse().type;
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();
    if (Module1::gModel == kModelKLV) {
        frame.drawCurve(c.fractions, c.first, klvPen());
        if (Module1::gPlotLegend) {
            frameLegend(frame);
            frame.legendLine(QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                             Module1::gBlackC);
            frame.legendLine(klvLine(), Module1::gBlackC, false);
        }
        return;
    }
    if (Module1::gModel != kModelLQ)
        return;
    if (Module1::gPlotAcute)
        frame.drawCurve(c.fractions, c.first, tissuePen(true));
    if (Module1::gPlotLate)
        frame.drawCurve(c.fractions, c.second, tissuePen(false));
    if (!Module1::gPlotLegend)
        return;
    frameLegend(frame);
    if (Module1::gPlotAcute) {
        frame.legendLine(
            QStringLiteral("Model = ")
                + GetPlotModality(type, Module1::gABAcute, Module1::GetDTDose(true), true),
            Module1::gAcuteColor);
        frame.legendLine(
            bedLine(QStringLiteral("Acute BED = "), Module1::gAcuteBED, Module1::gABAcute),
            Module1::gAcuteColor);
    }
    frame.legendSkip();
    if (Module1::gPlotLate) {
        frame.legendLine(
            QStringLiteral("Model = ")
                + GetPlotModality(type, Module1::gABLate, Module1::GetDTDose(false), false),
            Module1::gLateColor);
        frame.legendLine(
            bedLine(QStringLiteral("Late BED = "), Module1::gLateBED, Module1::gABLate),
            Module1::gLateColor);
    }
}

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

    const qint64 labelStart = whole((double(Module1::gPlotLastX) - Module1::gPlotFirstX) / 10.0);
    const double firstDrawn = c.fractions.isEmpty() ? 0 : c.fractions.first();
    for (int k = 0; k < BedFamilyCurves::kCurves; ++k) {
        const QColor colour = Module1::gBEDColor[k];
        frame.drawCurve(c.fractions, c.dose[k],
                        stylePen(colour, Module1::gBEDHeavy[k], Module1::gBEDDashed[k]));
        // The label sits on the curve's point one number of fractions before its place.
        const double place = double(Module1::gPlotFirstX) + 3.0 * k + double(labelStart);
        const int at = int(place - firstDrawn) - 1;
        if (place <= firstDrawn || place > Module1::gPlotLastX || at < 0 || at >= c.fractions.size()
            || !frame.hasYScale())
            continue;
        const QPointF p = frame.map(c.fractions[at], c.dose[k][at]);
        const QString label = Format(BedFamilyCurves::level(k), QStringLiteral("###"));
        g.setFont(plotFont(LabelSize(), false));
        const int w = Printing::stringWidth(g, label);
        frame.clippedText(label, whole(p.x() - w / 2.0), whole(p.y() + frame.labelAscent() / 2.0),
                          colour, LabelSize(), true);
    }
    frame.drawAxes();
    if (!Module1::gPlotLegend)
        return;
    frame.setLegendFont();
    const int ly = frame.plotTop() + frame.titleAscent() + 20;
    const auto centred = [&](const QString &text) {
        return frame.plotLeft() + whole((frame.plotWidth() - Printing::stringWidth(g, text)) / 2.0);
    };
    if (Module1::gModel == kModelLQ) {
        const QString model
            = QStringLiteral("Model = ") + GetPlotModality(type, t.abRatio, t.DT, acute);
        const int x = centred(model);
        frame.setLegendPosition(x, ly);
        frame.legendLine(model, Module1::gBlackC);
        frame.setLegendPosition(x, ly + 2 * frame.legendLineHeight());
        frame.legendLine(QStringLiteral("BED Gy<sub>") + Module1::FormatForSubscript(t.abRatio)
                             + QStringLiteral("</sub>"),
                         Module1::gBlackC);
    } else if (Module1::gModel == kModelKLV) {
        const QString model = QStringLiteral("Model = KLV");
        frame.setLegendPosition(centred(model), ly);
        frame.legendLine(model, Module1::gBlackC);
    }
}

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
    frame.setLegendFont();
    frame.setLegendPosition(frame.xCentre(), frame.plotTop() + 40);
    if (klv) {
        const bool acute = Module1::gAcuteEffects;
        frame.legendLine(QStringLiteral("Model = ")
                             + GetPlotModality(type, Module1::GetABRatio(acute),
                                               Module1::GetDTDose(acute), false),
                         Module1::gBlackC);
    } else {
        tissueRatioLegend(frame, type);
    }
}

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
    frame.setLegendPosition(frame.xCentre(), frame.plotTop() + 40);
    if (klv) {
        frame.setLegendFont(true, false);
        frame.legendLine(QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                         Module1::gBlackC);
    } else {
        frame.setLegendFont();
        tissueRatioLegend(frame, type);
    }
}

void DrawConstEffects(QPainter &g, int left, int top, int width, int height)
{
    PlotFrame frame(g, left, top, width, height);
    const ConstantEffectsCurves c = constantEffectsCurves();
    if (!Module1::gPlotAutoY)
        frame.setManualY();
    else
        frame.setAutoYHundredths(autoTopValue(c.largest()));
    frame.begin(QString(), kFractionsTitle, kBedTitle, QStringLiteral("###.0"), false);
    g.setFont(plotFont(LabelSize(), true));
    const int halfAscent = whole(0.5 * Printing::ascent(g));
    const int labelLineHeight = Printing::lineHeight(g);

    g.setFont(plotFont(TitleSize(), false));
    const int halfTitleWidth = whole(0.5 * Printing::stringWidth(g, kBedTitle));
    if (Module1::gPlotLate) {
        const QString unit = QStringLiteral("Gy(")
            + Format(Module1::gABLate, QStringLiteral("##.0")) + QStringLiteral(")");
        const int w = Printing::stringWidth(g, unit);
        frame.drawUpwards(unit, frame.yTitleX(), frame.yCentre() - halfTitleWidth - w,
                          Module1::gLateColor, TitleSize(), true);
    }
    if (Module1::gPlotAcute) {
        g.setFont(plotFont(TitleSize(), false));
        const QString unit = QStringLiteral("Gy(")
            + Format(Module1::gABAcute, QStringLiteral("##.0")) + QStringLiteral(")");
        const int w = Printing::stringWidth(g, unit);
        frame.drawUpwards(unit, frame.yTitleX(), frame.yCentre() + halfTitleWidth + w,
                          Module1::gAcuteColor, TitleSize(), true);
    }

    const RegimenClass course = workingCourse();
    frame.drawXAxis();
    frame.drawYAxis();
    frame.drawAxes();

    const auto doseLabels = [&](const QVector<double> &values, const QVector<double> &doses,
                                const QColor &colour) {
        if (!Module1::gPlotDpF || !frame.hasYScale())
            return;
        for (int i = 0; i < c.fractions.size() && i < values.size() && i < doses.size(); ++i) {
            const QPointF p = frame.map(c.fractions[i], values[i]);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(doses[i]))
                continue;
            frame.clippedText(Format(doses[i], QStringLiteral("####")),
                              whole(nearest(p.x()) + double(halfAscent)),
                              whole(double(nearest(p.y())) - 40), colour, LabelSize(), false, true);
        }
    };
    if (Module1::gModel == kModelLQ) {
        if (Module1::gPlotAcute && Module1::gPlotDRF)
            frame.drawCurve(
                c.fractions, c.acuteReduced,
                stylePen(Module1::gAcute2Color, Module1::gAcute2Heavy, Module1::gAcute2Dashed),
                true);
        if (Module1::gPlotAcute) {
            frame.drawCurve(
                c.fractions, c.acuteAtLateHold,
                stylePen(Module1::gAcuteColor, Module1::gAcuteHeavy, Module1::gAcuteDashed), true);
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

    const QString acuteModel = QStringLiteral("Acute model = ")
        + GetPlotModality(course.type, Module1::gABAcute, Module1::GetDTDose(true), true);
    const QString lateModel = QStringLiteral("Late model = ")
        + GetPlotModality(course.type, Module1::gABLate, Module1::GetDTDose(false), false);
    const auto repopulation = [&] {
        if (!Module1::gInclProlif)
            return;
        frame.setLegendFont(true, false);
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
        frame.legendLine(text, Module1::gBlackC, false);
    };
    const int legendX = whole(frame.plotLeft() + 0.1 * frame.plotWidth());
    // One block a plotted tissue: the models with its own first, the other tissue's held BED
    // and its own alpha/beta.
    const auto tissueBlock = [&](bool late, int y, const QString &caption) {
        frame.setLegendFont(true, true);
        frame.setLegendPosition(legendX, y);
        frame.legendLine(late ? lateModel : acuteModel, Module1::gBlackC);
        frame.legendLine(late ? acuteModel : lateModel, Module1::gBlackC);
        frame.legendLine(caption, Module1::gBlackC, false);
        frame.setLegendFont(true, false);
        repopulation();
        const double heldBED = late ? Module1::gAcuteBED : Module1::gLateBED;
        const double heldRatio = late ? Module1::gABAcute : Module1::gABLate;
        frame.legendLine((late ? QStringLiteral("Acute") : QStringLiteral("Late"))
                             + QStringLiteral(" BED = constant for all fractionations ")
                             + Format(heldBED, QStringLiteral("###.0")) + QStringLiteral(" Gy<sub>")
                             + Module1::FormatForSubscript(heldRatio) + QStringLiteral("</sub>"),
                         Module1::gBlackC);
        frame.legendLine(ratioLine(late ? QStringLiteral("Late alpha/beta = ")
                                        : QStringLiteral("Acute alpha/beta = "),
                                   late ? Module1::gABLate : Module1::gABAcute),
                         late ? Module1::gLateColor : Module1::gAcuteColor, false);
    };
    if (Module1::gPlotLate)
        tissueBlock(true, frame.plotTop() + labelLineHeight + 4,
                    QStringLiteral("Late reactions for constant acute effects"));
    if (Module1::gPlotAcute)
        tissueBlock(false, frame.plotBottom() - 5 * labelLineHeight,
                    QStringLiteral("Acute effects for constant late reactions"));
}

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
        return;
    }
    if (!Module1::gPlotLegend)
        return;
    frameLegend(frame);
    if (klv) {
        frame.legendLine(QStringLiteral("Model = ") + GetPlotModality(1, 0, 0, false),
                         Module1::gBlackC);
        frame.legendLine(klvLine(), Module1::gBlackC, false);
        return;
    }
    const bool acute = Module1::gAcuteEffects;
    const double ab = acute ? Module1::gABAcute : Module1::gABLate;
    frame.legendLine(QStringLiteral("Model = ")
                         + GetPlotModality(type, ab, Module1::GetDTDose(acute), acute),
                     Module1::gAcuteColor);
    frame.legendLine(bedLine(acute ? QStringLiteral("Acute BED = ") : QStringLiteral("Late BED = "),
                             acute ? Module1::gAcuteBED : Module1::gLateBED, ab),
                     Module1::gAcuteColor);
}

} // namespace PlotCore
