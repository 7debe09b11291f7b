#pragma once

// The main() of benchmarks that build widgets: offscreen unless a platform is named, logs silenced, the
// program's resources and fonts in place, as in the client.

#include "benchutil.h"
#include "fontsubstitution.h"
#include "initresources.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace benchutil {

inline int runWidgetBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LogCatcher quiet(LogCatcher::Silent);
    QApplication app(argc, argv);
    varnoltInitResources();
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchutil
