// The patient database window over a large clinic's stores: 50,000 and 200,000 plans in the
// local database file and on the server (LargeStore.h), each made once per run. Each benchmark
// runs on every store, without and with accessibility active (a11y:0, a11y:1), on a desktop of
// the program's own where one can be had; every a11y:0 runs first, as accessibility once active
// stays so. Their goals are in bench/goals.
#include "AccessibleDesktop.h"
#include "LargeStore.h"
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
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

void closeWindow()
{
    delete static_cast<QObject *>(PatientDatabaseWndw::instance());
    QCoreApplication::processEvents();
}

// The window shown on store, made and connected on first use; a window of another store is
// closed first. Nothing, and the benchmark skipped, when the store cannot be had.
PatientDatabaseWndw *window(benchmark::State &state, const LargeStore &store)
{
    static const bool staff = [] {
        for (const char *name : kLargeStoreDoctors) {
            PersonClass p;
            p.name = QString::fromLatin1(name);
            Module1::gDoctors.persons.append(p);
        }
        return true;
    }();
    Q_UNUSED(staff);
    static std::optional<LargeStore> shown;
    if (shown != store) {
        closeWindow();
        shown.reset();
        if (const QString why = LargeStores::use(store); !why.isEmpty()) {
            state.SkipWithError(qPrintable(why));
            return nullptr;
        }
        shown = store;
    }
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

// The timed part of each run of a benchmark, in ms of real time; its median is what the
// comparison takes (median_ms). Every benchmark makes a fixed number of runs, so an untimed
// part, however slow, does not multiply them.
class Timings
{
public:
    explicit Timings(benchmark::State &state) : m_state(state) { }
    ~Timings()
    {
        if (!m_ms.empty())
            m_state.counters["median_ms"] = percentile(m_ms, 0.5);
    }
    Timings(const Timings &) = delete;
    Timings &operator=(const Timings &) = delete;

    template<class Action> void time(Action action)
    {
        const auto start = std::chrono::steady_clock::now();
        action();
        m_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }

private:
    benchmark::State &m_state;
    std::vector<double> m_ms;
};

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
    Module1::gDoctorName = QString::fromLatin1(kLargeStoreDoctors[n % 5]);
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
void BM_LargeFirstShow(benchmark::State &state, const LargeStore &store)
{
    if (!window(state, store))
        return;
    const Accessibility a11y(state);
    Timings timings(state);
    for (auto _ : state) {
        state.PauseTiming();
        closeWindow();
        if (const QString why = LargeStores::connectTo(store); !why.isEmpty()) {
            state.SkipWithError(qPrintable(why));
            break;
        }
        state.ResumeTiming();
        timings.time([] {
            PatientDatabaseWndw *w = PatientDatabaseWndw::instance();
            w->show();
            paint(w);
        });
    }
    state.counters["rows"] = PatientDatabaseWndw::instance()->PatientDBListBox()->rowCount();
}

void BM_LargeUpdate(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    w->ListBtn()->click();
    Timings timings(state);
    for (auto _ : state) {
        timings.time([w] {
            w->ListBtn()->click();
            paint(w);
        });
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// Update after another workstation stored one plan again (its row deleted and inserted anew).
void BM_LargeUpdateAfterOtherStore(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    OtherWorkstation other(store);
    Timings timings(state);
    static int i = 0; // a new value at every store, also over the benchmark's runs
    for (auto _ : state) {
        state.PauseTiming();
        if (!other.store(i % store.plans, i)) {
            state.SkipWithError("another workstation's store failed");
            break;
        }
        ++i;
        state.ResumeTiming();
        timings.time([w] {
            w->ListBtn()->click();
            paint(w);
        });
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// "Save to Database" with the window shown: the open plan stored again over its row.
void BM_LargeSave(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    openPlanOf(store.plans / 2);
    WindowHooks::database().savePlan();
    Timings timings(state);
    for (auto _ : state) {
        timings.time([w] {
            WindowHooks::database().savePlan();
            paint(w);
        });
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// Delete from Database of a selected row (stored beforehand by a save).
void BM_LargeDelete(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    int n = store.plans;
    Timings timings(state);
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
        timings.time([w] {
            w->DeleteBtn()->click();
            paint(w);
        });
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

void BM_LargeStaffFilter(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    int row = 1;
    Timings timings(state);
    for (auto _ : state) {
        timings.time([w, row] {
            choose(w->DoctorsMenu(), w->doctorMenuDirty, row);
            paint(w);
        });
        row = row % 5 + 1; // another doctor each time
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w->DoctorsMenu(), w->doctorMenuDirty, 0);
}

void BM_LargeDateFilter(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    choose(w->FirstDayMenu(), w->firstDayMenuDirty, 1); // "Today"
    int row = 2;
    Timings timings(state);
    for (auto _ : state) {
        timings.time([w, row] {
            choose(w->LastDayMenu(), w->lastDayMenuDirty, row); // "1" .. "31"
            paint(w);
        });
        row = row == 32 ? 2 : row + 1;
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    choose(w->FirstDayMenu(), w->firstDayMenuDirty, 0);
}

// Show and Hide of the window with nothing stored meanwhile.
void BM_LargeShow(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    Timings timings(state);
    for (auto _ : state) {
        state.PauseTiming();
        w->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        timings.time([w] {
            w->show();
            paint(w);
        });
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

void BM_LargeHide(benchmark::State &state, const LargeStore &store)
{
    PatientDatabaseWndw *w = window(state, store);
    if (!w)
        return;
    const Accessibility a11y(state);
    Timings timings(state);
    for (auto _ : state) {
        state.PauseTiming();
        w->show();
        paint(w);
        state.ResumeTiming();
        timings.time([w] {
            w->hide();
            QCoreApplication::processEvents();
        });
    }
    w->show();
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}

// The runs of each benchmark.
constexpr int kRuns = 5;

// Every a11y:0 form is registered, and so runs, before any a11y:1 form; within each, the
// benchmarks of one store run one after another.
void registerBenchmarks()
{
    // clang-format off
    const std::pair<const char *, void (*)(benchmark::State &, const LargeStore &)> benchmarks[] = {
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
        for (const LargeStore::Engine engine :
             {LargeStore::Engine::Local, LargeStore::Engine::Server})
            for (const int plans : {50000, 200000}) {
                const LargeStore store {engine, plans};
                for (const auto &[name, function] : benchmarks) {
                    const std::string full = QStringLiteral("%1/engine:%2/plans:%3")
                                                 .arg(QLatin1String(name))
                                                 .arg(QLatin1String(store.engineName()))
                                                 .arg(plans)
                                                 .toStdString();
                    benchmark::RegisterBenchmark(full.c_str(), function, store)
                        ->ArgName("a11y")
                        ->Arg(a11y)
                        ->Iterations(kRuns)
                        ->Unit(benchmark::kMillisecond);
                }
            }
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    return runWindowBenchmarks(argc, argv, WindowDesktop::Accessible);
}
