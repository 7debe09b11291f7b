// The speech session and the recognition road with the real parts, in stream mode: SpeechTrans on a thread
// pool against the cloud double's speech service, MediaWas on the private PulseAudio, the requests through
// the service client to the double's meeting API. espeak-ng speech played into the virtual microphone (and
// later into the speakers) is recognised, stored and posted to the class in order; a cancellation restarts
// the session a second later with the offsets moved on; pause and resume and a change to computer sound
// keep it going.

#include "../audio/pulsetestkit.h"
#include "../common/environmentskip.h"
#include "sessiontestkit.h"

#include "clouddouble.h"
#include "device_audios.h"
#include "meetingapi.h"
#include "grouppostlane.h"
#include "speechservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace sessiontest;

namespace {

const QString kGroup = "g-road";

// espeak-ng speech as a WAV file; empty when it could not be made.
QString speak(const QString &dir, const QString &name, const QString &text)
{
    const QString path = dir + "/" + name + ".wav";
    if (QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "140", "-w", path, text}) != 0)
        return QString();
    return path;
}

// The host with its reports and replies going to the service for real.
class ServiceHost : public FakeHost
{
    Q_OBJECT
public:
    using FakeHost::FakeHost;
    MeetingRequests *requests = nullptr;
    int audienceReplies = 0;

    void updateMeetingAudioTypeAndChannel(const QString &type, const QString &channel) override
    {
        FakeHost::updateMeetingAudioTypeAndChannel(type, channel);
        requests->groupUpdateMeetingInfo(requestContext(), QString(), type, channel);
    }

public slots:
    void slot_group_findStudentTranLang_finish(QByteArray data, quint64 offset, quint64 duration, bool isRecognized,
                                               QString url)
    {
        ++audienceReplies;
        road->findStudentTranLangFinish(data, offset, duration, isRecognized, url);
    }
    void slot_groupUpdateMeetingInfo_finish(QByteArray) {}
};

} // namespace

class TstSpeechSessionDouble : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<cd::CloudDouble> m_double;

    // The class's posts at the double, oldest first.
    std::vector<QJsonObject> posts() const
    {
        const auto state = m_double->module<cd::MeetingApi>()->classState(kGroup);
        return state ? state->messages : std::vector<QJsonObject>();
    }
    static quint64 offsetOf(const QJsonObject &post) { return static_cast<quint64>(post.value("offset").toDouble()); }
    quint64 lastPostedOffset() const
    {
        quint64 last = 0;
        for (const QJsonObject &p : posts())
            last = qMax(last, offsetOf(p));
        return last;
    }
    int finalsPosted() const
    {
        int n = 0;
        for (const QJsonObject &p : posts())
            n += p.value("type").toInt() == 2 ? 1 : 0;
        return n;
    }
    // The speech plays once paplay has its stream: a busy server may refuse it for a moment.
    std::vector<std::unique_ptr<QProcess>> m_players;
    bool play(const QString &sink, const QString &wav)
    {
        m_players.push_back(std::make_unique<QProcess>());
        return pulsetest::startPlayer(*m_players.back(), "paplay", {"-d", sink, wav});
    }

    // Every recognition seen so far has been posted.
    void waitUntilPostsSettle(const SpeechRunState &state)
    {
        QTRY_VERIFY_WITH_TIMEOUT(GroupPostLane::pendingCount() == 0 && state.m_offsetCurrent == lastPostedOffset(),
                                 15000);
    }

    // Each utterance is posted as partials with growing durations and then its final, all with the class's
    // id, the utterances one after another; each posted final is in the store.
    void checkPostsInOrder(const SentenceStore &store)
    {
        quint64 offset = 0;
        bool finalSeen = true;
        double duration = 0;
        int finals = 0;
        for (const QJsonObject &p : posts()) {
            QCOMPARE(p.value("group_id").toString(), kGroup);
            QCOMPARE(p.value("user_id").toString(), QString("u1001"));
            QVERIFY(!p.value("src_content").toString().isEmpty());
            if (offsetOf(p) != offset) {
                QVERIFY2(finalSeen, "an utterance ended without its final");
                QVERIFY(offsetOf(p) > offset);
                offset = offsetOf(p);
                finalSeen = false;
                duration = 0;
            }
            QVERIFY2(!finalSeen, "a post after its utterance's final");
            if (p.value("type").toInt() == 2) {
                finalSeen = true;
                ++finals;
                const auto *stored =
                    store.findByOffsetAndDuration(offset, static_cast<quint64>(p.value("duration").toDouble()));
                QVERIFY(stored && stored->isRecognized);
                QCOMPARE(stored->srcContent, p.value("src_content").toString());
            } else {
                QCOMPARE(p.value("type").toInt(), 1);
                QVERIFY(p.value("duration").toDouble() >= duration); // a partial's text only grows
                duration = p.value("duration").toDouble();
            }
        }
        QVERIFY(finals >= 1);
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private PulseAudio of scripts/test");
        SKIP_UNLESS(testenv::Need::EspeakNg, testenv::hasPrograms({"espeak-ng"}), "needs espeak-ng");
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toLocal8Bit());
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
    }

    void cleanupTestCase() { m_double.reset(); }

    void speakingCancellingPausingAndSwitchingSource()
    {
        QFile f(m_dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("[api]\nhost=%1\nwebsocketurl=%2\ntimeout=10\n[app]\nkeysource=2\nspeechMediaSource=stream\n"
                        "speechmaxreconnectnum=1\nspeechWasMediaEnable=true\n")
                    .arg(m_double->httpBase(), m_double->wsBase())
                    .toUtf8());
        f.close();
        Config::setPathOverride(m_dir.filePath("config.ini"));

        auto *speech = m_double->module<cd::SpeechService>();
        auto *meeting = m_double->module<cd::MeetingApi>();
        speech->setRecognizer("vad");
        QVector<cd::SpeechLine> lines;
        for (const char *text : {"good morning everyone", "welcome back", "after the pause", "from the speakers"}) {
            cd::SpeechLine l;
            l.text = text;
            l.translations = {{"zh-Hans", QString("译文：") + text}};
            lines << l;
        }
        speech->setScript(lines);
        meeting->startClass("demo", kGroup, "2");
        const QString wav1 = speak(m_dir.path(), "one", "good morning everyone and welcome to the first lesson");
        const QString wav2 = speak(m_dir.path(), "two", "welcome back after the interruption");
        const QString wav3 = speak(m_dir.path(), "three", "and here we go again after the pause");
        const QString wav4 = speak(m_dir.path(), "four", "this sentence comes from the computer sound");
        QVERIFY(!wav1.isEmpty() && !wav2.isEmpty() && !wav3.isEmpty() && !wav4.isEmpty());

        // The window's parts, the real ones.
        QStringList events;
        QThreadPool pool;
        pool.setMaxThreadCount(10);
        SpeechTransFactory drivers(&pool);
        MediaCaptureFactory captures;
        ServiceHost host(&events);
        host.groupId = kGroup;
        host.user.id = "u1001";
        host.user.accessToken = meeting->signIn("demo");
        host.user.speechRegion.clear();
        host.user.speechToken.clear();
        host.src = 2;
        host.tar = 1;
        host.srcSpeech = "en-US";
        host.tarSpeech = "zh-CN";
        am::device_audios::get_capture_devices(host.inputs);
        am::device_audios::get_render_devices(host.outputs);
        host.cls.currentFromLanguages = {2};
        SentenceStore store(host);
        ServiceRequestSink sink(&pool);
        MeetingRequests requests(&host, &sink);
        host.requests = &requests;
        SpeechSession session(host, drivers, captures);
        SpeechRunState &state = session.state();
        FakeRows rows;
        rows.store = &store;
        FakeLiveText live;
        FakeFeed feed;
        RecordingMerger merger(store, host, rows, live, feed);
        merger.onMerge = [&host](SendGroupMessageType type, qulonglong o, qulonglong d, const QVector<int> &ids, bool) {
            host.merged(type, o, d, ids);
        };
        RecognitionRoad road(state, host, store, merger, requests);
        session.setRecognitionReceivers(&road, nullptr);
        host.session = &session;
        host.road = &road;

        // Start, and speak into the microphone.
        session.pushButtonT3Y1StartClicked();
        QCOMPARE(state.m_speechRunStat, 1);
        QVERIFY(state.m_media && state.m_media->isStarted());
        QTRY_VERIFY_WITH_TIMEOUT(speech->runningSessions() > 0, 10000);
        if (!play("micfeed", wav1))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(finalsPosted() >= 1, 30000);

        waitUntilPostsSettle(state);

        // Partials, then the final, stored once per utterance; posted in order with the class's id.
        int partials = 0;
        for (const auto &m : host.merges)
            partials += m.type == SendGroupMessageRecognizing ? 1 : 0;
        QVERIFY(partials >= 1);
        checkPostsInOrder(store);
        QTRY_VERIFY_WITH_TIMEOUT(host.audienceReplies >= 1, 10000);

        // A cancellation from the service: the session is rebuilt a second later, offsets moved on.
        const quint64 lastSeen = state.m_offsetCurrent;
        QCOMPARE(lastSeen, lastPostedOffset());
        QPointer<MediaBase> oldMedia = state.m_media;
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        speech->injectCancellation(1007, "injected");
        QTRY_VERIFY_WITH_TIMEOUT(state.m_speechRunStat == 0, 10000);
        QVERIFY(oldMedia.isNull());
        QCOMPARE(state.m_speechReconeectNum, 1);
        QTRY_VERIFY_WITH_TIMEOUT(state.m_speechRunStat == 1, 10000);
        QVERIFY(sinceCancel.elapsed() >= 1000);
        QVERIFY(state.m_offsetLast >= lastSeen + 1000000001ULL);
        QTRY_VERIFY_WITH_TIMEOUT(speech->runningSessions() > 0, 10000);
        const size_t before = posts().size();
        const int finalsBefore = finalsPosted();
        if (!play("micfeed", wav2))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(finalsPosted() > finalsBefore, 30000);
        QVERIFY(offsetOf(posts().at(before)) >= lastSeen + 1000000001ULL);
        waitUntilPostsSettle(state);
        QCOMPARE(state.m_speechReconeectNum, 0); // speech was recognised again

        // Pause and resume: the offsets keep rising.
        const quint64 beforePause = lastPostedOffset();
        session.toolButtonT3B1Clicked();
        QCOMPARE(state.m_speechRunStat, 2);
        QVERIFY(!state.m_media->isStarted());
        session.toolButtonT3B1Clicked();
        QCOMPARE(state.m_speechRunStat, 1);
        QVERIFY(state.m_media->isStarted());
        const int finalsBeforeResume = finalsPosted();
        if (!play("micfeed", wav3))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(finalsPosted() > finalsBeforeResume, 30000);
        waitUntilPostsSettle(state);
        QVERIFY(lastPostedOffset() > beforePause);

        // Computer sound: capture restarts on the speakers' monitor and the class hears of it.
        meeting->clearJournal();
        MediaBase *media = state.m_media;
        session.audioInputSelectChanged(QString(), true);
        QCOMPARE(host.cls.inputSoundSource, 1);
        QVERIFY(!host.cls.outputDeviceId.isEmpty());
        QCOMPARE(state.m_media, media);
        QVERIFY(media->isStarted());
        QCOMPARE(host.audioReports.last(), QString("computer|none"));
        QVERIFY(meeting->waitForRequests("/v1/group/updateMeetingInfo", 1, 10000));
        const cd::MeetingRequest report = meeting->journal("/v1/group/updateMeetingInfo").front();
        QCOMPARE(report.param("audio_type"), QString("computer"));
        QVERIFY(report.form.contains(qMakePair(QString("audio_channel"), QString())));
        const quint64 beforeSpeakers = lastPostedOffset();
        const int finalsBeforeSpeakers = finalsPosted();
        if (!play("speakers", wav4))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(finalsPosted() > finalsBeforeSpeakers, 30000);
        waitUntilPostsSettle(state);
        QVERIFY(lastPostedOffset() > beforeSpeakers);
        QCOMPARE(host.prompts, 0);
        checkPostsInOrder(store);

        // Done: the driver is told to exit, the back end goes.
        host.emitSpeechRunCmd(SpeechRunCmd_Exit);
        delete state.m_media;
        state.m_media = nullptr;
        // The commands reach the driver through the event loop: wait with events, not on the pool.
        QTRY_VERIFY_WITH_TIMEOUT(pool.activeThreadCount() == 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(GroupPostLane::pendingCount() == 0, 15000);
    }
};

QTEST_GUILESS_MAIN(TstSpeechSessionDouble)
#include "tst_speechsession_double.moc"
