#include "model/Format.h"

#include <benchmark/benchmark.h>

// Every number on screen passes through the formatter on each recalculation.
static void BM_Format(benchmark::State &state)
{
    double v = 72.456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format(v, QStringLiteral("-####.00")));
        v += 0.001;
    }
}
BENCHMARK(BM_Format);

BENCHMARK_MAIN();
