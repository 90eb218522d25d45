// Storing plans in the local patient database file and listing them with the patient list's
// query (goal: the list of 10,000 plans under 200 ms).
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QFile>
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

void openFreshFile()
{
    DatabaseLayer::CloseConnections();
    const QString path = folder().filePath(QStringLiteral("bench.rsd"));
    QFile::remove(path);
    Module1::gPrefs.databaseLocation = kLocalDatabase;
    Module1::gPrefs.databaseFile = path;
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
}

void setUpPlan()
{
    Module1::InitGlobals();
    Module1::gDoctorName = QStringLiteral("Dr Babbage");
    for (int k = 0; k < 3; ++k) {
        Module1::gCourse[k].include = true;
        Module1::gCourse[k].name = QStringLiteral("Course");
        Module1::gCourse[k].startDate = DateTime::today12().addDays(7 * k);
    }
}

// Rows of kPlans patients, each with its own key, stored one transaction each.
void storePlans(int count)
{
    const std::optional<PlanRows::PatientRow> base = PlanRows::RowFromPlan(QDate::currentDate());
    PlanRows::PatientRow row = *base;
    for (int i = 0; i < count; ++i) {
        row.name = QStringLiteral("Patient %1").arg(i);
        row.filename = row.name + QStringLiteral(".klv");
        for (int k = 0; k < 3; ++k)
            row.course[k].date = QDate::currentDate().addDays((i % 60) + 7 * k);
        PlanRows::StoreRow(row);
    }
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

void BM_ListPlans(benchmark::State &state)
{
    setUpPlan();
    openFreshFile();
    storePlans(kPlans);
    PlanRows::ListFilter filter;
    if (state.range(0)) {
        filter.firstDay = QDate::currentDate();
        filter.lastDay = QDate::currentDate().addDays(14);
        filter.doctor = QStringLiteral("dr babbage");
    }
    size_t rows = 0;
    for (auto _ : state) {
        const auto list = PlanRows::SelectPatients(filter);
        rows = list ? size_t(list->size()) : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListPlans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
