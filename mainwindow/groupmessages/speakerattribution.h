#pragma once

#include "groupspeechdiarizationdata.h"
#include "replyrecords.h"
#include "sendgroupmessagetype.h"
#include "voiceprintcomparerecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class SentenceStore;
class SpeakerRequests;

// The window's members that speaker attribution reads and writes; bound by reference, so the window keeps
// its own members under their own names.
struct SpeakerAttributionState
{
    const QString &m_groupID;     // the class held, empty while none
    const quint64 &m_offsetLast;  // the shift added to the speech driver's offsets
    QVector<VoiceprintCompareRecord> &m_voiceprintCompares;          // every successful reply, in order
    QMap<QString, SpeakerVoiceprintMatch> &m_speakerVoiceprintMap;   // diarisation label -> enrolled speaker
    QMap<QString, QString> &m_speakerRenameMap;                      // speaker id -> name given by an update
};

// Who speaks each of the host's sentences. Speaker-attributed results from the speech driver are stored
// and give the most recent finals the speaker whose result ends nearest to them; long final results are
// sent for a voiceprint comparison, and once the replies point to one enrolled speaker with enough
// confidence the diarisation label is mapped to that speaker for the rest of the class. Members can rename
// a speaker, for one sentence or for all of them. Every change of a host sentence's speaker is shown in its
// row and reported to the service. GUI thread only.
class SpeakerAttribution
{
public:
    using Clock = std::function<qint64()>; // ms since 1970
    // The host's merge (updateTransSentenceRefView) for a speaker change.
    using ViewUpdate = std::function<void(SendGroupMessageType type, quint64 offset, quint64 duration)>;

    static constexpr quint64 kCompareMinDuration = 20000000ULL; // a compared result is longer than 2 s
    static constexpr int kCompareMinChars = 6;                  // and has more than 6 characters
    static constexpr int kReattributeNewest = 10;               // re-attribution walks the newest 10 sentences
    static constexpr qint64 kReattributeWindowMs = 120000;      // made in the last 2 minutes

    SpeakerAttribution(SentenceStore &store, SpeakerRequests &requests, const SpeakerAttributionState &state,
                       ViewUpdate viewUpdate);

    void setClock(Clock clock);

    // A speaker-attributed result of the speech driver (a GroupSpeechDiarizationData in the variant).
    void slot_speechDiarization(const QString &groupId, const QVariant &payload);
    // The voiceprint comparison's reply with the values the request handed back.
    void slot_groupCompareSpeakerVoiceprint_finish(const QByteArray &data, quint64 offset, quint64 duration,
                                                   const QString &groupId, const QString &text, const QString &lang,
                                                   const QString &speakerId, const QString &speakerName);
    // Maps a diarisation label to an enrolled speaker when its comparisons agree enough.
    void detectSpeakerMappingBySpeakerId(const QString &speakerId, const QString &speakerName);
    // The enrolled speaker a label is mapped to, or null.
    const SpeakerVoiceprintMatch *findSpeakerMappingBySpeakerId(const QString &speakerId) const;
    // The update-speaker reply, only logged.
    void slot_groupUpdateSpeaker_finish(const QByteArray &data);
    // The "SPEAKER_UPDATED" report: value is its JSON (offset, duration, text, speakerId, speakerName); an
    // offset of 0 renames the speaker in every sentence.
    void speakerUpdated(const QString &userId, const QString &value);
    // Class end and a fresh window: mappings, renames and comparison history are forgotten.
    void clear();

    // The record a variant carries: by its registered type, else converted, else a default record.
    static GroupSpeechDiarizationData readRecord(const QVariant &payload);

private:
    void reattributeRecentSentences(qint64 now);
    void compareVoiceprint(const GroupSpeechDiarizationData &record, quint64 offset, quint64 duration);
    void renameSentence(quint64 offset, quint64 duration, const QString &speakerId, const QString &speakerName);
    void renameSpeaker(const QString &speakerId, const QString &speakerName);
    // The kind of a speaker id (1 enrolled, 2 diarisation label, 3 renamed), -1 when nothing knows it.
    int speakerKind(const QString &speakerId) const;
    qint64 now() const;

    SentenceStore &m_store;
    SpeakerRequests &m_requests;
    SpeakerAttributionState m_state;
    ViewUpdate m_viewUpdate;
    Clock m_clock;
};
