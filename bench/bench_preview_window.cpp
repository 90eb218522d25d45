#include "EightCoursePlan.h"
#include "WindowBenchMain.h"

#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/KLVWndw.h"
#include "printing/PreviewWndw.h"
#include "widgets/SmallControls.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

// The preview of page 1 of the eight-course plan report, shown at 640 x 480.
PreviewWndw *showPreview()
{
    KLVWndw *plan = KLVWndw::instance();
    setUpEightCoursePlan();
    plan->UpdateAllTreatment();
    plan->HandleTRChanged();
    Module1::gWhichPreview = 0;
    PreviewWndw *preview = PreviewWndw::instance();
    preview->show();
    preview->resize(640, 480 + preview->height() - preview->centralWidget()->height());
    QCoreApplication::processEvents();
    preview->UpdateWindow();
    return preview;
}

} // namespace

// One step of the vertical bar as the user makes it (an arrow key or the bar's arrow): the
// value change and the canvas repainted at once at the new offset. Reports the median and the
// 99th percentile of one step in milliseconds.
static void BM_PreviewScrollStep(benchmark::State &state)
{
    PreviewWndw *preview = showPreview();
    QScrollBar *bar = preview->ScrollBarV();
    std::vector<double> ms;
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            direction = -1;
        else if (bar->value() <= bar->minimum())
            direction = 1;
        const auto start = std::chrono::steady_clock::now();
        bar->triggerAction(direction > 0 ? QAbstractSlider::SliderPageStepAdd
                                         : QAbstractSlider::SliderPageStepSub);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["renders"] = preview->pageRenders();
}
BENCHMARK(BM_PreviewScrollStep)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The first paint after the plan changed: the page drawn into the picture, then shown.
static void BM_PreviewRepaintAfterEdit(benchmark::State &state)
{
    PreviewWndw *preview = showPreview();
    for (auto _ : state) {
        preview->Validate();
        preview->UpdateWindow();
    }
}
BENCHMARK(BM_PreviewRepaintAfterEdit)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
