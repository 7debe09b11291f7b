#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// One speaker-attributed partial or final transcription from the diarisation session.
struct GroupSpeechDiarizationData
{
    GroupSpeechDiarizationData();

    qint64 createTime;    // ms since 1970 when the driver built the record
    QString sessionId;    // the SDK session id of the event
    QString srcContent;   // transcribed text
    QString lang;         // detected source language code as the SDK reports it
    QString offset;       // 100-ns ticks of the session's audio, unsigned decimal text
    QString duration;     // 100-ns ticks, unsigned decimal text
    bool isTranscribed;   // true final, false partial
    int speaker_id_type;  // 2: the speaker comes from diarisation
    QString speaker_id;   // the digits of Guest-N
    QString speaker_name; // display label with the number
    QByteArray pcmAudio;  // the utterance's PCM, 0.2 s trimmed at each end; only for utterances over 1 s

    static int registerMetaType();
};

Q_DECLARE_METATYPE(GroupSpeechDiarizationData)
