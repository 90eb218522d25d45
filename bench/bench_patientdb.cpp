// Storing plans in the local patient database file and listing them with the patient list's
// query (goal: the list of 10,000 plans under 200 ms; a store as fast into 20,000 plans as
// into 1,000).
#include "StoredPlans.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPlans = 10000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

int s_storedPlans = -1; // plans in the file of the last storePlans, -1 when unknown

void openFreshFile()
{
    s_storedPlans = -1;
    DatabaseLayer::CloseConnections();
    const QString path = folder().filePath(QStringLiteral("bench.rsd"));
    QFile::remove(path);
    openLocalFile(path);
}

void setUpPlan()
{
    Module1::InitGlobals();
    Module1::gDoctorName = QStringLiteral("Dr Babbage");
    setUpThreeCourses();
}

// Rows of kPlans patients, each with its own key, stored one transaction each.
void storePlans(int count)
{
    storePatients(count, [](int i) { return i % 60; });
    s_storedPlans = count;
}

// A fresh file of count plans; made again only when the last one held another number.
void fileOfPlans(int count)
{
    if (s_storedPlans == count)
        return;
    setUpPlan();
    openFreshFile();
    withoutDiskWaits([count] { storePlans(count); });
}

void BM_StorePlans(benchmark::State &state)
{
    setUpPlan();
    for (auto _ : state) {
        state.PauseTiming();
        openFreshFile();
        state.ResumeTiming();
        storePlans(kPlans);
    }
    state.SetItemsProcessed(state.iterations() * kPlans);
}
BENCHMARK(BM_StorePlans)->Unit(benchmark::kMillisecond)->Iterations(1);

// 0: every plan of 10,000; 1: a doctor's plans of a fortnight among them; 20000: every plan
// of 20,000.
void BM_ListPlans(benchmark::State &state)
{
    const bool filtered = state.range(0) == 1;
    fileOfPlans(state.range(0) > 1 ? int(state.range(0)) : kPlans);
    PlanRows::ListFilter filter;
    if (filtered) {
        filter.firstDay = QDate::currentDate();
        filter.lastDay = QDate::currentDate().addDays(14);
        filter.doctor = QStringLiteral("dr babbage");
    }
    size_t rows = 0;
    for (auto _ : state) {
        // Read from the file each time, as after a store: a write the layer counts changes
        // the version of the data, so no list read before is kept.
        state.PauseTiming();
        DatabaseLayer::MySQLExecute(QStringLiteral("UPDATE Patients SET Misc = Misc WHERE 0 = 1"));
        state.ResumeTiming();
        const auto list = PlanRows::SelectPatients(filter);
        rows = list ? size_t(list->size()) : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListPlans)->Arg(0)->Arg(1)->Arg(20000)->Unit(benchmark::kMillisecond);

// One plan stored again, its key in other letters, into a file of range(0) plans: the store
// finds the row to replace among them.
void BM_StoreIntoPlans(benchmark::State &state)
{
    const int count = int(state.range(0));
    fileOfPlans(count);
    PlanRows::PatientRow row = *PlanRows::RowFromPlan(QDate::currentDate());
    int i = 0;
    for (auto _ : state) {
        const int patient = (i * 7919) % count; // spread over the file
        row.name = (i / count) % 2 == 0 ? QStringLiteral("PATIENT %1").arg(patient)
                                        : QStringLiteral("Patient %1").arg(patient);
        row.filename = row.name + QStringLiteral(".klv");
        for (int k = 0; k < 3; ++k)
            row.course[k].date = QDate::currentDate().addDays((patient % 60) + 7 * k);
        if (!PlanRows::StoreRow(row))
            state.SkipWithError("store failed");
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreIntoPlans)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
