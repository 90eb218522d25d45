// Built beside the compared revision too: the list's read of a large clinic's store, 50,000
// plans made once per run (LargeStore.h), read afresh each time from the local database file
// and from the server (the yardsticks of the database window's benchmarks over the same
// stores).
#include "LargeStore.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

// Every row of store through the patient list's query.
void listPlans(benchmark::State &state, const LargeStore &store)
{
    if (const QString why = LargeStores::use(store); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    size_t rows = 0;
    for (auto _ : state) {
        // A write the layer counts changes the version of the data: nothing read before is kept.
        state.PauseTiming();
        DatabaseLayer::MySQLExecute(QStringLiteral("UPDATE Patients SET Misc = Misc WHERE 0 = 1"));
        state.ResumeTiming();
        const auto list = PlanRows::SelectPatients(PlanRows::ListFilter());
        rows = list ? size_t(list->size()) : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_ListPlans(benchmark::State &state)
{
    listPlans(state, {LargeStore::Engine::Local, int(state.range(0))});
}
BENCHMARK(BM_ListPlans)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ListPlansOnServer(benchmark::State &state)
{
    listPlans(state, {LargeStore::Engine::Server, int(state.range(0))});
}
BENCHMARK(BM_ListPlansOnServer)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    SecretStore::setMemoryOnly(true);
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Module1::InitGlobals();
    DatabaseLayer::Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LargeStores::dropServerDatabases();
    return 0;
}
