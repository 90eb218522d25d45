// The program's start-up, from its first step to the plan window shown (exposed on the screen),
// on a local database file of a small and of a large clinic's store (plans:<count>), each made
// once per run by the program's own store, without and with accessibility active (a11y:<0 or
// 1>, every a11y:0 first, as accessibility once active stays so). Every window of the start is
// made anew at each run of it, the connection opened anew and nothing kept from the run before,
// as in a new process. Shown on a desktop of the program's own where one can be had. The goals
// are in bench/goals.
#include "StoredPlans.h"
#include "WindowBenchMain.h"

#include "app/App.h"
#include "app/LaunchWndw.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/SettingsFiles.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/core/DatabaseLayer.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExposeMs = 10000; // for the plan window to come up

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The file of count plans, made the first time it is asked for.
QString storeOf(int count)
{
    static std::map<int, QString> stores;
    const auto found = stores.find(count);
    if (found != stores.end())
        return found->second;
    const QString path = folder().filePath(QStringLiteral("plans%1.rsd").arg(count));
    DatabaseLayer::CloseConnections();
    DatabaseLayer::Init();
    openLocalFile(path);
    setUpThreeCourses();
    withoutDiskWaits([count] { storePatients(count, spreadOverTwoYears); });
    DatabaseLayer::CloseConnections();
    // On the disk before any start is timed, as a clinic's file is when the program starts:
    // no start waits for the writing of the store just made.
    ::sync();
    stores[count] = path;
    return path;
}

template<class Window> void remove()
{
    if (Window::exists())
        delete static_cast<QObject *>(Window::instance());
}

// No window of the start left, no connection, nothing kept; the preferences name the file.
void beforeStart(const QString &file)
{
    remove<PatientDatabaseWndw>();
    remove<PreviewWndw>();
    remove<PlotWndw>();
    remove<CalendarWndw>();
    remove<ESCWndw>();
    remove<KLVWndw>();
    remove<LaunchWndw>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    DatabaseLayer::CloseConnections();
    KeptCaches::resetAll();
    Module1::InitGlobals();
    Module1::gPrefs.databaseLocation = kLocalDatabase;
    Module1::gPrefs.databaseFile = file;
    Module1::SavePreferences();
}

// Events until the plan window is exposed; false when it is not within kExposeMs.
bool awaitPlanWindow()
{
    const QDeadlineTimer deadline(kExposeMs);
    const auto exposed = [] {
        const QWindow *window = KLVWndw::exists() ? KLVWndw::instance()->windowHandle() : nullptr;
        return window && window->isExposed();
    };
    while (!exposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return exposed();
}

// One start of the program and the events until the plan window is shown.
bool startUp(const QString &file)
{
    beforeStart(file);
    App::instance()->Event_Open();
    return awaitPlanWindow();
}

void BM_StartUp(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString file = storeOf(count);
    // The first start of a process also loads what every later one finds loaded (fonts,
    // pictures, the styles): one start untimed, so that every size is timed alike.
    static const bool warm = startUp(file);
    Q_UNUSED(warm);
    if (state.range(1) == 1) {
        if (!AccessibleDesktop::activate()) {
            state.SkipWithError(qPrintable(QStringLiteral("accessibility cannot be made active: ")
                                           + AccessibleDesktop::unavailable()));
            return;
        }
    } else if (QAccessible::isActive()) {
        state.SkipWithError("accessibility is active already (an a11y:1 benchmark ran before)");
        return;
    }
    // Each iteration takes the median of a few starts: a start waits on the X server and the
    // disk, which other programs of the machine share.
    constexpr int kStarts = 3;
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int i = 0; i < kStarts; ++i) {
            beforeStart(file);
            const auto begin = std::chrono::steady_clock::now();
            App::instance()->Event_Open();
            const bool shown = awaitPlanWindow();
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            if (!shown) {
                state.SkipWithError("the plan window was not shown");
                return;
            }
        }
        state.SetIterationTime(percentile(seconds, 0.5));
    }
    state.counters["plans"] = count;
}

BENCHMARK(BM_StartUp)
    ->ArgNames({"plans", "a11y"})
    ->Args({200, 0})
    ->Args({50000, 0})
    ->Args({200, 1})
    ->Args({50000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv, WindowDesktop::Accessible);
}
