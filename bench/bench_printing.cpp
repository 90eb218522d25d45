/*
 * Times page 1 of the plan report drawn in two ways: as an image at a given resolution and into a
 * PDF held in memory. Both benchmarks take their page producer from one setup, which resets the
 * shared model, recalculates the plan and registers the pages before it asks for the producer. The
 * page is drawn anew in every iteration, while the setup stays outside the timed loop.
 */
#include "EightCoursePlan.h"

#include "model/Module1.h"
#include "model/Paths.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "planwindow/core/PlanReport.h"
#include "printing/core/PageProducers.h"
#include "scheduling/PlanCalendar.h"
#include "widgets/core/Pictures.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

// The eight-course plan, recalculated, with the plan window's pages registered.
Printing::PageProducer setUpPlanReport()
{
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    WindowHooks::clearWindows();
    setUpEightCoursePlan();
    PlanCore::HandleTRChanged();
    PlanCore::RegisterReportPages();
    return Printing::documentProducer(Printing::kPlanReportDocument);
}

} // namespace

// Page 1 (four full course columns) as the picture of a 600 dpi printer page.
static void BM_PlanReportPageImage(benchmark::State &state)
{
    const Printing::PageProducer report = setUpPlanReport();
    const double dpi = double(state.range(0));
    for (auto _ : state) {
        QImage page = Printing::renderPageToImage(report, 1, dpi);
        benchmark::DoNotOptimize(page.constBits());
    }
}
// If both sides of the page grow with the resolution, 600 dpi has (600 / 144)², about 17 times,
// the pixels of 144 dpi.
BENCHMARK(BM_PlanReportPageImage)
    ->ArgName("dpi")
    ->Arg(600)
    ->Arg(144)
    ->Unit(benchmark::kMillisecond);

// Page 1 drawn into a PDF written at 600 dpi, as a printer job is.
static void BM_PlanReportPagePdf(benchmark::State &state)
{
    const Printing::PageProducer report = setUpPlanReport();
    const QSize size = Printing::pageSize();
    for (auto _ : state) {
        // A new buffer and writer in each iteration, so that every pass writes one complete
        // document and none adds to the last.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(Module1::gPS);
        QPainter g(&writer);
        Printing::setUpPainter(g);
        report.drawPage(&g, 0, 0, size.width(), size.height(), 1, report.pageCount());
        // Ending the painter finishes the PDF, so the closing part of the file is timed too and is
        // in the buffer before its size is read.
        g.end();
        benchmark::DoNotOptimize(buffer.data().size());
    }
}
BENCHMARK(BM_PlanReportPagePdf)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt reads the platform's name while the application object is constructed, so it must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    // The footer's logo from the source tree's pictures.
    Paths::setDataRootForTesting(QStringLiteral(KALVORA_DATA_DIR));
    Pictures::clear();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
