#pragma once

// The main() of the main window's benchmarks: logs silenced, a data folder, per-user folder and config.ini
// of the run's own, the program's resources and fonts. Offscreen when asked and no platform is named.
// beforeExit runs before the application goes (for windows the benchmarks keep between them).

#include "../benchutil.h"
#include "mainwindowtestaccess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <functional>

namespace benchutil {

inline int runMainWindowBenchmarks(int argc, char **argv, bool offscreenByDefault,
                                   const std::function<void()> &beforeExit = nullptr)
{
    if (offscreenByDefault && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LogCatcher quiet(LogCatcher::Silent);
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!prepareMainWindowEnvironment(tmp))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace benchutil
