// Our filter graphs against the ffmpeg command-line tool on the same 10 minutes of 48 kHz stereo float
// audio with the same filter string (CPU time per second of audio, and the ratio), and the recorder's
// capture-to-callback latency on the sound server named by PULSE_SERVER.
#include "filter_amix.h"
#include "filter_aresample.h"
#include "record_audio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
}

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kSeconds = 600;
// 10 ms, as the recorder delivers; VARNOLT_BENCH_FRAME overrides it to compare with the tool's 1024-sample packets.
const int kFrame = std::getenv("VARNOLT_BENCH_FRAME") ? std::atoi(std::getenv("VARNOLT_BENCH_FRAME")) : 480;

double cpuSeconds(const rusage &r)
{
    return double(r.ru_utime.tv_sec) + r.ru_utime.tv_usec / 1e6 + double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec / 1e6;
}

double selfCpu()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return cpuSeconds(r);
}

double selfSys()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_stime.tv_sec) + r.ru_stime.tv_usec / 1e6;
}
double g_sys = 0;
double g_feeder = 0;   // CPU of the feeding thread (frame building, add_frame, the pacing sleeps)
double g_switches = 0; // context switches of the whole process per frame fed

double threadCpu()
{
    rusage r;
    getrusage(RUSAGE_THREAD, &r);
    return cpuSeconds(r);
}

long switches()
{
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return r.ru_nvcsw + r.ru_nivcsw;
}

// Speech-like test signal: a few tones with a syllable-rate envelope and some noise.
const std::vector<float> &input()
{
    static std::vector<float> pcm;
    if (pcm.empty()) {
        const size_t n = size_t(kRate) * kSeconds;
        pcm.resize(n * kChannels);
        uint32_t seed = 12345;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 4.0 * t);
            seed = seed * 1664525u + 1013904223u;
            const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 0.02;
            const double v = env * (0.1 * std::sin(2 * M_PI * 220 * t) + 0.05 * std::sin(2 * M_PI * 660 * t)) + noise;
            pcm[2 * i] = float(v);
            pcm[2 * i + 1] = float(v * 0.9);
        }
    }
    return pcm;
}

const std::string &inputFile()
{
    static std::string path;
    if (path.empty()) {
        path = "/dev/shm/varnolt_bench_" + std::to_string(getpid()) + ".f32";
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f) {
            path = "/tmp/varnolt_bench_" + std::to_string(getpid()) + ".f32";
            f = std::fopen(path.c_str(), "wb");
        }
        const auto &pcm = input();
        std::fwrite(pcm.data(), sizeof(float), pcm.size(), f);
        std::fclose(f);
        std::atexit([] { std::remove(inputFile().c_str()); });
    }
    return path;
}

am::FILTER_CTX end(int rate, int fmt, int channels)
{
    am::FILTER_CTX c;
    c.time_base = {1, 1000000};
    c.sample_rate = rate;
    c.sample_fmt = fmt;
    c.nb_channel = channels;
    c.channel_layout = am::default_channel_mask(channels);
    return c;
}

AVFrame *frameAt(size_t firstSample)
{
    const auto &pcm = input();
    AVFrame *f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = kRate;
    f->nb_samples = kFrame;
    av_channel_layout_default(&f->ch_layout, kChannels);
    f->pts = int64_t(firstSample) * 1000000 / kRate;
    av_frame_get_buffer(f, 0);
    std::copy(pcm.begin() + long(firstSample * kChannels), pcm.begin() + long((firstSample + kFrame) * kChannels),
              reinterpret_cast<float *>(f->data[0]));
    return f;
}

// Runs the ffmpeg tool and returns its CPU seconds (user + system of the child), or -1.
double runFfmpeg(const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    int status = 0;
    rusage r{};
    if (wait4(pid, &status, 0, &r) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return cpuSeconds(r);
}

// Microseconds between pushes. The recorders hand over a frame every 10 ms, so the worker is idle when
// one arrives; fed flat out (VARNOLT_BENCH_PACE_US=0) the feeder instead queues on the filter's mutex
// for every frame while the worker drains, a hand-off the recorders never cause. The default keeps the
// worker's per-frame wake-up and lets the run take 15 s.
const int kPaceUs = std::getenv("VARNOLT_BENCH_PACE_US") ? std::atoi(std::getenv("VARNOLT_BENCH_PACE_US")) : 250;
double g_pacing = 0; // CPU of the pacing sleeps, left out of ours

// One absolute-deadline sleep; false (no sleep) when the feeder is already late.
bool sleepUntil(timespec &next)
{
    next.tv_nsec += long(kPaceUs) * 1000;
    while (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        ++next.tv_sec;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec >= next.tv_nsec)) {
        next = now;
        return false;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    return true;
}

// CPU seconds of one pacing sleep on its own (the clock read and the sleep, nothing fed).
double pacingCostPerSleep()
{
    const int n = 4000;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double t0 = threadCpu();
    for (int i = 0; i < n; ++i)
        sleepUntil(next);
    return (threadCpu() - t0) / n;
}

// Pushes the whole input through a graph in 10 ms frames, as recorders would, and waits for all output.
// Returns our CPU seconds without the pacing sleeps.
template <typename Push>
double runOurs(Push push, std::atomic<int64_t> &outSamples)
{
    const size_t total = size_t(kRate) * kSeconds;
    const int64_t expected = int64_t(total) / 3;
    const double perSleep = kPaceUs > 0 ? pacingCostPerSleep() : 0.0;
    long sleeps = 0;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double c0 = selfCpu();
    const double s0 = selfSys();
    const double t0 = threadCpu();
    const long w0 = switches();
    for (size_t pos = 0; pos + kFrame <= total; pos += kFrame) {
        AVFrame *f = frameAt(pos);
        push(f);
        av_frame_free(&f);
        if (kPaceUs > 0 && sleepUntil(next))
            ++sleeps;
        // Keep at most about a second of audio inside the graph.
        // (a sleep, not a spin: spinning would be counted as our CPU time)
        while (int64_t(pos / 3) - outSamples.load() > 16000)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    push(nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (outSamples.load() < expected - 256 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_pacing = perSleep * double(sleeps);
    g_sys = selfSys() - s0;
    g_feeder = threadCpu() - t0 - g_pacing;
    g_switches = double(switches() - w0) / double(total / size_t(kFrame));
    return selfCpu() - c0 - g_pacing;
}

// Times the tool on the same graph with its default threads and with one, and reports both against ours.
template <typename Tool>
void report(benchmark::State &state, double ours, Tool tool, const std::atomic<int64_t> &outSamples)
{
    const double theirs = tool("0");
    const double theirs1 = tool("1");
    if (theirs < 0 || theirs1 < 0) {
        state.SkipWithError("ffmpeg failed");
        return;
    }
    state.SetIterationTime(ours);
    state.counters["ffmpeg_1thread_cpu_ms_per_audio_s"] = theirs1 * 1000.0 / kSeconds;
    state.counters["ratio_ours_to_ffmpeg_1thread"] = theirs1 > 0 ? ours / theirs1 : -1;
    state.counters["ours_cpu_ms_per_audio_s"] = ours * 1000.0 / kSeconds;
    state.counters["ffmpeg_cpu_ms_per_audio_s"] = theirs * 1000.0 / kSeconds;
    state.counters["ratio_ours_to_ffmpeg"] = theirs > 0 ? ours / theirs : -1;
    state.counters["ours_sys_ms_per_audio_s"] = g_sys * 1000.0 / kSeconds;
    state.counters["ours_feeder_cpu_ms_per_audio_s"] = g_feeder * 1000.0 / kSeconds;
    state.counters["ours_switches_per_frame"] = g_switches;
    state.counters["pacing_cpu_ms_per_audio_s"] = g_pacing * 1000.0 / kSeconds;
    state.counters["output_samples"] = double(outSamples.load());
}

void BM_FilterAresample(benchmark::State &state)
{
    const std::string &file = inputFile();
    for (auto _ : state) {
        std::atomic<int64_t> out{0};
        am::filter_aresample r;
        if (r.init(end(kRate, AV_SAMPLE_FMT_FLT, kChannels), end(16000, AV_SAMPLE_FMT_S16, 1), 0) != 0) {
            state.SkipWithError("init failed");
            return;
        }
        r.set_callbacks([&](AVFrame *f, int) { out += f->nb_samples; }, nullptr);
        r.start();
        const double ours = runOurs([&](AVFrame *f) { r.add_frame(f); }, out);
        r.stop();
        auto tool = [&](const char *threads) {
            return runFfmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-filter_threads", threads,
                              "-f", "f32le", "-ar", "48000", "-ac", "2", "-i", file, "-af", r.description(), "-f",
                              "s16le", "-y", "/dev/null"});
        };
        report(state, ours, tool, out);
    }
}
BENCHMARK(BM_FilterAresample)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FilterAmix(benchmark::State &state)
{
    const std::string &file = inputFile();
    for (auto _ : state) {
        std::atomic<int64_t> out{0};
        am::filter_amix m;
        const am::FILTER_CTX in = end(kRate, AV_SAMPLE_FMT_FLT, kChannels);
        if (m.init(in, in, end(16000, AV_SAMPLE_FMT_S16, 1)) != 0) {
            state.SkipWithError("init failed");
            return;
        }
        m.set_callbacks([&](AVFrame *f, int) { out += f->nb_samples; }, nullptr);
        m.start();
        const double ours = runOurs(
            [&](AVFrame *f) {
                m.add_frame(f, 0);
                m.add_frame(f, 1);
            },
            out);
        m.stop();
        // The same graph for the tool: its inputs are named by stream, its output is mapped.
        std::string graph = m.description();
        graph.replace(graph.find("[in0]"), 5, "[0:a]");
        graph.replace(graph.find("[in1]"), 5, "[1:a]");
        auto tool = [&](const char *threads) {
            return runFfmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-filter_complex_threads",
                              threads, "-f", "f32le", "-ar", "48000", "-ac", "2", "-i", file, "-f", "f32le", "-ar",
                              "48000", "-ac", "2", "-i", file, "-filter_complex", graph, "-map", "[out]", "-f",
                              "s16le", "-y", "/dev/null"});
        };
        report(state, ours, tool, out);
    }
}
BENCHMARK(BM_FilterAmix)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Capture-to-callback latency: a frame's time stamp (the capture time of its first sample) against the
// time its data callback runs. Loopback of the default sink (its keep-alive stream keeps data flowing) and the default microphone.
void BM_RecorderLatency(benchmark::State &state)
{
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError("PULSE_SERVER not set (run with the private sound server)");
        return;
    }
    for (auto _ : state) {
        am::record_audio *raw = nullptr;
        am::record_audio_new(2, &raw);
        std::unique_ptr<am::record_audio> r(raw);
        std::mutex mutex;
        std::vector<std::pair<int64_t, int64_t>> samples; // (called at, latency)
        r->set_callbacks(
            [&](AVFrame *f, int) {
                const int64_t now = av_gettime_relative();
                std::lock_guard<std::mutex> g(mutex);
                samples.emplace_back(now, now - f->pts);
            },
            nullptr, -1);
        const bool input = state.range(0) == 1;
        if (r->init("Default", "Default", input) != 0 || r->start() != 0) {
            state.SkipWithError("recorder init/start failed");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(6));
        r->stop();
        std::vector<int64_t> lat;
        {
            std::lock_guard<std::mutex> g(mutex);
            if (samples.empty()) {
                state.SkipWithError("no frames");
                return;
            }
            // The first blocks after a stream opens may arrive late (the server settles its latency).
            const int64_t from = samples.front().first + 2000000;
            for (const auto &s : samples)
                if (s.first >= from)
                    lat.push_back(s.second);
            if (lat.empty()) {
                state.SkipWithError("no frames after warm-up");
                return;
            }
        }
        std::sort(lat.begin(), lat.end());
        state.SetIterationTime(0.001);
        state.counters["frames"] = double(lat.size());
        state.counters["latency_median_ms"] = lat[lat.size() / 2] / 1000.0;
        state.counters["latency_p99_ms"] = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)] / 1000.0;
        state.counters["latency_max_ms"] = lat.back() / 1000.0;
    }
}
BENCHMARK(BM_RecorderLatency)->Arg(0)->Arg(1)->ArgName("microphone")->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
