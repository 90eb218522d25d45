#pragma once

#include "AccessibleDesktop.h"
#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

// The p-quantile (0..1) of measured times, nearest rank.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Where a benchmark program shows its windows.
enum class WindowDesktop {
    Offscreen,
    Accessible, // a desktop of its own where accessibility can be active, else offscreen
};

// The main of a benchmark that drives the real windows: offscreen or on a desktop of its own,
// the program's own application object, settings and the restore document in a throw-away
// home, every message answered at once.
inline int runWindowBenchmarks(int argc, char **argv,
                               WindowDesktop desktop = WindowDesktop::Offscreen)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // Made before the application object, which connects to its display, and ended after it.
    AccessibleDesktop accessible;
    bool onDesktop = false;
    if (desktop == WindowDesktop::Accessible) {
        onDesktop = accessible.start(home.path());
        if (!onDesktop)
            std::fprintf(stderr, "No accessible desktop: %s.\n",
                         qPrintable(AccessibleDesktop::unavailable()));
    }
    qputenv("QT_QPA_PLATFORM", onDesktop ? "xcb" : "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    SecretStore::setMemoryOnly(true);
    App app(argc, argv);
    app.setApplicationName(QStringLiteral("Kalvora"));
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::setBeepHandler([] {});
    Module1::InitGlobals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
