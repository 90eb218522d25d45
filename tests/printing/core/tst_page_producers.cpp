/*
 * Tests the layer that turns page producers into printed pages, pictures and PDFs. Fake producers
 * that log their calls show which document a window gets and with what page numbers and size. Real
 * drawings are then compared pixel by pixel: kept text layouts against plain drawing, and partly
 * redrawn pictures against new ones. The last tests cover wrapping in narrow columns and on narrow
 * paper. Registrations, the plan and the page set-up are global, so init() resets the plan and
 * empties the call log before each test and data row.
 */
#include "PrintingFixtures.h"
#include "common/TestMain.h"
#include "esc/core/ESCFixtures.h"
#include "esc/core/ESCPage.h"
#include "esc/core/ESCSolver.h"

#include "model/KeptCaches.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageGraphics.h"
#include "printing/core/PageRecord.h"

#include <QRegularExpression>
#include <cmath>

using namespace PrintingFixtures;
using namespace Printing;

namespace {

// The calls the fake producers received: "name page/pages at x,y wxh".
QStringList &calls()
{
    // One list shared by all fakes and tests in the program; init() empties it, and a test that
    // looks at a second call has to clear it in between.
    static QStringList c;
    return c;
}

// A count of 0 or less gives the producer no counting function at all, which is how a document
// without a page count of its own is registered; such a document counts as one page.
PageProducer fake(const QString &name, qint32 count)
{
    return {[name](QPainter *g, int x, int y, int w, int h, int page, int pages) {
                // Logged before the painter is looked at, so a call with no painter would also
                // leave an entry. The test of a null painter relies on that.
                calls() << QStringLiteral("%1 %2/%3 at %4,%5 %6x%7")
                               .arg(name)
                               .arg(page)
                               .arg(pages)
                               .arg(x)
                               .arg(y)
                               .arg(w)
                               .arg(h);
                if (g)
                    g->fillRect(QRect(x, y, w, h), Qt::white);
            },
            count > 0 ? CountPagesFunction([count] { return count; }) : CountPagesFunction()};
}

// Every window's producers as fakes: the plan report counts 3 pages.
void registerFakes(bool withHelp = true)
{
    // These take the place of the plan window's real producers that resetPlan() registers. The
    // last argument marks the document a window prints as its own: the plan window has two, and
    // only the report is marked, so the comparison is reached through the preview.
    registerPageProducer(kPlanWindow, kPlanReportDocument, fake("plan", 3), true);
    registerPageProducer(kPlanWindow, kCompareCoursesDocument, fake("compare", 3), false);
    registerPageProducer(kESCWindow, kESCDocument, fake("esc", 0), true);
    registerPageProducer(kCalendarWindow, kCalendarDocument, fake("calendar", 0), true);
    registerPageProducer(kPatientDatabaseWindow, kPatientDatabaseDocument, fake("patients", 0),
                         true);
    registerPageProducer(kPlotWindow, kGraphsDocument, fake("graphs", 0), true);
    if (withHelp)
        registerPageProducer(kHelpWindow, kNotPreviewed, fake("help", 1), true);
}

// Word boxes of pdftotext -bbox: word -> (xMin, yMin) in points, first occurrence.
QHash<QString, QPointF> wordPositions(const QByteArray &pdf)
{
    // With -bbox the tool writes one element per word with its corners in points, measured from
    // the corner of the paper and not from the printable area.
    const QString html = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, pdf);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                       "yMax=\"[\\d.]+\">([^<]*)</word>"));
    QHash<QString, QPointF> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Later repeats of a word are dropped, so a lookup gives the place where it first stands
        // in the document.
        if (!out.contains(m.captured(3)))
            out.insert(m.captured(3), QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

} // namespace

class TestPageProducers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void numPages_data();
    void numPages();
    void printWindow_data();
    void printWindow();
    void unregisteredWindows();
    void unregisterKeepsOtherWindows();
    void painterScale_data();
    void painterScale();
    void pageSizeFollowsPageSetup();
    void imagesAreDrawnIn72UnitsPerInch();
    void pdfRendersEveryPageInOneJob();
    void producerMayStartItsOwnPages();
    void pageIsTheSameAtEveryResolution();
    void keptLineLayoutDrawsAsDrawText_data();
    void keptLineLayoutDrawsAsDrawText();
    void subscriptedLineDrawsAsTheStyle_data();
    void subscriptedLineDrawsAsTheStyle();
    void keptAdvancesAreThoseOfTheMetrics();
    void changedGlyphsGiveTheNewLine_data();
    void changedGlyphsGiveTheNewLine();
    void partOfAPageIsThatOfTheWholePage_data();
    void partOfAPageIsThatOfTheWholePage();
    void changedPixelsGiveTheWholePage_data();
    void changedPixelsGiveTheWholePage();
    void badImageRequests_data();
    void badImageRequests();
    void wrappedLines_data();
    void wrappedLines();
    void calculatorPageStaysOnNarrowPaper_data();
    void calculatorPageStaysOnNarrowPaper();
};

void TestPageProducers::init()
{
    resetPlan();
    calls().clear();
}

// Windows with pages of their own ignore the preview code: the plan window still counts 3 with
// code 2, which is the one-page calendar. The preview window, windows without pages and an empty
// name follow the code, and a code outside 0 to 5 falls back to the plan report.
void TestPageProducers::numPages_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("whichPreview");
    QTest::addColumn<int>("pages");
    QTest::newRow("plan window") << kPlanWindow << 2 << 3;
    QTest::newRow("help window") << kHelpWindow << 0 << 1;
    QTest::newRow("equivalent course window") << kESCWindow << 0 << 1;
    QTest::newRow("calendar window") << kCalendarWindow << 0 << 1;
    QTest::newRow("patient database window") << kPatientDatabaseWindow << 0 << 1;
    QTest::newRow("plot window") << kPlotWindow << 5 << 1;
    QTest::newRow("preview of the plan report") << kPreviewWindow << 0 << 3;
    QTest::newRow("preview of the comparison") << kPreviewWindow << 5 << 3;
    QTest::newRow("preview of an unknown code counts the plan") << kPreviewWindow << 9 << 3;
    QTest::newRow("preview of a negative code counts the plan") << kPreviewWindow << -1 << 3;
    QTest::newRow("preview of the calendar") << kPreviewWindow << 2 << 1;
    QTest::newRow("preview of the graphs") << kPreviewWindow << 4 << 1;
    QTest::newRow("about window prints the preview's document")
        << QStringLiteral("KLVAboutWndw") << 5 << 3;
    QTest::newRow("no window prints the preview's document") << QString() << 0 << 3;
}

void TestPageProducers::numPages()
{
    QFETCH(QString, window);
    QFETCH(int, whichPreview);
    QFETCH(int, pages);
    registerFakes();
    Module1::gWhichPreview = whichPreview;
    QCOMPARE(Module1::GetNumPages(window), pages);
}

// The fakes of the report and of the comparison both count 3 pages, so counts cannot tell them
// apart. These rows name the producer that must be called, which can.
void TestPageProducers::printWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("whichPreview");
    QTest::addColumn<QString>("producer");
    QTest::newRow("plan window") << kPlanWindow << 5 << "plan";
    QTest::newRow("equivalent course window") << kESCWindow << 0 << "esc";
    QTest::newRow("calendar window") << kCalendarWindow << 0 << "calendar";
    QTest::newRow("patient database window") << kPatientDatabaseWindow << 0 << "patients";
    QTest::newRow("plot window") << kPlotWindow << 0 << "graphs";
    QTest::newRow("help window") << kHelpWindow << 0 << "help";
    // The position in this array is the preview code: 0 is the plan report, 2 the calendar and 5
    // the comparison.
    const char *documents[6] = {"plan", "esc", "calendar", "patients", "graphs", "compare"};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("preview, document %d", i) << kPreviewWindow << i << documents[i];
    QTest::newRow("preview, code 9") << kPreviewWindow << 9 << "plan";
    QTest::newRow("tolerance window prints the preview's document")
        << QStringLiteral("ToleranceWndw") << 2 << "calendar";
    QTest::newRow("no window") << QString() << 5 << "compare";
}

void TestPageProducers::printWindow()
{
    QFETCH(QString, window);
    QFETCH(int, whichPreview);
    QFETCH(QString, producer);
    registerFakes();
    Module1::gWhichPreview = whichPreview;
    PageRecorder device;
    QPainter g(&device);
    // Page 2 of 3 is asked for, so that a page number or total that is swapped or replaced by 1
    // shows up in the log.
    Module1::DoPrintWindow(&g, window, 2, 3);
    const QSize size = pageSize();
    QCOMPARE(calls(),
             QStringList {QStringLiteral("%1 2/3 at 0,0 %2x%3")
                              .arg(producer)
                              .arg(size.width())
                              .arg(size.height())});
    // Emptied so that the next check sees only the call without a painter, which must not reach
    // the producer at all.
    calls().clear();
    Module1::DoPrintWindow(nullptr, window, 1, 1);
    QVERIFY(calls().isEmpty());
}

void TestPageProducers::unregisteredWindows()
{
    // Only the plan window's documents exist: a window with pages of its own that has not
    // registered counts one page and prints nothing.
    Module1::gWhichPreview = 2;
    // Code 2 is the calendar, which is not registered here. The lookup must not fall back to the
    // plan report although that exists; the fallback is for unknown codes only.
    QCOMPARE(Module1::GetNumPages(kCalendarWindow), 1);
    QVERIFY(!windowProducer(kCalendarWindow).isValid());
    QVERIFY(!windowProducer(kPreviewWindow).isValid());
    PageRecorder device;
    QPainter g(&device);
    Module1::DoPrintWindow(&g, kCalendarWindow, 1, 1);
    QVERIFY(device.texts.isEmpty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Rendering a producer that is not valid reports failure, which renderPdf() in the fixtures
    // turns into an empty result.
    QVERIFY(!renderToPdf(writer, windowProducer(kCalendarWindow)));
}

void TestPageProducers::unregisterKeepsOtherWindows()
{
    registerFakes();
    unregisterPageProducers(kCalendarWindow);
    QVERIFY(!documentProducer(kCalendarDocument).isValid());
    QVERIFY(!windowProducer(kCalendarWindow).isValid());
    QVERIFY(documentProducer(kCompareCoursesDocument).isValid());
    QVERIFY(windowProducer(kPlanWindow).isValid());
    // Removing a window takes all its documents with it, the comparison as well as the report, but
    // leaves those of other windows.
    unregisterPageProducers(kPlanWindow);
    QVERIFY(!documentProducer(kPlanReportDocument).isValid());
    QVERIFY(!documentProducer(kCompareCoursesDocument).isValid());
    QVERIFY(documentProducer(kESCDocument).isValid());
    // Holds whichever document the preview is on: the two that counted 3 pages are gone, and both
    // a missing document and one without a count give 1.
    QCOMPARE(Module1::GetNumPages(kPreviewWindow), 1);
}

void TestPageProducers::painterScale_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 72;
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
}

void TestPageProducers::painterScale()
{
    QFETCH(int, dpi);
    QImage image(10, 10, QImage::Format_RGB32);
    // Images store their resolution in dots per metre as a whole number: 300 / 0.0254 is 11811.02,
    // kept as 11811, which reads back as 300 dpi after rounding.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter g(&image);
    setUpPainter(g);
    // The painter's scale has to be device dots per page unit, 300 / 72 = 4.17 at 300 dpi. The
    // last check makes sure that the image really has the resolution of the row.
    QCOMPARE_NEAR(g.transform().m11(), image.logicalDpiX() / 72.0, 1e-12);
    QCOMPARE_NEAR(g.transform().m22(), image.logicalDpiY() / 72.0, 1e-12);
    QCOMPARE(image.logicalDpiX(), dpi);
}

void TestPageProducers::pageSizeFollowsPageSetup()
{
    // Letter with half-inch margins: 7.5 x 10 inches.
    QCOMPARE(pageSize(), QSize(540, 720));
    // Turning A4 on its side swaps 595 by 842 points, and with no margins the page is the whole
    // sheet.
    Module1::gPS = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                               QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QCOMPARE(pageSize(), QSize(842, 595));
}

void TestPageProducers::imagesAreDrawnIn72UnitsPerInch()
{
    // One inch square and a 36-point "H" at 300 dpi.
    const PageProducer producer {[](QPainter *g, int x, int y, int, int, int, int) {
                                     g->fillRect(QRect(x + 72, y + 72, 72, 72), Qt::black);
                                     setPageFont(*g, 36);
                                     g->setPen(Qt::black);
                                     g->drawText(QPoint(x + 72, y + 288), QStringLiteral("H"));
                                 },
                                 {}};
    // At 300 dpi the square from 72 to 144 units covers pixels 300 to 600. The samples stand a
    // pixel or two to either side of its edges, so that a softened edge does not matter.
    const QImage image = renderPageToImage(producer, 1, 300);
    QCOMPARE(image.size(), QSize(540 * 300 / 72, 720 * 300 / 72));
    const auto black = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    QVERIFY(black(301, 301) && black(598, 598));
    QVERIFY(!black(298, 301) && !black(602, 598));
    // The letter's ink height is its cap height in page units, scaled once (not twice by a
    // font sized in device points).
    int top = image.height(), bottom = -1;
    // The search starts at row 700, below the square that ends at 600, and runs past the baseline
    // at 288 * 300 / 72 = 1200, so that only the letter's ink is found.
    for (int y = 700; y < 1250; ++y)
        for (int x = 295; x < 420; ++x)
            if (black(x, y)) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    const double capHeight
        = QFontMetricsF(pageFont(36)).tightBoundingRect(QStringLiteral("H")).height();
    QVERIFY2(
        std::abs((bottom - top + 1) - capHeight * 300 / 72) <= 3,
        qPrintable(
            QStringLiteral("ink %1 px, cap height %2 units").arg(bottom - top + 1).arg(capHeight)));
    // The letter stands on the baseline, so its last inked row is the one just above pixel 1200,
    // that is 1199.
    QCOMPARE(bottom, 288 * 300 / 72 - 1);
}

void TestPageProducers::pdfRendersEveryPageInOneJob()
{
    const QStringList pages = pdfPages(renderPdf(fake("plan", 3)));
    QCOMPARE(pages.size(), 3);
    const QSize size = pageSize();
    const QString rect = QStringLiteral(" at 0,0 %1x%2").arg(size.width()).arg(size.height());
    // One call for each page, in order, each with the total and the same rectangle in page units;
    // the PDF's resolution of 1200 does not show in what a producer is given.
    QCOMPARE(calls(), (QStringList {"plan 1/3" + rect, "plan 2/3" + rect, "plan 3/3" + rect}));
}

void TestPageProducers::producerMayStartItsOwnPages()
{
    // As the help text does: one call that starts further pages on the device itself.
    const PageProducer help {[](QPainter *g, int x, int y, int, int, int, int) {
                                 setPageFont(*g, 12);
                                 for (int page = 1; page <= 3; ++page) {
                                     // The first page is already open when a producer is called,
                                     // so only the later ones are started. The cast holds because
                                     // renderPdf() draws on a QPdfWriter, which is a
                                     // QPagedPaintDevice; this producer cannot be drawn on an
                                     // image.
                                     if (page > 1)
                                         static_cast<QPagedPaintDevice *>(g->device())->newPage();
                                     g->drawText(QPoint(x + 72, y + 72),
                                                 QStringLiteral("help page %1").arg(page));
                                 }
                             },
                             [] { return 1; }};
    const QStringList pages = pdfPages(renderPdf(help));
    // The producer counts one page and the PDF has three: the layer must neither call it again for
    // the extra pages nor add blank ones.
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pages[i].trimmed(), QStringLiteral("help page %1").arg(i + 1));
}

// Renders the same report at 72 and at 1200 dots per inch and compares where words land on paper.
// A layout that depended on the device's metrics would drift between the two.
void TestPageProducers::pageIsTheSameAtEveryResolution()
{
    setUpFiveCoursePlan();
    const PageProducer report = documentProducer(kPlanReportDocument);
    const auto at72 = wordPositions(renderPdf(report, 72));
    const auto at1200 = wordPositions(renderPdf(report, 1200));
    // Guards against a PDF whose text could not be read, which would leave too little to compare.
    QVERIFY(at72.size() > 50);
    // Where the page's own units put the words: the page set-up's margins plus the drawn
    // positions.
    PageRecorder recorder;
    record(recorder, report, 1);
    // The PDF's positions count from the paper's corner and the recorder's from the printable
    // area, so the margins are added before the two are compared.
    const QPointF origin = Module1::gPS.paintRect(QPageLayout::Point).topLeft();
    for (const char *word :
         {"IMR", "Title", "Brachytherapy:", "Biologically", "Course", "Pelvis", "calculation"}) {
        const QString w = QLatin1String(word);
        // This check has to come first: looking up a missing word in a constant hash gives the
        // point (0, 0), and two missing words would seem to agree.
        QVERIFY2(at72.contains(w) && at1200.contains(w), word);
        QVERIFY2(std::abs(at72[w].x() - at1200[w].x()) < 0.5
                     && std::abs(at72[w].y() - at1200[w].y()) < 0.5,
                 word);
        const auto drawn = recorder.find(w).value(0);
        QVERIFY2(std::abs(at1200[w].x() - (origin.x() + drawn.box().left())) < 1.5, word);
    }
    // 10 points of table text are 10 points on paper: the rows stand one line apart.
    QVERIFY(std::abs((at1200[QStringLiteral("Modality")].y() - at1200[QStringLiteral("Title")].y())
                     - QFontMetrics(pageFont(10)).height())
            < 0.5);
}

// The rows are texts for which a layout kept for reuse could part from plain drawing: kerned
// pairs, a tab and trailing blanks, right-to-left and mixed scripts, and scales at which glyphs
// fall between pixels.
void TestPageProducers::keptLineLayoutDrawsAsDrawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QColor>("colour");
    // clang-format off
    QTest::newRow("label")                 << "Total Dose (cGy):"          << 10 << false << false << 1.0 << QColor(Qt::black);
    QTest::newRow("number, bold")          << "6,000.00"                   << 10 << true  << false << 1.0 << QColor(Qt::black);
    QTest::newRow("kerning pairs, italic") << "AVATAR Tyre WAVE"           << 12 << false << true  << 1.0 << QColor(Qt::black);
    QTest::newRow("sharp screen")          << "BED = 72.00 Gy10"           << 9  << false << false << 2.0 << QColor(192, 64, 64);
    QTest::newRow("printer resolution")    << "Course 1: 25 x 200 cGy"     << 8  << false << false << 300.0 / 72 << QColor(Qt::black);
    QTest::newRow("odd scale")             << "Dr. Müller, Zoë Ångström"   << 11 << false << false << 1.37 << QColor(0, 0, 160);
    QTest::newRow("spaces and a tab")      << "a  b\tc   "                << 10 << false << false << 1.0 << QColor(Qt::black);
    QTest::newRow("right to left")         << "שלום 123"                   << 10 << false << false << 1.0 << QColor(Qt::black);
    QTest::newRow("mixed directions")      << "Patient: محمد (12)"         << 10 << false << false << 1.0 << QColor(Qt::black);
    QTest::newRow("symbols")               << "≥ 5 fx, α/β = 3 ± 0.5 °C"   << 10 << false << false << 1.0 << QColor(Qt::black);
    // clang-format on
}

// A line drawn from its kept layout, first and again, has the pixels drawText gives it.
void TestPageProducers::keptLineLayoutDrawsAsDrawText()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(double, scale);
    QFETCH(QColor, colour);
    // Both ways of drawing share the hints, scale, font and pen, so any difference in the pixels
    // comes from the text call alone.
    const auto draw = [&](bool kept) {
        QImage image(int(400 * scale), int(40 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.scale(scale, scale);
        setPageFont(g, points, bold, italic);
        g.setPen(colour);
        if (kept)
            drawLine(g, text, QPoint(7, 25));
        else
            g.drawText(QPoint(7, 25), text);
        return image;
    };
    const QImage direct = draw(false);
    // The first kept drawing builds the layout and the second can use it again. They are checked
    // apart so that a failure tells which of the two went wrong.
    QVERIFY2(draw(true) == direct, "the first drawing differs from drawText");
    QVERIFY2(draw(true) == direct, "the kept layout differs from drawText");
}

// No expected result is listed, since the style's own drawing is the measure. The odd markup rows
// matter for that reason: upper-case, unclosed, empty or stray tags must be handled just as the
// style handles them.
void TestPageProducers::subscriptedLineDrawsAsTheStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QColor>("colour");
    // clang-format off
    QTest::newRow("BED cell")                  << "72.0 Gy<sub>10</sub>  LQ"        << 10 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("total, bold, smaller sub")  << "Total acute BED = 72.00 Gy<sub>10</sub>" << 12 << true << 1.0 << QColor(Qt::black);
    QTest::newRow("sub in the middle")         << "D<sub>T</sub> = 8.00 Gy"         << 12 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("sharp screen")              << "BED<sub>3</sub> = 100.0 Gy"      << 14 << false << 2.0 << QColor(192, 64, 64);
    QTest::newRow("printer resolution")        << "54.3 Gy<sub>2.5</sub>  LQ-L"     << 10 << false << 300.0 / 72 << QColor(Qt::black);
    QTest::newRow("odd scale, grey")           << "EQD<sub>2</sub> 60 Gy"           << 11 << false << 1.37 << QColor(128, 128, 128);
    QTest::newRow("upper-case markup")         << "a<SUB>b</SUB>c<Sub>d</sUb>"      << 12 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("unclosed sub-script")       << "Gy<sub>10 and the rest"          << 12 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("empty sub-script and head") << "<sub></sub>x<sub>y</sub>"        << 10 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("no markup")                 << "Total dose = 60.00 Gy"           << 12 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("only a closing tag")        << "72 Gy</sub>"                     << 10 << false << 1.0 << QColor(Qt::black);
    QTest::newRow("empty")                     << ""                                << 10 << false << 1.0 << QColor(Qt::black);
    // clang-format on
}

// A sub-scripted line drawn from its kept runs, first and again, has the pixels and the
// record the style's sub-scripted string gives it, and leaves the painter's font as it was.
void TestPageProducers::subscriptedLineDrawsAsTheStyle()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(double, scale);
    QFETCH(QColor, colour);
    const QFont font = pageFont(points, bold);
    // The check macros return from the enclosing function, so this must be a lambda without a
    // result. A failure inside it is recorded by QTest but ends only the lambda; the test goes on
    // to the comparisons below.
    const auto draw = [&](QPainter &g, bool kept) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.scale(scale, scale);
        g.setFont(font);
        g.setPen(colour);
        const QFont before = g.font();
        if (kept)
            QVERIFY(drawSubscriptedLine(g, text, 7, 25));
        else
            Module1::DrawSubscriptedString(g, text, 7, 25);
        QCOMPARE(g.font(), before);
    };
    const QSize size(int(400 * scale), int(40 * scale));
    const auto picture = [&](bool kept) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        draw(g, kept);
        return image;
    };
    const QImage style = picture(false);
    QVERIFY2(picture(true) == style, "the first drawing differs from the style's");
    QVERIFY2(picture(true) == style, "the kept runs differ from the style's");
    // The record has to be made for the resolution of the picture, 72 * scale dots per inch, so
    // that its steps refer to the same pixels.
    const int dotsPerMeter = int(std::lround(72 * scale / 0.0254));
    const PageRecord styleRecord
        = recordDrawing(size, dotsPerMeter, [&](QPainter &g) { draw(g, false); });
    const PageRecord keptRecord
        = recordDrawing(size, dotsPerMeter, [&](QPainter &g) { draw(g, true); });
    // Equal pixels are not enough: pages are compared through their records, so both ways of
    // drawing must also leave the same number of steps with no difference between them.
    QCOMPARE(keptRecord.stepCount(), styleRecord.stepCount());
    // Records tell lines apart by their kept layouts, which the caches off do not keep.
    if (KeptCaches::enabled())
        QVERIFY2(styleRecord.changedRects(keptRecord).empty(), "the records differ");

    // A printer gets the style's drawing.
    PageRecorder printer;
    QPainter g(&printer);
    g.setFont(font);
    // On such a device the function returns false and must have drawn nothing. The caller can then
    // draw the line in the style's way without part of it already being on the page.
    QVERIFY(!drawSubscriptedLine(g, text, 7, 25));
    QVERIFY(printer.texts.isEmpty());
}

// The kept advance of a text is that of the font's metrics on the device, for each font and
// device it was measured with.
void TestPageProducers::keptAdvancesAreThoseOfTheMetrics()
{
    QImage screen(10, 10, QImage::Format_RGB32);
    QImage printer(10, 10, QImage::Format_RGB32);
    printer.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    printer.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    const QFont sized = pageFont(10);
    // pageFont() sizes in pixels, which makes an advance much the same on any device. A size in
    // points depends on the device's resolution, so this font shows whether advances are kept
    // separately for each device.
    QFont pointSized = sized;
    pointSized.setPointSize(10);
    const QStringList texts {QStringLiteral("Total Dose (cGy):"), QStringLiteral("AVATAR"),
                             QStringLiteral("72.00 "), QString()};
    // The first pass measures, the second can answer from what was kept. All fonts and both
    // devices come between the two, so an advance kept under too coarse a key would come back for
    // the wrong one.
    for (int pass = 0; pass < 2; ++pass)
        for (const QFont &font : {sized, pageFont(10, true), pageFont(14, false, true), pointSized})
            for (const QPaintDevice *device : {static_cast<const QPaintDevice *>(&screen),
                                               static_cast<const QPaintDevice *>(&printer)})
                for (const QString &text : texts)
                    QCOMPARE(textAdvance(font, device, text),
                             QFontMetricsF(font, device).horizontalAdvance(text));
}

// `narrow` asks that the changed pixels span less than 60 % of the line's width. Where it is false
// the width is simply not checked, as with lines of another length, kerned neighbours or positions
// between pixels, where more than the differing glyphs may have to be redrawn.
void TestPageProducers::changedGlyphsGiveTheNewLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("shift");
    QTest::addColumn<bool>("narrow");
    // clang-format off
    QTest::newRow("digits in the middle") << "Total dose = 163.00 Gy" << "Total dose = 169.25 Gy" << 12 << false << 1.0 << 0.0 << true;
    QTest::newRow("first glyph")          << "200.0 cGy"              << "300.0 cGy"              << 12 << false << 1.0 << 0.0 << true;
    QTest::newRow("last glyph")           << "Total acute BED = 5"    << "Total acute BED = 6"    << 12 << false << 1.0 << 0.0 << true;
    QTest::newRow("a longer line")        << "-0.50"                  << "-11.90"                 << 10 << false << 1.0 << 0.0 << false;
    QTest::newRow("a shorter line")       << "108.0 Gy"               << "8.0 Gy"                 << 10 << false << 1.0 << 0.0 << false;
    QTest::newRow("kerned neighbours")    << "AVAVAVAVA"              << "AVAVTVAVA"              << 14 << false << 1.0 << 0.0 << false;
    QTest::newRow("italic overhang")      << "ffff 12 ffff"           << "ffff 17 ffff"           << 14 << true  << 1.0 << 0.0 << true;
    QTest::newRow("sharp screen")         << "Total late BED = 2072.84 Gy" << "Total late BED = 2080.84 Gy" << 12 << false << 2.0 << 0.0 << true;
    QTest::newRow("a fraction of a pixel along") << "Total dose = 163.00 Gy" << "Total dose = 169.25 Gy" << 12 << false << 1.0 << 0.3 << false;
    QTest::newRow("odd scale")            << "Total dose = 163.00 Gy" << "Total dose = 169.25 Gy" << 12 << false << 1.53 << 0.0 << false;
    QTest::newRow("no glyph in common")   << "12"                     << "34"                     << 12 << false << 1.0 << 0.0 << false;
    // clang-format on
}

// A line that changed only in some glyphs has changed pixels about those glyphs alone, and a
// picture of the line before with them drawn anew has the pixels of a new picture of the
// line after.
void TestPageProducers::changedGlyphsGiveTheNewLine()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, points);
    QFETCH(bool, italic);
    QFETCH(double, scale);
    QFETCH(double, shift);
    QFETCH(bool, narrow);
    const QSize size(int(300 * scale), int(40 * scale));
    const double dpi = 72 * scale;
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    // Kept apart from draw() because the page producer at the end needs the line alone:
    // renderPagePart() brings the scale and the hints itself, and applying them here too would
    // scale twice.
    const auto drawText = [&](QPainter &g, const QString &text) {
        // The shift is made inside the page's scale, so 0.3 at scale 1 moves the line by a third
        // of a pixel or so and its glyphs no longer start on whole pixels.
        g.translate(shift, 0);
        g.setFont(pageFont(points, false, italic));
        g.setPen(Qt::black);
        drawLine(g, text, QPoint(7, 25));
    };
    // As a page draws on a picture.
    const auto draw = [&](QPainter &g, const QString &text) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.scale(dpi / 72.0, dpi / 72.0);
        drawText(g, text);
    };
    const auto picture = [&](const QString &text) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QPainter g(&image);
        draw(g, text);
        return image;
    };
    const QImage first = picture(before);
    const QImage second = picture(after);
    // If the two pictures were equal, the checks that follow would pass without proving anything.
    QVERIFY(first != second);
    const PageRecord was = recordDrawing(size, dotsPerMeter, [&](QPainter &g) { draw(g, before); });
    const PageRecord now = recordDrawing(size, dotsPerMeter, [&](QPainter &g) { draw(g, after); });
    const std::vector<QRect> parts = was.changedRects(now);
    QVERIFY(!parts.empty());
    QRegion changed;
    for (const QRect &r : parts)
        changed += r;
    // The region may be larger than the true difference but never smaller: a differing pixel
    // outside it would keep its old colour when only the region is redrawn.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (first.pixel(x, y) != second.pixel(x, y))
                QVERIFY2(changed.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("pixel %1, %2 changed").arg(x).arg(y)));
    if (narrow) {
        // The advance is in page units and the region in pixels, hence the factor `scale` in the
        // comparison.
        const double line
            = QFontMetricsF(pageFont(points, false, italic), &first).horizontalAdvance(after);
        QVERIFY2(changed.boundingRect().width() < line * scale * 0.6,
                 "the changed pixels are those of the whole line");
    }
    // This producer paints no background, so the comparison below also needs renderPagePart() to
    // clear the region first; otherwise the old glyphs would show through the new ones.
    const PageProducer page {
        [&](QPainter *g, int, int, int, int, int, int) { drawText(*g, after); }, {}};
    QImage redrawn = first;
    renderPagePart(redrawn, page, 1, dpi, changed);
    QVERIFY2(redrawn == second, "the line drawn anew differs from a new picture of it");
}

// Parts are given in pixels of the picture, which is 540 by 720 at 72 dpi and twice that at 144.
// Some reach past the edge on purpose: of the last one only 40 by 20 pixels lie on the page, as
// 540 - 500 = 40 and 720 - 700 = 20.
void TestPageProducers::partOfAPageIsThatOfTheWholePage_data()
{
    QTest::addColumn<QRect>("part");
    QTest::addColumn<double>("dpi");
    QTest::newRow("the top, on the screen") << QRect(0, 0, 625, 300) << 72.0;
    QTest::newRow("a band through the course table") << QRect(0, 180, 612, 61) << 72.0;
    QTest::newRow("a cell's width, sharp screen") << QRect(200, 100, 75, 500) << 144.0;
    QTest::newRow("beyond the page") << QRect(500, 700, 400, 400) << 72.0;
}

// The part of a picture of the plan report drawn anew after an edit has the pixels of a new
// picture of the whole page; the rest of the picture is left as it was.
void TestPageProducers::partOfAPageIsThatOfTheWholePage()
{
    QFETCH(QRect, part);
    QFETCH(double, dpi);
    setUpFiveCoursePlan();
    const PageProducer report = documentProducer(kPlanReportDocument);
    QImage picture = renderPageToImage(report, 1, dpi);
    const QImage before = picture;
    // Edited after the first picture was taken, so the picture shows 25 fractions and the plan has
    // 20. HandleTRChanged() has to follow, since the report shows calculated doses as well.
    Module1::gCourse[0].numFractions = 20;
    PlanCore::HandleTRChanged();
    const QImage whole = renderPageToImage(report, 1, dpi);
    QVERIFY(whole != before);
    renderPagePart(picture, report, 1, dpi, part);
    // Copying beyond a picture's edge fills in pixels that no drawing produced, so only the
    // overlap of part and picture is compared.
    const QRect inside = part.intersected(picture.rect());
    QVERIFY2(picture.copy(inside) == whole.copy(inside), "the part differs from the whole page");
    // The bands above and below the part must still show the page from before the edit. Were the
    // whole picture redrawn, they would carry the new doses wherever these fall outside the part.
    for (const QRect &outside :
         {QRect(0, 0, picture.width(), inside.top()),
          QRect(0, inside.bottom() + 1, picture.width(), picture.height() - inside.bottom() - 1)})
        QVERIFY2(picture.copy(outside) == before.copy(outside), "pixels beyond the part changed");
}

// `edit` picks the case of the switch in the test. `inPart` asks that the changed pixels cover
// less than a quarter of the page, which is not asked when a course is removed. `fromRecord`
// chooses between updating through the two records and redrawing the given region.
void TestPageProducers::changedPixelsGiveTheWholePage_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("inPart");
    QTest::addColumn<bool>("fromRecord");
    for (const bool fromRecord : {false, true}) {
        // Each edit is run in both ways, and the suffix keeps the names of the rows distinct.
        const char *how = fromRecord ? ", as the preview updates" : ", the changed pixels drawn";
        const auto row = [how](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(how)));
        };
        row("fractions of a course, screen") << 0 << 72.0 << true << fromRecord;
        row("fractions of a course, sharp screen") << 0 << 144.0 << true << fromRecord;
        row("dose per fraction and its total") << 1 << 72.0 << true << fromRecord;
        row("dose per fraction, sharp screen") << 1 << 144.0 << true << fromRecord;
        row("dose per fraction, odd resolution") << 1 << 110.0 << true << fromRecord;
        row("a course taken out (fewer steps)") << 2 << 72.0 << false << fromRecord;
        row("a course's name") << 3 << 72.0 << true << fromRecord;
        row("nothing changed") << 4 << 72.0 << true << fromRecord;
    }
}

// A picture of the plan report with only the pixels where the records of the page before
// and after an edit differ drawn anew has the pixels of a new picture of the whole page, edit
// after edit.
void TestPageProducers::changedPixelsGiveTheWholePage()
{
    QFETCH(int, edit);
    QFETCH(double, dpi);
    QFETCH(bool, inPart);
    QFETCH(bool, fromRecord);
    setUpFiveCoursePlan();
    const PageProducer report = documentProducer(kPlanReportDocument);
    QImage picture = renderPageToImage(report, 1, dpi);
    // The record must describe the page exactly as the picture shows it, so both are made from the
    // same plan before any edit.
    PageRecord record = recordPage(report, 1, dpi);
    QVERIFY(!record.isNull());
    QVERIFY(record.stepCount() > 0);
    // Picture and record are carried from round to round, so a pixel missed in one round is still
    // wrong in the next. Courses 0 and 1 take turns: with edit 0, course 0 goes from 25 to 28
    // fractions, course 1 from 5 to 8, then course 0 to 31.
    for (int round = 0; round < 3; ++round) {
        RegimenClass &course = Module1::gCourse[round % 2];
        switch (edit) {
        case 0:
            course.numFractions += 3;
            break;
        case 1:
            course.RxFrac += 25;
            // The total is a field of its own and has to be kept in step by hand: 25 fractions at
            // 225 cGy make 5625.
            course.totalDose = course.numFractions * course.RxFrac;
            break;
        case 2:
            // Takes out one more course each round, from the last backwards: 4, then 3, then 2.
            Module1::gCourse[4 - round].include = false;
            break;
        case 3:
            course.name += QStringLiteral(" W");
            break;
        default:
            break;
        }
        PlanCore::HandleTRChanged();
        const PageRecord now = recordPage(report, 1, dpi);
        // Gives the pixels in which the page of the last round and the present one differ; it must
        // be empty for the edit that changes nothing and must not be for the others.
        const QRegion changed = record.changedPixels(now);
        if (edit == 4)
            QVERIFY2(changed.isEmpty(), "an unchanged page has changed pixels");
        else
            QVERIFY2(!changed.isEmpty(), "an edit that shows on the page has no changed pixels");
        if (inPart && edit != 4) {
            // The rectangles of a QRegion do not overlap, so their areas can be added up. At 72
            // dpi the limit is 540 * 720 / 4 = 97,200 pixels.
            qint64 area = 0;
            for (const QRect &r : changed)
                area += qint64(r.width()) * r.height();
            QVERIFY2(area < qint64(picture.width()) * picture.height() / 4,
                     "the changed pixels are most of the page");
        }
        if (fromRecord) {
            // updatePagePart() returns the region it actually drew. That may go beyond the changed
            // pixels, but none of them may be left out.
            const QRegion drawn
                = updatePagePart(picture, report, 1, dpi, record, now, picture.rect());
            QVERIFY2((changed - drawn).isEmpty(), "pixels that changed were not drawn");
        } else {
            renderPagePart(picture, report, 1, dpi, changed);
        }
        const QImage whole = renderPageToImage(report, 1, dpi);
        QVERIFY2(
            picture == whole,
            qPrintable(
                QStringLiteral("round %1: the picture differs from the whole page").arg(round)));
        // The next edit is compared with the page as it now stands in the picture, not with the
        // first one.
        record = now;
    }
}

// Not-a-number needs a row of its own because every comparison with it is false, so a test for
// "zero or less" does not catch it. The last row would ask for a picture 540 * 1,000,000 / 72 =
// 7,500,000 pixels wide.
void TestPageProducers::badImageRequests_data()
{
    QTest::addColumn<double>("dpi");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -300.0;
    QTest::newRow("not a number") << std::nan("");
    QTest::newRow("too large a picture") << 1e6;
}

void TestPageProducers::badImageRequests()
{
    QFETCH(double, dpi);
    QVERIFY(renderPageToImage(documentProducer(kPlanReportDocument), 1, dpi).isNull());
    // A producer without a drawing function gives a null picture too, even at a resolution that is
    // fine.
    QVERIFY(renderPageToImage(PageProducer {}, 1, 72).isNull());
}

// Widths are given as the text that just fits, so the rows do not depend on the widths of the font
// in use. For instance "Total dose 14370" leaves room for the number but not for its unit, and
// both move to the second line.
void TestPageProducers::wrappedLines_data()
{
    QTest::addColumn<QString>("text");
    // The wrap width: the advance of this text at size 10, plus half a unit, rounded up.
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("smaller"); // set smaller than 10
    QTest::newRow("fits: one line")
        << "Total dose 14370 cGy"
        << "Total dose 14370 cGy" << QStringList {"Total dose 14370 cGy"} << false;
    QTest::newRow("a number keeps its unit")
        << "Total dose 14370 cGy"
        << "Total dose 14370" << QStringList {"Total dose", "14370 cGy"} << false;
    // The only blank here stands between number and unit, where no break is allowed, so the text
    // shrinks by the little that is missing and stays on one line.
    QTest::newRow("a number with its unit too wide: set smaller, not split")
        << "14370 cGy"
        << "14370 cG" << QStringList {"14370 cGy"} << true;
    QTest::newRow("a rate keeps its slash") << "7.00 cGy/hr"
                                            << "7.00 cGy/" << QStringList {"7.00 cGy/hr"} << true;
    QTest::newRow("a word too wide breaks with a hyphen")
        << "Brachytherapy:"
        << "therapy:" << QStringList {"Brachy-", "therapy:"} << false;
    QTest::newRow("a compound word breaks after its hyphen")
        << "Dr. Philippa Montgomery-Wolstenholme"
        << "Dr. Philippa Montgomery-" << QStringList {"Dr. Philippa Montgomery-", "Wolstenholme"}
        << false;
    QTest::newRow("an e-mail address breaks before its dots and @, with no hyphen")
        << "first@example.org"
        << "@example" << QStringList {"first", "@example", ".org"} << false;
    QTest::newRow("a word a little too wide is set a little smaller")
        << "Modality"
        << "Modalit" << QStringList {"Modality"} << true;
}

// Texts wrapped to a column as the page producers draw them: lines end at blanks or with a
// hyphen, and a number never leaves its unit or breaks inside itself.
void TestPageProducers::wrappedLines()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(QStringList, lines);
    QFETCH(bool, smaller);
    PageRecorder recorder;
    QPainter g(&recorder);
    Printing::setPageFont(g, 10);
    // Measured with the painter's own font and device, as the wrapping does. The half unit and the
    // rounding up make sure that the text naming the width fits, while one more letter does not.
    const int width = int(std::ceil(Printing::textAdvance(g.font(), g.device(), widthOf) + 0.5));
    Printing::drawString(g, text, 0, 20, width);
    QStringList drawn;
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        drawn << t.text.trimmed();
        // Each drawn piece is checked, so a text set smaller is smaller in all its lines.
        QCOMPARE(t.font.pixelSize() < 10, smaller);
    }
    // Joined into one string so that a failure shows all the lines at once, and a wrong number of
    // lines fails as well.
    QCOMPARE(drawn.join(QLatin1Char('|')), lines.join(QLatin1Char('|')));
    // stringHeight() is given the painter at size 10 and has to come to the same lines and the
    // same reduced size as the drawing did. Two lines must give twice the height of the font that
    // was drawn with, or text placed below would overlap or leave a gap.
    QCOMPARE(Printing::stringHeight(g, text, width),
             int(lines.size()) * QFontMetrics(recorder.texts.value(0).font).height());
    // A text set smaller must not leave the painter with the smaller font for whatever is drawn
    // next.
    QCOMPARE(g.font().pixelSize(), 10);
}

void TestPageProducers::calculatorPageStaysOnNarrowPaper_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<int>("paper"); // QPageSize::PageSizeId
    QTest::addColumn<int>("orientation");
    // A5 upright and A6 on its side are about equally wide, some 348 units inside the margins, but
    // differ in height. A6 upright is the narrowest at about 226.
    for (const qint32 type : {qint32(kSBRT), qint32(kLDR)}) {
        const char *name = type == kSBRT ? "SBRT under LQ-L" : "LDR";
        QTest::addRow("%s, A5 portrait", name)
            << type << int(QPageSize::A5) << int(QPageLayout::Portrait);
        QTest::addRow("%s, A6 portrait", name)
            << type << int(QPageSize::A6) << int(QPageLayout::Portrait);
        QTest::addRow("%s, A6 landscape", name)
            << type << int(QPageSize::A6) << int(QPageLayout::Landscape);
    }
}

// The equivalent course page with a long name and tissue: every line within the page's
// width, wrapped where the paper is narrow (on one line they ran past its edge).
void TestPageProducers::calculatorPageStaysOnNarrowPaper()
{
    QFETCH(qint32, type);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    // resetPlan() removes the pages of this window, so the page has to be registered before its
    // producer is looked up.
    ESCCore::RegisterESCPage();
    Module1::gLQModeAcute = kLQL;
    Module1::gAcuteName = QStringLiteral("Head and neck squamous cell carcinoma");
    Module1::gPatient.name
        = QStringLiteral("Maximiliana Alexandra Konstantinopoulou-Papadimitriou de la Fuente Ros");
    RegimenClass &alt = ESCFixtures::setAlt(type, 30, 60);
    alt.name = QStringLiteral("Pelvis and para-aortic nodes boost");
    // The page prints the results of this calculation, so it runs after the course and the model
    // have been set.
    ESCCore::CalcAltRegimen(alt);
    // Set before the pictures and the recording, which both take the page's size from it.
    Module1::gPS = QPageLayout(QPageSize(QPageSize::PageSizeId(paper)),
                               QPageLayout::Orientation(orientation), QMarginsF(36, 36, 36, 36),
                               QPageLayout::Point);
    const Printing::PageProducer p = Printing::documentProducer(Printing::kESCDocument);
    savePictures(p, QStringLiteral("calculator-%1-%2-%3").arg(type).arg(paper).arg(orientation));
    PageRecorder recorder;
    record(recorder, p, 1);
    // Removed before the checks, since a failing check returns at once and would leave the page
    // registered.
    ESCCore::UnregisterESCPage();
    QVERIFY(recorder.find(QStringLiteral("Equivalent Single Course (ESC) Plan:")).size() == 1);
    for (const PageRecorder::Text &t : std::as_const(recorder.texts)) {
        const QRectF box = t.box();
        // Texts without ink, such as blanks, have an empty box and are passed over. The page is
        // drawn from x = 0, so a negative left edge means that a text ran off the paper's
        // printable area.
        QVERIFY2(box.isEmpty() || (box.left() >= 0 && box.right() <= Module1::gRightMargin + 0.5),
                 qPrintable(QStringLiteral("\"%1\" reaches %2, the margin is at %3")
                                .arg(t.text)
                                .arg(box.right())
                                .arg(Module1::gRightMargin)));
    }
}

// As this class too is declared in a .cpp file with Q_OBJECT, the .moc file has to be included
// here, below the class it describes.
KALVORA_TEST(TestPageProducers)
#include "tst_page_producers.moc"
