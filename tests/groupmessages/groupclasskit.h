#pragma once

// One class as the group-message router and speaker attribution see it: the sentence store and the merge
// rules over recording sinks (transcriptfakes.h), an actions stand-in that records what the window would do
// and forwards the merges, recorded speaker requests, the window's speaker members, and a clock the test
// moves. Shared by the router's and attribution's tests, the fuzz target and the benchmarks.

#include "groupmessageactions.h"
#include "groupmessagerouter.h"
#include "speakerattribution.h"
#include "speakerrequests.h"
#include "transcriptfakes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// What the window would do, one line per call, and the merges the router asks of the merge rules.
class RecordingActions : public GroupMessageActions
{
public:
    QString groupId = "g1";
    QString host = "u1";
    bool fullDeskshow = false;
    bool compactExists = true, compactShown = true, fullExists = false, fullShown = false;
    QStringList calls;
    // The merges of the host's sentences, with their update ids.
    struct Merge
    {
        int type;
        quint64 offset, duration;
        QVector<int> ids;
        bool bDelete;
    };
    QVector<Merge> merges;

    QString classGroupId() const override { return groupId; }
    QString hostUserId() const override { return host; }
    bool isFullDeskshow() const override { return fullDeskshow; }
    bool hasDeskShow(bool full) const override { return full ? fullExists : compactExists; }
    bool isDeskShowShown(bool full) const override { return full ? fullExists && fullShown : compactExists && compactShown; }
    // The merges the router calls on the merge rules (recorded by the class's merger).
    void merged(SendGroupMessageType type, qulonglong offset, qulonglong duration, const QVector<int> &updateIds,
                bool bDelete)
    {
        merges.append({int(type), offset, duration, updateIds, bDelete});
        calls << QString("merge %1").arg(int(type));
    }
    void mergedFromOther(SendGroupMessageType type, const QString &userId)
    {
        calls << QString("mergeFromOther %1 %2").arg(int(type)).arg(userId);
    }
    void applyMeetingSwitch(int value) override { calls << QString("meetingSwitch %1").arg(value); }
    void emitDeskPauseInput(bool full, int pause) override
    {
        calls << QString("pauseInput %1 %2").arg(full ? "full" : "compact").arg(pause);
    }
    void emitDeskCleanContent(bool full, int type) override
    {
        calls << QString("cleanContent %1 %2").arg(full ? "full" : "compact").arg(type);
    }
    void do_GroupLibraryOptionsSelect() override { calls << "libraryOptions"; }
    void do_phrase_selectByUserId() override { calls << "phrases"; }
    void slot_langch3result(QString langids) override { calls << "detectLangs " + langids; }
    SpeakerAttribution *attribution = nullptr;
    void speakerUpdated(const QString &userId, const QString &value) override
    {
        calls << "speakerUpdated " + userId;
        if (attribution)
            attribution->speakerUpdated(userId, value);
    }
};

// The two calls of speaker attribution, as sent.
class RecordingSpeakerRequests : public SpeakerRequests
{
public:
    struct Compare
    {
        quint64 offset, duration;
        QString text, lang, speakerId, speakerName;
        QByteArray pcm;
    };
    struct Update
    {
        quint64 offset, duration;
        QString text, speakerId, speakerName;
    };
    QVector<Compare> compares;
    QVector<Update> updates;

    void do_groupCompareSpeakerVoiceprint(quint64 offset, quint64 duration, QString text, QString lang,
                                          QString speakerId, QString speakerName, QByteArray pcmAudio) override
    {
        compares.append({offset, duration, text, lang, speakerId, speakerName, pcmAudio});
    }
    void do_groupUpdateSpeaker(quint64 offset, quint64 duration, QString text, QString speakerId,
                               QString speakerName) override
    {
        updates.append({offset, duration, text, speakerId, speakerName});
    }
};

// The class: host u1 speaks Chinese (1) into English (2) in refined mode, group g1, speech running.
struct GroupClass : ClassFixture<FakeRows, FakeLiveText, FakeFeed>
{
    RecordingActions actions;
    RecordingSpeakerRequests requests;
    QString groupId = "g1";
    quint64 offsetLast = 0;
    QVector<VoiceprintCompareRecord> compares;
    QMap<QString, SpeakerVoiceprintMatch> mappings;
    QMap<QString, QString> renames;
    GroupMessageRouter router{store, merger, actions};
    SpeakerAttribution attribution{store, requests,
                                   SpeakerAttributionState{groupId, offsetLast, compares, mappings, renames},
                                   [this](SendGroupMessageType type, quint64 o, quint64 d) {
                                       ++merger.quiet;
                                       merger.updateTransSentenceRefView(type, o, d);
                                       --merger.quiet;
                                   }};

    GroupClass()
    {
        actions.attribution = &attribution;
        // The router's merges are recorded; the class's own (hostSentence, attribution, time-outs) are quiet.
        merger.onMerge = [this](SendGroupMessageType type, qulonglong o, qulonglong d, const QVector<int> &ids,
                                bool bDelete) {
            actions.merged(type, o, d, ids, bDelete);
        };
        merger.onMergeFromOther = [this](SendGroupMessageType type, const QString &userId, qulonglong, qulonglong) {
            actions.mergedFromOther(type, userId);
        };
        router.setClock([this] { return now; });
        attribution.setClock([this] { return now; });
    }

    // A final (or partial) of the host as the recognition road stores and merges it, made now.
    void hostSentence(quint64 offset, quint64 duration, const QString &text, bool final = true,
                      const QMap<QString, QString> &translations = {{"en", "Quick"}})
    {
        GroupSendGroupMessageRecognizing r = recognition("1", text, final, translations, now, ctx.accurate);
        r.offset = QString::number(offset);
        r.duration = QString::number(duration);
        store.insertOffsetAndDuration(offset, duration, text, r);
        ++merger.quiet;
        merger.updateTransSentenceRefView(final ? SendGroupMessageRecognized : SendGroupMessageRecognizing, offset,
                                          duration);
        --merger.quiet;
    }

    const GroupSendGroupMessageRecognizing *record(quint64 offset, quint64 duration) const
    {
        return store.findByOffsetAndDuration(offset, duration);
    }
    _TransSentenceItemInfo row(const QString &userId, quint64 offset, quint64 duration) const
    {
        _TransSentenceItemInfo info;
        if (store.hasTransSentenceItem(userId, offset, duration))
            rows.rowInfo({offset, duration, userId}, info);
        return info;
    }
};

// A text message's content as the service sends it.
inline QString textContent(const QString &userId, int type, quint64 offset, quint64 duration,
                           const QString &srcLang, const QString &srcContent,
                           const QVector<QPair<QString, QString>> &pairs = {}, const QString &groupId = "g1")
{
    QJsonArray trans;
    for (const auto &p : pairs)
        trans.append(QJsonObject{{"tarLang", p.first.toInt()}, {"tarContent", p.second}});
    QJsonObject o{{"userId", userId},     {"groupId", groupId},  {"srcLang", srcLang.toInt()},
                  {"srcContent", srcContent}, {"type", type},    {"offset", QString::number(offset)},
                  {"duration", QString::number(duration)},   {"textId", "t-1"}, {"transLanguages", trans}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A report message's content: the sender, the key and its value (a JSON object goes in as an object).
inline QString reportContent(const QString &fromUserId, const QString &item, const QJsonValue &value)
{
    QJsonObject o{{"item", item}, {"value", value}};
    if (!fromUserId.isNull())
        o.insert("user_id", fromUserId);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A speaker-attributed result of the speech driver.
inline GroupSpeechDiarizationData diarization(quint64 offset, quint64 duration, const QString &speakerId,
                                              const QString &text, bool final = true, int pcmBytes = 0)
{
    GroupSpeechDiarizationData d;
    d.createTime = 1;
    d.sessionId = "d-session";
    d.srcContent = text;
    d.lang = "zh-CN";
    d.offset = QString::number(offset);
    d.duration = QString::number(duration);
    d.isTranscribed = final;
    d.speaker_id_type = 2;
    d.speaker_id = speakerId;
    d.speaker_name = "Speaker" + speakerId;
    d.pcmAudio = QByteArray(pcmBytes, '\x01');
    return d;
}

// A voiceprint reply body: candidates (speaker id, score) in order.
inline QByteArray voiceprintReply(const QVector<QPair<QString, double>> &candidates, int code = 200)
{
    QJsonArray list;
    for (const auto &c : candidates)
        list.append(QJsonObject{{"speakerId", c.first},
                                {"speakerName", "Name " + c.first},
                                {"speakerVoiceprintId", "vp-" + c.first},
                                {"speakerSimilarity", c.second}});
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", code == 200 ? "ok" : "failed"},
                                     {"data", QJsonObject{{"list", list}}}})
        .toJson(QJsonDocument::Compact);
}
