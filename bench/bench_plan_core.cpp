#include "model/Module1.h"
#include "planwindow/PlanCore.h"
#include "radiobiology/ModelParameters.h"

#include <benchmark/benchmark.h>

namespace {

// Eight included courses of every modality, one after the other, with repopulation on.
void setUpPlan()
{
    Module1::InitGlobals();
    Module1::gHolidays = HolidayClass();
    Module1::gUserHolidays = HolidayClass();
    PlanCore::Hooks() = {};
    const qint32 types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, kEBRT, kSRS};
    const DateTime monday = DateTime::fromYMD(2026, 3, 2, 12);
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.include = true;
        c.type = types[i];
        c.time = 10;
        c.startDate = monday.addDays(70 * i);
    }
    Module1::gInclProlif = true;
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQL;
}

} // namespace

// One edit: the whole chain over eight courses (no windows registered).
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
