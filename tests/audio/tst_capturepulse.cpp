// Both capture back ends on the private PulseAudio ("mic" fed by the sink "micfeed", "speakers"), with the
// double's upload endpoint.

#include "../common/environmentskip.h"
#include "config.h"
#include "media.h"
#include "mediaupload.h"
#include "mediawas.h"

#include "audiotestkit.h"
#include "clouddouble.h"
#include "uploadservice.h"

#include "error_code.h"
#include "record_audio.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <thread>

namespace {

// Counts FakeRecorder objects in existence: the constructor adds one and the destructor takes one
// away. A zero after a failed start shows the back end deleted every recorder it made.
std::atomic<int> g_fakeAlive{0};
// Counts fakes between a successful start and their stop. It changes only on a real state change,
// so repeated start or stop calls count once.
std::atomic<int> g_fakeRunning{0};
// The microphone recorder the fake factory made last (tests fire its error callback).
std::atomic<am::record_audio *> g_fakeMic{nullptr};

// A recorder that fails on cue and produces nothing: shows what start leaves behind.
class FakeRecorder : public am::record_audio
{
public:
    // The two result codes are returned by init and start when nonzero, so each row picks which
    // step fails and with which code. The rate becomes the recorder's sample rate on a good init.
    FakeRecorder(int initResult, int startResult, int sampleRate)
        : m_initResult(initResult)
        , m_startResult(startResult)
        , m_rate(sampleRate)
    {
        ++g_fakeAlive;
    }
    ~FakeRecorder() override
    {
        // stop comes first, so a recorder deleted while still running also lowers g_fakeRunning.
        stop();
        --g_fakeAlive;
    }
    int init(const std::string &, const std::string &, bool isInput) override
    {
        // A failing init returns before any base field is set, leaving the recorder uninited; row
        // "speaker init fails" expects this 9 back from start unchanged.
        if (m_initResult)
            return m_initResult;
        _is_input = isInput;
        // A rate of 0 passes through here untouched; the "filter init fails" row relies on that to
        // get a filter error rather than a recorder one.
        _sample_rate = m_rate;
        _inited = true;
        return 0;
    }
    float get_peak_value() override { return 0.25f; }
    int start() override
    {
        if (m_startResult)
            return m_startResult;
        // exchange returns the previous flag, so only a false-to-true change raises the count.
        if (!_running.exchange(true))
            ++g_fakeRunning;
        return 0;
    }
    int stop() override
    {
        if (_running.exchange(false))
            --g_fakeRunning;
        return 0;
    }
    // A fixed microsecond time base and a zero start time; the fake produces no data, so nothing
    // depends on real timestamps.
    AVRational get_time_base() override { return AVRational{1, 1000000}; }
    int64_t get_start_time() override { return 0; }
    int setVolume(float) override { return 0; }
    float getVolume() override { return 1.0f; }
    int setMute(bool mute) override
    {
        m_muted = mute;
        return 0;
    }
    bool getMute() override { return m_muted; }

private:
    int m_initResult;
    int m_startResult;
    int m_rate;
    bool m_muted = false;
};

// Nonzero init or start values are error codes for that recorder. A negative micInit means no
// microphone recorder is made at all.
struct FakePlan
{
    int micInit = 0, micStart = 0, spkInit = 0, spkStart = 0, rate = 48000;
};

// The call counter sits in a shared_ptr, so copies of the returned function share one count. For
// example, a Both start with the default plan gets a microphone on call 0 and a speaker on call 1,
// while a plan with micInit -1 gets a speaker on call 0.
MediaWas::RecorderFactory fakeFactory(const FakePlan &plan)
{
    auto calls = std::make_shared<int>(0);
    return [plan, calls](int, am::record_audio **out) {
        // The microphone is made first when both are wanted; a speaker-only start makes one.
        const bool first = (*calls)++ == 0;
        // Only the first call, and only when the plan wants a microphone, makes the microphone;
        // every other call makes a speaker recorder.
        const bool mic = first && plan.micInit >= 0;
        *out = mic ? new FakeRecorder(plan.micInit, plan.micStart, plan.rate)
                   : new FakeRecorder(plan.spkInit, plan.spkStart, plan.rate);
        // Kept so the unplug test can fire this recorder's error callback itself.
        if (mic)
            g_fakeMic = *out;
        // The factory itself never fails; failures come only from the recorders' init and start.
        return 0;
    };
}

// Joins the first argument of every media_data emission in emission order, giving all the PCM
// captured so far.
QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    for (const auto &args : spy)
        all += args.at(0).toByteArray();
    return all;
}

using audiotest::wavData;

} // namespace

// The fake-recorder test runs anywhere; each test that needs the private PulseAudio skips itself,
// so initTestCase has no skip.
class TestCapturePulse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<cd::CloudDouble> m_double;
    // Both this pointer and the token are set in initTestCase and used by every test that starts
    // MediaWas.
    cd::UploadService *m_upload = nullptr;
    QString m_token;

    bool havePulse() const { return testenv::privatePulseAnswers(); }

private slots:
    void initTestCase()
    {
        // Set before anything else, so data files the code writes through Qt's standard data
        // location end up in the temporary directory.
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_upload = m_double->module<cd::UploadService>();
        m_token = m_double->credentials().issue(cd::Credentials::AccessToken, "teacher");
        QFile f(m_dir.path() + "/config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The config points the websocket URL at the double, and the path override makes Config
        // read this file.
        f.write(QString("[api]\nwebsocketurl=%1\n").arg(m_double->wsBase()).toUtf8());
        f.close();
        Config::setPathOverride(m_dir.path() + "/config.ini");
    }

    void cleanupTestCase()
    {
        m_double.reset();
    }

    void failedStartLeavesNothingRunning_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("micInit");
        QTest::addColumn<int>("micStart");
        QTest::addColumn<int>("spkInit");
        QTest::addColumn<int>("spkStart");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("restart");
        // expected -1 means "any code in the filter error range", not a literal -1.
        QTest::addColumn<int>("expected");
        QTest::newRow("speaker init fails after the microphone's") << 100 << 0 << 0 << 9 << 0 << 48000 << false << 9;
        QTest::newRow("speaker start fails, microphone running") << 100 << 0 << 0 << 0 << 16 << 48000 << false << 16;
        QTest::newRow("microphone start fails, filter running") << 0 << 0 << 16 << 0 << 0 << 48000 << false << 16;
        QTest::newRow("filter init fails") << 0 << 0 << 0 << 0 << 0 << 0 << false << -1;
        // A source value with no meaning must give AE_UNSUPPORT and still leave nothing behind.
        QTest::newRow("unknown source") << 7 << 0 << 0 << 0 << 0 << 48000 << false << int(am::AE_UNSUPPORT);
        // The back end is first started with working fakes, then started again with a failing
        // speaker start; that failure must stop what was already running.
        QTest::newRow("restart fails") << 100 << 0 << 0 << 0 << 16 << 48000 << true << 16;
    }

    // After each failed start, the back end must not be started, no fake may be running or alive,
    // and the upload must be stopped. A following start with working fakes must then succeed.
    void failedStartLeavesNothingRunning()
    {
        QFETCH(int, source);
        QFETCH(int, micInit);
        QFETCH(int, micStart);
        QFETCH(int, spkInit);
        QFETCH(int, spkStart);
        QFETCH(int, rate);
        QFETCH(bool, restart);
        QFETCH(int, expected);
        {
            MediaWas w(false);
            w.setGroupId("fails");
            w.setToken(m_token);
            if (restart) {
                w.setRecorderFactory(fakeFactory(FakePlan{}));
                QCOMPARE(w.start(InputSoundSourceBoth, "", ""), 0);
                QVERIFY(w.isStarted());
                QVERIFY(w.mediaUpload()->isRunning());
                // With the default plan and Both, two fakes run: microphone and speaker.
                QCOMPARE(g_fakeRunning.load(), 2);
            }
            // A row with every default value and source 100 would test no failure, so it is
            // rejected outright.
            if (source == 100 && micInit == 0 && spkInit == 0 && spkStart == 0 && micStart == 0 && rate == 48000)
                QFAIL("row without a failure");
            FakePlan plan{micInit, micStart, spkInit, spkStart, rate};
            // For source 1 the factory's first call must give the speaker recorder, so the row's
            // speaker codes apply.
            if (source == 1)
                plan.micInit = -1;
            w.setRecorderFactory(fakeFactory(plan));
            const int ret = w.start(InputSoundSource(source), "", "");
            if (expected < 0)
                QVERIFY2(ret >= am::AE_FILTER_ALLOC_GRAPH_FAILED && ret <= am::AE_FILTER_CONFIG_FAILED,
                         qPrintable(QString::number(ret)));
            else
                QCOMPARE(ret, expected);
            QVERIFY(!w.isStarted());
            QCOMPARE(g_fakeRunning.load(), 0);
            // Checked while w still exists: the failed start itself deleted the recorders it made,
            // and nothing waits for the destructor.
            QCOMPARE(g_fakeAlive.load(), 0);
            QVERIFY(!w.mediaUpload()->isRunning());

            // The back end can start again once the cause is gone.
            w.setRecorderFactory(fakeFactory(FakePlan{}));
            QCOMPARE(w.start(InputSoundSourceBoth, "", ""), 0);
            QVERIFY(w.isStarted());
            QCOMPARE(w.stop(), 0);
            QCOMPARE(g_fakeRunning.load(), 0);
        }
        // Also zero once w is destroyed after its successful restart and stop.
        QCOMPARE(g_fakeAlive.load(), 0);
    }

    // One microphone capture feeds three sinks: the media_data signal, the double's upload
    // endpoint and the raw files joined into the WAV.
    void microphoneReachesEverySink()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, havePulse(), "needs the private PulseAudio of scripts/test");
        MediaWas w(false);
        w.setGroupId("gmic");
        w.setToken(m_token);
        w.setRawFileRollBytes(8000); // a quarter second: the recording crosses several raw files
        QSignalSpy data(&w, &MediaBase::media_data);
        QSignalSpy voice(&w, &MediaBase::audioInputStateChanged);
        QCOMPARE(w.start(InputSoundSourceMicrophone, "", ""), 0);
        QVERIFY(w.isStarted());
        audiotest::Player play("micfeed", audiotest::tone(440, 2.0, 16000, 1, 0.3), 16000, 1);
        // The first voice-state change must be "on", caused by the tone.
        QTRY_VERIFY_WITH_TIMEOUT(!voice.isEmpty(), 5000);
        QCOMPARE(voice.first().at(0).toBool(), true);
        // 32000 bytes is one second at the rate implied by the 8000-byte quarter second above.
        QTRY_VERIFY_WITH_TIMEOUT(joined(data).size() >= 32000, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_upload->frames("gmic").size() >= 10, 5000);
        QCOMPARE(w.stop(), 0);
        // stop delivers what the filter had handed over; nothing comes after it.
        const QByteArray captured = joined(data);
        // Any media_data still queued would be delivered by the events and the wait, so an
        // unchanged size proves nothing was sent after stop.
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QCOMPARE(joined(data).size(), captured.size());
        // About 32000 bytes or more, rolled every 8000, cannot fit in one raw file.
        QVERIFY(w.getRawFiles().size() >= 2);

        // Upload: in order, each frame well formed, times not going back, the PCM a prefix of what was captured.
        const auto frames = m_upload->frames("gmic");
        QByteArray uploaded;
        qint64 lastTime = 0;
        for (const auto &f : frames) {
            QVERIFY(f.wellFormed);
            QVERIFY(f.time >= lastTime);
            lastTime = f.time;
            uploaded += f.pcm;
        }
        QVERIFY(uploaded.size() > 0);
        // The upload may lag behind the capture but must never differ from it.
        QVERIFY(captured.startsWith(uploaded));

        // The tone is what was captured.
        QVERIFY(audiotest::tonePower(captured, 440) > 20 * audiotest::tonePower(captured, 1000));

        // The WAV holds exactly the captured PCM, across the raw-file rolls.
        QVERIFY(w.FinishAndRawToWav(QString()));
        bool ok = false;
        const QByteArray wav = wavData(MediaBase::recordingsFolder() + "/gmic.wav", &ok);
        QVERIFY(ok);
        QCOMPARE(wav.size(), captured.size());
        QVERIFY(wav == captured);
    }

    // A microphone chosen by id and unplugged mid-class: the owner hears of it (once), whether the recorder
    // reports the loss itself or only the device watcher sees the device go. A recorder that loses its
    // device while the server still lists it is heard of the same way.
    void unpluggedMicrophoneIsReported_data()
    {
        // realRecorder false uses fakes, so no audio flows. unplug false fires the fake's own
        // error callback instead of removing the device.
        QTest::addColumn<bool>("realRecorder");
        QTest::addColumn<bool>("unplug");
        QTest::newRow("recorder reports the loss") << true << true;
        QTest::newRow("recorder that never reports") << false << true;
        QTest::newRow("recorder reports, device still listed") << false << false;
    }
    void unpluggedMicrophoneIsReported()
    {
        QFETCH(bool, realRecorder);
        QFETCH(bool, unplug);
        SKIP_UNLESS(testenv::Need::PulseAudio, havePulse(), "needs the private PulseAudio of scripts/test");
        // The process id keeps the source name from clashing with another run on the same server.
        const QString micName = QString("cp_lostmic_%1").arg(QCoreApplication::applicationPid());
        // Through the kit's pactl: a busy server may refuse a client for a moment, and loading a module on a
        // loaded machine can take seconds.
        bool loaded = false;
        // The remapped source carries whatever is played into micfeed. The returned module id is
        // what unload needs.
        const QString module = pulsetest::pactl({"load-module", "module-remap-source", "source_name=" + micName,
                                                 "master=micfeed.monitor",
                                                 "source_properties=device.description=LostMic"},
                                                &loaded);
        QVERIFY(loaded);
        auto unload = [&module] {
            // An empty id means nothing was loaded, so there is nothing to unload.
            if (!module.isEmpty())
                pulsetest::pactl({"unload-module", module});
        };
        MediaWas w(false);
        w.setGroupId("glost");
        w.setToken(m_token);
        if (!realRecorder)
            w.setRecorderFactory(fakeFactory(FakePlan{}));
        QSignalSpy data(&w, &MediaBase::media_data);
        QSignalSpy lost(&w, &MediaBase::s_captureDeviceLost);
        QCOMPARE(w.start(InputSoundSourceMicrophone, micName.toStdString(), ""), 0);
        if (realRecorder)
            QTRY_VERIFY_WITH_TIMEOUT(joined(data).size() >= 3200, 5000);
        QVERIFY(lost.isEmpty());
        if (unplug) {
            unload();
        } else {
            // From a thread of the recorder's own, as a real one reports.
            am::record_audio *fake = g_fakeMic.load();
            QVERIFY(fake && fake->_on_error);
            // join makes sure the callback has returned before the wait for the signal begins.
            std::thread([fake] { fake->_on_error(am::AE_CO_DEVICE_INVALIDATED, fake->_callback_index); }).join();
        }
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
        // The signal carries the source, the device id as given to start, and the error code. Even
        // in the row where the fake never reports, the code is AE_CO_DEVICE_INVALIDATED.
        QCOMPARE(lost.at(0).at(0).toInt(), int(InputSoundSourceMicrophone));
        QCOMPARE(lost.at(0).at(1).toString(), micName);
        QCOMPARE(lost.at(0).at(2).toInt(), int(am::AE_CO_DEVICE_INVALIDATED));
        QTest::qWait(200); // the recorder's own report and the watcher's make one signal
        QCOMPARE(lost.count(), 1);
        QCOMPARE(w.stop(), 0);
        if (!unplug)
            unload();
    }

    // 700 Hz is played by neither source, so it is the baseline both tones must exceed twentyfold.
    void mixedCaptureCarriesBothSources()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, havePulse(), "needs the private PulseAudio of scripts/test");
        MediaWas w(false);
        w.setGroupId("gmix");
        w.setToken(m_token);
        QSignalSpy data(&w, &MediaBase::media_data);
        // An output id that is not listed falls back to the default sink's monitor.
        QCOMPARE(w.start(InputSoundSourceBoth, "", "no-such-sink"), 0);
        // The microphone feed is 16 kHz mono and the speakers 48 kHz stereo, so the mixed output
        // must join different formats.
        audiotest::Player mic("micfeed", audiotest::tone(440, 2.0, 16000, 1, 0.2), 16000, 1);
        audiotest::Player spk("speakers", audiotest::tone(1000, 2.0, 48000, 2, 0.2), 48000, 2);
        QTRY_VERIFY_WITH_TIMEOUT(joined(data).size() >= 40000, 6000);
        w.stop();
        const QByteArray captured = joined(data);
        const double p440 = audiotest::tonePower(captured, 440);
        const double p1000 = audiotest::tonePower(captured, 1000);
        const double p700 = audiotest::tonePower(captured, 700);
        QVERIFY2(p440 > 20 * p700 && p1000 > 20 * p700,
                 qPrintable(QString("440:%1 1000:%2 700:%3").arg(p440).arg(p1000).arg(p700)));
    }

    void qtBackEndRecordsTheDefaultInput()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, havePulse(), "needs the private PulseAudio of scripts/test");
        // The Qt back end takes no token and no recorder factory; it records the default input.
        Media m(false);
        m.setGroupId("gqt");
        m.setRawFileRollBytes(16000);
        QSignalSpy data(&m, &MediaBase::media_data);
        QSignalSpy voice(&m, &MediaBase::audioInputStateChanged);
        // Source and device ids are ignored: the default input ("mic") is recorded.
        QCOMPARE(m.start(InputSoundSourceSpeaker, "whatever", "whatever"), 0);
        audiotest::Player play("micfeed", audiotest::tone(440, 1.5, 16000, 1, 0.3), 16000, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!voice.isEmpty(), 5000);
        QCOMPARE(voice.first().at(0).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(joined(data).size() >= 24000, 5000);
        QCOMPARE(m.stop(), 0);
        const QByteArray captured = joined(data);
        QVERIFY(audiotest::tonePower(captured, 440) > 20 * audiotest::tonePower(captured, 1000));
        // At least one raw file exists, then it is joined into the WAV, which must equal the
        // signal data byte for byte.
        QVERIFY(m.getRawFiles().size() >= 1);
        QVERIFY(m.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavData(MediaBase::recordingsFolder() + "/gqt.wav", &ok) == captured);
        QVERIFY(ok);
    }

    void restartAndMute()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, havePulse(), "needs the private PulseAudio of scripts/test");
        MediaWas w(false);
        w.setGroupId("grestart");
        w.setToken(m_token);
        QSignalSpy data(&w, &MediaBase::media_data);
        QCOMPARE(w.start(InputSoundSourceMicrophone, "", ""), 0);
        QTRY_VERIFY_WITH_TIMEOUT(data.count() > 2, 5000);
        // Kept to show that a restart reuses the running upload rather than opening a new one, as
        // the second expected warning says.
        const QUrl firstUrl = w.mediaUpload()->url();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("MediaWas already started, restart, inputSoundSource:1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("media upload start failed, already running"));
        // The restart to the speaker source must succeed despite both warnings.
        QCOMPARE(w.start(InputSoundSourceSpeaker, "", ""), 0);
        QCOMPARE(w.mediaUpload()->url(), firstUrl);
        audiotest::Player spk("speakers", audiotest::tone(1000, 1.5, 48000, 2, 0.3), 48000, 2);
        // Cleared after the player starts, so the check below sees only data captured from the
        // speaker source.
        data.clear();
        QTRY_VERIFY_WITH_TIMEOUT(joined(data).size() >= 16000, 5000);
        // Now the computer sound alone: its tone, not the microphone's silence.
        QVERIFY(audiotest::tonePower(joined(data), 1000) > 20 * audiotest::tonePower(joined(data), 440));

        // Muted: nothing leaves the back end, nothing is recorded (what was, pending or written to its raw
        // file by the clock meanwhile, stays as it was).
        auto recorded = [&w] {
            // Counts recorded bytes as the pending PCM plus the size on disk of every raw file, so
            // muting must freeze both.
            qint64 bytes = w.pendingPcmBytes();
            for (const QString &raw : w.getRawFiles())
                bytes += QFileInfo(raw).size();
            return bytes;
        };
        w.setMute(true);
        // Lets any media_data queued before the mute arrive before the baseline is taken.
        QCoreApplication::processEvents();
        const qint64 before = recorded();
        data.clear();
        QTest::qWait(300);
        QCOMPARE(data.count(), 0);
        QCOMPARE(recorded(), before);
        w.setMute(false);
        // Unmuting must bring data back without a restart.
        QTRY_VERIFY_WITH_TIMEOUT(data.count() > 0, 3000);
        QCOMPARE(w.stop(), 0);
        QCoreApplication::processEvents();
        data.clear();
        // After stop and a short wait, no late emission may arrive.
        QTest::qWait(150);
        QCOMPARE(data.count(), 0);
    }
};

// Runs the tests with a QCoreApplication, whose event loop carries the queued signals and spies.
QTEST_GUILESS_MAIN(TestCapturePulse)
#include "tst_capturepulse.moc"
