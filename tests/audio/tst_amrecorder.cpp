#include "../common/environmentskip.h"
#include "device_audios.h"
#include "device_watcher.h"
#include "devicedirectory.h"
#include "error_code.h"
#include "record_audio.h"
#include "pulsetestkit.h"
#include "startingservertestkit.h"
#include "record_audio_pulse.h"
#include "../common/logcatcher.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/time.h>
}

using namespace am;
using pulsetest::TestMic;
using pulsetest::TonePlayer;
using pulsetest::TestSink;
using pulsetest::WatchLog;
using pulsetest::pactl;

namespace {

// Plays raw float stereo 48 kHz into a sink until stopped.

struct FrameInfo
{
    int64_t pts;
    int64_t calledAt;
    int samples;
    int format;
    int rate;
    int channels;
    float peak;
};

float framePeak(const AVFrame *f)
{
    const int n = f->nb_samples * f->ch_layout.nb_channels;
    float peak = 0;
    if (f->format == AV_SAMPLE_FMT_FLT) {
        const float *p = reinterpret_cast<const float *>(f->data[0]);
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(p[i]));
    } else if (f->format == AV_SAMPLE_FMT_S16) {
        const int16_t *p = reinterpret_cast<const int16_t *>(f->data[0]);
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(p[i] / 32768.0f));
    }
    return peak;
}

// Collects frames and errors from a recorder's threads.
struct Collector
{
    std::mutex mutex;
    std::vector<FrameInfo> frames;
    std::vector<int> errors;
    // When set, the data callback blocks until released (a stalled consumer).
    std::mutex gateMutex;
    std::condition_variable gateCond;
    bool gateClosed = false;
    std::atomic_int blockedAt{-1};

    void attach(record_audio *r)
    {
        r->set_callbacks([this](AVFrame *f, int) { onData(f); }, [this](int e, int) { onError(e); }, -1);
    }
    void onData(AVFrame *f)
    {
        FrameInfo fi{f->pts, av_gettime_relative(), f->nb_samples, f->format, f->sample_rate, f->ch_layout.nb_channels,
                     framePeak(f)};
        int index;
        {
            std::lock_guard<std::mutex> g(mutex);
            frames.push_back(fi);
            index = int(frames.size()) - 1;
        }
        std::unique_lock<std::mutex> lk(gateMutex);
        if (gateClosed) {
            blockedAt = index;
            gateCond.wait(lk, [this] { return !gateClosed; });
        }
    }
    void onError(int e)
    {
        std::lock_guard<std::mutex> g(mutex);
        errors.push_back(e);
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> g(gateMutex);
            gateClosed = false;
        }
        gateCond.notify_all();
    }
    int count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return int(frames.size());
    }
    float maxPeak(int from = 0)
    {
        std::lock_guard<std::mutex> g(mutex);
        float p = 0;
        for (size_t i = size_t(from); i < frames.size(); ++i)
            p = std::max(p, frames[i].peak);
        return p;
    }
    std::vector<FrameInfo> snapshot()
    {
        std::lock_guard<std::mutex> g(mutex);
        return frames;
    }
    std::vector<int> errorsSnapshot()
    {
        std::lock_guard<std::mutex> g(mutex);
        return errors;
    }
};

std::unique_ptr<record_audio> makeRecorder(int type = 2)
{
    record_audio *r = nullptr;
    record_audio_new(type, &r);
    return std::unique_ptr<record_audio>(r);
}

void verifyMonotonic(const std::vector<FrameInfo> &frames)
{
    for (size_t i = 1; i < frames.size(); ++i) {
        QVERIFY2(frames[i].pts > frames[i - 1].pts,
                 qPrintable(QString("frame %1: %2 after %3").arg(i).arg(frames[i].pts).arg(frames[i - 1].pts)));
    }
}

} // namespace

class TstAmRecorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deviceListsBeginWithDefault();
    void defaultEndpoints();
    void unknownDeviceFails();
    void endpointFormats_data();
    void endpointFormats();
    void loopbackDeliversTone_data();
    void loopbackDeliversTone();
    void microphoneDeliversSpeech_data();
    void microphoneDeliversSpeech();
    void deviceRemovalReported_data();
    void deviceRemovalReported();
    void queueDropsOldestWhenConsumerStalls();
    void volumeMuteAndPeak_data();
    void volumeMuteAndPeak();
    void followedMuteTracksTheEndpoint_data();
    void followedMuteTracksTheEndpoint();
    void lowVolumeAndOwnMuteGiveSilence();
    void startStopEdges();
    void drainWaitsForTheServerAtTheFirstEmptyRead();
    void watcherReportsAddedAndRemoved();
    void noMicrophoneMeansNoCapture();
    void defaultFollowsServer();
    void recorderWaitsForAServerStillStarting_data();
    void recorderWaitsForAServerStillStarting();
    void peakIsTheEndpointsCurrentLevel_data();
    void peakIsTheEndpointsCurrentLevel();
    void failedEndpointReadKeepsTheLastState();
    void ffmpegPulseInput_data();
    void ffmpegPulseInput();
    void microphonePermission();

private:
    // Endpoints of the test's own, made once: a fresh null sink delivers its first block only after the
    // server's longest block time (2 s), and again whenever no stream holds its latency down, so each
    // one keeps a recorder open on it for the whole run.
    TestSink *sink(const QString &base, const QString &format = "s16le");
    TestMic *mic(const QString &base);
    // A recorder opened (not started) on a sink of the test's own, or on a microphone of its own; kind is
    // "sink" or "source" as pactl names it, device its name. Null when it does not open.
    std::unique_ptr<record_audio> openEndpoint(const QString &base, bool input, QString &kind, QString &device);
    void keep(const QString &device, bool input);
    std::map<QString, std::unique_ptr<TestSink>> m_sinks;
    std::map<QString, std::unique_ptr<TestMic>> m_mics;
    std::vector<std::unique_ptr<record_audio>> m_keepers;
};

void TstAmRecorder::keep(const QString &device, bool input)
{
    auto r = makeRecorder();
    if (r->init("keeper", device.toStdString(), input) == 0 && r->start() == 0)
        m_keepers.push_back(std::move(r));
}

TestSink *TstAmRecorder::sink(const QString &base, const QString &format)
{
    auto &p = m_sinks[base];
    if (!p)
        p.reset(new TestSink(base, format, 48000, 2));
    return p.get();
}

TestMic *TstAmRecorder::mic(const QString &base)
{
    auto &p = m_mics[base];
    if (!p)
        p.reset(new TestMic(base));
    return p.get();
}

void TstAmRecorder::initTestCase()
{
    bool ok = false;
    pactl({"info"}, &ok);
    SKIP_UNLESS(testenv::Need::PulseAudio, ok, "no sound server (run through scripts/test)");
    for (const char *name : {"am_loop", "am_vol", "am_quiet"})
        keep(sink(name, "float32le")->name, false);
    for (const char *name : {"am_stall", "am_gone"})
        keep(sink(name)->name, false);
    for (const char *name : {"am_speech", "am_gonemic", "am_volmic", "am_ffmic"})
        keep(mic(name)->name, true);
    // All were made together: once one delivers, the others do.
    auto probe = makeRecorder();
    Collector c;
    c.attach(probe.get());
    QCOMPARE(probe->init("probe", sink("am_loop")->name.toStdString(), false), 0);
    QCOMPARE(probe->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 0, 5000);
    probe->stop();
}

void TstAmRecorder::cleanupTestCase()
{
    m_keepers.clear();
    m_mics.clear();
    m_sinks.clear();
}

void TstAmRecorder::deviceListsBeginWithDefault()
{
    TestMic mic("am_listmic");
    QVERIFY2(!mic.module.isEmpty(), "pactl could not load the test's microphone");
    // The lists follow the server's announcements; sync makes sure they hold the microphone just made.
    QCOMPARE(device_audios::sync(), 0);
    std::list<DEVICE_AUDIOS> capture;
    QCOMPARE(device_audios::get_capture_devices(capture), 0);
    QVERIFY(capture.size() >= 3);
    const DEVICE_AUDIOS &first = capture.front();
    QCOMPARE(QString::fromStdString(first.id), QString("Default"));
    QCOMPARE(QString::fromStdString(first.name), QString("Default"));
    QCOMPARE(QString::fromStdString(first.model), QString("Default"));
    QCOMPARE(QString::fromStdString(first.description), QString("Default"));
    QVERIFY(first.is_default);
    int defaults = 0;
    bool sawOurMic = false;
    for (const auto &d : capture) {
        defaults += d.is_default ? 1 : 0;
        // Monitors are the computer's sound, never a microphone.
        QVERIFY2(!QString::fromStdString(d.id).endsWith(".monitor"), d.id.c_str());
        if (d.id == mic.name.toStdString()) {
            sawOurMic = true;
            QCOMPARE(QString::fromStdString(d.name), QString("am_listmic"));
            QVERIFY(!d.is_default);
        }
        if (d.id == "mic")
            QVERIFY(d.is_default);
    }
    QCOMPARE(defaults, 2);
    QVERIFY(sawOurMic);

    std::list<DEVICE_AUDIOS> render;
    QCOMPARE(device_audios::get_render_devices(render), 0);
    QCOMPARE(QString::fromStdString(render.front().id), QString("Default"));
    QVERIFY(render.front().is_default);
    auto speakers = std::find_if(render.begin(), render.end(), [](const DEVICE_AUDIOS &d) { return d.id == "speakers"; });
    QVERIFY(speakers != render.end());
    QVERIFY(speakers->is_default);
    QCOMPARE(QString::fromStdString(speakers->name), QString("Speakers"));
    QCOMPARE(int(std::count_if(render.begin(), render.end(), [](const DEVICE_AUDIOS &d) { return d.is_default; })), 2);
}

void TstAmRecorder::defaultEndpoints()
{
    std::string id, name = "untouched";
    QCOMPARE(device_audios::get_default_capture(id, name), 0);
    QCOMPARE(QString::fromStdString(id), pactl({"get-default-source"}));
    QCOMPARE(QString::fromStdString(name), QString("VirtualMic"));
    QCOMPARE(device_audios::get_default_render(id, name), 0);
    QCOMPARE(QString::fromStdString(id), QString("speakers"));
    QCOMPARE(QString::fromStdString(name), QString("Speakers"));
}

void TstAmRecorder::unknownDeviceFails()
{
    auto r = makeRecorder();
    QCOMPARE(r->init("nothing", "no_such_device_here", true), 9);
    QCOMPARE(r->start(), 4);
    QCOMPARE(r->get_peak_value(), -1.0f);
    // A failed init gave up the recorder's connection; the owner makes a new recorder instead.
    QCOMPARE(r->init("Default", "Default", true), 7);
    auto out = makeRecorder();
    QCOMPARE(out->init("nothing", "no_such_sink_here", false), 9);
}

void TstAmRecorder::endpointFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("sampleFmt");
    QTest::addColumn<quint64>("layout");
    QTest::addColumn<int>("bitsPerSample");
    QTest::newRow("float") << "float32le" << 2 << 0 << int(AV_SAMPLE_FMT_FLT) << quint64(0x3) << 32;
    QTest::newRow("16-bit") << "s16le" << 2 << 0 << int(AV_SAMPLE_FMT_S16) << quint64(0x3) << 16;
    QTest::newRow("16-bit big-endian") << "s16be" << 1 << 0 << int(AV_SAMPLE_FMT_S16) << quint64(0x4) << 16;
    QTest::newRow("32-bit") << "s32le" << 2 << 0 << int(AV_SAMPLE_FMT_S32) << quint64(0x3) << 32;
    QTest::newRow("24 in 32") << "s24-32le" << 2 << 0 << int(AV_SAMPLE_FMT_S32) << quint64(0x3) << 32;
    QTest::newRow("8-bit") << "u8" << 2 << 0 << int(AV_SAMPLE_FMT_U8) << quint64(0x3) << 8;
    // The server's 5.1 order differs from FFmpeg's: the stream is asked for FFmpeg's order.
    QTest::newRow("5.1") << "float32le" << 6 << 0 << int(AV_SAMPLE_FMT_FLT) << quint64(0x3f) << 32;
    QTest::newRow("packed 24-bit refused") << "s24le" << 2 << 11 << -1 << quint64(0x3) << 24;
}

void TstAmRecorder::endpointFormats()
{
    QFETCH(QString, format);
    QFETCH(int, channels);
    QFETCH(int, result);
    QFETCH(int, sampleFmt);
    QFETCH(quint64, layout);
    QFETCH(int, bitsPerSample);
    TestSink sink("am_fmt", format, 48000, channels,
                  channels == 6 ? "front-left,front-right,rear-left,rear-right,front-center,lfe" : QString());
    QVERIFY(!sink.module.isEmpty());
    auto r = makeRecorder();
    QCOMPARE(r->init("am_fmt", sink.name.toStdString(), false), result);
    // The format members describe the endpoint even when it is refused.
    QCOMPARE(r->_sample_fmt, sampleFmt);
    QCOMPARE(r->_channel_num, channels);
    QCOMPARE(r->_channel_layout, layout);
    QCOMPARE(r->_bit_per_sample, bitsPerSample);
    QCOMPARE(r->_sample_rate, 48000);
}

void TstAmRecorder::loopbackDeliversTone_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("sink of the test's own") << false;
    QTest::newRow("default sink: the shared speakers") << true;
}

void TstAmRecorder::loopbackDeliversTone()
{
    QFETCH(bool, shared);
    // The shared "speakers" (server default, 16-bit) may carry other tests' sound as well.
    const QString playTo = shared ? QString("speakers") : sink("am_loop")->name;
    const int fmt = shared ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
    auto r = makeRecorder();
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("speakers", shared ? "Default" : playTo.toStdString(), false), 0);
    QCOMPARE(QString::fromStdString(static_cast<record_audio_pulse *>(r.get())->current_device()), playTo);
    QCOMPARE(r->_sample_rate, 48000);
    QCOMPARE(r->_channel_num, 2);
    QCOMPARE(r->_sample_fmt, fmt);
    QCOMPARE(r->_channel_layout, quint64(0x3));
    QCOMPARE(r->_bit_rate, shared ? 1536000 : 3072000);
    QCOMPARE(r->start(), 0);
    QCOMPARE(r->start(), 0); // already running: a warning, nothing else
    {
        TonePlayer tone(playTo, 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(c.maxPeak() > 0.4f, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 20, 2000);
    QCOMPARE(r->stop(), 0);
    const auto frames = c.snapshot();
    for (const auto &f : frames) {
        QCOMPARE(f.format, fmt);
        QCOMPARE(f.rate, 48000);
        QCOMPARE(f.channels, 2);
    }
    verifyMonotonic(frames);
    QVERIFY(frames.front().pts >= r->get_start_time() - 100000);
    if (!shared)
        QVERIFY(c.maxPeak() < 0.6f);
    QVERIFY(c.errorsSnapshot().empty());
    // After stop no callback runs.
    const int n = c.count();
    QTest::qWait(50);
    QCOMPARE(c.count(), n);
}

void TstAmRecorder::microphoneDeliversSpeech_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("microphone of the test's own") << false;
    QTest::newRow("default microphone: the shared mic") << true;
}

void TstAmRecorder::microphoneDeliversSpeech()
{
    QFETCH(bool, shared);
    const QString micName = shared ? QString("mic") : mic("am_speech")->name;
    const QString feed = shared ? QString("micfeed") : mic("am_speech")->feed.name;
    QTemporaryDir dir;
    const QString wav = dir.filePath("speech.wav");
    QCOMPARE(QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "170", "-w", wav, "testing one two three"}), 0);

    auto r = makeRecorder();
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("mic", shared ? "Default" : micName.toStdString(), true), 0);
    QCOMPARE(QString::fromStdString(static_cast<record_audio_pulse *>(r.get())->current_device()), micName);
    QCOMPARE(r->_sample_rate, 16000);
    QCOMPARE(r->_channel_num, 1);
    QCOMPARE(r->_sample_fmt, int(AV_SAMPLE_FMT_S16));
    QCOMPARE(r->start(), 0);
    QProcess play;
    if (!pulsetest::startPlayer(play, "paplay", {"-d", feed, wav}))
        return;
    QTRY_VERIFY_WITH_TIMEOUT(c.maxPeak() > 0.05f, 5000);
    play.kill();
    play.waitForFinished(2000);
    QCOMPARE(r->stop(), 0);
    const auto frames = c.snapshot();
    verifyMonotonic(frames);
    int64_t samples = 0;
    for (const auto &f : frames) {
        QCOMPARE(f.format, int(AV_SAMPLE_FMT_S16));
        QCOMPARE(f.rate, 16000);
        QCOMPARE(f.channels, 1);
        samples += f.samples;
    }
    // Stamps follow the audio: the span matches the samples delivered (within a fragment or two).
    const int64_t span = frames.back().pts - frames.front().pts + int64_t(frames.back().samples) * 1000000 / 16000;
    const int64_t audio = samples * 1000000 / 16000;
    QVERIFY2(std::llabs(span - audio) < 60000, qPrintable(QString("%1 vs %2").arg(span).arg(audio)));
}

void TstAmRecorder::deviceRemovalReported_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("loopback sink unloaded") << false;
    QTest::newRow("microphone unloaded") << true;
}

void TstAmRecorder::deviceRemovalReported()
{
    QFETCH(bool, input);
    TestSink &sink = *this->sink("am_gone");
    TestMic *mic = input ? this->mic("am_gonemic") : nullptr;
    auto r = makeRecorder();
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("am_gone", (input ? mic->name : sink.name).toStdString(), input), 0);
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 3, 3000);
    if (input)
        mic->unload();
    else
        sink.unload();
    QTRY_VERIFY_WITH_TIMEOUT(!c.errorsSnapshot().empty(), 3000);
    QTest::qWait(30);
    const auto errors = c.errorsSnapshot();
    QCOMPARE(errors.size(), size_t(1)); // once per thread, the capture thread's
    QCOMPARE(errors.front(), 26);
    QCOMPARE(r->stop(), 0);
    QCOMPARE(c.errorsSnapshot().size(), size_t(1)); // stopping reports nothing
}

void TstAmRecorder::queueDropsOldestWhenConsumerStalls()
{
    TestSink &sink = *this->sink("am_stall");
    std::unique_ptr<record_audio_pulse> r(new record_audio_pulse());
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("am_stall", sink.name.toStdString(), false), 0);
    {
        std::lock_guard<std::mutex> g(c.gateMutex);
        c.gateClosed = true;
    }
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.blockedAt >= 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(r->dropped_frames() >= 5, 4000);
    QCOMPARE(r->queue_peak(), 128);
    c.openGate();
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > c.blockedAt + 130, 3000);
    QCOMPARE(r->stop(), 0);
    const auto frames = c.snapshot();
    verifyMonotonic(frames);
    // The frame after the stalled one is not its successor: exactly the oldest queued ones were dropped,
    // and the stamps say how much audio went missing.
    const FrameInfo &stalled = frames[size_t(c.blockedAt)];
    const FrameInfo &next = frames[size_t(c.blockedAt) + 1];
    // Chunk sizes vary a little; bound the missing audio by the smallest and largest chunk seen.
    int minSamples = INT32_MAX, maxSamples = 0;
    for (const auto &f : frames) {
        minSamples = std::min(minSamples, f.samples);
        maxSamples = std::max(maxSamples, f.samples);
    }
    const int64_t chunks = r->dropped_frames() + 1;
    const int64_t gap = next.pts - stalled.pts;
    QVERIFY2(gap >= chunks * minSamples * 1000000 / 48000 - 1000 && gap <= chunks * maxSamples * 1000000 / 48000 + 1000,
             qPrintable(QString("gap %1 us for %2 chunks of %3..%4 samples").arg(gap).arg(chunks).arg(minSamples).arg(maxSamples)));
}

std::unique_ptr<record_audio> TstAmRecorder::openEndpoint(const QString &base, bool input, QString &kind,
                                                         QString &device)
{
    TestSink &sink = *this->sink(base);
    TestMic *mic = input ? this->mic(base + "mic") : nullptr;
    kind = input ? "source" : "sink";
    device = input ? mic->name : sink.name;
    auto r = makeRecorder();
    if (r->init(base.toStdString(), device.toStdString(), input) != 0)
        return nullptr;
    return r;
}

void TstAmRecorder::volumeMuteAndPeak_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("render endpoint") << false;
    QTest::newRow("capture endpoint") << true;
}

void TstAmRecorder::volumeMuteAndPeak()
{
    QFETCH(bool, input);
    QString kind;
    QString device;
    auto r = openEndpoint("am_vol", input, kind, device);
    QVERIFY(r);

    pactl({"set-" + kind + "-volume", device, "40%"});
    QVERIFY(std::fabs(r->getVolume() - 0.40f) < 0.01f);
    pactl({"set-" + kind + "-mute", device, "1"});
    QVERIFY(r->getMute());
    pactl({"set-" + kind + "-mute", device, "0"});
    QVERIFY(!r->getMute());

    QCOMPARE(r->setVolume(1.5f), 0);
    QVERIFY(pactl({"get-" + kind + "-volume", device}).contains("100%"));
    QCOMPARE(r->setVolume(-0.2f), 0);
    QVERIFY(pactl({"get-" + kind + "-volume", device}).contains(" 0%"));
    QCOMPARE(r->getVolume(), 0.0f);
    QCOMPARE(r->setVolume(1.0f), 0);

}

void TstAmRecorder::followedMuteTracksTheEndpoint_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("started");
    QTest::newRow("render endpoint, not started") << false << false;
    QTest::newRow("capture endpoint, started") << true << true;
    QTest::newRow("capture endpoint, not started") << true << false;
}

// The mute state a level meter reads at every tick follows the server's announcements, also for a recorder
// that captures nothing (no once-a-second check runs there).
void TstAmRecorder::followedMuteTracksTheEndpoint()
{
    QFETCH(bool, input);
    QFETCH(bool, started);
    QString kind;
    QString device;
    auto r = openEndpoint("am_follow", input, kind, device);
    QVERIFY(r);
    if (started)
        QCOMPARE(r->start(), 0);
    QVERIFY(!r->followed_mute());
    pactl({"set-" + kind + "-mute", device, "1"});
    QTRY_VERIFY_WITH_TIMEOUT(r->followed_mute(), 5000);
    QVERIFY(r->getMute());
    pactl({"set-" + kind + "-mute", device, "0"});
    QTRY_VERIFY_WITH_TIMEOUT(!r->followed_mute(), 5000);
}

void TstAmRecorder::peakIsTheEndpointsCurrentLevel_data()
{
    QTest::addColumn<bool>("input");
    // The input picker reads a speaker's level without starting its recorder, a microphone's with it started.
    QTest::newRow("render endpoint, not started") << false;
    QTest::newRow("capture endpoint, started") << true;
}

void TstAmRecorder::peakIsTheEndpointsCurrentLevel()
{
    QFETCH(bool, input);
    TestSink &sink = *this->sink("am_vol");
    TestMic *mic = input ? this->mic("am_volmic") : nullptr;
    const QString device = input ? mic->name : sink.name;
    const QString playTo = input ? mic->feed.name : sink.name;
    auto r = makeRecorder();
    QCOMPARE(r->init("am_vol", device.toStdString(), input), 0);
    if (input)
        QCOMPARE(r->start(), 0);
    {
        TonePlayer tone(playTo, 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(r->get_peak_value() > 0.45f, 5000);
        // Read again at once, and again: the level of the moment each time, not what was loudest since the
        // previous call (which would read near nothing right after a read). One read in three may catch
        // the player falling behind on a loaded machine.
        QStringList reads;
        int level = 0;
        for (int i = 0; i < 3; ++i) {
            const float p = r->get_peak_value();
            reads << QString::number(p);
            level += (p > 0.45f && p < 0.55f) ? 1 : 0;
        }
        QVERIFY2(level >= 2, qPrintable(reads.join(", ")));
    }
    // When the sound stops the level falls; it is not held.
    QTRY_VERIFY_WITH_TIMEOUT(r->get_peak_value() < 0.01f, 3000);
    if (input)
        r->stop();
}

void TstAmRecorder::failedEndpointReadKeepsTheLastState()
{
    // While the endpoint's volume and mute cannot be read, capture keeps the state it last saw: a server
    // that does not answer must not silence (nor unmute) the sound.
    TestSink &sink = *this->sink("am_vol");
    pactl({"set-sink-volume", sink.name, "100%"});
    pactl({"set-sink-mute", sink.name, "0"});
    Collector c; // outlives the recorder, whose threads call it until it stops
    std::unique_ptr<record_audio_pulse> r(new record_audio_pulse());
    c.attach(r.get());
    QCOMPARE(r->init("am_vol", sink.name.toStdString(), false), 0);
    QCOMPARE(r->start(), 0);
    TonePlayer tone(sink.name, 0.5, 8);
    QTRY_VERIFY_WITH_TIMEOUT(c.maxPeak() > 0.4f, 3000);
    r->set_endpoint_queries_failing(true);
    QCOMPARE(r->getVolume(), 0.0f); // what a failed read answers
    const int64_t failingSince = av_gettime_relative();
    const int from = c.count();
    auto lastCall = [&c] {
        const auto f = c.snapshot();
        return f.empty() ? int64_t(0) : f.back().calledAt;
    };
    // Past the once-a-second check of the endpoint's state, twice.
    QTRY_VERIFY_WITH_TIMEOUT(lastCall() - failingSince > 2200000, 4000);
    // The frames long enough to hold a whole period of the 1 kHz tone still carry it. (A loaded machine
    // may let the player fall behind now and then; a capture silenced by the failed reads carries it in none.)
    int judged = 0;
    int carrying = 0;
    const auto frames = c.snapshot();
    for (size_t i = size_t(from); i < frames.size(); ++i) {
        if (frames[i].calledAt - failingSince > 1100000 && frames[i].samples >= 96) {
            ++judged;
            carrying += frames[i].peak > 0.4f ? 1 : 0;
        }
    }
    QVERIFY(judged > 10);
    QVERIFY2(carrying * 2 > judged, qPrintable(QString("%1 of %2 frames carry the tone").arg(carrying).arg(judged)));
    r->set_endpoint_queries_failing(false);
    r->stop();
}

void TstAmRecorder::lowVolumeAndOwnMuteGiveSilence()
{
    TestSink &sink = *this->sink("am_quiet");
    {
        // Endpoint volume at 4 %: delivered as silence of the same length.
        pactl({"set-sink-volume", sink.name, "4%"});
        auto r = makeRecorder();
        Collector c;
        c.attach(r.get());
        QCOMPARE(r->init("am_quiet", sink.name.toStdString(), false), 0);
        QCOMPARE(r->start(), 0);
        TonePlayer tone(sink.name, 0.9);
        float p = 0;
        // The endpoint does carry the tone (4 % is about -84 dB on the server's cubic scale).
        QTRY_VERIFY_WITH_TIMEOUT((p = std::max(p, r->get_peak_value())) > 0.00001f, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(c.count() > 10, 2000);
        QCOMPARE(c.maxPeak(), 0.0f);
        r->stop();
    }
    {
        // Our own mute lasts until lifted, past the once-a-second check of the endpoint's state.
        pactl({"set-sink-volume", sink.name, "100%"});
        TonePlayer tone(sink.name, 0.5, 4);
        auto probe = makeRecorder();
        QCOMPARE(probe->init("probe", sink.name.toStdString(), false), 0);
        QCOMPARE(probe->start(), 0);
        float p = 0;
        QTRY_VERIFY_WITH_TIMEOUT((p = std::max(p, probe->get_peak_value())) > 0.4f, 3000); // the tone flows

        auto r = makeRecorder();
        Collector c;
        c.attach(r.get());
        QCOMPARE(r->init("am_quiet", sink.name.toStdString(), false), 0);
        QCOMPARE(r->setMute(true), 0);
        QCOMPARE(r->start(), 0);
        auto lastCall = [&c] {
            const auto f = c.snapshot();
            return f.empty() ? int64_t(0) : f.back().calledAt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lastCall() - r->get_start_time() > 1300000, 3000);
        QCOMPARE(c.maxPeak(), 0.0f);
        const int muted = c.count();
        QCOMPARE(r->setMute(false), 0);
        QTRY_VERIFY_WITH_TIMEOUT(c.maxPeak(muted) > 0.4f, 3000);
        r->stop();
        probe->stop();
    }
}

void TstAmRecorder::startStopEdges()
{
    auto r = makeRecorder();
    QCOMPARE(r->stop(), 0); // never started: a warning
    QCOMPARE(r->start(), 4);
    QCOMPARE(r->init("am_speech", mic("am_speech")->name.toStdString(), true), 0);
    QCOMPARE(r->init("again", "other", false), 0); // already open: nothing redone
    QVERIFY(r->is_input());
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 2, 3000);
    QCOMPARE(r->stop(), 0);
    QCOMPARE(r->stop(), 0);
    // Started again after a stop, it delivers again (rather than reporting success and staying quiet).
    const int before = c.count();
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > before + 2, 3000);
    QCOMPARE(r->stop(), 0);
    verifyMonotonic(c.snapshot());
}

void TstAmRecorder::drainWaitsForTheServerAtTheFirstEmptyRead()
{
    // The server wakes the capture thread for every fragment: a drained thread goes back to waiting rather
    // than polling in 1 ms sleeps, which costs about three times the CPU for no earlier delivery
    // (bench_amdrain). So it reads nothing about once per fragment, not a hundred times.
    Collector c;
    std::unique_ptr<record_audio_pulse> r(new record_audio_pulse());
    c.attach(r.get());
    QCOMPARE(r->init("am_speech", mic("am_speech")->name.toStdString(), true), 0);
    const int64_t before = r->empty_polls();
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() >= 50, 5000);
    QCOMPARE(r->stop(), 0);
    const int64_t empty = r->empty_polls() - before;
    QVERIFY2(empty <= c.count() + 5, qPrintable(QString("%1 empty reads for %2 frames").arg(empty).arg(c.count())));
}


void TstAmRecorder::watcherReportsAddedAndRemoved()
{
    // The log outlives the watcher: its thread may call back until the watcher is destroyed.
    WatchLog log;
    device_watcher w;
    QCOMPARE(w.start([&](int e, bool in, const std::string &id) { log.add(e, in, id); }), 0);
    std::unique_ptr<TestMic> mic(new TestMic("am_watch"));
    const QString sinkName = mic->feed.name;
    const QString micName = mic->name;
    QTRY_VERIFY_WITH_TIMEOUT(log.has("0 out " + sinkName), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(log.has("0 in " + micName), 3000);
    QVERIFY(!log.has("0 in " + sinkName + ".monitor")); // monitors are not microphones
    mic.reset();
    QTRY_VERIFY_WITH_TIMEOUT(log.has("1 in " + micName), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(log.has("1 out " + sinkName), 3000);
    w.stop();
}

void TstAmRecorder::noMicrophoneMeansNoCapture()
{
    // A machine with speakers and no microphone: its server makes a monitor the default source. A monitor
    // is the computer's sound, so there is no capture endpoint at all.
    PULSETEST_OWN_SERVER(server);
    std::string id = "untouched", name = "untouched";
    QCOMPARE(device_audios::get_default_capture(id, name), 9);
    std::list<DEVICE_AUDIOS> capture;
    QCOMPARE(device_audios::get_capture_devices(capture), 9);
    QVERIFY(capture.empty());
    auto def = makeRecorder();
    QCOMPARE(def->init("Default", "Default", true), 9);
    auto monitor = makeRecorder();
    QCOMPARE(monitor->init("one.monitor", "one.monitor", true), 9);
    // The computer's sound itself is still there, as a render endpoint.
    auto loop = makeRecorder();
    QCOMPARE(loop->init("one", "one", false), 0);

    // A microphone plugged in becomes the default capture endpoint even while a monitor is the server's
    // default source.
    pactl({"set-default-source", "two.monitor"});
    const QString mic = pactl({"load-module", "module-remap-source", "source_name=late_mic", "master=two.monitor"});
    QVERIFY(!mic.isEmpty());
    QCOMPARE(device_audios::sync(), 0);
    QCOMPARE(device_audios::get_default_capture(id, name), 0);
    QCOMPARE(QString::fromStdString(id), QString("late_mic"));
    QCOMPARE(device_audios::get_capture_devices(capture), 0);
    QCOMPARE(int(capture.size()), 2);
    QCOMPARE(QString::fromStdString(capture.back().id), QString("late_mic"));
    QVERIFY(capture.back().is_default);
    auto in = makeRecorder();
    {
        // The capture stream says it is speech capture; the render endpoint's loopback does not.
        LogCatcher log;
        QCOMPARE(in->init("Default", "Default", true), 0);
        auto loopAgain = makeRecorder();
        QCOMPARE(loopAgain->init("one", "one", false), 0);
        const QStringList category = log.matching("SetClientProperties success, category=9");
        QVERIFY2(category.size() == 1, qPrintable(log.lines().join('\n')));
        QVERIFY(log.matching("SetClientProperties").size() == 1);
    }
    QCOMPARE(QString::fromStdString(static_cast<record_audio_pulse *>(in.get())->current_device()), QString("late_mic"));
}

void TstAmRecorder::defaultFollowsServer()
{
    // Changing the server's default would disturb tests sharing the server: use one of our own.
    PULSETEST_OWN_SERVER(server);

    // Both sinks are fresh: hold their latency down from the start so neither waits for a long block.
    std::vector<std::unique_ptr<record_audio>> keepers;
    for (const char *name : {"one", "two"}) {
        keepers.push_back(makeRecorder());
        QCOMPARE(keepers.back()->init("keeper", name, false), 0);
        QCOMPARE(keepers.back()->start(), 0);
    }
    // The log outlives the watcher: its thread may call back until the watcher is destroyed.
    WatchLog log;
    device_watcher w;
    QCOMPARE(w.start([&](int e, bool in, const std::string &id) { log.add(e, in, id); }), 0);
    auto r = makeRecorder();
    auto *pr = static_cast<record_audio_pulse *>(r.get());
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("Default", "Default", false), 0);
    QCOMPARE(QString::fromStdString(pr->current_device()), QString("one"));
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 3, 3000);
    pactl({"set-default-sink", "two"});
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(pr->current_device()), QString("two"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(log.has("2 out two"), 3000);
    const int before = c.count();
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > before + 5, 3000);
    QVERIFY(c.errorsSnapshot().empty());
    // The keep-alive stream moved along with the capture: "two" now has its keeper's and ours.
    // The streams on a device: kind "sink" counts its inputs, "source" its outputs.
    auto streamsOn = [](const QString &kind, const QString &name) {
        QString index;
        for (const QString &line : pactl({"list", "short", kind + "s"}).split('\n'))
            if (line.section('\t', 1, 1) == name)
                index = line.section('\t', 0, 0);
        const QString streams = kind == "sink" ? "sink-inputs" : "source-outputs";
        int n = 0;
        for (const QString &line : pactl({"list", "short", streams}).split('\n'))
            n += (!index.isEmpty() && line.section('\t', 1, 1) == index) ? 1 : 0;
        return n;
    };
    auto inputsOn = [&streamsOn](const QString &sinkName) { return streamsOn("sink", sinkName); };
    auto sourceOutputsOn = [&streamsOn](const QString &sourceName) { return streamsOn("source", sourceName); };
    QTRY_COMPARE_WITH_TIMEOUT(inputsOn("two"), 2, 2000);
    QCOMPARE(inputsOn("one"), 1);
    QCOMPARE(r->stop(), 0);
    verifyMonotonic(c.snapshot());

    // A "Default" microphone follows the default source the same way, from microphone to microphone, but
    // never onto a monitor.
    for (const char *mic : {"mic_one", "mic_two"})
        QVERIFY(!pactl({"load-module", "module-remap-source", QString("source_name=") + mic,
                        QString("master=") + (QString(mic) == "mic_one" ? "one" : "two") + ".monitor"})
                     .isEmpty());
    pactl({"set-default-source", "mic_one"});
    QTRY_VERIFY_WITH_TIMEOUT(log.has("2 in mic_one"), 3000);
    Collector ci;
    auto in = makeRecorder();
    auto *pin = static_cast<record_audio_pulse *>(in.get());
    ci.attach(in.get());
    QCOMPARE(in->init("Default", "Default", true), 0);
    QCOMPARE(QString::fromStdString(pin->current_device()), QString("mic_one"));
    QCOMPARE(in->start(), 0);
    pactl({"set-default-source", "mic_two"});
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(pin->current_device()), QString("mic_two"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(log.has("2 in mic_two"), 3000);
    // The server moves the stream to a new default itself; onto a monitor it comes back to the microphone.
    pactl({"set-default-source", "two.monitor"});
    QTRY_VERIFY_WITH_TIMEOUT(log.has("2 in two.monitor"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(sourceOutputsOn("mic_two"), 1, 3000);
    QCOMPARE(QString::fromStdString(pin->current_device()), QString("mic_two"));
    const int beforeMonitor = ci.count();
    QTRY_VERIFY_WITH_TIMEOUT(ci.count() > beforeMonitor + 5, 3000); // still capturing
    QVERIFY(ci.errorsSnapshot().empty());
    // Its microphone goes: on to the other one; the last one goes: the microphone is lost, rather than the
    // stream left on a monitor.
    auto unloadSource = [](const QString &name) {
        pactl({"unload-module", pactl({"list", "short", "modules"}).split('\n').filter("source_name=" + name)
                                    .value(0).section('\t', 0, 0)});
    };
    unloadSource("mic_two");
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(pin->current_device()), QString("mic_one"), 3000);
    QVERIFY(ci.errorsSnapshot().empty());
    unloadSource("mic_one");
    QTRY_COMPARE_WITH_TIMEOUT(int(ci.errorsSnapshot().size()), 1, 3000);
    QCOMPARE(ci.errorsSnapshot().front(), 26);
    QCOMPARE(in->stop(), 0);
}

void TstAmRecorder::recorderWaitsForAServerStillStarting_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("recorder") << 2;
    QTest::newRow("FFmpeg's pulse input") << 3;
}

// A server that refuses a recorder's connection may only be starting (or too busy to take it yet): the
// recorder waits for it instead of failing, and FFmpeg's input still gets the endpoint's own format.
void TstAmRecorder::recorderWaitsForAServerStillStarting()
{
    QFETCH(int, type);
    PULSETEST_SERVER_STILL_STARTING(server);
    auto opened = std::async(std::launch::async, [type] {
        auto r = makeRecorder(type);
        const int ret = r->init("two", "two", false);
        return std::make_pair(ret, std::move(r));
    });
    QVERIFY(server.start());
    QVERIFY(opened.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    const auto result = opened.get();
    QCOMPARE(result.first, 0);
    QCOMPARE(result.second->_sample_rate, 44100); // "two", not FFmpeg's 48 kHz default
    QCOMPARE(result.second->_channel_num, 2);
}

void TstAmRecorder::ffmpegPulseInput_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("microphone") << true;
    QTest::newRow("computer sound") << false;
}

void TstAmRecorder::ffmpegPulseInput()
{
    QFETCH(bool, input);
    const QString device = input ? mic("am_ffmic")->name : sink("am_loop")->name;
    auto r = makeRecorder(3);
    Collector c;
    c.attach(r.get());
    QCOMPARE(r->init("ff", device.toStdString(), input), 0);
    // The device's own rate and channels, not the input device's 48 kHz stereo default.
    QCOMPARE(r->_sample_rate, input ? 16000 : 48000);
    QCOMPARE(r->_channel_num, input ? 1 : 2);
    QCOMPARE(r->start(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(c.count() > 3, 3000);
    QCOMPARE(r->stop(), 0);
    QVERIFY(c.errorsSnapshot().empty());
    for (const auto &f : c.snapshot()) {
        QCOMPARE(f.rate, input ? 16000 : 48000);
        QCOMPARE(f.channels, input ? 1 : 2);
    }
    auto bad = makeRecorder(3);
    QCOMPARE(bad->init("none", "no_such_device_here", input), 27);
    QCOMPARE(bad->start(), 4);
}

void TstAmRecorder::microphonePermission()
{
    // The server's default source is the virtual microphone, which may always be opened.
    QVERIFY(device_audios::get_microphone_permissions());
}

QTEST_GUILESS_MAIN(TstAmRecorder)
#include "tst_amrecorder.moc"
