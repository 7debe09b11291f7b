#pragma once

#include "groupmessagerecords.h"
#include "groupsendgroupmessagerecognizing.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class MeetingRequests;
class SentenceStore;
class SpeechSessionHost;
class TranscriptMerger;
#include "speechsessionstate.h"

// The road of every partial and final recognition of the host: checked (class, text, started), its offset
// shifted onto the class's timeline, a stale partial dropped, a final given its speaker, stored, merged into
// the live text, the transcript row and the subtitles, and posted to the class with its quick translations
// in one request that also asks which languages the audience chose. Also the two replies that feed the
// speech driver: the audience's languages (which may change the driver's targets) and the class's phrase
// list. GUI thread only.
class RecognitionRoad
{
public:
    RecognitionRoad(SpeechRunState &state, SpeechSessionHost &host, SentenceStore &store, TranscriptMerger &merger,
                    MeetingRequests &requests);

    // SpeechTrans::s_recognizing.
    void recognizing(const QString &groupId, const QVariant &payload);
    // The audience's languages, the reply of the request a recognition made.
    void findStudentTranLangFinish(const QByteArray &data, quint64 offset, quint64 duration, bool isRecognized,
                                   const QString &url);
    // The class's phrase list.
    void phraseSelectByUserIdFinish(const QByteArray &data);

    // The record a QVariant carries: by its registered type, else converted, else a default record.
    static GroupSendGroupMessageRecognizing readRecord(const QVariant &payload);
    // The speaker of a final recognition when nobody is told apart: "Speaker1" in the English interface,
    // "说话人1" otherwise.
    static QString defaultSpeakerName(int languageType);
    static const char *const kDefaultSpeakerId;

private:
    // The entry recorded before the sentence (o, t): the one just before it when the store holds it, else
    // the newest; false when there is none.
    bool previousSentence(quint64 offset, quint64 duration, quint64 &lastOffset, quint64 &lastDuration) const;
    void attributeSpeaker(GroupSendGroupMessageRecognizing &record, quint64 offset, quint64 duration) const;
    GroupSendGroupMessageRequest postedRecord(const GroupSendGroupMessageRecognizing &record, int type,
                                              quint64 offset, quint64 duration) const;

    SpeechRunState &m_state;
    SpeechSessionHost &m_host;
    SentenceStore &m_store;
    TranscriptMerger &m_merger;
    MeetingRequests &m_requests;
};
