// The patient database window over a large clinic's store: 50,000 plans in the local database
// file, made once per run by the program's own store. Each benchmark runs without and with
// accessibility active (a11y:0, a11y:1). Goals: each at most 100 ms; the first showing and
// Update after another connection's store, which read every row, no slower than the list's read
// of the same rows before (BM_ListPlans/50000 of bench_patientdb_large on the compared
// revision); with accessibility active at most 1.5 times the same without it.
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
    static PatientDatabaseWndw *w = [] {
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
        PatientDatabaseWndw *created = PatientDatabaseWndw::instance();
        created->show();
        QCoreApplication::processEvents();
        return created;
    }();
    return w;
}

void paint(PatientDatabaseWndw *w)
{
    w->PatientDBListBox()->viewport()->repaint();
    for (int k = 0; k < PatientList::kOutlookDays; ++k)
        w->DayListBox(k)->viewport()->repaint();
}

// Accessibility active for one benchmark when its argument says so, as a screen reader keeps
// it; false when it cannot be had here.
class Accessibility
{
public:
    explicit Accessibility(benchmark::State &state) : m_on(state.range(0) == 1)
    {
        if (m_on)
            QAccessible::setActive(true);
        if (m_on && !QAccessible::isActive())
            state.SkipWithError("accessibility cannot be made active");
    }
    ~Accessibility()
    {
        if (m_on)
            QAccessible::setActive(false);
    }

private:
    bool m_on;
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

// The window shown for the first time on a store nothing has been read from (the connection
// made anew, as at start).
void BM_LargeFirstShow(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    for (auto _ : state) {
        state.PauseTiming();
        w->hide();
        DatabaseLayer::CloseConnections();
        openLocalFile(filePath());
        state.ResumeTiming();
        w->show();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
}
BENCHMARK(BM_LargeFirstShow)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeUpdate)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Update after another program stored into the file: the list and the outlook are read again.
void BM_LargeUpdateAfterOtherStore(benchmark::State &state)
{
    PatientDatabaseWndw *w = window();
    const Accessibility a11y(state);
    const QString other = QStringLiteral("BenchOtherClient");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(filePath());
        db.open();
    }
    static int i = 0; // a new value at every store, also over the benchmark's runs
    for (auto _ : state) {
        state.PauseTiming();
        {
            QSqlQuery change(QSqlDatabase::database(other));
            change.prepare(QStringLiteral("UPDATE Patients SET Misc = ? WHERE Filename = ?"));
            change.addBindValue(QString::number(i));
            change.addBindValue(QStringLiteral("Patient %1.klv").arg(i % kPlans));
            change.exec();
        }
        ++i;
        state.ResumeTiming();
        w->ListBtn()->click();
        paint(w);
    }
    state.counters["rows"] = w->PatientDBListBox()->rowCount();
    QSqlDatabase::removeDatabase(other);
}
BENCHMARK(BM_LargeUpdateAfterOtherStore)
    ->ArgName("a11y")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeSave)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeDelete)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeStaffFilter)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeDateFilter)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeShow)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LargeHide)->ArgName("a11y")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
