#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

// The signals and slots every speech driver carries, declared once so that the session wires a driver with
// typed connections whatever driver it is (SpeechTrans, or a scripted stand-in in tests). Emitted from the
// driver's own threads; receivers connect queued.
class SpeechDriverObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // A SpeechRunCmd: run, stop, new targets, phrases, source languages or token, exit.
    virtual void slot_setRunCmd(int cmd) = 0;
    // Captured PCM of stream mode.
    virtual void slot_pushStream(QByteArray data) = 0;

signals:
    // Recognition ended without being asked to; reason and error code as the service or the driver gives them.
    void s_cancel(int reason, int errorCode);
    // A partial or final recognition, a GroupSendGroupMessageRecognizing in the variant.
    void s_recognizing(QString groupId, QVariant payload);
    // A speaker-attributed result, a GroupSpeechDiarizationData in the variant.
    void s_diarization(QString groupId, QVariant payload);
    // Recognition restarted for new source languages: offsets count from 0 again.
    void s_updatedFromLanguages();
};
