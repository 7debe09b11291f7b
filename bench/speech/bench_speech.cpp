// Costs on the capture path and the voiceprint path of the speech driver:
// - slot_pushStream with one 640-byte (20 ms) chunk, on a full cache, with both push streams present;
// - a 30 s cut out of a full 400 s cache.
// Each operation is timed on its own, and the median and 99th percentile are reported as counters.

#include "../benchutil.h"
#include "config.h"
#include "sdkpushtarget.h"
#include "speechtrans.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class NullPushTarget : public PcmPushTarget
{
public:
    void write(const QByteArray &pcm) override { benchmark::DoNotOptimize(pcm.constData()); }
    void close() override {}
};

// sdkStreams: the speech layer's own push streams (not read by a recogniser) instead of null ones.
SpeechTrans *fullDriver(bool sdkStreams = false)
{
    auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
    auto make = [sdkStreams]() -> std::shared_ptr<PcmPushTarget> {
        if (sdkStreams)
            return std::make_shared<SdkPushTarget>(speechsdk::Audio::PushAudioInputStream::create(
                speechsdk::Audio::AudioStreamFormat::getWaveFormatPCM(16000, 16, 1)));
        return std::make_shared<NullPushTarget>();
    };
    st->installPushStream(false, make);
    st->installPushStream(true, make);
    const QByteArray chunk(640, '\x11');
    for (int i = 0; i < PcmCache::MaxChunks * 2 + 10; ++i)
        st->slot_pushStream(chunk);
    return st;
}

void BM_pushStream640(benchmark::State &state)
{
    SpeechTrans *st = fullDriver(state.range(0) != 0);
    const QByteArray chunk(640, '\x22');
    std::vector<double> ns;
    ns.reserve(1 << 20);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        st->slot_pushStream(chunk);
        const auto t1 = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    benchutil::reportMedianP99(state, ns, "ns");
    delete st;
}
// Argument 0: null push streams (the driver's own cost); 1: the speech layer's push streams.
BENCHMARK(BM_pushStream640)->Arg(0)->Arg(1)->Iterations(200000);

void BM_cut30sFromFullCache(benchmark::State &state)
{
    SpeechTrans *st = fullDriver();
    // The cache now holds the last 400 s; cut 30 s from its middle, stepping along it.
    const qint64 firstUs = (st->pcmReceivedBytes() - qint64(PcmCache::MaxChunks) * 1280) / 32 * 1000;
    std::vector<double> ns;
    qint64 step = 0;
    for (auto _ : state) {
        const qint64 offsetUs = firstUs + 1000000 + (step++ % 300) * 1000003;
        const auto t0 = std::chrono::steady_clock::now();
        QByteArray pcm = st->getPcmAudioByTimeRange(offsetUs, 30000000);
        const auto t1 = std::chrono::steady_clock::now();
        if (pcm.size() != 960000 && pcm.size() != 960002)
            state.SkipWithError("cut failed");
        benchmark::DoNotOptimize(pcm.constData());
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    benchutil::reportMedianP99(state, ns, "ns");
    delete st;
}
BENCHMARK(BM_cut30sFromFullCache)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile ini(dir.path() + "/config.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[app]\n");
    ini.close();
    Config::setPathOverride(ini.fileName());
    LogCatcher quiet(LogCatcher::Silent);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
