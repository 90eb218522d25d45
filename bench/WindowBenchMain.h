#pragma once

#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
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

// The main of a benchmark that drives the real windows: offscreen, the program's own
// application object, settings and the restore document in a throw-away home, every message
// answered at once.
inline int runWindowBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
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
