#pragma once

// A window as the speech session and the recognition road see it: a recording speech driver and its
// factory, a recording capture back end and its factory, a host that plays the main window (its slots
// forward to the session and the road, its effects are written down), a sentence store, request builders
// over a recording sink and a manual clock. Every call of the driver, the back end and the host goes into
// one list, so a test can check their order across objects.

#include "../common/logcatcher.h"
#include "../meeting/faketimesource.h"
#include "../speech/speechtestkit.h"
#include "../transcript/transcriptfakes.h"
#include "langids.h"
#include "mediabase.h"
#include "meetingrequests.h"
#include "mylangcode.h"
#include "recognitionroad.h"
#include "recordingrequestsink.h"
#include "sentencestore.h"
#include "speechdriver.h"
#include "speechdriverobject.h"
#include "speechfactories.h"
#include "speechsession.h"
#include "speechsessionhost.h"
#include "speechruncmd.h"
#include "speechsessionstate.h"
#include "speakerattribution.h"
#include "speakerrequests.h"
#include "transcriptcontext.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <type_traits>
#include <vector>

namespace sessiontest {

inline QString mapText(const QMap<QString, int> &map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + "=" + QString::number(it.value());
    return parts.join(',');
}

inline QString listText(const QVector<QString> &list)
{
    return QStringList(list.begin(), list.end()).join(',');
}

// The speech driver: records its configuration and the commands and PCM that reach it.
class FakeDriver : public SpeechDriverObject, public SpeechDriver
{
    Q_OBJECT
public:
    explicit FakeDriver(QStringList *events)
        : m_events(events)
    {
    }

    SpeechDriverObject *driverObject() override { return this; }
    void setGroupId(QString groupId) override { note("setGroupId " + groupId); }
    void setSrcLang(QString srcId, QString src, QString srcText, QString tarId, QString tar, QString tarText) override
    {
        srcLang = QStringList{srcId, src, srcText, tarId, tar, tarText};
        note("setSrcLang " + srcLang.join('|'));
    }
    void setWavFilePath(QString path) override
    {
        wavPath = path;
        note("setWavFilePath");
    }
    void setTargetLanguages(QMap<QString, int> t) override
    {
        targets = t;
        note("setTargetLanguages " + mapText(t));
    }
    void setPhrases(QVector<QString> p) override
    {
        phrases = p;
        note("setPhrases " + listText(p));
    }
    void setFromLanguages(QMap<QString, int> f) override
    {
        fromLanguages = f;
        note("setFromLanguages " + mapText(f));
    }
    void setSpeechToken(QString token) override { note("setSpeechToken " + token); }
    // Something receives the signal.
    bool connected(const QMetaMethod &signal) const { return isSignalConnected(signal); }

    QStringList srcLang;
    QString wavPath;
    QMap<QString, int> targets;
    QMap<QString, int> fromLanguages;
    QVector<QString> phrases;
    QList<int> commands;
    int pushedChunks = 0;
    bool started = false;

public slots:
    void slot_setRunCmd(int cmd) override
    {
        commands << cmd;
        // Like the real driver, which deletes itself after its run: nothing reaches it after the exit.
        if (cmd == SpeechRunCmd_Exit && sender())
            disconnect(sender(), nullptr, this, nullptr);
    }
    void slot_pushStream(QByteArray) override { ++pushedChunks; }

private:
    void note(const QString &e)
    {
        if (m_events)
            *m_events << e;
    }
    QStringList *m_events;
};

class FakeDriverFactory : public SpeechDriverFactory
{
public:
    explicit FakeDriverFactory(QStringList *events)
        : m_events(events)
    {
    }
    SpeechDriver *create(SpeechInputSType type, const QString &region, const QString &token,
                         bool enableDiarization) override
    {
        *m_events << QString("create %1|%2|%3|%4").arg(int(type)).arg(region, token).arg(enableDiarization);
        drivers.push_back(std::make_unique<FakeDriver>(m_events));
        return drivers.back().get();
    }
    void start(SpeechDriver *driver) override
    {
        *m_events << "start driver";
        static_cast<FakeDriver *>(driver)->started = true;
    }
    FakeDriver *last() const { return drivers.empty() ? nullptr : drivers.back().get(); }
    int count() const { return static_cast<int>(drivers.size()); }

    std::vector<std::unique_ptr<FakeDriver>> drivers;

private:
    QStringList *m_events;
};

// A capture back end that captures nothing: records its calls, fails its start on request.
class FakeCapture : public MediaBase
{
    Q_OBJECT
public:
    FakeCapture(bool mute, bool was, QStringList *events)
        : MediaBase(mute)
        , was(was)
        , m_events(events)
    {
    }
    int start(InputSoundSource source, std::string in, std::string out) override
    {
        *m_events << QString("media start %1|%2|%3")
                         .arg(int(source))
                         .arg(QString::fromStdString(in), QString::fromStdString(out));
        ++starts;
        m_bStarted = startResult == 0;
        return startResult;
    }
    int stop() override
    {
        *m_events << "media stop";
        m_bStarted = false;
        return 0;
    }
    void setMute(bool muted) override
    {
        *m_events << QString("media mute %1").arg(muted);
        m_bMuted = muted;
    }
    void setGroupId(QString groupId) override
    {
        *m_events << "media setGroupId " + groupId;
        MediaBase::setGroupId(groupId);
    }
    void setToken(QString token) override
    {
        *m_events << "media setToken " + token;
        MediaBase::setToken(token);
    }
    void setRawFiles(QVector<QString> files) override
    {
        *m_events << "media setRawFiles " + listText(files);
        MediaBase::setRawFiles(files);
    }
    // The pending PCM becomes one more raw file, named after the back end, without touching the disk.
    void saveLastWavFile() override
    {
        *m_events << "media saveLastWavFile";
        m_rawFiles.append(QString("raw%1").arg(reinterpret_cast<quintptr>(this) % 1000));
    }
    // Voice on the input, as the real back ends report it.
    void sayInput(bool hasInput) { emit audioInputStateChanged(hasInput); }
    void capture(const QByteArray &pcm) { emit media_data(pcm); }
    // The device in use went away, as the back ends report it.
    void loseDevice(int code) { emit s_captureDeviceLost(InputSoundSourceMicrophone, "Default", code); }

    bool was;
    int startResult = 0;
    int starts = 0;

private:
    QStringList *m_events;
};

class FakeCaptureFactory : public CaptureFactory
{
public:
    explicit FakeCaptureFactory(QStringList *events)
        : m_events(events)
    {
    }
    MediaBase *create(bool useWasMedia, bool mute) override
    {
        *m_events << QString("media create %1|%2").arg(useWasMedia).arg(mute);
        auto *c = new FakeCapture(mute, useWasMedia, m_events);
        c->startResult = nextStartResult;
        made << c;
        return c;
    }
    FakeCapture *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    int alive() const
    {
        int n = 0;
        for (const auto &c : made)
            n += c ? 1 : 0;
        return n;
    }

    QList<QPointer<FakeCapture>> made;
    int nextStartResult = 0;

private:
    QStringList *m_events;
};

// The main window, as far as the session and the road reach it.
class FakeHost : public QObject, public SpeechSessionHost, public TranscriptContext
{
    Q_OBJECT
public:
    explicit FakeHost(QStringList *events)
        : m_events(events)
    {
        user.id = "u1";
        user.accessToken = "tok";
        user.speechRegion = "westus";
        user.speechToken = "stok";
    }

    SpeechSession *session = nullptr;
    RecognitionRoad *road = nullptr;

    QString groupId = "g1";
    UserInfo user;
    int src = 1;
    int tar = 2;
    int second = 0;
    QString srcSpeech = "zh-CN";
    QString tarSpeech = "en-US";
    MyLangCode table;
    bool hasTable = true;
    bool testWav = false;
    bool sync = true;
    bool accurate = false;
    bool speechStarted = true; // for the store's context only
    std::list<am::DEVICE_AUDIOS> inputs;
    std::list<am::DEVICE_AUDIOS> outputs;
    QMap<QString, SpeakerVoiceprintMatch> mappings;
    QMap<QString, QString> renames;
    QVector<int> deskshowLangIds;
    ClassState cls; // the class's detect languages and capture choice, as the window holds them

    QList<int> runCmds;
    QList<int> meetingSwitches;      // reports, either kind
    QStringList audioReports;        // "type|channel"
    int prompts = 0;
    int promptCloses = 0;
    int syncs = 0;
    struct Merge
    {
        int type;
        quint64 offset;
        quint64 duration;
        QVector<int> ids;
    };
    QList<Merge> merges;
    int diarizations = 0;

    // SpeechSessionHost
    QObject *speechReceiver() override { return this; }
    ClassState &classState() override { return cls; }
    void emitSpeechRunCmd(int cmd) override
    {
        runCmds << cmd;
        note(QString("cmd %1").arg(cmd));
        emit s_speechRunCmd(cmd);
    }
    QString speechGroupId() const override { return groupId; }
    const UserInfo &speechUserInfo() const override { return user; }
    int srcLangId() const override { return src; }
    int tarLangId() const override { return tar; }
    int secondTarLangId() const override { return second; }
    QString srcLangSpeechCode() const override { return srcSpeech; }
    QString tarLangSpeechCode() const override { return tarSpeech; }
    const MyLangCode *langTable() const override { return hasTable ? &table : nullptr; }
    bool isTestWavChecked() const override { return testWav; }
    bool isSyncPauseInput() const override { return sync; }
    const std::list<am::DEVICE_AUDIOS> &inputDevices() const override { return inputs; }
    const std::list<am::DEVICE_AUDIOS> &outputDevices() const override { return outputs; }
    bool isAccurateTransMode() const override { return accurate; }
    QVector<int> getAllLangIds(int exceptId) const override
    {
        return ::getAllLangIds(ClassLangIds{src, tar, second, deskshowLangIds}, exceptId, &table);
    }
    RequestContext requestContext() const override
    {
        RequestContext c;
        c.accessToken = user.accessToken;
        c.userId = user.id;
        c.groupId = groupId;
        c.groupMemberId = "m1";
        c.srcLangId = src;
        c.tarLangId = tar;
        return c;
    }
    bool findSpeakerMapping(const QString &speakerId, SpeakerVoiceprintMatch &mapping) const override
    {
        if (!mappings.contains(speakerId))
            return false;
        mapping = mappings.value(speakerId);
        return true;
    }
    bool findSpeakerRename(const QString &speakerId, QString &name) const override
    {
        if (!renames.contains(speakerId))
            return false;
        name = renames.value(speakerId);
        return true;
    }
    void adjustLayoutBySpeechRunStat() override { note("layout"); }
    void setToolButtonsStyle(int type, bool active) override { note(QString("style %1 %2").arg(type).arg(active)); }
    void onAudioInputStateChanged(bool hasInput) override { note(QString("input %1").arg(hasInput)); }
    void slot_deskshow2_syncPauseInput() override
    {
        ++syncs;
        note("sync");
    }
    void setTestRadioButtonsEnabled(bool enabled) override { note(QString("radios %1").arg(enabled)); }
    void setDeskShowAudioInputSelectChanged(const QString &id, bool output) override
    {
        note(QString("desk input %1|%2").arg(id).arg(output));
    }
    void showSpeechReconnectPrompt() override
    {
        ++prompts;
        note("prompt");
    }
    void closeSpeechReconnectPrompt() override
    {
        ++promptCloses;
        note("prompt closed");
    }
    void connectSpeechRunCmd(SpeechDriverObject *driver) override
    {
        connect(this, &FakeHost::s_speechRunCmd, driver, &SpeechDriverObject::slot_setRunCmd, Qt::QueuedConnection);
    }
    // The merges the road asks of the merge rules.
    void merged(SendGroupMessageType type, qulonglong offset, qulonglong duration, const QVector<int> &updateIds)
    {
        merges << Merge{int(type), offset, duration, updateIds};
        note(QString("merge %1").arg(int(type)));
    }
    void updateMeetingSwitchRuntimeStatus(int v) override
    {
        meetingSwitches << v;
        note(QString("report %1").arg(v));
    }
    void updateMeetingSwitchAndSrtSwitchRuntimeStatus(int v) override
    {
        meetingSwitches << v;
        note(QString("report sync %1").arg(v));
    }
    void updateMeetingAudioTypeAndChannel(const QString &type, const QString &channel) override
    {
        audioReports << type + "|" + channel;
        note("audio " + type + "|" + channel);
    }

    // TranscriptContext, for the sentence store
    QString hostUserId() const override { return user.id; }
    int speechRunStat() const override { return 1; }
    bool isSpeechStarted() const override { return speechStarted; }
    int getLangIdByTextCode(const QString &code) const override { return table.getLangIdByTextCode(code); }

signals:
    void s_speechRunCmd(int cmd);

private:
    void note(const QString &e) { *m_events << e; }
    QStringList *m_events;
};

// Speaker attribution's two calls, dropped.
class NoSpeakerRequests : public SpeakerRequests
{
public:
    void do_groupCompareSpeakerVoiceprint(quint64, quint64, QString, QString, QString, QString, QByteArray) override {}
    void do_groupUpdateSpeaker(quint64, quint64, QString, QString, QString) override {}
};

// Everything wired as the window wires it, on a manual clock: the driver's recognitions reach the road and
// the speaker attribution, and the road's merges reach the merge rules. `Rig` records the merges over
// recording sinks; with the product's merger and subtitle feed the rules themselves fill the sinks.
template <class Feed, class Merger>
struct RigOf
{
    static constexpr bool kRecording = std::is_same<Merger, RecordingMerger>::value;

    RigOf()
        : drivers(&events)
        , captures(&events)
        , host(&events)
        , store(host)
        , merger(store, host, rows, live, feed)
        , requests(&host, &sink)
        , session(host, drivers, captures, &clock)
        , road(session.state(), host, store, merger, requests)
        , speakers(store, speakerRequests,
                   SpeakerAttributionState{host.groupId, session.state().m_offsetLast, compares, mappings, renames},
                   [this](SendGroupMessageType type, quint64 o, quint64 d) { speakerMerge(type, o, d); })
        , state(session.state())
    {
        GroupSendGroupMessageRecognizing::registerMetaType();
        host.session = &session;
        host.road = &road;
        session.setRecognitionReceivers(&road, &speakers);
        store.setClock([this] { return clock.nowMs + 1800000000000LL; });
        rows.store = &store;
        if constexpr (kRecording) {
            feed.fullVisible = true;
            merger.onMerge = [this](SendGroupMessageType type, qulonglong o, qulonglong d, const QVector<int> &ids,
                                    bool) { host.merged(type, o, d, ids); };
        }
    }

    ~RigOf() { delete state.m_media; } // a back end still running at the end of a case

    // A speaker's merge is not one of the road's: the recording merger leaves it out of what it records.
    void speakerMerge(SendGroupMessageType type, quint64 o, quint64 d)
    {
        if constexpr (kRecording)
            ++merger.quiet;
        merger.updateTransSentenceRefView(type, o, d);
        if constexpr (kRecording)
            --merger.quiet;
    }

    FakeDriver *driver() const { return drivers.last(); }
    FakeCapture *capture() const { return captures.last(); }
    // Runs what the queued connections and 0 ms single-shots have posted.
    void settle() { clock.advance(0); }

    // A recognition as the driver reports it.
    static GroupSendGroupMessageRecognizing recognition(quint64 offset, quint64 duration, const QString &text,
                                                        bool final, const QString &lang = "1")
    {
        GroupSendGroupMessageRecognizing r;
        r.createTime = 1800000000123LL;
        r.sessionId = "s1";
        r.srcContent = text;
        r.srcLang = lang;
        r.offset = QString::number(offset);
        r.duration = QString::number(duration);
        r.isRecognized = final;
        r.translations.insert("en", text + " (en)");
        r.translations.insert("ja", text + " (ja)");
        r.translations.insert("xx", "unknown code");
        return r;
    }
    void recognize(const GroupSendGroupMessageRecognizing &r, const QString &groupId = "g1")
    {
        road.recognizing(groupId, QVariant::fromValue(r));
    }

    QStringList events;
    FakeTimeSource clock;
    FakeDriverFactory drivers;
    FakeCaptureFactory captures;
    FakeHost host;
    SentenceStore store;
    FakeRows rows;
    FakeLiveText live;
    Feed feed;
    Merger merger;
    RecordingRequestSink sink;
    MeetingRequests requests;
    SpeechSession session;
    RecognitionRoad road;
    NoSpeakerRequests speakerRequests;
    QVector<VoiceprintCompareRecord> compares;
    QMap<QString, SpeakerVoiceprintMatch> mappings;
    QMap<QString, QString> renames;
    SpeakerAttribution speakers;
    SpeechRunState &state; // the session's own
};

using Rig = RigOf<FakeFeed, RecordingMerger>;

// A speaker's result for a stretch of the stream, as the diarisation session reports it.
inline GroupSpeechDiarizationData diarized(quint64 offset, quint64 duration, const QString &speaker,
                                           const QString &text = "text")
{
    GroupSpeechDiarizationData d;
    d.srcContent = text;
    d.offset = QString::number(offset);
    d.duration = QString::number(duration);
    d.isTranscribed = true;
    d.speaker_id_type = 2;
    d.speaker_id = speaker;
    d.speaker_name = "Guest-" + speaker;
    return d;
}

} // namespace sessiontest
