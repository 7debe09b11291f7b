#pragma once

#include <QMap>
#include <QString>
#include <QVector>

class SpeechDriverObject;

// What the main window's speech session needs of a speech driver: the configuration setters, and the
// object that carries the driver's signals (s_cancel, s_recognizing, s_diarization, s_updatedFromLanguages)
// and slots (slot_setRunCmd, slot_pushStream), which the session connects. SpeechTrans is the real one; the
// session's tests put a recording stand-in in its place.
class SpeechDriver
{
public:
    virtual ~SpeechDriver() = default;

    virtual SpeechDriverObject *driverObject() = 0;

    // Before the run starts.
    virtual void setGroupId(QString groupId) = 0;
    virtual void setSrcLang(QString srcId, QString src, QString srcTextLanguageCode, QString tarId, QString tar,
                            QString tarTextLanguageCode) = 0;
    virtual void setWavFilePath(QString path) = 0;
    // At any time; a running driver applies them on the matching command.
    virtual void setTargetLanguages(QMap<QString, int> targets) = 0;
    virtual void setPhrases(QVector<QString> phrases) = 0;
    virtual void setFromLanguages(QMap<QString, int> fromLanguages) = 0;
    virtual void setSpeechToken(QString token) = 0;
};
