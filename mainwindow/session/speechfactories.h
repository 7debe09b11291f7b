#pragma once

#include "speechinputstype.h"

#include <QPointer>
#include <QString>

class MediaBase;
class QThreadPool;
class SpeechDriver;

// Makes and starts the speech driver of a new speech session.
class SpeechDriverFactory
{
public:
    virtual ~SpeechDriverFactory() = default;
    // A configured-later driver with no parent; null when none could be made.
    virtual SpeechDriver *create(SpeechInputSType type, const QString &speechRegion, const QString &speechToken,
                                 bool enableDiarization) = 0;
    // Starts the driver's run; from then on the driver ends and deletes itself after the exit command.
    virtual void start(SpeechDriver *driver) = 0;
};

// Makes the capture back end of a stream-mode speech session; the caller owns it.
class CaptureFactory
{
public:
    virtual ~CaptureFactory() = default;
    // useWasMedia: the endpoint back end (MediaWas) rather than the default-microphone one (Media).
    virtual MediaBase *create(bool useWasMedia, bool mute) = 0;
};

// SpeechTrans on the window's thread pool, priority 0: the run holds one worker for the whole session, and
// the driver deletes itself on its own thread when the run ends (the pool does not).
class SpeechTransFactory : public SpeechDriverFactory
{
public:
    explicit SpeechTransFactory(QThreadPool *pool);
    SpeechDriver *create(SpeechInputSType type, const QString &speechRegion, const QString &speechToken,
                         bool enableDiarization) override;
    void start(SpeechDriver *driver) override;

private:
    QPointer<QThreadPool> m_pool;
};

// MediaWas or Media.
class MediaCaptureFactory : public CaptureFactory
{
public:
    MediaBase *create(bool useWasMedia, bool mute) override;
};
