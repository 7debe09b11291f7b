/*
 * Tests the two audio filter wrappers: filter_aresample with one input and filter_amix with two.
 * Each builds an FFmpeg filter graph from a text description and runs it on a worker thread, which
 * hands 16 kHz mono s16 frames to a data callback. Helpers build the FILTER_CTX ends and
 * synthesise input frames, and a mutex-guarded Sink collects the output across threads. The cases
 * pin the generated descriptions and check conversion and gain, the error codes of init, start and
 * add_frame, and stop/start cycles. They also check how quickly a waiting worker reacts, and that
 * the worker's output is sample-for-sample what build_graph yields for the same description run on
 * the calling thread.
 */
#include "audiotestutil.h"
#include "error_code.h"
#include "filter_amix.h"
#include "filter_aresample.h"
#include "filter_common.h"

#include <QtTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

using namespace am;

namespace {

// Fills one end of a graph. The channel mask comes from FFmpeg's default layout for the count, so
// 1 gives mono and 2 gives stereo, and the time base defaults to microseconds. Only the mask is
// copied out of the AVChannelLayout.
FILTER_CTX makeEnd(int rate, AVSampleFormat fmt, int channels, AVRational tb = {1, 1000000})
{
    FILTER_CTX c;
    c.time_base = tb;
    c.sample_rate = rate;
    c.sample_fmt = fmt;
    c.nb_channel = channels;
    AVChannelLayout l;
    av_channel_layout_default(&l, channels);
    c.channel_layout = l.u.mask;
    return c;
}

// The one output end every test uses: 16 kHz, signed 16-bit, mono. These are the same three values
// Sink::take checks on each frame.
FILTER_CTX outputEnd()
{
    return makeEnd(16000, AV_SAMPLE_FMT_S16, 1);
}

// Collects what a graph hands to its data callback. Declare it before the filter: the filter's worker may
// call into it until the filter is destroyed.
struct Sink
{
    std::mutex mutex;
    std::vector<int16_t> samples;
    int frames = 0;
    // Cleared for good by the first delivered frame that is not 16 kHz mono s16; it is never set
    // back to true.
    bool formatOk = true;
    // Starts at -100, so a comparison with 0, 7 or -1 fails if no frame ever arrived.
    int lastIndex = -100;
    // Counted only by the error callbacks the tests install; take() leaves it alone.
    int errors = 0;

    // Runs on the filter's worker thread, and the lock orders it against count() on the test
    // thread. Only data[0] is read, which holds every sample of a packed mono s16 frame. A frame
    // in another format is still appended, but it clears formatOk.
    void take(AVFrame *f, int index)
    {
        std::lock_guard<std::mutex> g(mutex);
        ++frames;
        lastIndex = index;
        if (f->format != AV_SAMPLE_FMT_S16 || f->sample_rate != 16000 || f->ch_layout.nb_channels != 1)
            formatOk = false;
        const int16_t *p = reinterpret_cast<const int16_t *>(f->data[0]);
        samples.insert(samples.end(), p, p + f->nb_samples);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return samples.size();
    }
};

// 10 ms of 48 kHz stereo float: two tones under a syllable-rate envelope plus noise, so that the denoiser,
// the mix and the limiter all have work to do.
AVFrame *speechLike(int64_t firstSample, uint32_t &seed, float gain)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = 48000;
    f->nb_samples = 480;
    av_channel_layout_default(&f->ch_layout, 2);
    // pts is in microseconds to match makeEnd's default time base: the frame starting at sample
    // 480 gets 480 * 1000000 / 48000 = 10000.
    f->pts = firstSample * 1000000 / 48000;
    // If buffer allocation fails, the frame is freed and nullptr is returned;
    // outputMatchesDirectGraph checks for it.
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    float *p = reinterpret_cast<float *>(f->data[0]);
    for (int i = 0; i < f->nb_samples; ++i) {
        const double t = double(firstSample + i) / 48000.0;
        // A linear congruential step on the caller's seed. The same seed gives the same frames on
        // every run, which the exact comparison against runDirect depends on.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits scaled to [0, 1), centred to [-0.5, 0.5) and multiplied by 0.05, giving
        // noise within ±0.025.
        const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 0.05;
        // A 4 Hz envelope swinging between 0 and 1.
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 4.0 * t);
        // The tone amplitudes sum to 0.5, so with gain 1.0 and the envelope at its peak the signal
        // stays within ±0.5 before noise.
        const double v = gain * (env * (0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 660 * t)) + noise);
        p[2 * i] = float(v);
        // Packed float: the left and right samples alternate, and the right channel is 80% of the
        // left.
        p[2 * i + 1] = float(v * 0.8);
    }
    return f;
}

// Runs description on the calling thread, fed all of frames[k] (k = input) in turn, and returns its output:
// what our worker delivers must be exactly this.
std::vector<int16_t> runDirect(const std::string &description, const std::vector<std::vector<AVFrame *>> &frames)
{
    using namespace filter_detail;
    std::vector<int16_t> out;
    AVFilterGraph *graph = avfilter_graph_alloc();
    graph->nb_threads = 1;
    // Both sources exist even for one input, but only in[0] is wired then. Their format, 48 kHz
    // stereo float, matches what the tests init the live filter with.
    FILTER_CTX in[2] = {makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), makeEnd(48000, AV_SAMPLE_FMT_FLT, 2)};
    FILTER_CTX sinkEnd = outputEnd();
    int ret = 0;
    int error = 0;
    // The pad labels must match the description: aresample's graph has a single "in" pad, amix's
    // has [in0] and [in1]. The sink's mono restriction is set as the binary channel_layouts option
    // for one input and as the ch_layouts string for two.
    if (frames.size() == 1)
        error = build_graph(
            graph, description, {{&in[0], "in"}}, sinkEnd,
            [&](AVFilterContext *sink) { set_bin(sink, "channel_layouts", sinkEnd.channel_layout); }, ret);
    else
        error = build_graph(
            graph, description, {{&in[0], "in0"}, {&in[1], "in1"}}, sinkEnd,
            [&](AVFilterContext *sink) { av_opt_set(sink, "ch_layouts", "mono", AV_OPT_SEARCH_CHILDREN); }, ret);
    if (error == 0) {
        // Frame i of every input goes in before frame i+1, the same order the tests feed the
        // worker. KEEP_REF leaves the caller's frames intact, so they can be fed to the live
        // filter afterwards.
        for (size_t i = 0; i < frames[0].size(); ++i)
            for (size_t k = 0; k < frames.size(); ++k)
                if (av_buffersrc_add_frame_flags(in[k].ctx, frames[k][i], AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
                    error = -1;
        // A null frame marks end of stream, which makes the graph flush what its filters still
        // hold back.
        for (size_t k = 0; k < frames.size(); ++k)
            if (av_buffersrc_add_frame_flags(in[k].ctx, nullptr, 0) < 0)
                error = -1;
        AVFrame *f = av_frame_alloc();
        // Drains frames until the sink stops returning them after the flush. If any add above
        // failed, the drain is skipped and an empty vector comes back.
        while (error == 0 && av_buffersink_get_frame(sinkEnd.ctx, f) >= 0) {
            const int16_t *p = reinterpret_cast<const int16_t *>(f->data[0]);
            out.insert(out.end(), p, p + f->nb_samples);
            av_frame_unref(f);
        }
        av_frame_free(&f);
    }
    avfilter_graph_free(&graph);
    return out;
}

} // namespace

// Each slot is one QtTest case, and a _data slot supplies the rows for the slot of the same name.
class TstAmFilters : public QObject
{
    Q_OBJECT

private slots:
    void descriptions();
    void aresampleConverts_data();
    void aresampleConverts();
    void amixConverts_data();
    void amixConverts();
    void aresampleInitFailures_data();
    void aresampleInitFailures();
    void amixInitFailures_data();
    void amixInitFailures();
    void graphAllocationFails();
    void addFrameFailures();
    void lifecycle();
    void frameWhileWaitingIsDeliveredAtOnce();
    void outputMatchesDirectGraph_data();
    void outputMatchesDirectGraph();
};

// Pins the exact filter strings after a successful init. outputMatchesDirectGraph feeds these same
// strings to runDirect, so changing them changes both sides of that comparison.
void TstAmFilters::descriptions()
{
    filter_aresample r;
    QCOMPARE(r.init(makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), outputEnd(), 0), 0);
    QCOMPARE(QString::fromStdString(r.description()),
             QString("afftdn=nf=-25:nr=16:nt=w,volume=2.5,aresample=16000,aformat=sample_fmts=s16:channel_layouts=mono"));
    filter_amix m;
    QCOMPARE(m.init(makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), outputEnd()), 0);
    QCOMPARE(QString::fromStdString(m.description()),
             QString("[in0]volume=2.5,afftdn=nf=-25:nr=16:nt=w[in0proc];[in1]volume=2.5,afftdn=nf=-25:nr=16:nt=w[in1proc];"
                     "[in0proc][in1proc]amix=inputs=2:duration=longest:dropout_transition=0:normalize=0,volume=2.5,"
                     "alimiter=limit=0.95,aresample=16000,aformat=sample_fmts=s16:channel_layouts=mono:sample_rates=16000[out]"));
}

void TstAmFilters::aresampleConverts_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("fmt");
    QTest::addColumn<int>("channels");
    QTest::newRow("48k stereo float") << 48000 << int(AV_SAMPLE_FMT_FLT) << 2;
    QTest::newRow("44.1k mono s16") << 44100 << int(AV_SAMPLE_FMT_S16) << 1;
}

void TstAmFilters::aresampleConverts()
{
    QFETCH(int, rate);
    QFETCH(int, fmt);
    QFETCH(int, channels);
    Sink sink;
    filter_aresample r;
    QCOMPARE(r.init(makeEnd(rate, AVSampleFormat(fmt), channels), outputEnd(), 0), 0);
    r.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, [&](int, int) { ++sink.errors; });
    QCOMPARE(r.start(), 0);
    // Two seconds in 10 ms frames, then the end of the stream so every sample comes out.
    const int per = rate / 100;
    // 200 frames of 10 ms (480 samples at 48 kHz, 441 at 44.1 kHz) make 2 s, which is 32000
    // samples at 16 kHz.
    for (int k = 0; k < 200; ++k) {
        AVFrame *f = audiotest::makeTone(rate, channels, AVSampleFormat(fmt), per, int64_t(k) * per, 440.0, 0.2);
        QCOMPARE(r.add_frame(f), 0);
        av_frame_free(&f); // the graph keeps its own reference
    }
    QCOMPARE(r.add_frame(nullptr), 0);
    // Waits until all but 100 of the 32000 samples are out. The 50 ms pause then lets the worker
    // deliver the rest before stop.
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 31900, 5000);
    QTest::qWait(50);
    r.stop();
    QVERIFY(sink.formatOk);
    // aresample passes the index given to init to its data callback, here 0.
    QCOMPARE(sink.lastIndex, 0);
    QCOMPARE(sink.errors, 0);
    // 2 s at 16 kHz; the resampler may hold back a few samples of its filter.
    QVERIFY2(qAbs(int(sink.samples.size()) - 32000) <= 64, qPrintable(QString::number(sink.samples.size())));
    // Gain 2.5 on a 0.2 tone: clearly louder than the input (0.2 * 32767 / sqrt 2 = 4634 rms).
    QVERIFY(audiotest::rmsS16(sink.samples, 8000) > 6000);
}

void TstAmFilters::amixConverts_data()
{
    aresampleConverts_data();
}

void TstAmFilters::amixConverts()
{
    QFETCH(int, rate);
    QFETCH(int, fmt);
    QFETCH(int, channels);
    Sink sink;
    filter_amix m;
    const FILTER_CTX in = makeEnd(rate, AVSampleFormat(fmt), channels);
    QCOMPARE(m.init(in, in, outputEnd()), 0);
    m.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, [&](int, int) { ++sink.errors; });
    QCOMPARE(m.start(), 0);
    const int per = rate / 100;
    for (int k = 0; k < 200; ++k) {
        AVFrame *a = audiotest::makeTone(rate, channels, AVSampleFormat(fmt), per, int64_t(k) * per, 440.0, 0.1);
        // The second input is a tone with frequency and amplitude 0, in the same format as the
        // first. The mix therefore carries only the 0.1 tone, half the amplitude used in the
        // aresample test.
        AVFrame *b = audiotest::makeTone(rate, channels, AVSampleFormat(fmt), per, int64_t(k) * per, 0.0, 0.0);
        QCOMPARE(m.add_frame(a, 0), 0);
        QCOMPARE(m.add_frame(b, 1), 0);
        av_frame_free(&a);
        av_frame_free(&b);
    }
    // Both inputs must be ended; duration=longest in the description keeps amix going until the
    // later one stops.
    QCOMPARE(m.add_frame(nullptr, 0), 0);
    QCOMPARE(m.add_frame(nullptr, 1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 31900, 5000);
    QTest::qWait(50);
    m.stop();
    QVERIFY(sink.formatOk);
    // The mixer's data callback receives -1, not an input number.
    QCOMPARE(sink.lastIndex, -1);
    QCOMPARE(sink.errors, 0);
    QVERIFY2(qAbs(int(sink.samples.size()) - 32000) <= 64, qPrintable(QString::number(sink.samples.size())));
    // The limiter keeps the amplified mix under 0.95 of full scale.
    int peak = 0;
    // Skips the first 8000 samples, 0.5 s at 16 kHz.
    for (size_t i = 8000; i < sink.samples.size(); ++i)
        peak = qMax(peak, qAbs(int(sink.samples[i])));
    // 0.95 * 32768 = 31129.6, truncated to 31129, plus 200 of slack.
    QVERIFY2(peak <= int(0.95 * 32768) + 200, qPrintable(QString::number(peak)));
    // Unamplified, a 0.1 tone would give about 0.1 * 32767 / sqrt 2 = 2317 rms, below this bound.
    // The two volume=2.5 stages lift it above 3000.
    QVERIFY(audiotest::rmsS16(sink.samples, 8000) > 3000);
}

void TstAmFilters::aresampleInitFailures_data()
{
    // Each row breaks one end so that init fails at the stage named by the row title, with the
    // code in the last column.
    QTest::addColumn<int>("inFmt");
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outFmt");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("outChannels");
    QTest::addColumn<int>("code");
    QTest::newRow("source refuses format") << int(AV_SAMPLE_FMT_NONE) << 48000 << int(AV_SAMPLE_FMT_S16) << 16000 << 1 << 49;
    QTest::newRow("description cannot be parsed") << int(AV_SAMPLE_FMT_FLT) << 48000 << int(AV_SAMPLE_FMT_NONE) << 16000 << 1 << 50;
    QTest::newRow("output rate zero") << int(AV_SAMPLE_FMT_FLT) << 48000 << int(AV_SAMPLE_FMT_S16) << 0 << 1 << 51;
    QTest::newRow("output layout cannot be negotiated") << int(AV_SAMPLE_FMT_FLT) << 48000 << int(AV_SAMPLE_FMT_S16) << 16000 << 9 << 51;
}

void TstAmFilters::aresampleInitFailures()
{
    QFETCH(int, inFmt);
    QFETCH(int, inRate);
    QFETCH(int, outFmt);
    QFETCH(int, outRate);
    QFETCH(int, outChannels);
    QFETCH(int, code);
    filter_aresample r;
    FILTER_CTX out = makeEnd(outRate, AVSampleFormat(outFmt), outChannels);
    // The input is stereo in every row; only its format and rate vary.
    QCOMPARE(r.init(makeEnd(inRate, AVSampleFormat(inFmt), 2), out, 0), code);
    // 4 is "need init first" in error_text: a failed init leaves nothing for start to run.
    QCOMPARE(r.start(), 4); // nothing to run
    // A failed init leaves the object ready for another one.
    QCOMPARE(r.init(makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), outputEnd(), 0), 0);
    // The retried init builds a working graph on the same object.
    QCOMPARE(r.start(), 0);
}

void TstAmFilters::amixInitFailures_data()
{
    QTest::addColumn<int>("in1Fmt");
    QTest::addColumn<int>("outFmt");
    QTest::addColumn<int>("outChannels");
    QTest::addColumn<int>("code");
    QTest::newRow("second source refuses format") << int(AV_SAMPLE_FMT_NONE) << int(AV_SAMPLE_FMT_S16) << 1 << 49;
    QTest::newRow("description cannot be parsed") << int(AV_SAMPLE_FMT_FLT) << int(AV_SAMPLE_FMT_NONE) << 1 << 50;
    QTest::newRow("output layout cannot be negotiated") << int(AV_SAMPLE_FMT_FLT) << int(AV_SAMPLE_FMT_S16) << 9 << 51;
}

void TstAmFilters::amixInitFailures()
{
    QFETCH(int, in1Fmt);
    QFETCH(int, outFmt);
    QFETCH(int, outChannels);
    QFETCH(int, code);
    filter_amix m;
    FILTER_CTX out = makeEnd(16000, AVSampleFormat(outFmt), outChannels);
    QCOMPARE(m.init(makeEnd(48000, AV_SAMPLE_FMT_FLT, 2), makeEnd(48000, AVSampleFormat(in1Fmt), 2), out), code);
    // As with aresample, a failed init leaves start returning 4.
    QCOMPARE(m.start(), 4);
    const FILTER_CTX in = makeEnd(48000, AV_SAMPLE_FMT_FLT, 2);
    QCOMPARE(m.init(in, in, outputEnd()), 0);
}

void TstAmFilters::graphAllocationFails()
{
    // Swaps in an allocator that returns null, so both inits fail at graph allocation with 48
    // ("avfilter alloc avfilter failed"). The previous allocator is kept for restoring.
    const auto old = filter_detail::set_graph_allocator([]() -> AVFilterGraph * { return nullptr; });
    const FILTER_CTX in = makeEnd(48000, AV_SAMPLE_FMT_FLT, 2);
    filter_aresample r;
    filter_amix m;
    QCOMPARE(r.init(in, outputEnd(), 0), 48);
    QCOMPARE(m.init(in, in, outputEnd()), 48);
    // Restored before the later inits, which otherwise would fail with 48 again.
    filter_detail::set_graph_allocator(old);
    QCOMPARE(r.start(), 4);
    QCOMPARE(r.init(in, outputEnd(), 0), 0);
    QCOMPARE(m.init(in, in, outputEnd()), 0);
}

void TstAmFilters::addFrameFailures()
{
    filter_amix m;
    const FILTER_CTX in = makeEnd(48000, AV_SAMPLE_FMT_FLT, 2);
    QCOMPARE(m.init(in, in, outputEnd()), 0);
    AVFrame *f = audiotest::makeTone(48000, 2, AV_SAMPLE_FMT_FLT, 480, 0);
    // Before start the frame is dropped without a word.
    QCOMPARE(m.add_frame(f, 2), 0);
    // Before this start, the out-of-range index on input 2 was accepted as 0 and had no effect.
    QCOMPARE(m.start(), 0);
    // Once the filter is running, an index outside 0..1 is refused with 52, negative or too large.
    QCOMPARE(m.add_frame(f, 2), 52);
    QCOMPARE(m.add_frame(f, -1), 52);
    // The caller keeps ownership, so the same frame can be added repeatedly and is freed at the
    // end.
    QCOMPARE(m.add_frame(f, 0), 0);
    // After the end of its stream an input refuses more frames.
    QCOMPARE(m.add_frame(nullptr, 1), 0);
    // 53 is "avfilter add frame failed". Input 1 refuses the frame after its end of stream, while
    // input 0 stays open.
    QCOMPARE(m.add_frame(f, 1), 53);
    m.stop();

    filter_aresample r;
    QCOMPARE(r.init(in, outputEnd(), 0), 0);
    QCOMPARE(r.start(), 0);
    // A frame matching the source's 48 kHz stereo float format goes through.
    QCOMPARE(r.add_frame(f), 0);
    // A frame whose format differs from the source's is refused.
    AVFrame *mono = audiotest::makeTone(44100, 1, AV_SAMPLE_FMT_S16, 441, 0);
    QCOMPARE(r.add_frame(mono), 53);
    av_frame_free(&mono);
    av_frame_free(&f);
}

void TstAmFilters::lifecycle()
{
    Sink sink;
    filter_aresample r;
    // Before init, start gives 4 and stop returns 0.
    QCOMPARE(r.start(), 4);
    QCOMPARE(r.stop(), 0);
    const FILTER_CTX in = makeEnd(48000, AV_SAMPLE_FMT_FLT, 2);
    // Index 7 is what the data callback later receives as its second argument.
    QCOMPARE(r.init(in, outputEnd(), 7), 0);
    const std::string first = r.description();
    // A second init changes nothing, even with other ends.
    QCOMPARE(r.init(makeEnd(44100, AV_SAMPLE_FMT_S16, 1), makeEnd(8000, AV_SAMPLE_FMT_S16, 1), 3), 0);
    QCOMPARE(r.description(), first);

    // nullptr is accepted as the error callback.
    r.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, nullptr);
    QCOMPARE(r.start(), 0);
    // A second start on a running filter still returns 0.
    QCOMPARE(r.start(), 0);
    int64_t pos = 0;
    // pos carries across calls, so timestamps keep rising through the stop/start cycle.
    auto feed = [&](int n) {
        for (int k = 0; k < n; ++k, pos += 480) {
            AVFrame *f = audiotest::makeTone(48000, 2, AV_SAMPLE_FMT_FLT, 480, pos);
            r.add_frame(f);
            av_frame_free(&f);
        }
    };
    feed(100);
    // 100 frames of 10 ms give about 16000 output samples. 8000 is reached without sending end of
    // stream.
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 8000, 3000);
    QCOMPARE(sink.lastIndex, 7);
    QCOMPARE(r.stop(), 0);
    const size_t afterStop = sink.count();
    feed(20); // dropped while stopped
    // Gives a worker that were still running time to deliver, so any growth in the count would
    // show up.
    QTest::qWait(50);
    QCOMPARE(sink.count(), afterStop);
    // Filtering resumes on the same graph.
    QCOMPARE(r.start(), 0);
    feed(100);
    // Same graph, same sink; samples are appended after those from before the stop.
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() > afterStop + 8000, 3000);
}

void TstAmFilters::frameWhileWaitingIsDeliveredAtOnce()
{
    Sink sink;
    filter_aresample r;
    // The input is already in the output format, 16 kHz mono s16.
    const FILTER_CTX in = makeEnd(16000, AV_SAMPLE_FMT_S16, 1);
    QCOMPARE(r.init(in, outputEnd(), 0), 0);
    r.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, nullptr);
    QCOMPARE(r.start(), 0);
    QTest::qWait(20); // the worker is waiting now
    QElapsedTimer t;
    t.start();
    int64_t pos = 0;
    // Sends a 100 ms frame (1600 samples) about every 5 ms until the first output arrives, for at
    // most 2 s.
    while (sink.count() == 0 && t.elapsed() < 2000) {
        AVFrame *f = audiotest::makeTone(16000, 1, AV_SAMPLE_FMT_S16, 1600, pos);
        pos += 1600;
        r.add_frame(f);
        av_frame_free(&f);
        QTest::qWait(5);
    }
    QVERIFY(sink.count() > 0);
    // Far sooner than the worker's 300 ms re-check (the denoiser holds back a few blocks first).
    QVERIFY2(t.elapsed() < 250, qPrintable(QString::number(t.elapsed())));
}

void TstAmFilters::outputMatchesDirectGraph_data()
{
    QTest::addColumn<bool>("mix");
    QTest::addColumn<int>("pauseEvery"); // frames between short pauses of the feeder (0: none)
    QTest::newRow("aresample, flat out") << false << 0;
    // With pauseEvery 7, the feeder sleeps 1 ms after frames 0, 7, 14 and so on, so the worker may
    // drain its queue and wait between bursts.
    QTest::newRow("aresample, worker idle now and then") << false << 7;
    QTest::newRow("amix, flat out") << true << 0;
    QTest::newRow("amix, worker idle now and then") << true << 7;
}

// However the frames meet the worker (all at once, or one by one with the worker waiting), the samples
// delivered are exactly those of the same graph run directly.
void TstAmFilters::outputMatchesDirectGraph()
{
    QFETCH(bool, mix);
    QFETCH(int, pauseEvery);
    const int count = 300; // 3 s
    // One frame list per input. Both inputs draw from the same seed sequence, so input 1's noise
    // differs from input 0's.
    std::vector<std::vector<AVFrame *>> frames(mix ? 2 : 1);
    uint32_t seed = 7;
    for (int i = 0; i < count; ++i)
        for (size_t k = 0; k < frames.size(); ++k) {
            // Input 0 at gain 1.0, input 1 at 0.6.
            frames[k].push_back(speechLike(int64_t(i) * 480, seed, k == 0 ? 1.0f : 0.6f));
            QVERIFY(frames[k].back());
        }
    // Frees every frame when the test returns, including early returns from failed checks after
    // this point.
    auto release = qScopeGuard([&] {
        for (auto &input : frames)
            for (AVFrame *&f : input)
                av_frame_free(&f);
    });

    Sink sink;
    std::string description;
    // Hides the difference between add_frame(f) and add_frame(f, k), so one feed loop serves both
    // filters.
    std::function<int(AVFrame *, int)> add;
    // Both wrappers are constructed, but only the one the row selects is initialised and started.
    filter_aresample r;
    filter_amix m;
    const FILTER_CTX in = makeEnd(48000, AV_SAMPLE_FMT_FLT, 2);
    if (mix) {
        QCOMPARE(m.init(in, in, outputEnd()), 0);
        m.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, [&](int, int) { ++sink.errors; });
        QCOMPARE(m.start(), 0);
        description = m.description();
        add = [&](AVFrame *f, int k) { return m.add_frame(f, k); };
    } else {
        QCOMPARE(r.init(in, outputEnd(), 0), 0);
        r.set_callbacks([&](AVFrame *f, int i) { sink.take(f, i); }, [&](int, int) { ++sink.errors; });
        QCOMPARE(r.start(), 0);
        description = r.description();
        add = [&](AVFrame *f, int) { return r.add_frame(f); };
    }

    // Built from the live filter's own description, so both runs use the same graph. KEEP_REF
    // inside runDirect leaves the frames usable for the live feed below.
    const std::vector<int16_t> expected = runDirect(description, frames);
    // 3 s at 16 kHz is 48000 samples; the bound allows for samples held back.
    QVERIFY(expected.size() > 47000);
    // The direct output must carry signal, so the exact match below cannot pass on silence.
    QVERIFY(audiotest::rmsS16(expected, 8000) > 1000);

    for (int i = 0; i < count; ++i) {
        for (size_t k = 0; k < frames.size(); ++k)
            QCOMPARE(add(frames[k][i], int(k)), 0);
        if (pauseEvery && i % pauseEvery == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (size_t k = 0; k < frames.size(); ++k)
        QCOMPARE(add(nullptr, int(k)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= expected.size(), 5000);
    // Gives a late extra frame time to arrive, so output beyond the expected count is caught.
    QTest::qWait(20);
    if (mix)
        m.stop();
    else
        r.stop();
    QCOMPARE(sink.errors, 0);
    // Size first, then content: the worker's delivery must be bit-exact with the direct run.
    QCOMPARE(sink.samples.size(), expected.size());
    QVERIFY(sink.samples == expected);
}

QTEST_GUILESS_MAIN(TstAmFilters)
#include "tst_amfilters.moc"
