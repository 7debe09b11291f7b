/*
 * Tests the capture layer around the filters without a sound server. It covers the recorder
 * factory and its override hook, a fake recorder feeding filter_aresample, and device queries and
 * microphone permission with PULSE_SERVER aimed at a socket that does not exist. It also covers
 * text conversions, the error_text table, and the am_log front end: function-name shortening, the
 * mapping of levels to Qt message types, and the message length cap. Logged lines are captured by
 * a LogCatcher in an inner scope and copied out before that scope ends.
 */
#include "../common/logcatcher.h"
#include "am_log.h"
#include "error_code.h"
#include "device_audios.h"
#include "record_audio.h"
#include "record_audio_fake.h"
#include "filter_aresample.h"

#include <atomic>

#include <QtTest>

using namespace am;


class TstAmLayer : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data();
    void errorTexts();
    void factory_data();
    void factory();
    void shortNames_data();
    void shortNames();
    void logLevels_data();
    void logLevels();
    void longMessageIsCut();
    void recorderDefaults();
    void directoryWithoutServer();
    void textConversions();
    void noMicrophoneWithoutServer();
    void fakeThroughFactoryFeedsFilter();
    void fakeReportsError();
};

void TstAmLayer::fakeThroughFactoryFeedsFilter()
{
    // What a capture back end does with a recorder, without a sound server.
    auto old = set_record_audio_factory([](int type) -> record_audio * {
        // real_time off, so the fake produces its 100 frames as fast as it can instead of pacing
        // them.
        record_audio_fake::config cfg;
        cfg.real_time = false;
        cfg.frame_limit = 100; // one second
        // Only type 2 yields a fake; any other type gets null from this factory.
        return type == 2 ? new record_audio_fake(cfg) : nullptr;
    });
    record_audio *r = nullptr;
    QCOMPARE(record_audio_new(2, &r), 0);
    // The previous factory is restored right after the one call that needs the override.
    set_record_audio_factory(old);
    QVERIFY(dynamic_cast<record_audio_fake *>(r));
    QCOMPARE(r->init("fake", "Default", true), 0);

    // The filter's input end is copied from the recorder's fields after its init, so the graph
    // expects whatever format the fake reports.
    FILTER_CTX in;
    in.time_base = r->get_time_base();
    in.sample_rate = r->_sample_rate;
    in.sample_fmt = r->_sample_fmt;
    in.nb_channel = r->_channel_num;
    in.channel_layout = r->_channel_layout;
    FILTER_CTX out;
    out.time_base = {1, 1000000};
    out.sample_rate = 16000;
    out.sample_fmt = AV_SAMPLE_FMT_S16;
    out.nb_channel = 1;
    out.channel_layout = default_channel_mask(1);
    filter_aresample f;
    QCOMPARE(f.init(in, out, 0), 0);
    std::atomic<int> samples{0};
    f.set_callbacks([&](AVFrame *frame, int) { samples += frame->nb_samples; }, nullptr);
    QCOMPARE(f.start(), 0);
    // The recorder's data callback pushes each captured frame straight into the filter.
    r->set_callbacks([&](AVFrame *frame, int) { f.add_frame(frame); }, nullptr, -1);
    QCOMPARE(r->start(), 0);
    // The recorder's frame limit is reached first; only then does the null frame end the filter's
    // stream so it flushes.
    QTRY_VERIFY_WITH_TIMEOUT(static_cast<record_audio_fake *>(r)->frames_delivered() == 100, 3000);
    f.add_frame(nullptr);
    // One second at 16 kHz is 16000 samples, with 100 allowed short.
    QTRY_VERIFY_WITH_TIMEOUT(samples >= 15900, 3000);
    // The recorder stops before the filter, so no more frames are pushed in while the filter
    // stops.
    r->stop();
    f.stop();
    delete r;
}

void TstAmLayer::fakeReportsError()
{
    record_audio_fake::config cfg;
    cfg.real_time = false;
    // After 3 frames the fake reports an error instead of delivering more.
    cfg.error_after_frames = 3;
    record_audio_fake r(cfg);
    std::atomic<int> frames{0}, error{0};
    r.set_callbacks([&](AVFrame *, int) { ++frames; }, [&](int e, int) { error = e; }, -1);
    // start before init gives 4, "need init first".
    QCOMPARE(r.start(), 4);
    QCOMPARE(r.init("fake", "x", false), 0);
    QCOMPARE(r.start(), 0);
    // 26 is "audio device removed" in error_text. Exactly the 3 frames configured came before it.
    QTRY_COMPARE_WITH_TIMEOUT(error.load(), 26, 2000);
    QCOMPARE(frames.load(), 3);
    QCOMPARE(r.stop(), 0);
}

void TstAmLayer::noMicrophoneWithoutServer()
{
    // Aims the PulseAudio client at a socket path under /nonexistent, so no server can be reached.
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    QStringList messages;
    bool granted = true;
    {
        LogCatcher log;
        granted = device_audios::get_microphone_permissions();
        messages = log.lines();
    }
    QVERIFY(!granted);
    // Either of two logged reasons counts as evidence of the refusal.
    QVERIFY2(messages.join('|').contains("Qt: No audio input device found")
                 || messages.join('|').contains("Qt: Microphone access denied, state:"),
             qPrintable(messages.join('|')));
}

void TstAmLayer::directoryWithoutServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    // Each list starts non-empty, to show that a failed query also clears it.
    std::list<DEVICE_AUDIOS> devices{DEVICE_AUDIOS()};
    QCOMPARE(device_audios::get_capture_devices(devices), 8);
    QVERIFY(devices.empty());
    devices.push_back(DEVICE_AUDIOS());
    QCOMPARE(device_audios::get_render_devices(devices), 8);
    QVERIFY(devices.empty());
    // Both strings start as "keep", to show that a failed default-capture query leaves them
    // untouched.
    std::string id = "keep", name = "keep";
    QCOMPARE(device_audios::get_default_capture(id, name), 8);
    QCOMPARE(QString::fromStdString(id), QString("keep"));
    QCOMPARE(QString::fromStdString(name), QString("keep"));
}

void TstAmLayer::textConversions()
{
    const std::string utf8 = "Micr\xc3\xb3" "fono \xe9\xba\xa6\xe5\x85\x8b\xe9\xa3\x8e";
    const std::wstring wide = am::wide_from_utf8(utf8);
    QCOMPARE(int(wide.size()), 13);
    // The round trip through wide characters must give back the same UTF-8 bytes.
    QCOMPARE(am::utf8_from_wide(wide), utf8);
    // Plain ASCII passes through unchanged, and an empty wide string gives an empty string.
    QCOMPARE(am::utf8_from_ansi("Default"), std::string("Default"));
    QCOMPARE(am::utf8_from_wide(std::wstring()), std::string());
}

void TstAmLayer::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "no error";
    QTest::newRow("2") << 2 << "not support for now";
    QTest::newRow("4") << 4 << "need init first";
    QTest::newRow("9") << 9 << "com get endpoint failed";
    QTest::newRow("25") << 25 << "com get padding size unexpected";
    QTest::newRow("26") << 26 << "audio device removed";
    QTest::newRow("44") << 44 << "ffmpeg find input format failed";
    QTest::newRow("48") << 48 << "avfilter alloc avfilter failed";
    QTest::newRow("53") << 53 << "avfilter add frame failed";
    QTest::newRow("58") << 58 << "gid geet dibbits failed";
    QTest::newRow("86") << 86 << "remux input or output file invalid";
    // 87, 114 and -1 all map to "unknown".
    QTest::newRow("87") << 87 << "unknown";
    QTest::newRow("114") << 114 << "unknown";
    QTest::newRow("-1") << -1 << "unknown";
}

void TstAmLayer::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString(error_text(code)), text);
}

void TstAmLayer::factory_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");
    // Types 1 and 4 give 2, "not support for now"; types 2 and 3 build a recorder.
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("4") << 4 << 2;
}

void TstAmLayer::factory()
{
    QFETCH(int, type);
    QFETCH(int, result);
    // No sound server is needed to build one.
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    // Never dereferenced. It only shows whether record_audio_new wrote to out: on failure, out
    // must still hold it.
    record_audio *sentinel = reinterpret_cast<record_audio *>(quintptr(0x1234));
    record_audio *out = sentinel;
    QCOMPARE(record_audio_new(type, &out), result);
    if (result == 0) {
        QVERIFY(out != sentinel && out != nullptr);
        QCOMPARE(out->start(), 4); // before init
        // Without a server the recorder cannot open anything.
        if (type == 2)
            QCOMPARE(out->init("x", "Default", true), 7);
        // stop returns 0 even though no init succeeded.
        QCOMPARE(out->stop(), 0);
        delete out;
    } else {
        QCOMPARE(out, sentinel);
    }
}

void TstAmLayer::shortNames_data()
{
    QTest::addColumn<QString>("pretty");
    QTest::addColumn<QString>("name");
    // Each row is a compiler-style pretty signature. The expected name drops the return type, the
    // virtual or static keyword, and the parameter list.
    QTest::newRow("method") << "virtual int am::record_audio_pulse::init(const string&, const string&, bool)"
                            << "am::record_audio_pulse::init";
    QTest::newRow("static") << "static int am::device_audios::get_devices(bool, std::__cxx11::list<am::DEVICE_AUDIOS>&)"
                            << "am::device_audios::get_devices";
    QTest::newRow("pointer return") << "AVFrame* am::x::f()" << "am::x::f";
    QTest::newRow("template return") << "std::vector<std::pair<int, int> > am::x::g(int)" << "am::x::g";
    QTest::newRow("constructor") << "am::record_audio_pulse::record_audio_pulse()" << "am::record_audio_pulse::record_audio_pulse";
}

void TstAmLayer::shortNames()
{
    QFETCH(QString, pretty);
    QFETCH(QString, name);
    // The short name is written into this caller-owned 256-byte buffer and read back as a C
    // string.
    char buf[256];
    const QByteArray p = pretty.toUtf8();
    QCOMPARE(QString(am_log_short_name(p.constData(), buf, sizeof(buf))), name);
}

void TstAmLayer::logLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("qtType");
    QTest::newRow("debug") << int(LOG_DEBUG) << int(QtDebugMsg);
    QTest::newRow("info") << int(LOG_INFO) << int(QtInfoMsg);
    QTest::newRow("warn") << int(LOG_WARN) << int(QtWarningMsg);
    QTest::newRow("error") << int(LOG_ERROR) << int(QtCriticalMsg);
    // LOG_FATAL maps to an info message, not a critical one.
    QTest::newRow("fatal is info") << int(LOG_FATAL) << int(QtInfoMsg);
}

void TstAmLayer::logLevels()
{
    QFETCH(int, level);
    QFETCH(int, qtType);
    QStringList messages;
    QStringList ofType;
    {
        LogCatcher log;
        // A null %p and a %d check that printf-style arguments reach the Qt message.
        am_log(level, "obj=%p, value %d", (void *)nullptr, 42);
        messages = log.lines();
        ofType = log.linesOf(QtMsgType(qtType));
    }
    QCOMPARE(messages.size(), 1);
    // The single captured line must also be the only line of the expected Qt type.
    QCOMPARE(ofType, messages);
    QVERIFY2(messages.first().contains("value 42"), qPrintable(messages.first()));
}

void TstAmLayer::longMessageIsCut()
{
    // 5000 characters, well past the 4095 that survive the cut.
    const std::string longText(5000, 'x');
    QStringList messages;
    {
        LogCatcher log;
        AM_LOG_INFO("%s", longText.c_str());
        messages = log.lines();
    }
    QCOMPARE(messages.size(), 1);
    // Qt quotes a streamed QString; the text inside is 4095 bytes.
    QString m = messages.first();
    m.remove('"');
    QCOMPARE(m.size(), 4095);
}

void TstAmLayer::recorderDefaults()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnolt-test");
    record_audio *r = nullptr;
    QCOMPARE(record_audio_new(2, &r), 0);
    QCOMPARE(r->_sample_rate, 48000);
    // 48000 samples per second × 32 bits × 2 channels = 3072000.
    QCOMPARE(r->_bit_rate, 3072000);
    QCOMPARE(r->_channel_num, 2);
    // 0x3 is FFmpeg's front-left plus front-right mask, the stereo layout.
    QCOMPARE(r->_channel_layout, quint64(0x3));
    QCOMPARE(r->_bit_per_sample, 32);
    QCOMPARE(r->_sample_fmt, int(AV_SAMPLE_FMT_FLT));
    QCOMPARE(r->get_time_base().den, 1000000);
    QCOMPARE(r->get_peak_value(), -1.0f); // nothing opened
    delete r;
}

QTEST_GUILESS_MAIN(TstAmLayer)
#include "tst_amlayer.moc"
