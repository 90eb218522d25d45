// The patient database window over a large clinic's store: 50,000 plans in the local database
// file, made once per run by the program's own store. Each benchmark runs without and with
// accessibility active (a11y:0, a11y:1), on a desktop of the program's own where one can be
// had; every a11y:0 runs first, as accessibility once active stays so. Their goals are in
// bench/goals.
#include "AccessibleDesktop.h"
#include "StoredPlans.h"
#include "WindowBenchMain.h"

#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <utility>

namespace {

constexpr int kPlans = 50000;
const char *const kDoctors[] = {"Dr Babbage", "Dr Curie", "Dr Noether", "Dr Turing", "Dr Hopper"};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString filePath()
{
    return folder().filePath(QStringLiteral("bench.rsd"));
}

// The store of kPlans plans, made once; the window shown on it.
PatientDatabaseWndw *window()
{
    static const bool stored = [] {
        DatabaseLayer::Init();
        openLocalFile(filePath());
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
        return true;
    }();
    Q_UNUSED(stored);
    PatientDatabaseWndw *w = PatientDatabaseWndw::instance();
    if (!w->isVisible()) {
        w->show();
        QCoreApplication::processEvents();
    }
    return w;
}

void paint(PatientDatabaseWndw *w)
{
    w->PatientDBListBox()->viewport()->repaint();
    for (int k = 0; k < PatientList::kOutlookDays; ++k)
        w->DayListBox(k)->viewport()->repaint();
}

// Accessibility active when the benchmark's argument says so, as a screen reader keeps it: the
// first a11y:1 benchmark makes it active for the rest of the run. Skips the benchmark when its
// state cannot be had.
class Accessibility
{
public:
    explicit Accessibility(benchmark::State &state)
    {
        if (state.range(0) == 1) {
            if (!AccessibleDesktop::activate())
                state.SkipWithError(
                    qPrintable(QStringLiteral("accessibility cannot be made active: ")
                               + AccessibleDesktop::unavailable()));
        } else if (QAccessible::isActive()) {
            state.SkipWithError("accessibility is active already (an a11y:1 benchmark ran before)");
        }
    }
};

// Chooses a row of a filter menu as the user's press and choice do.
void choose(QComboBox *menu, bool &flag, int row)
{
    flag = true;
    menu->setCurrentIndex(row);
}

// The open plan as patient "Bench <n>", so a save stores (or replaces) that row.
void openPlanOf(int n)
{
    Module1::gPatient.name = QStringLiteral("Bench %1").arg(n);
    Module1::gPatient.ID = QStringLiteral("B%1").arg(n);
    Module1::gDoctorName = QString::fromLatin1(kDoctors[n % 5]);
}

int rowOf(PatientDatabaseWndw *w, const QString &key)
{
    for (int r = 0; r < w->PatientDBListBox()->rowCount(); ++r)
        if (w->rowKey(r) == key)
            return r;
    return -1;
}

// The window made and shown for the first time on a store nothing has been read from, as at a
// start with the window open: no window yet, the connection made anew.
void BM_LargeFirstShow(benchmark::State &state)
{
    window();
    const Accessibility a11y(state);
    for (auto _ : state) {
        state.PauseTiming();
        delete static_cast<QObject *>(PatientDatabaseWndw::instance());
        QCoreApplication::processEvents();
        DatabaseLayer::CloseConnections();
        openLocalFile(filePath());
        state.ResumeTiming();
        PatientDatabaseWndw *w = PatientDatabaseWndw::instance();
        w->show();
        paint(w);
    }
    state.counters["rows"] = window()->PatientDBListBox()->rowCount();
}

void BM_LargeUpdate(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    w->ListBtn()->click();
    for (auto _ : state) {
        w->ListBtn()->click();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// Update after another program stored into the file: the list and the outlook are read again.
void BM_LargeUpdateAfterOtherStore(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    OtherClient other(filePath());
    static int i = 0; // a new value at every store, also over the benchmark's runs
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

// "Save to Database" with the window shown: the open plan stored again over its row.
void BM_LargeSave(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    openPlanOf(kPlans / 2);
    WindowHooks::database().savePlan();
    for (auto _ : state) {
        WindowHooks::database().savePlan();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// Delete from Database of a selected row (stored beforehand by a save).
void BM_LargeDelete(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    int n = kPlans;
    for (auto _ : state) {
        state.PauseTiming();
        openPlanOf(++n);
        WindowHooks::database().savePlan();
        const int row = rowOf(w, PlanRows::RowFromPlan(QDate::currentDate())->filename);
        if (row < 0) {
            state.SkipWithError("the saved row is not listed");
            break;
        }
        w->PatientDBListBox()->setCurrentIndex(w->PatientDBListBox()->model()->index(row, 0));
        state.ResumeTiming();
        w->DeleteBtn()->click();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

void BM_LargeStaffFilter(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    int row = 1;
    for (auto _ : state) {
        choose(w->DoctorsMenu(), w->doctorMenuDirty, row);
        paint(w);
        row = row % 5 + 1; // another doctor each time
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w->DoctorsMenu(), w->doctorMenuDirty, 0);
}

void BM_LargeDateFilter(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    choose(w->FirstDayMenu(), w->firstDayMenuDirty, 1); // "Today"
    int row = 2;
    for (auto _ : state) {
        choose(w->LastDayMenu(), w->lastDayMenuDirty, row); // "1" .. "31"
        paint(w);
        row = row == 32 ? 2 : row + 1;
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w->FirstDayMenu(), w->firstDayMenuDirty, 0);
}

// Show and Hide of the window with nothing stored meanwhile.
void BM_LargeShow(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    for (auto _ : state) {
        state.PauseTiming();
        w->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w->show();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

void BM_LargeHide(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    for (auto _ : state) {
        state.PauseTiming();
        w->show();
        paint(w);
        state.ResumeTiming();
        w->hide();
        QCoreApplication::processEvents();
    }
    w->show();
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// Every a11y:0 form is registered, and so runs, before any a11y:1 form.
void registerBenchmarks()
{
    // clang-format off
    const std::pair<const char *, void (*)(benchmark::State &)> benchmarks[] = {
        {"BM_LargeFirstShow", BM_LargeFirstShow},
        {"BM_LargeUpdate", BM_LargeUpdate},
        {"BM_LargeUpdateAfterOtherStore", BM_LargeUpdateAfterOtherStore},
        {"BM_LargeSave", BM_LargeSave},
        {"BM_LargeDelete", BM_LargeDelete},
        {"BM_LargeStaffFilter", BM_LargeStaffFilter},
        {"BM_LargeDateFilter", BM_LargeDateFilter},
        {"BM_LargeShow", BM_LargeShow},
        {"BM_LargeHide", BM_LargeHide},
    };
    // clang-format on
    for (const int a11y : {0, 1})
        for (const auto &[name, function] : benchmarks)
            benchmark::RegisterBenchmark(name, function)
                ->ArgName("a11y")
                ->Arg(a11y)
                ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    return runWindowBenchmarks(argc, argv, WindowDesktop::Accessible);
}
