#pragma once

#include <QString>
#include <QVector>

class MediaBase;
class SpeechDriver;

// The speech session's members, by reference: the main window binds its own members of these names, so
// that every other part of the window keeps reading and writing them as before; tests and benchmarks bind
// a SpeechSessionMembers. GUI thread only.
struct SpeechSessionState
{
    int &m_speechRunStat;                   // 0 no speech session, 1 running, 2 paused
    SpeechDriver *&m_speechTrans;           // the current session's driver; not owned (it deletes itself)
    MediaBase *&m_media;                    // the capture back end of stream mode; owned
    bool &m_bMuted;                         // the microphone mute choice, pushed into every (re)started back end
    bool &m_bT3Y1Started;                   // the host has started speech in this class
    int &m_speechReconeectNum;              // automatic restarts since the last recognised text
    quint64 &m_offsetCurrent;               // the last shifted offset seen from the driver (100-ns ticks)
    quint64 &m_offsetLast;                  // the shift added to every offset of the current session
    QVector<int> &m_currentFromLanguages;   // the class's source languages, for detection
    QVector<QString> &m_speechTarLangs;     // text codes last handed to the driver (increment mode)
    QVector<QString> &m_phrases;            // the class's phrase list
    QVector<QString> &m_rawFiles;           // raw recordings of this class, carried from back end to back end
    QString &m_inputDeviceId;               // capture device, empty when not in use
    QString &m_outputDeviceId;              // loopback (output) device, empty when not in use
    int &m_inputSoundSource;                // InputSoundSource: 0 microphone, 1 computer sound, 100 both
};

// The same members held by value, for a session that is not the window's.
struct SpeechSessionMembers
{
    int m_speechRunStat = 0;
    SpeechDriver *m_speechTrans = nullptr;
    MediaBase *m_media = nullptr;
    bool m_bMuted = false;
    bool m_bT3Y1Started = false;
    int m_speechReconeectNum = 0;
    quint64 m_offsetCurrent = 0;
    quint64 m_offsetLast = 0;
    QVector<int> m_currentFromLanguages;
    QVector<QString> m_speechTarLangs;
    QVector<QString> m_phrases;
    QVector<QString> m_rawFiles;
    QString m_inputDeviceId;
    QString m_outputDeviceId;
    int m_inputSoundSource = 0;

    SpeechSessionState state()
    {
        return {m_speechRunStat,     m_speechTrans,          m_media,          m_bMuted,     m_bT3Y1Started,
                m_speechReconeectNum, m_offsetCurrent,        m_offsetLast,     m_currentFromLanguages,
                m_speechTarLangs,    m_phrases,              m_rawFiles,       m_inputDeviceId,
                m_outputDeviceId,    m_inputSoundSource};
    }
};
