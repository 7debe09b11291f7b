#pragma once

#include "replyrecords.h"

#include <QString>
#include <QVector>

// One successful voiceprint reply: which diarisation label of which sentence was compared, and the
// enrolled speakers it resembled most.
struct VoiceprintCompareRecord
{
    QString groupId;
    QString offset;   // decimal 100-ns ticks
    QString duration; // decimal 100-ns ticks
    QString text;
    QString lang;
    QString speaker_id;   // the diarisation label compared
    QString speaker_name;
    SpeakerVoiceprintMatch best;
    SpeakerVoiceprintMatch second;
    QVector<SpeakerVoiceprintMatch> list;
};
