#pragma once

// The window benchmarks' surroundings: the cloud double in this process, a data folder and per-user store
// in tmp, and a config.ini of the benchmark's own that points the client, its meeting pages and its
// messaging at the double.

#include "../benchutil.h"
#include "casedouble.h"
#include "clouddouble.h"
#include "config.h"
#include "pagetestkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

inline bool startBenchDouble(const QTemporaryDir &tmp, std::unique_ptr<cd::CloudDouble> &cloud, bool preload)
{
    cloud = startCaseDouble();
    if (!tmp.isValid() || !cloud)
        return false;
    qputenv("XDG_DATA_HOME", tmp.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toLocal8Bit());
    if (!pagetest::writeConfig(tmp.filePath("config.ini"), cloud->httpBase(), preload))
        return false;
    Config::setPathOverride(tmp.filePath("config.ini"));
    return true;
}

// Processes events until done() holds; false after timeoutMs without it.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
    return true;
}

// The benchmark program around the benchmarks: the log kept off the console and each line shown to marks
// (which notes the milestones), the application, the double (the meeting page preloaded or not), the runs,
// then beforeStop (windows go before the double).
inline int runWindowBenchmarks(int argc, char **argv, LogCatcher::Watcher marks, bool preload,
                               std::unique_ptr<cd::CloudDouble> &cloud, const std::function<void()> &beforeStop)
{
    LogCatcher log(std::move(marks), false);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!startBenchDouble(tmp, cloud, preload))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeStop)
        beforeStop();
    cloud->stop();
    return 0;
}
