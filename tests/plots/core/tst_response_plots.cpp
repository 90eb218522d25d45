/*
 * Draws the dose-response, isoeffect and NTCP plots off screen and checks what appears. render()
 * paints into an image whose pixels are then counted or probed, while a PageRecorder keeps the
 * texts drawn, with their fonts and boxes. The plots take their settings from globals of Module1,
 * so init() first puts these to known values and a test then alters what it is about before it
 * draws. The last test turns the question round and checks that drawing leaves the plan as it was.
 */
#include "PlotFixtures.h"

#include "common/PageRecorder.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/KLVDocument.h"
#include "model/IsoEffectClass.h"
#include "model/ToleranceClass.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotTypes.h"
#include "printing/core/PageGraphics.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

using namespace PlotCore;

namespace {

// Side in pixels of the square the plots are drawn in. The pixel bounds in the tests, such as 1000
// black or 20000 picture pixels, hold for this size and must be worked out again if it changes.
constexpr int kSize = 450;
// Has to differ from the colours the plots use themselves, since backgroundPicture() expects none
// of it while the picture is switched off.
const QColor kPictureColour(12, 200, 34);

QImage render(qint32 type)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    // Gray marks what was not painted: afterwards no gray pixel is left if the plot erased its
    // whole rectangle, and 450 * 450 = 202500 are left if it drew nothing.
    image.fill(Qt::gray);
    QPainter g(&image);
    drawPlot(type, g, 0, 0, kSize, kSize);
    return image;
}

int pixelsOf(const QImage &image, const QColor &colour)
{
    // Only exact matches count. A pixel blended by antialiasing is left out, so the tests use
    // loose bounds except where they expect none or all.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

ToleranceClass brain()
{
    // init() makes this the only entry of gTolerance, so index 0 is valid and index 1 is already
    // past the end.
    ToleranceClass t;
    t.organ = QStringLiteral("Brain");
    t.abRatio = 2;
    t.DT = 5;
    t.DTk = 1;
    t.TD5_5 = {6000, 5000, 4500};
    t.TD50_5 = {4500, 6500, 100};
    t.alpha = {0.2, 0.15, 0.1};
    return t;
}

// The whole plan document as the writer stores it.
QByteArray document()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // Writing to memory lets two states of the plan be compared byte by byte. A global that
    // SaveFile does not store cannot show up here, so noDrawChangesThePlan() compares several
    // globals directly as well.
    Module1::SaveFile(&stream);
    return bytes;
}

// The plot area's corner of the dose-response plot: its margins are one line and six digits
// of the bold title font on the left and one line and 8 pixels on top.
QPoint plotCorner()
{
    // Needed only to measure the font on an image of the same format; its size plays no part.
    QImage probe(10, 10, QImage::Format_RGB32);
    QPainter g(&probe);
    g.setFont(plotFont(TitleSize(), true));
    const int th = Printing::lineHeight(g);
    // With a line height of 15 and six digits 42 wide, the corner is at (15 + 42 + 8, 15 + 8) =
    // (65, 23). It follows the title size set at the time of the call.
    return QPoint(th + Printing::stringWidth(g, QStringLiteral("000000")) + 8, th + 8);
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so no row sees
// the settings another one left in the globals init() sets.
class TestResponsePlots : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Comes first, so that the values below stand whatever the reset assigns.
        PlotFixtures::resetPlan();
        Module1::gTolerance = {brain()};
        Module1::gTDindex = 0;
        Module1::gTDColumn = 8;
        Module1::gTDDosePerFraction = 180;
        Module1::gPlotLegend = true;
        // Both the picture and its switch are cleared, or a picture loaded by backgroundPicture()
        // would lie under the plots of later tests.
        Module1::gBkgPicture = QImage();
        Module1::gPlotPic = false;
        Module1::gPlotAutoX = true;
    }
    void everyPlotDrawsItsTitle_data();
    void everyPlotDrawsItsTitle();
    void backgroundPicture_data();
    void backgroundPicture();
    void dataPointsAreDrawn();
    void survivalAxisNumbers_data();
    void survivalAxisNumbers();
    void isoeffectAxisNumbers_data();
    void isoeffectAxisNumbers();
    void ntcpNeedsAnEntryAndTheLQModel();
    void ntcpNumbersAndTitleAtTheTitleSize();
    void ntcpHeavyCurveIsNotShifted();
    void noDrawChangesThePlan_data();
    void noDrawChangesThePlan();
};

void TestResponsePlots::everyPlotDrawsItsTitle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("yTitle");
    // clang-format off
    QTest::newRow("dose-response") << 5 << QStringLiteral("Single Fraction Dose-Response")
                                   << QStringLiteral("Surviving Fraction");
    QTest::newRow("log-log")       << 7 << QStringLiteral("Isoeffect Curves")
                                   << QStringLiteral("Total Dose (Gy)");
    QTest::newRow("reciprocal")    << 8 << QStringLiteral("Isoeffect Curves")
                                   << QStringLiteral("Reciprocal Total Dose (Gy-1)");
    QTest::newRow("NTCP")          << 9 << QStringLiteral("5 Yr Tolerance for")
                                   << QStringLiteral("% Normal Tissue Complication Probability");
    // clang-format on
}

void TestResponsePlots::everyPlotDrawsItsTitle()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, yTitle);
    QVERIFY(hasPlotRoutine(type));
    PageRecorder recorder;
    {
        // The painter lives in a block of its own so that painting has ended before the recorder
        // is read.
        QPainter g(&recorder);
        drawPlot(type, g, 0, 0, kSize, kSize);
    }
    QVERIFY2(!recorder.find(title).isEmpty(), qPrintable(title));
    QVERIFY2(!recorder.find(yTitle).isEmpty(), qPrintable(yTitle));
    // The title lies inside the rectangle, above the plot area.
    const QRectF box = recorder.find(title).first().box();
    QVERIFY(box.left() >= 0 && box.right() <= kSize && box.top() >= 0);
    // The corner's y is one title line plus 8 pixels, so the title must fit in that strip and not
    // touch the plot area.
    QVERIFY(box.bottom() < plotCorner().y());

    const QImage image = render(type);
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    // A frame one pixel wide round an area of about 350 x 340 has some 1380 pixels, so 1000 leaves
    // room for other things drawn over it.
    QVERIFY2(pixelsOf(image, Qt::black) > 1000, "no frame drawn");
    QVERIFY2(pixelsOf(image, Qt::gray) == 0, "the rectangle is not erased");
}

void TestResponsePlots::backgroundPicture_data()
{
    QTest::addColumn<int>("type");
    // The same four types as in everyPlotDrawsItsTitle_data(), named here from the program's own
    // list.
    for (int type : {5, 7, 8, 9})
        QTest::newRow(qPrintable(plotNames()[type])) << type;
}

void TestResponsePlots::backgroundPicture()
{
    QFETCH(int, type);
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    Module1::gBkgPicture = picture;
    // The source is the whole 40 x 40 picture in pixels, but the destination is in fractions of
    // the plot area: from 0.25 to 0.75 each way, which is half the width and half the height.
    Module1::gSrcLeft = Module1::gSrcTop = 0;
    Module1::gSrcWidth = Module1::gSrcHeight = 40;
    Module1::gDestLeft = Module1::gDestTop = 0.25;
    Module1::gDestWidth = Module1::gDestHeight = 0.5;
    Module1::gXData = {300, 1000, 2000};
    Module1::gYData = {0.5, 0.01, 1e-4};
    Module1::gPlotDataPoints = true;

    // The picture is already loaded at this point, so this draw shows that the switch alone keeps
    // it off.
    Module1::gPlotPic = false;
    QCOMPARE(pixelsOf(render(type), kPictureColour), 0);
    Module1::gPlotPic = true;
    const QImage image = render(type);
    image.save(picturePath(QStringLiteral("response-plot-%1.png").arg(type)));
    // A quarter of a plot area of roughly 350 x 340 pixels, less what is drawn over it.
    const int shown = pixelsOf(image, kPictureColour);
    // 350 * 340 / 4 is 29750. The lower bound allows for grid, curves and points lying over the
    // picture; the upper one fails if it is stretched over the whole area of about 119000 pixels.
    QVERIFY2(shown > 20000 && shown < 40000, qPrintable(QString::number(shown)));
}

void TestResponsePlots::dataPointsAreDrawn()
{
    // Curves, legend and grid are switched off, so that black at the probed places can come only
    // from the data points.
    Module1::gPlotLQ = Module1::gPlotLQL = Module1::gPlotLQLX = false;
    Module1::gPlotAlpha = Module1::gPlotBeta = false;
    Module1::gPlotLegend = false;
    Module1::gPlotXmajor = Module1::gPlotYmajor = Module1::gPlotYminor = false;
    Module1::gPlotN = false;
    Module1::gNumYLogs = 12;
    // The first pair, one inside, and one above 1 that is held to the top edge.
    Module1::gXData = {500, 1000, 2000};
    Module1::gYData = {0.1, 0.01, 5};

    const QPoint corner = plotCorner();
    // Undoes the plot's layout: 20 pixels are kept free on the right, and two title lines plus 8
    // pixels below. With the corner at (65, 23) and a line height of 15 the area is 365 wide and
    // 450 - 30 - 8 - 23 = 389 high.
    const int plotWidth = kSize - 20 - corner.x();
    const int plotHeight = kSize - 2 * (corner.y() - 8) - 8 - corner.y();
    // Maps a dose and a number of decades below 1 to a pixel, on an x axis of 50 Gy and a y axis
    // of 12 decades. In an area of 365 x 389, 500 cGy and one decade lie 36 pixels right of and 32
    // below the corner.
    const auto at = [&](double cGy, double decades) {
        return QPoint(corner.x() + int(plotWidth / 50.0 * cGy / 100.0),
                      corner.y() + int(plotHeight * decades / 12.0));
    };
    // 0.1 is one decade down and 0.01 two. The value 5 is held at decade 0, and its probe sits one
    // pixel lower so that it tests the inside of the area and not the edge.
    const QPoint first = at(500, 1), second = at(1000, 2), above = at(2000, 0) + QPoint(0, 1);

    // Control draw: the three places must not be black without points, or the check after the
    // second draw would prove nothing.
    Module1::gPlotDataPoints = false;
    QImage image = render(kSurvivingFraction);
    for (const QPoint &p : {first, second, above})
        QVERIFY(image.pixelColor(p) != QColor(Qt::black));

    Module1::gPlotDataPoints = true;
    image = render(kSurvivingFraction);
    image.save(picturePath(QStringLiteral("response-data-points.png")));
    // The last check after this loop looks two pixels above the top edge. A disc reaching 3 pixels
    // from a centre on the edge would cover that place if it were not clipped.
    for (const QPoint &p : {first, second, above}) {
        QVERIFY2(image.pixelColor(p) == QColor(Qt::black),
                 qPrintable(QStringLiteral("no point at %1, %2").arg(p.x()).arg(p.y())));
        // A disc of 7 pixels: its neighbours are part of it.
        QCOMPARE(image.pixelColor(p + QPoint(2, 0)), QColor(Qt::black));
    }
    // Cut at the top edge: nothing above the plot area.
    QVERIFY(image.pixelColor(above - QPoint(0, 3)) != QColor(Qt::black));
}

void TestResponsePlots::survivalAxisNumbers_data()
{
    QTest::addColumn<bool>("extrapolation");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("absent");
    // Twelve decades down from 1 end at 1.0e-12. That is the bottom of the axis, which gets no
    // number, so 1.0e-11 is the last one.
    QTest::newRow("plain") << false << QStringList {"1.0", "1.0e-1", "1.0e-11"}
                           << QStringLiteral("1.0e-12");
    // The axis starts one decade higher, at 10, with the same twelve decades, so every end moves
    // up by one: 1.0e-10 is the last number and 1.0e-11 is absent.
    QTest::newRow("n extrapolation")
        << true << QStringList {"1.0e+1", "1.0", "1.0e-10"} << QStringLiteral("1.0e-11");
}

void TestResponsePlots::survivalAxisNumbers()
{
    QFETCH(bool, extrapolation);
    QFETCH(QStringList, numbers);
    QFETCH(QString, absent);
    Module1::gNumYLogs = 12;
    Module1::gPlotN = extrapolation;
    PageRecorder recorder;
    {
        QPainter g(&recorder);
        drawPlot(kSurvivingFraction, g, 0, 0, kSize, kSize);
    }
    for (const QString &n : numbers)
        QVERIFY2(recorder.exact(n), qPrintable(n));
    QVERIFY(!recorder.exact(absent));
}

void TestResponsePlots::isoeffectAxisNumbers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("absent");
    QTest::addColumn<QString>("once");
    // The axis starts at 100, so eleven decades down is 1.0e-9. A fixed single decimal would turn
    // 1.0e-2 and everything below it into 0.0, which is the text that must be absent.
    QTest::newRow("log-log, 12 decades") << 7 << QStringList {"100.0", "0.1", "1.0e-2", "1.0e-9"}
                                         << QStringLiteral("0.0") << QStringLiteral("1.0");
    // 200 Gy gives 1 / 200 = 0.005 at the far end, and ten divisions make steps of 0.0005. Three
    // decimals would print the first step wrongly and repeat other numbers.
    QTest::newRow("reciprocal, 0 to 200 Gy") << 8 << QStringList {"0", "0.0005", "0.0045", "0.005"}
                                             << QStringLiteral("0.000") << QStringLiteral("0.005");
}

// The axis numbers drawn are each tick's own: no 0.0 for a tick that is not 0, no repeats.
void TestResponsePlots::isoeffectAxisNumbers()
{
    QFETCH(int, type);
    QFETCH(QStringList, numbers);
    QFETCH(QString, absent);
    QFETCH(QString, once);
    Module1::gNumYLogs = 12;
    Module1::gNumXLogs = 2;
    Module1::gIsoEffectTDmax = Module1::gIsoEffectDpFmax = 100;
    Module1::gIsoEffectPlotData[0].enable = true;
    Module1::gPlotLowY = 0;
    Module1::gPlotHiY = 200;
    Module1::gPlotDivisions = 10;
    PageRecorder recorder;
    {
        QPainter g(&recorder);
        drawPlot(type, g, 0, 0, kSize, kSize);
    }
    for (const QString &n : numbers)
        QVERIFY2(recorder.exact(n), qPrintable(n));
    QVERIFY2(!recorder.exact(absent), qPrintable(absent));
    // Whole texts are compared, so 1.0e-2 does not count as another 1.0.
    int times = 0;
    for (const PageRecorder::Text &t : recorder.texts)
        times += t.text == once;
    QVERIFY2(times == 1, qPrintable(QStringLiteral("%1 drawn %2 times").arg(once).arg(times)));
}

void TestResponsePlots::ntcpNeedsAnEntryAndTheLQModel()
{
    // Index -1 means no entry and index 1 is one past the only entry. In both cases the plot must
    // return before it even erases its rectangle, which leaves all 202500 pixels gray.
    Module1::gTDindex = -1;
    QCOMPARE(pixelsOf(render(kNtcp), Qt::gray), kSize * kSize);
    Module1::gTDindex = 1;
    QCOMPARE(pixelsOf(render(kNtcp), Qt::gray), kSize * kSize);
    Module1::gTDindex = 0;
    Module1::gModel = kModelKLV;
    QCOMPARE(pixelsOf(render(kNtcp), Qt::gray), kSize * kSize);
    // With a valid entry and the LQ model the same call paints everything, so the blank images
    // above are due to the conditions and not to a plot that never draws.
    Module1::gModel = kModelLQ;
    QCOMPARE(pixelsOf(render(kNtcp), Qt::gray), 0);
}

// The numbers of both axes and the title line are in the plot font at the title size, not
// bold; the x-axis label stays bold.
void TestResponsePlots::ntcpNumbersAndTitleAtTheTitleSize()
{
    Module1::gFontSizeIndex = 0; // labels 10, titles 12
    PageRecorder recorder;
    {
        QPainter g(&recorder);
        drawPlot(kNtcp, g, 0, 0, kSize, kSize);
    }
    // Anchored at both ends, so only the axis numbers such as 10.0 match and no title that
    // contains a number.
    static const QRegularExpression number(QStringLiteral("^\\d+\\.0$"));
    int numbers = 0;
    for (const PageRecorder::Text &t : recorder.texts) {
        if (!number.match(t.text).hasMatch())
            continue;
        ++numbers;
        QVERIFY2(t.font.pixelSize() == TitleSize() && !t.font.bold(), qPrintable(t.text));
    }
    // Without a minimum count the loop would also pass if no text matched at all.
    QVERIFY2(numbers > 10, qPrintable(QString::number(numbers))); // x from xMin by 10, y 0 to 100
    const QList<PageRecorder::Text> title = recorder.find(QStringLiteral("5 Yr Tolerance for"));
    QCOMPARE(title.size(), 1);
    QCOMPARE(title.first().font.pixelSize(), TitleSize());
    QVERIFY(!title.first().font.bold());
    const QList<PageRecorder::Text> xLabel = recorder.find(QStringLiteral("BED Gy"));
    QVERIFY(!xLabel.isEmpty());
    QVERIFY(xLabel.first().font.bold());
}

// A heavy curve is three pixels wide round the thin curve's pixels, not moved up and left.
void TestResponsePlots::ntcpHeavyCurveIsNotShifted()
{
    // A colour given only to the late curve, so that an exact match finds its pixels.
    const QColor curve(200, 0, 150);
    Module1::gLateColor = curve;
    Module1::gLateDashed = false;
    Module1::gLateHeavy = false;
    const QImage thin = render(kNtcp);
    Module1::gLateHeavy = true;
    const QImage heavy = render(kNtcp);
    int onCurve = 0, belowRight = 0;
    // Both loops stop one short of the edge because the pixel at x + 1, y + 1 is read too.
    for (int y = 0; y + 1 < kSize; ++y)
        for (int x = 0; x + 1 < kSize; ++x) {
            if (thin.pixelColor(x, y) != curve)
                continue;
            ++onCurve;
            // For a thin pixel at (100, 200) a centred pen of three covers 99 to 101 across and so
            // reaches (101, 201); one moved up and left covers 98 to 100 and misses it.
            belowRight += heavy.pixelColor(x + 1, y + 1) == curve;
        }
    QVERIFY(onCurve > 300);
    // Moved up and left, the heavy pen would miss almost every pixel below and right.
    QVERIFY2(belowRight > onCurve / 2,
             qPrintable(QStringLiteral("%1 of %2").arg(belowRight).arg(onCurve)));
}

void TestResponsePlots::noDrawChangesThePlan_data()
{
    QTest::addColumn<bool>("toleranceShown");
    QTest::addColumn<bool>("bedAxis");
    QTest::newRow("tolerance window closed, dose axis") << false << false;
    QTest::newRow("tolerance window shown, dose axis") << true << false;
    QTest::newRow("tolerance window shown, BED axis") << true << true;
}

void TestResponsePlots::noDrawChangesThePlan()
{
    QFETCH(bool, toleranceShown);
    QFETCH(bool, bedAxis);
    if (toleranceShown)
        Module1::gToleranceShown = true;
    Module1::gPlotNTCPasBED = bedAxis;
    Module1::gNumXLogs = 4;
    Module1::gPlotYmajorIncr = 3;
    Module1::gXData = {300, 1000};
    Module1::gYData = {0.5, 0.01};
    Module1::gPlotDataPoints = true;
    // Entry 0 stands for the current course and is refreshed by design; the rest is the plan.
    const IsoEffectClass set0 = Module1::gIsoEffectPlotData.value(0);
    const QByteArray before = document();
    // Compared directly besides the document, so that the check holds whether or not SaveFile
    // stores these three.
    const double abLate = Module1::gABLate, dtLate = Module1::gDTLate;
    const double dtkLate = Module1::gDTkLate;
    // Every type is drawn on the state the one before it left, and the comparison after each draw
    // names the type that changed something.
    for (qint32 type = 0; type < kPlotTypes; ++type) {
        render(type);
        // Must come before the comparison: a draw may have refreshed entry 0, and that permitted
        // change would otherwise make the document differ.
        Module1::gIsoEffectPlotData[0] = set0;
        QVERIFY2(document() == before, qPrintable(plotNames()[type]));
        QCOMPARE(Module1::gNumXLogs, 4);
        QCOMPARE(Module1::gPlotYmajorIncr, 3);
        QCOMPARE(Module1::gABLate, abLate);
        QCOMPARE(Module1::gDTLate, dtLate);
        QCOMPARE(Module1::gDTkLate, dtkLate);
        QCOMPARE(Module1::gXData.size(), 2);
    }
    Module1::gToleranceShown = false;
}

KALVORA_TEST(TestResponsePlots)
#include "tst_response_plots.moc"
