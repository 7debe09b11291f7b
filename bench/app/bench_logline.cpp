// Cost of one logged line through the Qt message handler with the log file on: formatting with the
// debug stream, the handler's position and cut, and the rotating file sink (buffered, flushed every 3 s).
// Besides Google Benchmark's mean, each line is timed on its own and the median and 99th percentile are
// reported as counters (nanoseconds per line).
#include "../benchutil.h"
#include "common.h"
#include "logfile.h"

#include <QDebug>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<QTemporaryDir> s_dataHome;

void setUpLogging()
{
    if (s_dataHome)
        return;
    s_dataHome.reset(new QTemporaryDir);
    qputenv("XDG_DATA_HOME", s_dataHome->path().toLocal8Bit());
    // Rotation stays in the measurement, but with small files so that a long run does not fill the disk.
    setLogRotation(8 * 1024 * 1024, 2);
    setLogLevel(1);
    qInstallMessageHandler(outputMessage);
    qInfo() << "bench start"; // creates the logger outside the timed loop
}

void report(benchmark::State &state, std::vector<double> &samples)
{
    benchutil::reportMedianP99(state, samples, "ns");
}

template <typename Emit>
void timeEachLine(benchmark::State &state, Emit emitLine)
{
    setUpLogging();
    std::vector<double> samples;
    samples.reserve(1 << 20);
    long i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        emitLine(i++);
        const auto t1 = std::chrono::steady_clock::now();
        if (samples.size() < samples.capacity())
            samples.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    report(state, samples);
}

void BM_LogLineInfo(benchmark::State &state)
{
    timeEachLine(state, [](long i) {
        qInfo() << "slot_speechRecognized, offset:" << i << ", text:" << QString("a sentence of usual length");
    });
}
BENCHMARK(BM_LogLineInfo);

// A message over 2048 characters: cut before it is written.
void BM_LogLineLong(benchmark::State &state)
{
    const QString body(3000, QChar('x'));
    timeEachLine(state, [&body](long i) { qWarning() << "long reply" << i << body; });
}
BENCHMARK(BM_LogLineLong);

// Filtered out by the level: what a debug line costs with logging on.
void BM_LogLineDebugFiltered(benchmark::State &state)
{
    timeEachLine(state, [](long i) { qDebug() << "Config::GetVersion:" << i; });
}
BENCHMARK(BM_LogLineDebugFiltered);

} // namespace

BENCHMARK_MAIN();
