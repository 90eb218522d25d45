// Listing and filtering 10,000 stored plans in the patient database window (local database
// file): the Update button (status lines, menus, outlook and list), a doctor chosen in the
// doctors menu and a look-ahead chosen with the first day "Today", each painted. Goal: under
// 200 ms.
#include "StoredPlans.h"
#include "WindowBenchMain.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPlans = 10000;
const char *const kDoctors[] = {"Dr Babbage", "Dr Curie", "Dr Noether", "Dr Turing", "Dr Hopper"};

// The database of kPlans plans, made once; the window shown on it.
PatientDatabaseWndw *window()
{
    static QTemporaryDir dir;
    static PatientDatabaseWndw *w = [] {
        DatabaseLayer::Init();
        openLocalFile(dir.filePath(QStringLiteral("bench.rsd")));
        for (const char *name : kDoctors) {
            PersonClass p;
            p.name = QString::fromLatin1(name);
            Module1::gDoctors.persons.append(p);
        }
        setUpThreeCourses();
        withoutDiskWaits([] {
            storePatients(kPlans, spreadOverTwoYears, [](PlanRows::PatientRow &row, int i) {
                row.doctor = QString::fromLatin1(kDoctors[i % 5]);
            });
        });
        PatientDatabaseWndw *created = PatientDatabaseWndw::instance();
        created->show();
        QCoreApplication::processEvents();
        return created;
    }();
    return w;
}

// Chooses a row of a filter menu as the user's press and choice do.
void choose(PatientDatabaseWndw *w, QComboBox *menu, bool &flag, int row)
{
    flag = true;
    menu->setCurrentIndex(row);
    Q_UNUSED(w);
}

void paint(PatientDatabaseWndw *w)
{
    w->PatientDBListBox()->viewport()->repaint();
}

void BM_UpdateButton(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    for (auto _ : state) {
        w->ListBtn()->click();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}
BENCHMARK(BM_UpdateButton)->Unit(benchmark::kMillisecond);

// The Update button after another program changed the file: the list and the outlook are
// read from it again.
void BM_UpdateButtonAfterChange(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    OtherClient other(Module1::gPrefs.databaseFile);
    static int i = 0; // a new value at every change, also over the benchmark's runs
    for (auto _ : state) {
        state.PauseTiming();
        other.change(i % kPlans, i);
        ++i;
        state.ResumeTiming();
        w->ListBtn()->click();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}
BENCHMARK(BM_UpdateButtonAfterChange)->Unit(benchmark::kMillisecond);

void BM_ChooseDoctor(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    int row = 1;
    for (auto _ : state) {
        choose(w, w->DoctorsMenu(), w->doctorMenuDirty, row);
        paint(w);
        row = row % 5 + 1; // another doctor each time
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w, w->DoctorsMenu(), w->doctorMenuDirty, 0);
}
BENCHMARK(BM_ChooseDoctor)->Unit(benchmark::kMillisecond);

void BM_ChooseLookAhead(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    choose(w, w->FirstDayMenu(), w->firstDayMenuDirty, 1); // "Today"
    int row = 2;
    for (auto _ : state) {
        choose(w, w->LastDayMenu(), w->lastDayMenuDirty, row); // "1" .. "31"
        paint(w);
        row = row == 32 ? 2 : row + 1;
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w, w->FirstDayMenu(), w->firstDayMenuDirty, 0);
}
BENCHMARK(BM_ChooseLookAhead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
