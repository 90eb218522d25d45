#include "EightCoursePlan.h"

#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Paths.h"
#include "plots/core/PlotTypes.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The shipped tolerance table with the whole kidney's TD 5%/5yr selected, for the NTCP plot.
void selectToleranceEntry()
{
    Paths::setDataRootForTesting(QStringLiteral(KALVORA_DATA_DIR));
    Module1::gPrefs.toleranceFile = QStringLiteral("KLVTolerance.txt");
    Module1::gTDindex = -1;
    if (!Module1::LoadTolerance())
        return;
    for (qsizetype i = 0; i < Module1::gTolerance.size(); ++i)
        if (Module1::gTolerance.at(i).organ == QLatin1String("Kidney"))
            Module1::gTDindex = qint32(i);
    Module1::gTDColumn = 7;
}

} // namespace

// One repaint of a plot at the canvas's smallest size, 450 x 450, from the plan: its curve
// points computed afresh and the frame, curves, labels and legend drawn.
static void BM_RepaintPlot(benchmark::State &state)
{
    Module1::InitGlobals();
    setUpEightCoursePlan();
    Module1::gAcuteBED = 72;
    Module1::gLateBED = 100;
    selectToleranceEntry();
    if (state.range(0) == PlotCore::kNtcp && Module1::gTDindex < 0) {
        state.SkipWithError("no tolerance table");
        return;
    }
    QImage image(450, 450, QImage::Format_RGB32);
    const qint32 type = qint32(state.range(0));
    for (auto _ : state) {
        QPainter g(&image);
        PlotCore::drawPlot(type, g, 0, 0, 450, 450);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_RepaintPlot)
    ->ArgName("plot")
    ->Arg(PlotCore::kBedFamily)
    ->Arg(PlotCore::kSingleCourses)
    ->Arg(PlotCore::kConstEffects)
    ->Arg(PlotCore::kSurvivingFraction)
    ->Arg(PlotCore::kLogLogIsoeffect)
    ->Arg(PlotCore::kReciprocalIsoeffect)
    ->Arg(PlotCore::kNtcp)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
