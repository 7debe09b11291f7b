// What the audio-input picker's level meters cost on the private PulseAudio (scripts/lib.sh start_pulse;
// needs PULSE_SERVER): the server's default microphone captured and the default playback device opened,
// as a class's picker holds them.
//
// - BM_PeakTick: the GUI thread's time for one 200 ms tick (both levels and mute states read, both icons
//   set), median and p99 in microseconds; one frame at 60 Hz is 16.7 ms.
// - BM_RecorderRead: the two reads a tick makes of one recorder, apart (arg 0: get_peak_value, 1: getMute;
//   arg 2 names the microphone's recorder 0 or the playback device's 1).
// - BM_HiddenCpu: the process's CPU time per second of wall time with the picker hidden and its timer
//   running, both meters on (arg 1) or stopped (arg 0), over 10 s; the recorders' threads count too.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "audioinputchoise.h"
#include "device_audios.h"
#include "record_audio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

QString defaultId(const std::list<am::DEVICE_AUDIOS> &devices)
{
    for (const am::DEVICE_AUDIOS &d : devices)
        if (d.id != "Default" && d.is_default)
            return QString::fromStdString(d.id);
    return QString();
}

// A picker with both meters on the server's default devices; null (and the benchmark skipped) when there
// is no server or no such device.
std::unique_ptr<AudioInputChoise> meteredPicker(benchmark::State &state)
{
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError("PULSE_SERVER is not set");
        return nullptr;
    }
    std::list<am::DEVICE_AUDIOS> inputs;
    std::list<am::DEVICE_AUDIOS> outputs;
    am::device_audios::sync();
    am::device_audios::get_capture_devices(inputs);
    am::device_audios::get_render_devices(outputs);
    auto picker = std::make_unique<AudioInputChoise>(nullptr, true);
    picker->setInputDevices(inputs);
    picker->setOutputDevices(outputs);
    picker->setSelectedDevices(defaultId(inputs), defaultId(outputs));
    if (!picker->microphoneRecorder() || !picker->speakerRecorder()) {
        state.SkipWithError("no default microphone or playback device on the sound server");
        return nullptr;
    }
    // The meters' first reads open their level streams: not what a tick costs afterwards.
    for (int i = 0; i < 5; ++i)
        picker->slot_captureAudioPeak();
    return picker;
}

void BM_PeakTick(benchmark::State &state)
{
    auto picker = meteredPicker(state);
    if (!picker)
        return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        picker->slot_captureAudioPeak();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Ticks come 200 ms apart; between them the server's answers and the loop's events go on.
        QApplication::processEvents();
    }
    benchutil::reportMedianP99(state, samples, "us");
}
BENCHMARK(BM_PeakTick)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_RecorderRead(benchmark::State &state)
{
    auto picker = meteredPicker(state);
    if (!picker)
        return;
    auto *recorder = const_cast<am::record_audio *>(state.range(1) == 0 ? picker->microphoneRecorder()
                                                                        : picker->speakerRecorder());
    const bool mute = state.range(0) == 1;
    state.SetLabel(std::string(mute ? "getMute" : "get_peak_value") + (state.range(1) == 0 ? " microphone" : " playback"));
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (mute)
            benchmark::DoNotOptimize(recorder->getMute());
        else
            benchmark::DoNotOptimize(recorder->get_peak_value());
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    benchutil::reportMedianP99(state, samples, "us");
}
BENCHMARK(BM_RecorderRead)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_HiddenCpu(benchmark::State &state)
{
    auto picker = meteredPicker(state);
    if (!picker)
        return;
    if (state.range(0) == 0)
        picker->stopCaptureAudioPeak();
    state.SetLabel(state.range(0) ? "both meters on" : "meters stopped");
    const int seconds = 10;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit); // settled
        loop.exec();
        const double cpu0 = cpuMs();
        const auto wall0 = Clock::now();
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double wallS = std::chrono::duration<double>(Clock::now() - wall0).count();
        state.counters["cpu_ms_per_s"] = (cpuMs() - cpu0) / wallS;
    }
}
BENCHMARK(BM_HiddenCpu)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
