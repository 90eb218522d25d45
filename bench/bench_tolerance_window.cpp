#include "WindowBenchMain.h"

#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Paths.h"
#include "tolerance/ToleranceWndw.h"
#include "tolerance/core/ToleranceCore.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

// The NTCP table of the tolerance window for a changed course: the twenty rows computed for the
// selected entry and written into the table, painted (painted:1) or only written (painted:0).
// Reports the median and the 99th percentile of one refresh in milliseconds.
static void BM_UpdateNTCPTable(benchmark::State &state)
{
    Module1::InitGlobals();
    Paths::setDataRootForTesting(QStringLiteral(KALVORA_DATA_DIR));
    Module1::gPrefs.toleranceFile = QStringLiteral("KLVTolerance.txt");
    if (!Module1::LoadTolerance() || Module1::gTolerance.isEmpty()) {
        state.SkipWithError("no tolerance table");
        return;
    }
    // The whole kidney's TD 5%/5yr.
    Module1::gTDindex = -1;
    for (qsizetype i = 0; i < Module1::gTolerance.size(); ++i)
        if (Module1::gTolerance.at(i).organ == QLatin1String("Kidney"))
            Module1::gTDindex = qint32(i);
    Module1::gTDColumn = 7;
    Module1::gCourseNum = 0;
    RegimenClass &course = Module1::gCourse[0];
    course.Init(0);
    ToleranceWndw *w = ToleranceWndw::instance();
    w->show();
    QCoreApplication::processEvents();
    const QTableWidgetItem *last = w->NTCPList()->item(ToleranceCore::kNTCPRows - 1, 6);
    if (!last || last->text().isEmpty()) {
        state.SkipWithError("no NTCP table");
        delete static_cast<QWidget *>(w);
        return;
    }
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        // A new dose per fraction, so every row's values change.
        course.RxFrac = 180 + 5 * (n++ % 10);
        course.totalDose = course.RxFrac * course.numFractions;
        const auto start = std::chrono::steady_clock::now();
        w->UpdateNTCP();
        if (state.range(0))
            QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    benchmark::DoNotOptimize(course.NTCP);
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    delete static_cast<QWidget *>(w);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_UpdateNTCPTable)
    ->ArgName("painted")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
