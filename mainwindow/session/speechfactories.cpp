/*
 * Supplies the concrete factories a speech session builds with. SpeechTransFactory makes a
 * SpeechTrans driver and queues it on a thread pool. MediaCaptureFactory picks one of two capture
 * back ends by a flag.
 */
#include "speechfactories.h"

#include "media.h"
#include "mediawas.h"
#include "speechtrans.h"

#include <QDebug>
#include <QThreadPool>

SpeechTransFactory::SpeechTransFactory(QThreadPool *pool)
    : m_pool(pool)
{
}

SpeechDriver *SpeechTransFactory::create(SpeechInputSType type, const QString &speechRegion,
                                         const QString &speechToken, bool enableDiarization)
{
    return new SpeechTrans(type, speechRegion, speechToken, nullptr, enableDiarization);
}

void SpeechTransFactory::start(SpeechDriver *driver)
{
    auto *trans = dynamic_cast<SpeechTrans *>(driver);
    // Only a SpeechTrans can be queued here. Any other driver, or a pool that has been destroyed
    // (the QPointer is then null), is logged and never started.
    if (!trans || !m_pool) {
        qCritical() << "SpeechTransFactory::start, no SpeechTrans or no thread pool, driver:" << driver;
        return;
    }
    m_pool->start(trans, 0);
}

MediaBase *MediaCaptureFactory::create(bool useWasMedia, bool mute)
{
    if (useWasMedia)
        return new MediaWas(mute);
    return new Media(mute);
}
