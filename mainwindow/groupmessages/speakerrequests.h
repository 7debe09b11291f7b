#pragma once

#include <QByteArray>
#include <QString>

// The two meeting-service calls of speaker attribution. The main window sends them (the comparison also
// saves the audio as a WAV file in test mode); tests record them.
class SpeakerRequests
{
public:
    virtual ~SpeakerRequests() = default;

    // The audio of a long final result is compared with the enrolled speakers' voiceprints.
    virtual void do_groupCompareSpeakerVoiceprint(quint64 offset, quint64 duration, QString text, QString lang,
                                                  QString speakerId, QString speakerName, QByteArray pcmAudio) = 0;
    // A host sentence's speaker changed.
    virtual void do_groupUpdateSpeaker(quint64 offset, quint64 duration, QString text, QString speakerId,
                                       QString speakerName) = 0;
};
