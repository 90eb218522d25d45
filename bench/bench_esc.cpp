#include "esc/core/ESCPresets.h"
#include "esc/core/ESCSolver.h"
#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"

#include <benchmark/benchmark.h>

namespace {

RegimenClass &setUpAlt(qint32 type)
{
    Module1::InitGlobals();
    Module1::gInclProlif = true;
    RegimenClass &alt = Module1::gAlt;
    alt.type = type;
    alt.numFractions = type == kLDR ? 2 : 25;
    alt.isotope = 192;
    alt.time = 24;
    alt.matchTR = false;
    alt.targetBED = 60;
    alt.useLateRepair = true;
    alt.LateRepair = 0.5;
    return alt;
}

// The LDR preset's time search: a rate met after some 30 hours, and one never met (its
// bound of 2 x 10 000 steps).
void BM_LDRTimeSearch(benchmark::State &state)
{
    RegimenClass &alt = setUpAlt(kLDR);
    const double rate = state.range(0) == 0 ? 50 : 1e-6;
    for (auto _ : state)
        benchmark::DoNotOptimize(ESCCore::searchLDRTime(alt, rate, 60, 0, 10));
}
BENCHMARK(BM_LDRTimeSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One solve of the equivalent course by modality.
void BM_CalcAltRegimen(benchmark::State &state)
{
    RegimenClass &alt = setUpAlt(qint32(state.range(0)));
    for (auto _ : state) {
        ESCCore::CalcAltRegimen(alt);
        benchmark::DoNotOptimize(alt.AcuteBED);
    }
}
BENCHMARK(BM_CalcAltRegimen)->DenseRange(kEBRT, kSBRT)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
