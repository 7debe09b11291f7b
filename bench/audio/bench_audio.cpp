// Costs of the capture path on the GUI thread and of joining a long recording:
// - one 20 ms chunk (640 bytes) from the filter worker's queued signal through MediaWas::slot_readyRead
//   (media_data, upload queue, voice test, recording) and SpeechTrans::slot_pushStream (PCM cache and two
//   push streams), with the upload's 100 ms tick counted in its share of one in five chunks; the 30000
//   chunks cross the 10 MiB raw-file roll once, and roll_chunk_ns is the chunk that hands it over;
// - FinishAndRawToWav over one hour of raw audio (115,200,000 bytes in 10 MiB raw files): time and peak
//   resident memory, beside the same join done wholly in memory for comparison.
// Run it with a private PulseAudio (scripts/lib.sh start_pulse) so the back end finds its endpoints.

#include "../benchutil.h"
#include "config.h"
#include "mediabase.h"
#include "mediaupload.h"
#include "mediawas.h"
#include "speechtrans.h"

#include "clouddouble.h"
#include "uploadservice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

void percentiles(benchmark::State &state, std::vector<double> &ns)
{
    if (ns.empty())
        return;
    benchutil::reportMedianP99(state, ns, "ns");
    state.counters["max_ns"] = ns.back();
}

class NullPushTarget : public PcmPushTarget
{
public:
    void write(const QByteArray &pcm) override { benchmark::DoNotOptimize(pcm.constData()); }
    void close() override {}
};

// Resets the peak resident size to the current one (Linux: "5" to clear_refs).
bool resetPeakRss()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out);
}

class RecordingOnly : public MediaBase
{
public:
    using MediaBase::MediaBase;
    int start(InputSoundSource, std::string, std::string) override { return 0; }
    int stop() override { return 0; }
    void setMute(bool) override {}
};

constexpr qint64 kHourBytes = 32000LL * 3600; // 115,200,000

QVector<QString> writeHourOfRawFiles(const QString &dir)
{
    QVector<QString> files;
    const QByteArray block(1 << 20, '\x5a');
    qint64 left = kHourBytes;
    for (int i = 0; left > 0; ++i) {
        const QString path = QString("%1/hour_%2.raw").arg(dir).arg(i, 2, 10, QChar('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        qint64 inFile = std::min<qint64>(left, MediaBase::kRawFileRollBytes);
        left -= inFile;
        while (inFile > 0) {
            const qint64 n = std::min<qint64>(inFile, block.size());
            f.write(block.constData(), n);
            inFile -= n;
        }
        files.append(path);
    }
    return files;
}

void BM_chunkOnGuiThread(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    cd::CloudDouble dbl;
    dbl.addDefaultModules();
    if (!dbl.start()) {
        state.SkipWithError("the double did not start");
        return;
    }
    const QString token = dbl.credentials().issue(cd::Credentials::AccessToken, "bench");
    {
        QFile f(dir.path() + "/config.ini");
        f.open(QIODevice::WriteOnly);
        f.write(QString("[api]\nwebsocketurl=%1\n").arg(dbl.wsBase()).toUtf8());
    }
    Config::setPathOverride(dir.path() + "/config.ini");

    auto *backEnd = new MediaWas(false);
    backEnd->setGroupId("bench");
    backEnd->mediaUpload()->start("bench", token);
    QElapsedTimer wait;
    wait.start();
    while (!backEnd->mediaUpload()->isConnected() && wait.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!backEnd->mediaUpload()->isConnected()) {
        state.SkipWithError("upload did not connect");
        delete backEnd;
        return;
    }
    auto *driver = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
    driver->installPushStream(false, [] { return std::make_shared<NullPushTarget>(); });
    driver->installPushStream(true, [] { return std::make_shared<NullPushTarget>(); });
    QObject::connect(backEnd, &MediaBase::media_data, driver, &SpeechTrans::slot_pushStream, Qt::QueuedConnection);

    // Speech-like samples around the voice threshold, so the voice test sees both states.
    QByteArray chunk(640, '\0');
    for (int i = 0; i < 320; ++i) {
        const qint16 s = qint16((i % 40 < 20 ? 1 : -1) * (i % 80 < 40 ? 3000 : 300));
        chunk[2 * i] = char(s & 0xff);
        chunk[2 * i + 1] = char((s >> 8) & 0xff);
    }

    std::vector<double> ns, chunkOnly, tickOnly;
    // The chunk whose recording crosses the raw-file roll (the first one past 10 MiB).
    const qint64 rollChunk = MediaBase::kRawFileRollBytes / chunk.size() + 1;
    double rollChunkNs = 0;
    ns.reserve(1 << 20);
    qint64 n = 0;
    for (auto _ : state) {
        emit backEnd->s_readyRead(chunk); // on the filter worker in the program: not the GUI thread's cost
        const auto t0 = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents(); // slot_readyRead, then the queued slot_pushStream
        const auto t1 = std::chrono::steady_clock::now();
        if (++n % 5 == 0)
            backEnd->mediaUpload()->processDataQueue(); // the 100 ms tick, one in five chunks
        const auto t2 = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t2 - t0).count());
        if (n == rollChunk)
            rollChunkNs = ns.back();
        chunkOnly.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        if (n % 5 == 0)
            tickOnly.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
        if (n % 50 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents(); // lets the socket write what was sent
            state.ResumeTiming();
        }
    }
    state.counters["roll_chunk_ns"] = rollChunkNs;
    // Which chunk was the slowest: the roll's (rollChunk), or one anywhere (the machine's scheduling).
    state.counters["max_at_chunk"] = double(std::max_element(ns.begin(), ns.end()) - ns.begin() + 1);
    percentiles(state, ns);
    benchutil::reportMedianP99(state, chunkOnly, "ns", "slots_");
    benchutil::reportMedianP99(state, tickOnly, "ns", "tick_");
    state.counters["pushed_bytes"] = double(driver->pcmReceivedBytes());
    state.counters["upload_queue"] = backEnd->mediaUpload()->queueSize();
    backEnd->stop();
    delete driver;
    delete backEnd;
}
BENCHMARK(BM_chunkOnGuiThread)->Iterations(30000)->Unit(benchmark::kMicrosecond);

void BM_FinishAndRawToWav_1h(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<QString> files = writeHourOfRawFiles(dir.path());
        RecordingOnly rec(false);
        rec.setGroupId("hour");
        rec.setRawFiles(files);
        resetPeakRss();
        const long before = benchutil::statusKb("VmRSS");
        state.ResumeTiming();
        const bool ok = rec.FinishAndRawToWav(dir.path() + "/hour.wav");
        state.PauseTiming();
        peakKb = std::max(peakKb, benchutil::statusKb("VmHWM") - before);
        if (!ok || QFileInfo(dir.path() + "/hour.wav").size() != kHourBytes + 44)
            state.SkipWithError("the WAV was not written");
        QFile::remove(dir.path() + "/hour.wav");
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MiB"] = peakKb / 1024.0;
}
BENCHMARK(BM_FinishAndRawToWav_1h)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same join holding the whole recording in memory, as a reference for the peak.
void BM_WholeRecordingInMemory_1h(benchmark::State &state)
{
    QTemporaryDir dir;
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<QString> files = writeHourOfRawFiles(dir.path());
        resetPeakRss();
        const long before = benchutil::statusKb("VmRSS");
        state.ResumeTiming();
        QByteArray all;
        for (const QString &path : files) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            all.append(f.readAll());
        }
        QFile wav(dir.path() + "/hour.wav");
        wav.open(QIODevice::WriteOnly);
        wav.write(QByteArray(44, '\0'));
        wav.write(all);
        wav.close();
        state.PauseTiming();
        peakKb = std::max(peakKb, benchutil::statusKb("VmHWM") - before);
        for (const QString &path : files)
            QFile::remove(path);
        QFile::remove(dir.path() + "/hour.wav");
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MiB"] = peakKb / 1024.0;
}
BENCHMARK(BM_WholeRecordingInMemory_1h)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    LogCatcher quiet(LogCatcher::Silent);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
