/*
 * Measures drawing the calendar into an in-memory image, with the plan prepared once outside the
 * timed loop. Each timed pass takes the four grids in turn, filling one shared set of cells for a
 * grid and then painting from it, so a build has to come before its draw.
 */
#include "EightCoursePlan.h"

#include "calendar/core/CalendarDrawing.h"
#include "calendar/core/CalendarGrid.h"
#include "model/Module1.h"
#include "scheduling/TreatmentDays.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// A full repaint of the four month grids with eight courses: build and draw each grid.
static void BM_CalendarRepaintFourGrids(benchmark::State &state)
{
    Module1::InitGlobals();
    setUpEightCoursePlan();
    for (RegimenClass &c : Module1::gCourse) {
        c.startDate = DateTime::fromYMD(2026, 3, 2, 12);
        Module1::CalcNumDays(c);
    }
    CalendarCore::DayCells cells;
    CalendarCore::initCells(cells);
    CalendarCore::MonthGrids grids;
    grids.setFirst(3, 2026);
    QImage image(225, 225, QImage::Format_ARGB32_Premultiplied);
    const DateTime today = DateTime::today12();
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            // The painter lives for one grid only, so none is still active on the image when its
            // bits are read after the inner loop.
            QPainter g(&image);
            Module1::gCalendarDirty = true;
            CalendarCore::BuildCalendar(cells, k, grids.month[k], grids.year[k], true, today);
            CalendarCore::DrawCalendar(g, cells, 0, 0, 225, k, grids.month[k], grids.year[k], true,
                                       today, today);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CalendarRepaintFourGrids)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first; it lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
