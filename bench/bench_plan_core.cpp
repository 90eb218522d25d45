#include "EightCoursePlan.h"

#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ModelParameters.h"

#include <benchmark/benchmark.h>

namespace {

// The eight-course plan without holidays and without windows.
void setUpPlan()
{
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    WindowHooks::clearWindows();
    setUpEightCoursePlan();
}

} // namespace

// One edit: the whole chain over eight courses (no windows).
static void BM_PlanRecalculation(benchmark::State &state)
{
    setUpPlan();
    for (auto _ : state) {
        PlanCore::HandleTRChanged();
        benchmark::DoNotOptimize(Module1::gAcuteBED);
    }
}
BENCHMARK(BM_PlanRecalculation);

// The chain plus every text the plan window shows afterwards.
static void BM_PlanRecalculationAndTexts(benchmark::State &state)
{
    setUpPlan();
    for (auto _ : state) {
        PlanCore::HandleTRChanged();
        benchmark::DoNotOptimize(PlanCore::GetBEDReadout());
        benchmark::DoNotOptimize(PlanCore::GetCurrentFormula());
        benchmark::DoNotOptimize(PlanCore::GetAbsDoseText());
        benchmark::DoNotOptimize(PlanCore::BuildCourseList());
        benchmark::DoNotOptimize(PlanCore::BuildCourseTotals());
    }
}
BENCHMARK(BM_PlanRecalculationAndTexts);

BENCHMARK_MAIN();
