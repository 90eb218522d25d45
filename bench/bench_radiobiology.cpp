/*
 * Times the BED pass over a plan of eight courses and four calculations that find a dose or dose
 * rate for a given target. Each benchmark first fills the shared Module1 state with the same plan,
 * and its argument, 0 or 1, becomes gModel. The pass works on the shared courses in place, while
 * the four calculations share one loop that hands them a private copy of the first course.
 */
#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"

#include <benchmark/benchmark.h>

namespace {

// A plan of eight courses of every type, as the recalculation sees it.
void setUpPlan(qint32 model)
{
    Module1::InitGlobals();
    Module1::gModel = model;
    Module1::gInclProlif = true;
    Module1::gGenericProlif = false;
    Module1::gLQModeAcute = kLQL;
    Module1::gLQModeLate = kLQL;
    const qint32 types[8] = {kEBRT, kSRS, kHDR, kLDR, kPerm, kSBRT, kEBRT, kHDR};
    const DateTime start = DateTime::fromYMD(2026, 3, 2, 12);
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.Init(i);
        c.type = types[i];
        c.include = true;
        // Starts 45 days apart fit the lengths set below: 40 days of treatment and a gap of 5. The
        // second course starts on day 45, the third on day 90. The lengths are set by hand, as no
        // calendar pass runs here.
        c.startDate = start.addDays(45 * i);
        c.numDays = 40;
        c.gap = i == 0 ? 0 : 5;
        c.useLateRepair = true;
        c.LateRepair = 0.5;
        c.time = 24;
        if (c.type == kSRS || c.type == kHDR || c.type == kSBRT) {
            c.numFractions = 3;
            c.RxFrac = 1500;
        }
    }
}

// The BED pass of one recalculation: corrections, then the BED, for each of the eight courses.
void BM_PlanBEDPass(benchmark::State &state)
{
    setUpPlan(qint32(state.range(0)));
    const double reference = Module1::gCourse[0].startDate.TotalSeconds();
    for (auto _ : state) {
        for (RegimenClass &c : Module1::gCourse) {
            Module1::CalcCoursePC(c, reference);
            Module1::CalcCourseBED(c);
        }
        benchmark::DoNotOptimize(Module1::gCourse[7].AcuteBED);
    }
    // Counts courses, not passes: 100 iterations report 800 items.
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_PlanBEDPass)->ArgName("model")->Arg(0)->Arg(1);

template<typename Solve> void runSolver(benchmark::State &state, qint32 type, Solve solve)
{
    setUpPlan(qint32(state.range(0)));
    // A copy, so changing the type, time and fractions leaves the plan in Module1 as it was set
    // up.
    RegimenClass course = Module1::gCourse[0];
    course.type = type;
    course.time = 48;
    course.numFractions = type == kSBRT ? 3 : type == kLDR ? 2 : 30;
    double target = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solve(course, target));
        // The target climbs from 10 to 300 in steps of 0.5 and then starts again, 581 values in
        // all, so the time is an average over the range and not that of one target. Halves are
        // exact in a double, so 300 itself is reached.
        target = target < 300 ? target + 0.5 : 10;
    }
}

void BM_CalcEBRTDosePerFraction(benchmark::State &state)
{
    runSolver(state, kEBRT, [](const RegimenClass &c, double t) {
        return Module1::CalcEBRTDosePerFraction(c, t, 2, 10);
    });
}
BENCHMARK(BM_CalcEBRTDosePerFraction)->ArgName("model")->Arg(0)->Arg(1);

void BM_CalcSBRTDosePerFraction(benchmark::State &state)
{
    runSolver(state, kSBRT, [](const RegimenClass &c, double t) {
        // Both GetDT calls are made within the lambda, so their cost is part of each timed call.
        return Module1::CalcSBRTDosePerFraction(c, t, 2, 0.3, 3, kLQL, Module1::GetDTDose(false),
                                                Module1::GetDTkFactor(false), false);
    });
}
BENCHMARK(BM_CalcSBRTDosePerFraction)->ArgName("model")->Arg(0)->Arg(1);

void BM_CalcLDRDosePerFraction(benchmark::State &state)
{
    runSolver(state, kLDR, [](const RegimenClass &c, double t) {
        return Module1::CalcLDRDosePerFraction(c, t, 2, 10);
    });
}
BENCHMARK(BM_CalcLDRDosePerFraction)->ArgName("model")->Arg(0)->Arg(1);

void BM_CalcPermDoseRate(benchmark::State &state)
{
    runSolver(state, kPerm, [](const RegimenClass &c, double t) {
        return Module1::CalcPermDoseRate(c, t, 2, 10);
    });
}
BENCHMARK(BM_CalcPermDoseRate)->ArgName("model")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
