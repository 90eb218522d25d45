#include "model/Module1.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <benchmark/benchmark.h>

namespace {

MyDateClass rule(int year, int month, int day, int schedule, int status)
{
    MyDateClass e;
    e.year = year;
    e.month = month;
    e.day = day;
    e.schedule = schedule;
    e.enabled = status;
    e.name = QStringLiteral("Holiday");
    return e;
}

// A plan of eight courses of 199 fractions, a rule file of 30 rules and 20 skip days.
void setUpPlan()
{
    Module1::InitGlobals();
    for (int i = 0; i < 30; ++i) {
        const int month = i % 12 + 1;
        if (i % 3 == 0)
            Module1::gHolidays.dateList.append(rule(0, month, i % 28 + 1, 0, 1));
        else if (i % 3 == 1)
            Module1::gHolidays.dateList.append(rule(0, month, i % 5 + 1, i % 7 + 1, 1));
        else
            Module1::gHolidays.dateList.append(rule(2027, month, 15, 0, 2));
    }
    for (int i = 0; i < 20; ++i)
        Module1::gUserHolidays.dateList.append(rule(2026 + i % 2, i % 12 + 1, 10 + i, 8, 1));
    static const int perWeek[8] = {5, 5, 3, 2, 4, 5, 6, 1};
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.numFractions = 199;
        c.include = true;
        c.TxDaysPerWk = perWeek[i];
        c.BID = i == 5;
        c.startDate = DateTime::fromYMD(2026, 1 + i, 5, 12);
    }
}

} // namespace

// The plan's calendar pass: start date, every course's length and fraction dates, and the
// sequence codes. It runs on every keystroke in the plan window.
static void BM_PlanCalendarPass(benchmark::State &state)
{
    setUpPlan();
    for (auto _ : state) {
        Module1::gMinStartDate = DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1));
        for (RegimenClass &c : Module1::gCourse)
            Module1::CalcCourseDays(c);
        for (int i = 0; i < 8; ++i)
            Module1::gCourse[i].sequence = Module1::CalcCourseSequence(i);
        benchmark::DoNotOptimize(Module1::gCourse[7].numDays);
    }
}
BENCHMARK(BM_PlanCalendarPass)->Unit(benchmark::kMicrosecond);

// One five-a-week course of 199 fractions.
static void BM_CalcNumDays(benchmark::State &state)
{
    setUpPlan();
    RegimenClass c = Module1::gCourse[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::CalcNumDays(c));
}
BENCHMARK(BM_CalcNumDays)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
