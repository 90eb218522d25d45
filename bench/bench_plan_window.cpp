#include "EightCoursePlan.h"
#include "WindowBenchMain.h"

#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/KLVWndw.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/Shell.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

// One accepted edit of the number of fractions, typed into the plan window's field: the
// lock rule, the whole recalculation chain and the window's displays, painted (painted:1) or
// only written (painted:0). Reports the median and the 99th percentile of one edit in
// milliseconds.
static void BM_EditNumberOfFractions(benchmark::State &state)
{
    KLVWndw *w = KLVWndw::instance();
    setUpEightCoursePlan();
    w->UpdateAllTreatment();
    w->HandleTRChanged();
    QCoreApplication::processEvents();
    QLineEdit *field = w->CourseNumF();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w->courseNFDirty = true;
        field->setText(QString::number(25 + (n++ % 10)));
        if (state.range(0))
            QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    benchmark::DoNotOptimize(Module1::gAcuteBED);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_EditNumberOfFractions)
    ->ArgName("painted")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

// The same accepted edit while the calculator, calendar, preview and plot windows are shown
// beside the plan window: measured until the event loop has repainted every window.
static void BM_EditWithEveryWindowShown(benchmark::State &state)
{
    KLVWndw *w = KLVWndw::instance();
    setUpEightCoursePlan();
    w->UpdateAllTreatment();
    w->HandleTRChanged();
    using Shell::Window;
    for (Window other : {Window::Calculator, Window::Calendar, Window::Preview, Window::Plots})
        Shell::showInFront(other);
    w->activateWindow();
    QCoreApplication::processEvents();
    QLineEdit *field = w->CourseNumF();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w->courseNFDirty = true;
        field->setText(QString::number(25 + (n++ % 10)));
        QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    benchmark::DoNotOptimize(Module1::gAcuteBED);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_EditWithEveryWindowShown)->Iterations(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
