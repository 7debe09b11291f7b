#pragma once

#include <QString>
#include <QVector>

class MediaBase;
class SpeechDriver;

// What a speech session runs with, held by the session itself (the class's languages and capture choice
// are the class's, see ClassState). The recognition road and the window read and write it through the
// session. GUI thread only.
struct SpeechRunState
{
    int m_speechRunStat = 0;              // 0 no speech session, 1 running, 2 paused
    SpeechDriver *m_speechTrans = nullptr; // the current session's driver; not owned (it deletes itself)
    MediaBase *m_media = nullptr;          // the capture back end of stream mode; owned
    bool m_bMuted = false;                 // the microphone mute choice, pushed into every (re)started back end
    bool m_bT3Y1Started = false;           // the host has started speech in this class
    int m_speechReconeectNum = 0;          // automatic restarts since the last recognised text
    quint64 m_offsetCurrent = 0;           // the last shifted offset seen from the driver (100-ns ticks)
    quint64 m_offsetLast = 0;              // the shift added to every offset of the current session
    QVector<QString> m_speechTarLangs;     // text codes last handed to the driver (increment mode)
    QVector<QString> m_phrases;            // the class's phrase list
    QVector<QString> m_rawFiles;           // raw recordings of this class, carried from back end to back end
};
