/*
 * Tests how the plots are drawn, by the pixels of a rendered picture and by the texts and lines
 * that a recording paint device collects. Settings travel as Module1 globals: a test changes them,
 * has drawPlot() paint on a picture or a recorder, and examines what came out. Comparing render()
 * with renderDirect() shows whether a plot painted from its kept frame equals one drawn afresh.
 * The tests of text positions measure each text on the device it was recorded on, at 72 and at 96
 * dpi. Plan and tolerance must be complete before the drawing starts.
 */
#include "PlotFixtures.h"

#include "common/PageRecorder.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "plots/core/FractionCurves.h"
#include "plots/core/PlotFrame.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotPage.h"
#include "plots/core/PlotTypes.h"
#include "plots/core/TickLabels.h"
#include "printing/core/PrintingFixtures.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>

using namespace PlotCore;

namespace {

// The picture is exactly as large as the plot, the case in which a frame can be kept and used
// again. The grey laid underneath marks pixels the plot did not paint, which is how the tests
// notice a plot that draws nothing.
QImage render(qint32 type, int width = 450, int height = 450)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter g(&image);
    drawPlot(type, g, 0, 0, width, height);
    return image;
}

// The plot drawn directly: on a picture wider than the plot's rectangle no frame is kept.
QImage renderDirect(qint32 type, int width = 450, int height = 450)
{
    QImage image(width + 1, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter g(&image);
        drawPlot(type, g, 0, 0, width, height);
    }
    // Cuts off the extra column, which the plot does not cover, so that the result has the size of
    // render()'s picture and the two can be compared directly.
    return image.copy(0, 0, width, height);
}

// The settings a frame is drawn from, each changed by one row of the frame test.
enum class FrameChange {
    None,
    Plan,
    XRange,
    XMinorGrid,
    XMajorStep,
    YGrid,
    YRange,
    YDivisions,
    GridColour,
    MinorGridColour,
    AxisColour,
    FontSize,
    FontName,
    PlotType,
    Size
};

// What a plot draws, recorded at a resolution of its own (the screen's, or the page's 72).
class PlotRecorder : public PageRecorder
{
public:
    explicit PlotRecorder(int dpi) : m_dpi(dpi) { }

    // The glyphs' tight box of a text, measured on this device; turned with the text when it
    // reads upwards.
    QRectF box(const PageRecorder::Text &t) const
    {
        // The position is in device coordinates, the glyph box in the text's own. So the position
        // is taken back through the inverted transform, the box is moved there, and the result is
        // mapped forward again. For a title turned by 90 degrees this exchanges width and height;
        // moving the box straight to the device position would leave it lying flat. QFontMetricsF
        // takes a non-const device, hence the const_cast.
        const QFontMetricsF fm(t.font, const_cast<PlotRecorder *>(this));
        const QPointF at = t.transform.inverted().map(t.pos);
        return t.transform.mapRect(fm.tightBoundingRect(t.text).translated(at));
    }

protected:
    // Only resolution and size are this device's own; other metrics come from PageRecorder. Font
    // metrics taken on the device follow m_dpi, so one plot can be measured as on the screen with
    // 96 and as on the page with 72.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmWidth:
        case PdmHeight:
            return 450;
        default:
            return PageRecorder::metric(m);
        }
    }

private:
    int m_dpi;
};

// Counts exact matches only. A pixel blended with its surroundings, as at a smoothed edge, is not
// counted, so the tests ask for a minimum number of coloured pixels and not for an exact one.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// The plot area of a recorded plot: the axes and the grid lines span it, and nothing drawn is
// longer.
QRectF plotArea(const PlotRecorder &recorder)
{
    // The first pass finds the greatest horizontal and vertical length, the second unites the
    // lines that have exactly these lengths. Shorter lines, such as ticks, do not enlarge the
    // area. The added pixel lets the end pixels count: a line from x 50 to 400 covers 351 pixels,
    // and a horizontal line gets a height of 1 instead of 0.
    double longestAcross = 0, longestDown = 0;
    for (const QLineF &l : std::as_const(recorder.lines)) {
        if (l.dy() == 0)
            longestAcross = std::max(longestAcross, std::fabs(l.dx()));
        if (l.dx() == 0)
            longestDown = std::max(longestDown, std::fabs(l.dy()));
    }
    QRectF area;
    for (const QLineF &l : std::as_const(recorder.lines))
        if ((l.dy() == 0 && std::fabs(l.dx()) == longestAcross)
            || (l.dx() == 0 && std::fabs(l.dy()) == longestDown))
            area |= QRectF(l.p1(), l.p2()).normalized().adjusted(0, 0, 1, 1);
    return area;
}

// Draws the plot on the recorder and saves it, drawn on the screen's kind of picture, named by
// the prefix and the test row; then the tolerance window counts as closed again.
void recordPlot(PlotRecorder &recorder, qint32 type, const QString &prefix)
{
    {
        QPainter g(&recorder);
        drawPlot(type, g, 0, 0, 450, 450);
    }
    // A picture is saved for the 96 dpi rows only. render() does not depend on the recorder's
    // resolution, so the 72 dpi row would save the same picture again. A slash in a row's name is
    // replaced, as it would otherwise be read as a directory.
    if (recorder.logicalDpiX() == 96)
        render(type).save(picturePath(QStringLiteral("%1-%2.png")
                                          .arg(prefix,
                                               QString::fromUtf8(QTest::currentDataTag())
                                                   .replace(QLatin1Char('/'), QLatin1Char('-')))));
    // Has to come last, since render() above must still draw with the tolerance window open. The
    // flag is global and would otherwise outlast this call.
    Module1::gToleranceShown = false;
}

// Brain, TD 50/5 of the whole organ, with the tolerance window open.
void showBrainTolerance()
{
    // Column 10 selects the last TD 50/5 value, 6000 cGy. At 200 cGy that is 30 fractions, and
    // with an a/b of 2 the BED is 60 x (1 + 2 / 2) = 120 Gy. Half of it and one and a half times
    // it give the axis from 60 to 180 Gy.
    ToleranceClass brain;
    brain.organ = QStringLiteral("Brain");
    brain.abRatio = 2;
    brain.DT = 4;
    brain.DTk = 1;
    brain.alpha = {0.0488, 0.0488, 0.0488};
    brain.TD5_5 = {6000, 5000, 4500};
    brain.TD50_5 = {7500, 6500, 6000};
    Module1::gTolerance = {brain};
    Module1::gTDindex = 0;
    Module1::gTDColumn = 10;
    Module1::gTDDosePerFraction = 200;
    Module1::gPlotNTCPasBED = true;
    Module1::gPlotAutoX = true;
    Module1::gToleranceShown = true;
}

// A conventional course, then the short course, the one shown, with the brain tolerance: the
// BED axis runs from 60 to 180 Gy.
void setShortCourseWithBrainTolerance(int modality, int fractions, double dose)
{
    // Both resets come before the courses are written, because a later reset could undo them. The
    // active course is chosen before HandleTRChanged(), which takes no argument and so can learn
    // of it only from the globals.
    PrintingFixtures::resetPlan();
    PlotFixtures::resetPlan();
    PrintingFixtures::setCourse(0, kEBRT, 25, 200, 0);
    PrintingFixtures::setCourse(1, modality, fractions, dose, 42);
    Module1::gCourseNum = 1;
    PlanCore::HandleTRChanged();
    showBrainTolerance();
}

// The short course alone, with the brain tolerance.
void setOneCourseWithBrainTolerance(int modality, int fractions, double dose)
{
    // No conventional course of 25 x 200 cGy precedes this one, so the totals that a legend shows
    // can be worked out from the short course alone.
    PrintingFixtures::resetPlan();
    PlotFixtures::resetPlan();
    PrintingFixtures::setCourse(0, modality, fractions, dose, 0);
    Module1::gCourseNum = 0;
    PlanCore::HandleTRChanged();
    showBrainTolerance();
}

} // namespace

// Qt Test finds the slots by name: one ending in _data fills the table for the slot of the same
// name without that ending, which then runs once for each row. The two need not stand side by side
// in this list, but both have to be private slots. The tests run in the order in which they are
// declared here.
class TestPlotDrawing : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so the tests can leave plan settings
    // changed. The acute mode is set after the reset so that the reset cannot override it.
    void init()
    {
        PlotFixtures::resetPlan();
        Module1::gLQModeAcute = kLQ;
    }
    void sizes_data();
    void sizes();
    void fontFallsBackToSystem();
    void modality_data();
    void modality();
    void dashedLine_data();
    void dashedLine();
    void fitToPage_data();
    void fitToPage();
    void everyPlotDrawsItsTitle_data();
    void everyPlotDrawsItsTitle();
    void plotTypesWithoutRoutineDrawNothing();
    void degenerateRangesDrawNoCurve_data();
    void degenerateRangesDrawNoCurve();
    void curvesStayInThePlotArea();
    void pageCentresThePlot();
    void keptFrameGivesTheDirectPixels_data();
    void keptFrameGivesTheDirectPixels();
    void keptFrameFollowsWhatItShows_data();
    void keptFrameFollowsWhatItShows();
    void pageToPdf();
    void plotsSayWhetherTheyFillTheirRectangle_data();
    void plotsSayWhetherTheyFillTheirRectangle();
    void curvesInOneCallGiveThePixelsOfACallALine_data();
    void axisNumbersNeverRunTogether_data();
    void axisNumbersNeverRunTogether();
    void numberingStepFromTheTextSizes_data();
    void numberingStepFromTheTextSizes();
    void axisNumbersClearOfEachOtherAndOfTheTitles_data();
    void axisNumbersClearOfEachOtherAndOfTheTitles();
    void curvesInOneCallGiveThePixelsOfACallALine();
    void textsFitAndKeepApart_data();
    void textsFitAndKeepApart();
};

// Pairs a size index with the label and title sizes it stands for. An index outside the table,
// here 99 and -3, must give the standard sizes 10 and 12 instead of reading beyond the table,
// because the index can come from a stored document.
void TestPlotDrawing::sizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("title");
    QTest::newRow("standard") << 0 << 10 << 12;
    QTest::newRow("smallest") << 1 << 9 << 11;
    QTest::newRow("14") << 6 << 14 << 16;
    QTest::newRow("16 keeps the titles rising") << 7 << 16 << 18;
    QTest::newRow("largest") << 11 << 30 << 36;
    QTest::newRow("index from a damaged document") << 99 << 10 << 12;
    QTest::newRow("negative index") << -3 << 10 << 12;
}

void TestPlotDrawing::sizes()
{
    QFETCH(int, index);
    QFETCH(int, label);
    QFETCH(int, title);
    Module1::gFontSizeIndex = index;
    QCOMPARE(LabelSize(), label);
    QCOMPARE(TitleSize(), title);
}

// The chosen family is returned only if the system has it; an unknown or cleared name gives the
// fallback. The last check therefore needs Liberation Sans installed on the machine that runs the
// test.
void TestPlotDrawing::fontFallsBackToSystem()
{
    Module1::gFontName = QStringLiteral("No Such Font Family");
    QCOMPARE(GetPlotFont(), QStringLiteral("System"));
    Module1::gFontName.clear();
    QCOMPARE(GetPlotFont(), QStringLiteral("System"));
    Module1::gFontName = QStringLiteral("Liberation Sans");
    QCOMPARE(GetPlotFont(), QStringLiteral("Liberation Sans"));
}

// Under model 0 the modality and the mode decide together: EBRT stays LQ even in mode 1, while SRS
// and SBRT then show the 10 and the 20 that modality() passes, as sub-scripts. Under model 1 the
// same SRS course in the same mode reads KLV. An unknown mode or model gets no label rather than a
// wrong one.
void TestPlotDrawing::modality_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lqMode");
    QTest::addColumn<QString>("label");
    QTest::newRow("EBRT under LQ-L") << 0 << int(kEBRT) << 1 << QStringLiteral("LQ");
    QTest::newRow("SRS under LQ") << 0 << int(kSRS) << 0 << QStringLiteral("LQ");
    QTest::newRow("SRS under LQ-L")
        << 0 << int(kSRS) << 1 << QStringLiteral("LQ<sub>10</sub>-L<sub>20</sub>");
    QTest::newRow("SBRT under LQ-L")
        << 0 << int(kSBRT) << 1 << QStringLiteral("LQ<sub>10</sub>-L<sub>20</sub>");
    QTest::newRow("HDR, unknown mode") << 0 << int(kHDR) << 7 << QString();
    QTest::newRow("KLV") << 1 << int(kSRS) << 1 << QStringLiteral("KLV");
    QTest::newRow("unknown model") << 4 << int(kEBRT) << 0 << QString();
}

void TestPlotDrawing::modality()
{
    QFETCH(int, model);
    QFETCH(int, type);
    QFETCH(int, lqMode);
    QFETCH(QString, label);
    Module1::gModel = model;
    Module1::gLQModeAcute = lqMode;
    QCOMPARE(GetPlotModality(type, 10, 20, true), label);
}

// A dash is 10 pixels on and 10 off, and the phase is the place within these 20. From phase 5, 25
// pixels draw the remaining 5 of a dash, skip 10 and draw 10 more: 15 drawn, and 5 + 25 = 30
// leaves phase 10. A segment of no length draws nothing and hands its phase on unchanged, so the
// pattern survives two curve points on the same pixel.
void TestPlotDrawing::dashedLine_data()
{
    QTest::addColumn<QLine>("segment");
    QTest::addColumn<int>("phaseIn");
    QTest::addColumn<int>("phaseOut");
    QTest::addColumn<int>("drawnPixels");
    QTest::newRow("30 px: on, off, on") << QLine(0, 0, 30, 0) << 0 << 10 << 20;
    QTest::newRow("25 px") << QLine(0, 0, 25, 0) << 0 << 5 << 15;
    QTest::newRow("runs on from phase 5") << QLine(0, 0, 25, 0) << 5 << 10 << 15;
    QTest::newRow("zero length") << QLine(4, 4, 4, 4) << 7 << 7 << 0;
    QTest::newRow("vertical") << QLine(0, 0, 0, 40) << 0 << 0 << 20;
}

void TestPlotDrawing::dashedLine()
{
    QFETCH(QLine, segment);
    QFETCH(int, phaseIn);
    QFETCH(int, phaseOut);
    QFETCH(int, drawnPixels);
    // dashedPieces() advances this variable, so that the next segment of a curve can go on where
    // this one stopped.
    int phase = phaseIn;
    const QVector<QLine> pieces
        = dashedPieces(segment.x1(), segment.y1(), segment.x2(), segment.y2(), phase);
    QCOMPARE(phase, phaseOut);
    // Adding |dx| and |dy| gives the length only because the segments in the table are horizontal
    // or vertical; a slanting row would need another measure.
    int drawn = 0;
    for (const QLine &p : pieces)
        drawn += std::abs(p.dx()) + std::abs(p.dy());
    QCOMPARE(drawn, drawnPixels);
    if (segment == QLine(0, 0, 30, 0) && phaseIn == 0) {
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0], QLine(0, 0, 10, 0));
        QCOMPARE(pieces[1], QLine(20, 0, 30, 0));
    }
}

// Centring gives 36 + (540 - 450) / 2 = 81 across and 80 + (600 - 450) / 2 = 155 down. A plot
// wider than the area is narrowed to 540 while its height stays 450, so its proportions change. In
// the last row the difference of 1 halves to 0 in both directions and the plot stays in the
// corner.
void TestPlotDrawing::fitToPage_data()
{
    QTest::addColumn<QSize>("plot");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("smaller: centred")
        << QSize(450, 450) << QRect(36, 80, 540, 600) << QRect(81, 155, 450, 450);
    QTest::newRow("wider: full width, centred height")
        << QSize(600, 450) << QRect(36, 80, 540, 600) << QRect(36, 155, 540, 450);
    QTest::newRow("equal") << QSize(540, 600) << QRect(36, 80, 540, 600) << QRect(36, 80, 540, 600);
    QTest::newRow("odd difference, both axes alike")
        << QSize(449, 449) << QRect(0, 0, 450, 450) << QRect(0, 0, 449, 449);
}

void TestPlotDrawing::fitToPage()
{
    QFETCH(QSize, plot);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    QCOMPARE(FitToPage(plot.width(), plot.height(), area), placed);
}

// A row may give just a part of a title, since the recorder is searched for it. The 200.0 and
// 6000.0 cGy in the titles come from the fixture's plan, so a change there has to be repeated
// here. Model 1 changes the titles of types 0 and 1.
void TestPlotDrawing::everyPlotDrawsItsTitle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("model");
    QTest::newRow("single courses") << 0 << QStringLiteral("Single Courses Equivalent to IMR") << 0;
    QTest::newRow("single courses, KLV") << 0 << QStringLiteral("KLV = ") << 1;
    QTest::newRow("BED family") << 1 << QStringLiteral("Family of Equivalent BED Curves") << 0;
    QTest::newRow("BED family, KLV") << 1 << QStringLiteral("Model = KLV") << 1;
    QTest::newRow("constant dose per fraction")
        << 2 << QStringLiteral("Dose/fraction = 200.0 cGy") << 0;
    QTest::newRow("constant total dose") << 3 << QStringLiteral("Total Dose = 6000.0 cGy") << 0;
    QTest::newRow("constant reactions")
        << 4 << QStringLiteral("Late reactions for constant acute effects") << 0;
    QTest::newRow("LQ against LQ-L")
        << 6 << QStringLiteral("Single Course Equivalents: LQ vs LQL") << 0;
}

void TestPlotDrawing::everyPlotDrawsItsTitle()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(int, model);
    Module1::gModel = model;
    Module1::gPlotDpF = true;
    Module1::gPlotDRF = true;
    Module1::gInclProlif = true;
    const RegimenClass before = Module1::gCourse[0];
    // The plot is drawn twice. The recorder keeps texts as texts, so the titles can be searched;
    // the picture drawn further down shows the background, the frame and the curve's colour.
    PageRecorder recorder;
    {
        QPainter g(&recorder);
        drawPlot(type, g, 0, 0, 450, 450);
    }
    // Painting works on a copy of the active course.
    QCOMPARE(Module1::gCourse[0].numFractions, before.numFractions);
    QCOMPARE(Module1::gCourse[0].RxFrac, before.RxFrac);
    QCOMPARE(Module1::gCourse[0].numDays, before.numDays);
    QCOMPARE(Module1::gCourse[0].AcutePC, before.AcutePC);
    QVERIFY2(!recorder.find(title).isEmpty(), qPrintable(title));
    QVERIFY(!recorder.find(QStringLiteral("Number of Fractions")).isEmpty());
    const QImage image = render(type);
    image.save(picturePath(QStringLiteral("plot-%1-%2.png").arg(type).arg(model)));
    // A white pixel near the corner shows that the plot painted its background over the grey of
    // render().
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    QVERIFY2(pixelsOf(image, Qt::black) > 500, "no frame drawn");
    // Types 2, 3 and 4 are searched for the late colour, 0 and 6 for the acute one. The BED family
    // and the KLV rows are left out, so for these only the texts, the background and the black
    // frame are checked. A type added to the table needs its colour decided here.
    if (model == 0 && type != 1) {
        const QColor curve
            = type == 2 || type == 3 || type == 4 ? Module1::gLateColor : Module1::gAcuteColor;
        QVERIFY2(pixelsOf(image, curve) > 100, "no curve drawn");
    }
}

// -1 and 10 lie next to the types that do draw, 0 and 9. The whole picture must stay grey: not
// even a white background or an empty frame may appear.
void TestPlotDrawing::plotTypesWithoutRoutineDrawNothing()
{
    for (qint32 type : {-1, 10, 1000}) {
        const QImage image = render(type);
        QCOMPARE(pixelsOf(image, Qt::gray), 450 * 450);
    }
}

// The first three rows spoil the y axis, the last two the x axis. A scale divides by its range, so
// 100 to 100 would divide by zero, and an infinite end would give positions that cannot become
// pixels. In the rows with an automatic y axis the limits 0 and 0 only fill the columns.
void TestPlotDrawing::degenerateRangesDrawNoCurve_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("autoY");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("divisions");
    QTest::newRow("empty manual y range") << 0 << 50 << false << 100.0 << 100.0 << 10;
    QTest::newRow("reversed manual y range") << 0 << 50 << false << 200.0 << 0.0 << 10;
    QTest::newRow("non-finite manual y") << 0 << 50 << false << 0.0 << qInf() << 10;
    QTest::newRow("one x value") << 10 << 10 << true << 0.0 << 0.0 << 10;
    QTest::newRow("no positive x") << -20 << 0 << true << 0.0 << 0.0 << 10;
}

void TestPlotDrawing::degenerateRangesDrawNoCurve()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, autoY);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, divisions);
    Module1::gPlotFirstX = first;
    Module1::gPlotLastX = last;
    Module1::gPlotAutoY = autoY;
    Module1::gPlotLowY = low;
    Module1::gPlotHiY = high;
    Module1::gPlotDivisions = divisions;
    // Each bad range meets a numbering step of 0 as well; a loop that advanced by this step would
    // never end.
    Module1::gPlotXmajorIncr = 0;
    Module1::gPlotLegend = false;
    // The plots whose only acute- and late-coloured pixels are their curves.
    for (qint32 type : {0, 2, 3, 6}) {
        const QImage image = render(type);
        QCOMPARE(pixelsOf(image, Module1::gAcuteColor), 0);
        QCOMPARE(pixelsOf(image, Module1::gLateColor), 0);
    }
}

// A manual range far below the curves cuts them at the plot area's edge.
void TestPlotDrawing::curvesStayInThePlotArea()
{
    Module1::gPlotAutoY = false;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 300;
    Module1::gPlotDivisions = 3;
    Module1::gPlotLegend = false;
    Module1::gAcuteDashed = true;
    const QImage image = render(0);
    // Without this check the loop below would also pass for a plot that has no curve at all. The
    // first 20 rows of pixels lie above the plot area, where a curve that is not clipped would run
    // on.
    QVERIFY(pixelsOf(image, Module1::gAcuteColor) > 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y) != Module1::gAcuteColor, "curve above the plot area");
}

void TestPlotDrawing::keptFrameGivesTheDirectPixels_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type < kPlotTypes; ++type)
        QTest::newRow(qPrintable(plotNames()[type])) << type;
}

// A plot painted again, from its kept frame, and after an edit of the plan, has the pixels of
// the plot drawn directly.
void TestPlotDrawing::keptFrameGivesTheDirectPixels()
{
    QFETCH(int, type);
    Module1::gPlotDpF = true;
    Module1::gPlotDRF = true;
    Module1::gInclProlif = true;
    // The first paint may have to build the frame, the second one finds it kept. Each is compared
    // with the direct drawing, so the messages tell a fault in building the frame from a fault in
    // using it again.
    const QImage first = render(type);
    const QImage again = render(type);
    const QImage direct = renderDirect(type);
    QVERIFY2(first == direct, "the first paint differs from the plot drawn directly");
    QVERIFY2(again == direct, "the kept frame differs from the plot drawn directly");

    // The edited values have to agree with each other: 25 fractions go with 5000 cGy, the days are
    // calculated after the number of fractions has changed, and both BED values are set by hand.
    // The frame kept from before the edit is still there when the plot is painted next.
    RegimenClass &c = Module1::gCourse[0];
    c.numFractions = 25;
    c.totalDose = 5000;
    Module1::CalcCourseDays(c);
    Module1::gAcuteBED = 60;
    Module1::gLateBED = 83.3;
    const QImage edited = render(type);
    QVERIFY2(edited == renderDirect(type), "after the edit the plot differs from the direct one");
}

// The column "shows" says whether the picture must change at all. Without it a setting without
// effect would go unnoticed, because the kept and the direct picture would agree all the same.
// Only the row without a change expects the picture as it was.
void TestPlotDrawing::keptFrameFollowsWhatItShows_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("shows");
    QTest::newRow("nothing") << int(FrameChange::None) << false;
    QTest::newRow("the plan's totals: curves and legend") << int(FrameChange::Plan) << true;
    QTest::newRow("fractions range") << int(FrameChange::XRange) << true;
    QTest::newRow("minor x grid") << int(FrameChange::XMinorGrid) << true;
    QTest::newRow("x numbering step") << int(FrameChange::XMajorStep) << true;
    QTest::newRow("y grid") << int(FrameChange::YGrid) << true;
    QTest::newRow("manual y range") << int(FrameChange::YRange) << true;
    QTest::newRow("y divisions") << int(FrameChange::YDivisions) << true;
    QTest::newRow("grid colour") << int(FrameChange::GridColour) << true;
    QTest::newRow("minor grid colour") << int(FrameChange::MinorGridColour) << true;
    QTest::newRow("axis colour") << int(FrameChange::AxisColour) << true;
    QTest::newRow("font size") << int(FrameChange::FontSize) << true;
    QTest::newRow("font") << int(FrameChange::FontName) << true;
    QTest::newRow("plot type") << int(FrameChange::PlotType) << true;
    QTest::newRow("plot size") << int(FrameChange::Size) << true;
}

// Whatever changed, what the frame shows or only the curves, the plot painted after a paint of
// the state before has the pixels of the plot drawn directly: the kept frame's key holds every
// value the frame is drawn from.
void TestPlotDrawing::keptFrameFollowsWhatItShows()
{
    QFETCH(int, change);
    QFETCH(bool, shows);
    // A manual y range: the plan's totals move the curves, not the axis.
    Module1::gPlotAutoY = false;
    // The starting values must differ from those the switch sets: an upper end of 1000 against
    // 800, 10 divisions against 4, a step of 10 against 5. If they were equal, the row would
    // change nothing and fail.
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 1000;
    Module1::gPlotDivisions = 10;
    Module1::gPlotXmajorIncr = 10;
    qint32 type = 0;
    int size = 450;
    // This paint leaves a frame drawn with the old settings behind. Without it there would be
    // nothing outdated for the later paint to pick up by mistake.
    const QImage before = render(type);
    switch (FrameChange(change)) {
    case FrameChange::None:
        break;
    case FrameChange::Plan:
        Module1::gAcuteBED = 60;
        Module1::gLateBED = 90;
        break;
    case FrameChange::XRange:
        Module1::gPlotLastX = 40;
        break;
    case FrameChange::XMinorGrid:
        Module1::gPlotXminor = !Module1::gPlotXminor;
        break;
    case FrameChange::XMajorStep:
        Module1::gPlotXmajorIncr = 5;
        break;
    case FrameChange::YGrid:
        Module1::gPlotYmajor = !Module1::gPlotYmajor;
        break;
    case FrameChange::YRange:
        Module1::gPlotHiY = 800;
        break;
    case FrameChange::YDivisions:
        Module1::gPlotDivisions = 4;
        break;
    case FrameChange::GridColour:
        Module1::gMajorGridColor = QColor(10, 200, 30);
        break;
    case FrameChange::MinorGridColour:
        Module1::gMinorGridColor = QColor(200, 10, 30);
        break;
    case FrameChange::AxisColour:
        Module1::gBlackC = QColor(40, 40, 120);
        break;
    case FrameChange::FontSize:
        Module1::gFontSizeIndex = 7;
        break;
    case FrameChange::FontName:
        Module1::gFontName = QStringLiteral("DejaVu Sans");
        break;
    case FrameChange::PlotType:
        type = 6;
        break;
    case FrameChange::Size:
        size = 400;
        break;
    }
    const QImage kept = render(type, size, size);
    QCOMPARE(firstPixelDifference(kept, renderDirect(type, size, size)), QString());
    // The comparison above finds an outdated frame, this one a change that did not reach the
    // picture. For the changed size it holds in any case, since pictures of different sizes are
    // unequal.
    QCOMPARE(kept != before, shows);
}

void TestPlotDrawing::pageCentresThePlot()
{
    PrintingFixtures::resetPlan();
    PlotFixtures::resetPlan();
    // The page has to be registered before its producer is asked for below, and it is taken out
    // again at the end because the registration outlasts a single test.
    RegisterPlotPage();
    Module1::gPlotWidth = 300;
    Module1::gPlotHeight = 200;
    Module1::gWhichPlot = 3;
    PageRecorder recorder;
    PrintingFixtures::record(recorder, Printing::documentProducer(Printing::kGraphsDocument), 1);
    const QList<PageRecorder::Text> title = recorder.find(QStringLiteral("Total Dose = "));
    // title[0] is read next, so exactly one match is required. A second one would mean that the
    // plot was drawn twice or that the text also stands elsewhere on the page.
    QCOMPARE(title.size(), 1);
    const double centre = (Module1::gLeftMargin + Module1::gRightMargin) / 2.0;
    QVERIFY2(std::fabs(title[0].box().center().x() - centre) < 30, "plot not centred");
    UnregisterPlotPage();
}

// Takes the producer of the plot window, where pageCentresThePlot() takes that of the graphs
// document, and goes all the way through a PDF and back to text. This shows that titles and page
// number reach the PDF as readable text and that the plot takes a single page.
void TestPlotDrawing::pageToPdf()
{
    PrintingFixtures::resetPlan();
    PlotFixtures::resetPlan();
    RegisterPlotPage();
    Module1::gWhichPlot = 1;
    const Printing::PageProducer producer = Printing::windowProducer(Printing::kPlotWindow);
    QVERIFY(producer.isValid());
    const QStringList pages = PrintingFixtures::pdfPages(PrintingFixtures::renderPdf(producer));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(QStringLiteral("Family of Equivalent BED Curves")),
             qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("Number of Fractions")));
    QVERIFY(pages[0].contains(QStringLiteral("Page 1 of 1"))
            || pages[0].contains(QStringLiteral("1 of 1")));
    UnregisterPlotPage();
}

// Each plot type appears twice, with the usual white and with a translucent one; the addition to
// the name keeps the two rows apart.
void TestPlotDrawing::plotsSayWhetherTheyFillTheirRectangle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("translucentWhite");
    for (int type = 0; type < kPlotTypes; ++type) {
        QTest::newRow(qPrintable(plotNames()[type])) << type << false;
        QTest::newRow(qPrintable(plotNames()[type] + QStringLiteral(", translucent white")))
            << type << true;
    }
}

// A plot that claims to fill its rectangle leaves nothing of the picture under it showing, on
// the screen's kind of picture and drawn directly; one that leaves some showing says so.
void TestPlotDrawing::plotsSayWhetherTheyFillTheirRectangle()
{
    QFETCH(int, type);
    QFETCH(bool, translucentWhite);
    if (translucentWhite)
        Module1::gWhiteC.setAlpha(128);
    const QColor under(255, 0, 255);
    bool showsThrough = false;
    // 0 gives a picture of the plot's own size, 1 a picture one column wider, on which no frame is
    // kept. The extra column is cut off before counting, as it shows the colour underneath in any
    // case.
    for (int extra : {0, 1}) {
        QImage image(450 + extra, 450, QImage::Format_RGB32);
        image.fill(under);
        {
            QPainter g(&image);
            drawPlot(type, g, 0, 0, 450, 450);
        }
        showsThrough = showsThrough || pixelsOf(image.copy(0, 0, 450, 450), under) > 0;
    }
    if (fillsItsRectangle(type))
        QVERIFY2(!showsThrough, "the picture under the plot shows");
    if (showsThrough)
        QVERIFY(!fillsItsRectangle(type));
    // Half-transparent white mixes with the magenta below it, and the mixture is not the exact
    // colour that pixelsOf() counts. The pixel test can therefore miss it, so in these rows the
    // answer itself is checked.
    if (translucentWhite)
        QVERIFY(!fillsItsRectangle(type));
}

void TestPlotDrawing::curvesInOneCallGiveThePixelsOfACallALine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dashed");
    QTest::newRow("light") << 1 << false;
    QTest::newRow("two pixels") << 2 << false;
    QTest::newRow("heavy") << 3 << false;
    QTest::newRow("light dashed") << 1 << true;
    QTest::newRow("heavy dashed") << 3 << true;
}

// The curve's lines go to the painter in one call; each line is drawn as a call of its own
// would draw it, steep, flat and crossing lines alike.
void TestPlotDrawing::curvesInOneCallGiveThePixelsOfACallALine()
{
    QFETCH(int, width);
    QFETCH(bool, dashed);
    Module1::gPlotAutoY = false;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 1000;
    Module1::gPlotDivisions = 10;
    QVector<double> fractions, values;
    // Up to n = 9 the values fall steeply, from 1000 / 1.3 = 769 to 97; after that they swing
    // between 200 and 800. This gives steep and nearly level lines and sharp corners, and all of
    // it stays within the axis from 0 to 1000.
    for (int n = 0; n <= 50; ++n) {
        fractions.append(n);
        values.append(n < 10 ? 1000.0 / (n + 1.3) : 500 + 300 * std::sin(n * 0.9));
    }
    CurvePen pen = stylePen(Qt::red, width == 3, dashed);
    // stylePen() is only told heavy or not, so the width of 2 has to be set afterwards. The offset
    // stays as stylePen() chose it, and both drawings use the same one.
    pen.width = width;
    // Both pictures pass through the same steps, so only the curve can make them differ. The
    // manual y range is set before begin(), and the curve comes after the axes and so lies on top
    // of them. When the lambda returns, the painter is gone and the picture is ready to be
    // compared.
    const auto frameOn = [](QImage &image, const std::function<void(PlotFrame &)> &draw) {
        image.fill(Qt::gray);
        QPainter g(&image);
        PlotFrame frame(g, 0, 0, 450, 450);
        frame.setManualY();
        frame.begin(QStringLiteral("Curve"), QStringLiteral("x"), QStringLiteral("y"),
                    QStringLiteral("###"));
        frame.drawXAxis();
        frame.drawYAxis();
        frame.drawAxes();
        draw(frame);
    };
    QImage batched(450, 450, QImage::Format_RGB32), oneByOne(450, 450, QImage::Format_RGB32);
    frameOn(batched, [&](PlotFrame &frame) { frame.drawCurve(fractions, values, pen); });
    // Spells out what drawCurve() has to amount to: clipping to the plot area, coordinates counted
    // from that area's corner, the pen's offset taken off, whole pixels, and one painter call for
    // each line. A change to cap, join or rounding in drawCurve() has to be repeated here.
    frameOn(oneByOne, [&](PlotFrame &frame) {
        QPainter &g = frame.painter();
        g.save();
        g.setClipRect(frame.plotLeft(), frame.plotTop(), frame.plotWidth(), frame.plotHeight());
        g.translate(frame.plotLeft(), frame.plotTop());
        g.setPen(QPen(pen.colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // One phase runs through the whole curve, so a dash continues past a point. Set inside the
        // loop, it would start each line with a full dash.
        int phase = 0;
        for (int i = 1; i < fractions.size(); ++i) {
            const QPointF a
                = frame.map(fractions[i - 1], values[i - 1]) - QPointF(pen.offset, pen.offset);
            const QPointF b = frame.map(fractions[i], values[i]) - QPointF(pen.offset, pen.offset);
            if (dashed)
                DrawDashedLine(g, whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()), phase);
            else
                g.drawLine(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()));
        }
        g.restore();
    });
    // Two pictures without a curve would be equal as well, so enough red pixels are required
    // first.
    QVERIFY(pixelsOf(batched, Qt::red) > 500);
    QVERIFY2(batched == oneByOne, "the curve differs");
}

// Four plots, two plans and two resolutions make 16 rows. Both plans consist of a few very large
// fractions.
void TestPlotDrawing::axisNumbersNeverRunTogether_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("modality");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("dose");
    QTest::addColumn<int>("dpi");
    const struct
    {
        const char *name;
        int type;
    } plots[] = {{"Single Courses", 0}, {"Family", 1}, {"LQ vs LQL", 6}, {"NTCP", 9}};
    const struct
    {
        const char *name;
        int modality, fractions;
        double dose;
    } plans[] = {{"SBRT 3 x 1800", kSBRT, 3, 1800}, {"SRS 1 x 2000", kSRS, 1, 2000}};
    for (const auto &plot : plots)
        for (const auto &plan : plans)
            for (const int dpi : {72, 96})
                QTest::addRow("%s, %s, %d dpi", plot.name, plan.name, dpi)
                    << plot.type << plan.modality << plan.fractions << plan.dose << dpi;
}

void TestPlotDrawing::axisNumbersNeverRunTogether()
{
    QFETCH(int, type);
    QFETCH(int, modality);
    QFETCH(int, fractions);
    QFETCH(double, dose);
    QFETCH(int, dpi);
    setShortCourseWithBrainTolerance(modality, fractions, dose);

    PlotRecorder recorder(dpi);
    {
        QPainter g(&recorder);
        drawPlot(type, g, 0, 0, 450, 450);
    }
    // Pictures are written only where the environment variable names a directory, and the checks
    // do not depend on them. This comes before the window is closed, so that a picture shows the
    // same plot as the recording.
    const QString pictures = qEnvironmentVariable("KALVORA_PLOT_PICTURES");
    if (!pictures.isEmpty() && dpi == 96)
        render(type).save(
            QStringLiteral("%1/%2.png").arg(pictures, QString::fromUtf8(QTest::currentDataTag())));
    Module1::gToleranceShown = false;

    // The axis numbers: black texts of digits.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]*\\.?[0-9]+$"));
    // The pattern takes 50, 0.5, .5 and -3, but no number with a unit or a word beside it.
    // Comparing the colour leaves out numbers set in a curve's colour.
    QList<PageRecorder::Text> numbers;
    for (const PageRecorder::Text &t : std::as_const(recorder.texts))
        if (t.color == Module1::gBlackC && number.match(t.text.trimmed()).hasMatch())
            numbers.append(t);
    QVERIFY2(numbers.size() >= 6, qPrintable(QString::number(numbers.size())));
    // Two pixels at least between the glyphs of two numbers.
    const auto spaced
        = [&](const PageRecorder::Text &t) { return recorder.box(t).adjusted(-1, -1, 1, 1); };
    for (qsizetype i = 0; i < numbers.size(); ++i)
        for (qsizetype j = i + 1; j < numbers.size(); ++j)
            QVERIFY2(!spaced(numbers[i]).intersects(spaced(numbers[j])),
                     qPrintable(numbers[i].text + QStringLiteral(" runs into ") + numbers[j].text));

    // Every y level keeps its tick and the numbers stand beside ticks.
    QList<double> yTicks;
    // A y tick is recognised as a level line exactly 5 long. If the drawing code changes the
    // length of its ticks, this number has to follow, or the counts below fail.
    for (const QLineF &l : std::as_const(recorder.lines))
        if (l.dy() == 0 && std::fabs(l.dx()) == 5)
            yTicks.append(l.y1());
    // Counts the numbers whose middle lies within 1.5 of some tick. The break makes a number count
    // once, even where two ticks are that close to it.
    int besideTicks = 0;
    for (const PageRecorder::Text &t : std::as_const(numbers)) {
        const QRectF b = recorder.box(t);
        for (const double y : std::as_const(yTicks))
            if (std::fabs(b.center().y() - y) <= 1.5) {
                ++besideTicks;
                break;
            }
    }
    QVERIFY(besideTicks >= 3);
    if (type != 9) {
        // One level every 100 cGy up to the top.
        QVERIFY2(yTicks.size() >= 30, qPrintable(QString::number(yTicks.size())));
        // More ticks than numbers beside them means that crowded numbers are left out while their
        // ticks stay. The NTCP plot, type 9, is excepted because its y axis shows a percentage and
        // has no levels of 100 cGy.
        QVERIFY(yTicks.size() > besideTicks);
    }
}

void TestPlotDrawing::numberingStepFromTheTextSizes_data()
{
    QTest::addColumn<QList<double>>("positions");
    QTest::addColumn<double>("extent");
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("step");
    // The expected step is the smallest of 1, 2, 5, 10 and 20 whose distance holds the extent and
    // the gap. With positions 5 apart, 8 + 1 = 9 fits into 2 x 5. 12 + 1 = 13 would fit into 3 x
    // 5, but 3 is not among the steps, so 5 is taken. An exact fit, 4 + 1 = 5, is enough for step
    // 1.
    const QList<double> every5 {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    QTest::newRow("room for every number") << every5 << 3.0 << 1.0 << 1;
    QTest::newRow("exactly room") << every5 << 4.0 << 1.0 << 1;
    QTest::newRow("every second") << every5 << 8.0 << 1.0 << 2;
    QTest::newRow("3 needed: every fifth") << every5 << 12.0 << 1.0 << 5;
    QTest::newRow("every tenth") << every5 << 30.0 << 0.0 << 10;
    // 500 would need every hundredth position. The search stops at 20, the first step beyond the
    // eleven positions, where only the first number is left. Three numbers at one place end at 5
    // for the same reason, since no step could ever make room between them.
    QTest::newRow("wider than the axis: the first alone") << every5 << 500.0 << 0.0 << 20;
    // Falling positions count by their distance without its sign: 10 apart, an extent of 13 needs
    // every second number.
    QTest::newRow("downwards, as the y axis")
        << QList<double> {400, 390, 380, 370} << 13.0 << 0.0 << 2;
    QTest::newRow("one number") << QList<double> {10} << 50.0 << 2.0 << 1;
    QTest::newRow("no numbers") << QList<double> {} << 50.0 << 2.0 << 1;
    QTest::newRow("all at one place") << QList<double> {3, 3, 3} << 5.0 << 0.0 << 5;
}

void TestPlotDrawing::numberingStepFromTheTextSizes()
{
    QFETCH(QList<double>, positions);
    QFETCH(double, extent);
    QFETCH(double, gap);
    QFETCH(int, step);
    QCOMPARE(Module1::TickNumberStep(positions, extent, gap), step);
}

// The settings an axis-number row of every plot is drawn with.
enum class AxisCase { Standard, Font18, Font18By1, Font30By1, HugeRanges, ManyDecades };

void TestPlotDrawing::axisNumbersClearOfEachOtherAndOfTheTitles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("settings");
    QTest::addColumn<int>("dpi");
    const struct
    {
        const char *name;
        AxisCase settings;
    } cases[] = {
        {"standard", AxisCase::Standard},
        {"plot font 18", AxisCase::Font18},
        {"plot font 18, x by 1", AxisCase::Font18By1},
        {"plot font 30, x by 1", AxisCase::Font30By1},
        {"eight-digit y numbers", AxisCase::HugeRanges},
        {"many decades", AxisCase::ManyDecades},
    };
    for (int type = 0; type < kPlotTypes; ++type)
        for (const auto &c : cases)
            for (const int dpi : {72, 96})
                QTest::addRow("%s, %s, %d dpi", qPrintable(plotNames()[type]), c.name, dpi)
                    << type << int(c.settings) << dpi;
}

// Every numbered axis of every plot: no number runs into another one or into a title, at
// large plot fonts, with every tick numbered and with numbers of many digits.
void TestPlotDrawing::axisNumbersClearOfEachOtherAndOfTheTitles()
{
    QFETCH(int, type);
    QFETCH(int, settings);
    QFETCH(int, dpi);
    // The plan is reset in this call, so the settings of the row have to be made after it.
    setShortCourseWithBrainTolerance(kSBRT, 3, 1800);
    Module1::gIsoEffectPlotData[0].enable = true;
    switch (AxisCase(settings)) {
    case AxisCase::Standard:
        break;
    case AxisCase::Font18:
        // This is an index into the table of sizes, not a size: 8 stands for a font of 18, and 11
        // further down for 30.
        Module1::gFontSizeIndex = 8;
        break;
    case AxisCase::Font18By1:
        Module1::gFontSizeIndex = 8;
        Module1::gPlotXmajorIncr = 1;
        break;
    case AxisCase::Font30By1:
        Module1::gFontSizeIndex = 11;
        Module1::gPlotXmajorIncr = 1;
        break;
    case AxisCase::HugeRanges:
        // A manual range from 0 to 99999999 in 10 divisions gives numbers of eight digits, wide
        // enough to reach a y title that does not make room. The settings are made for each plot
        // type alike, whether or not that plot reads them.
        Module1::gPlotAutoY = false;
        Module1::gPlotLowY = 0;
        Module1::gPlotHiY = 99999999;
        Module1::gPlotDivisions = 10;
        Module1::gIsoEffectTDmax = 1e6;
        break;
    case AxisCase::ManyDecades:
        Module1::gNumYLogs = 40;
        Module1::gNumXLogs = 20;
        break;
    }
    PlotRecorder recorder(dpi);
    recordPlot(recorder, type, QStringLiteral("axis-numbers"));

    const QRectF area = plotArea(recorder);
    // The sorting below depends on this area. A recording without its frame lines would give a
    // tiny or empty one, and texts would then land in the wrong lists.
    QVERIFY(area.width() > 100 && area.height() > 100);
    // One pixel smaller on each side, so that a text that merely touches the axis line still
    // counts as outside.
    const QRectF inside = area.adjusted(1, 1, -1, -1);

    // The axis numbers: black texts of digits (a power of ten too), not bold, beside the plot
    // area; the titles: every other text there. What lies in the area is the legend's.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]*\\.?[0-9]+(e[-+][0-9]+)?$"));
    QList<PageRecorder::Text> xNumbers, yNumbers, titles;
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        const QRectF box = recorder.box(t);
        if (t.text.trimmed().isEmpty() || box.intersects(inside))
            continue;
        // A number wholly below the area belongs to the x axis, one wholly to its left to the y
        // axis. What fits neither, even a black number elsewhere outside, joins the titles, and
        // the axis numbers must keep clear of it too. The pattern also takes powers of ten such as
        // 1e+05.
        const bool isNumber = t.color == Module1::gBlackC && !t.font.bold()
            && number.match(t.text.trimmed()).hasMatch();
        if (isNumber && box.top() >= area.bottom())
            xNumbers.append(t);
        else if (isNumber && box.right() <= area.left())
            yNumbers.append(t);
        else
            titles.append(t);
    }
    // Two numbers are the least from which a scale can be read. The check also keeps the loops
    // below from passing on empty lists when all numbers have been left out.
    QVERIFY2(xNumbers.size() >= 2, qPrintable(QStringLiteral("%1 x numbers").arg(xNumbers.size())));
    QVERIFY2(yNumbers.size() >= 2, qPrintable(QStringLiteral("%1 y numbers").arg(yNumbers.size())));

    const QList<PageRecorder::Text> numbers = xNumbers + yNumbers;
    const auto spaced
        = [&](const PageRecorder::Text &t) { return recorder.box(t).adjusted(-1, -1, 1, 1); };
    const QRectF rectangle(0, 0, 450, 450);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        QVERIFY2(rectangle.contains(recorder.box(numbers[i])),
                 qPrintable(numbers[i].text + QStringLiteral(" leaves the plot's rectangle")));
        for (qsizetype j = i + 1; j < numbers.size(); ++j)
            QVERIFY2(!spaced(numbers[i]).intersects(spaced(numbers[j])),
                     qPrintable(numbers[i].text + QStringLiteral(" runs into ") + numbers[j].text));
        // Only the number's box is grown here, so one pixel is kept to a title where two are kept
        // to another number. Whether titles run into each other is left to textsFitAndKeepApart().
        for (const PageRecorder::Text &t : std::as_const(titles))
            QVERIFY2(!spaced(numbers[i]).intersects(recorder.box(t)),
                     qPrintable(numbers[i].text + QStringLiteral(" runs into \"") + t.text
                                + QLatin1Char('"')));
    }
}

void TestPlotDrawing::textsFitAndKeepApart_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("asItStands");
    // The index goes into gFontSizeIndex; the size names the row and decides whether the texts are
    // expected to fit as they are.
    const struct
    {
        int index, size;
    } sizes[] = {{8, 18}, {10, 24}, {11, 30}};
    // The legend values of the plan's totals, where a plot shows them.
    const QStringList values[kPlotTypes] = {{QStringLiteral("151.20"), QStringLiteral("378.00")},
                                            {},
                                            {},
                                            {},
                                            {QStringLiteral("151.2"), QStringLiteral("378.0")},
                                            {},
                                            {QStringLiteral("151.20")},
                                            {},
                                            {},
                                            {}};
    for (int type = 0; type < kPlotTypes; ++type)
        for (const auto &size : sizes)
            for (const int dpi : {72, 96})
                QTest::addRow("%s, plot font %d, %d dpi", qPrintable(plotNames()[type]), size.size,
                              dpi)
                    << type << size.index << dpi
                    << values[type]
                    // At 18 only the family's labels, the constant reactions' legend and the
                    // NTCP plot's sub-scripted x title did not fit.
                    << (size.size == 18 && type != kBedFamily && type != kConstEffects
                        && type != kNtcp);
}

// Every text of every plot at large plot fonts, for a short course of large fractions: it lies
// within the plot's rectangle, no two run into each other, and the legend's values stay whole.
void TestPlotDrawing::textsFitAndKeepApart()
{
    QFETCH(int, type);
    QFETCH(int, sizeIndex);
    QFETCH(int, dpi);
    QFETCH(QStringList, values);
    QFETCH(bool, asItStands);
    setOneCourseWithBrainTolerance(kSBRT, 3, 1800);
    Module1::gIsoEffectPlotData[0].enable = true;
    Module1::gFontSizeIndex = sizeIndex;
    PlotRecorder recorder(dpi);
    recordPlot(recorder, type, QStringLiteral("texts"));

    // The pieces of text, each with the line it belongs to: a sub-script drawn smaller and
    // lower where the piece before it ends, and the text after it, back on the line's
    // baseline at the line's size, belong to that piece's line.
    struct Piece
    {
        QString text;
        QRectF box;
        int line = 0;
    };
    QList<Piece> pieces;
    // The point where the last piece stopped, and the baseline and size of the piece that began
    // the current line. The next piece is judged by these, so the method relies on the recorder
    // listing the texts in the order they were drawn.
    QPointF end, baseline;
    int lineSize = 0;
    bool inSub = false;
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        if (t.text.trimmed().isEmpty())
            continue;
        const QFontMetricsF fm(t.font, &recorder);
        const QPointF at = t.transform.inverted().map(t.pos);
        const int size = t.font.pixelSize();
        // A piece goes on from the last one if it starts within 1.5 of where that ended.
        // LQ<sub>10</sub>-L<sub>20</sub> arrives as LQ, then 10, smaller and lower, then -L, back
        // at the size and baseline of LQ, then 20: four pieces of one line. Two ordinary texts
        // that merely follow each other are not joined, so an overlap between them is still found.
        const bool next = !pieces.isEmpty() && std::fabs(end.x() - t.pos.x()) < 1.5;
        const bool sub = next && !inSub && size < lineSize && t.pos.y() > baseline.y();
        const bool tail = next && inSub && size == lineSize && t.pos.y() == baseline.y();
        // Only the start of a new line renews these values. A sub-script must not, because the
        // text after it is compared with the line's first piece.
        if (!sub && !tail) {
            baseline = t.pos;
            lineSize = size;
        }
        inSub = sub;
        // A line is numbered by the index of its first piece. The size of the list is that index,
        // since the piece has not been added yet.
        pieces.append(
            {t.text, recorder.box(t), sub || tail ? pieces.last().line : int(pieces.size())});
        // The advance, not the tight box, leads to the start of the next piece, because it
        // includes the space beside the glyphs. It is added in the text's own direction and then
        // mapped, so it also holds for turned text.
        end = t.transform.map(at + QPointF(fm.horizontalAdvance(t.text), 0));
    }
    QVERIFY(pieces.size() >= 4);
    const QRectF rectangle(0, 0, 450, 450);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY2(
            rectangle.contains(pieces[i].box),
            qPrintable(QStringLiteral("\"%1\" leaves the plot's rectangle").arg(pieces[i].text)));
        // Pieces of one line may touch, as a sub-script stands close against its base; pieces of
        // different lines may not overlap.
        for (qsizetype j = i + 1; j < pieces.size(); ++j)
            QVERIFY2(
                pieces[i].line == pieces[j].line || !pieces[i].box.intersects(pieces[j].box),
                qPrintable(
                    QStringLiteral("\"%1\" runs into \"%2\"").arg(pieces[i].text, pieces[j].text)));
    }
    // Where everything fits, every text keeps its size (a sub-script two points less) and
    // its whole text.
    if (asItStands) {
        // At index 8, for instance, labels are 18 pixels high and their sub-scripts 16. The
        // character 0x2026 is the ellipsis, the sign of a shortened text. In the other rows a text
        // may be smaller or shortened as long as it stays in place and clear of the rest.
        const QList<int> sizes {LabelSize(), TitleSize(), LabelSize() - 2, TitleSize() - 2};
        for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
            QVERIFY2(sizes.contains(t.font.pixelSize()),
                     qPrintable(t.text + QStringLiteral(" is set smaller")));
            QVERIFY2(!t.text.contains(QChar(0x2026)),
                     qPrintable(t.text + QStringLiteral(" is shortened")));
        }
    }
    // Three fractions of 18 Gy make 54 Gy, and 54 x (1 + 18 / 10) = 151.2 and 54 x (1 + 18 / 3) =
    // 378 are the values looked for. Each must stand whole within one piece at all three font
    // sizes, even where other texts are shortened. For plots without such values the list is empty
    // and nothing is asked.
    for (const QString &value : std::as_const(values))
        QVERIFY2(std::any_of(pieces.begin(), pieces.end(),
                             [&](const Piece &p) { return p.text.contains(value); }),
                 qPrintable(value + QStringLiteral(" is not shown whole")));

    // The family's curve labels, drawn in the plot area clipped to it, lie wholly inside it.
    if (type == kBedFamily) {
        // A curve label is told from the other texts by being bold, not black, and a number of at
        // least two digits ending in 0. At least three have to be found, as otherwise the loop
        // could pass without having checked a label.
        const QRectF area = plotArea(recorder);
        int labels = 0;
        static const QRegularExpression level(QStringLiteral("^[0-9]+0$"));
        for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
            if (!t.font.bold() || t.color == Module1::gBlackC || !level.match(t.text).hasMatch())
                continue;
            ++labels;
            QVERIFY2(area.contains(recorder.box(t)),
                     qPrintable(t.text + QStringLiteral(" is cut")));
        }
        QVERIFY2(labels >= 3, qPrintable(QStringLiteral("%1 curve labels").arg(labels)));
    }
}

KALVORA_TEST(TestPlotDrawing)
#include "tst_plot_drawing.moc"
