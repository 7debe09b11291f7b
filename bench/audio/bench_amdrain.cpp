// What the capture thread's drain rule costs on PulseAudio: a microphone recorder captures the private
// server's clocked "mic" for a few seconds, once returning to its wait at the first empty read (our rule)
// and once polling on 100 times with 1 ms sleeps (as capture loops on other systems do). Per second of
// audio: the process's CPU time, the capture thread's empty reads, and the delay from a frame's first
// sample to its delivery (median and p99). Needs PULSE_SERVER (scripts/lib.sh start_pulse).

#include "../benchutil.h"
#include "record_audio_pulse.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/time.h>
}

namespace {

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void BM_captureDrain(benchmark::State &state)
{
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError("PULSE_SERVER is not set");
        return;
    }
    const int polls = static_cast<int>(state.range(0));
    const int seconds = 5;
    for (auto _ : state) {
        auto r = std::make_unique<am::record_audio_pulse>();
        std::mutex m;
        std::vector<double> delayUs;
        r->set_callbacks(
            [&](AVFrame *f, int) {
                const double d = double(av_gettime_relative() - f->pts);
                std::lock_guard<std::mutex> g(m);
                delayUs.push_back(d);
            },
            [](int, int) {}, -1);
        if (r->init("mic", "Default", true) != 0) {
            state.SkipWithError("no microphone on the sound server");
            return;
        }
        r->set_drain_polls(polls);
        const int64_t polls0 = r->empty_polls();
        r->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // settled
        const double cpu0 = cpuMs();
        const int64_t emptyAt = r->empty_polls();
        {
            std::lock_guard<std::mutex> g(m);
            delayUs.clear();
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu = cpuMs() - cpu0;
        const int64_t empty = r->empty_polls() - emptyAt;
        r->stop();
        (void)polls0;
        std::lock_guard<std::mutex> g(m);
        state.counters["frames_per_s"] = double(delayUs.size()) / seconds;
        state.counters["cpu_ms_per_s"] = cpu / seconds;
        state.counters["empty_reads_per_s"] = double(empty) / seconds;
        benchutil::reportMedianP99(state, delayUs, "us", "delay_");
    }
}
BENCHMARK(BM_captureDrain)->Arg(0)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogCatcher quiet(LogCatcher::Silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
