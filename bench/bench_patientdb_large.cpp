// Built beside the compared revision too: the list's read of a large clinic's store, 50,000
// plans in the local database file made once per run by the program's own store, read from the
// file each time (the yardstick of the database window's benchmarks over the same store).
#include "StoredPlans.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPlans = 50000;
const char *const kDoctors[] = {"Dr Babbage", "Dr Curie", "Dr Noether", "Dr Turing", "Dr Hopper"};

// The store of kPlans plans, as the window's benchmarks make it; made once.
void storeOfPlans()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        openLocalFile(dir.filePath(QStringLiteral("bench.rsd")));
        setUpThreeCourses();
        withoutDiskWaits([] {
            storePatients(kPlans, spreadOverTwoYears, [](PlanRows::PatientRow &row, int i) {
                row.doctor = QString::fromLatin1(kDoctors[i % 5]);
            });
        });
        return true;
    }();
    Q_UNUSED(made);
}

void BM_ListPlans(benchmark::State &state)
{
    storeOfPlans();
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
BENCHMARK(BM_ListPlans)->Arg(kPlans)->Unit(benchmark::kMillisecond);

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
    DatabaseLayer::CloseConnections();
    return 0;
}
