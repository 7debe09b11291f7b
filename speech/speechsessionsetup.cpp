// Set-up that the translation and the diarisation sessions share: they must configure the service and
// feed their streams alike, so that both hear the same audio the same way.

#include "speechtrans.h"

#include "config.h"
#include "sdkpushtarget.h"

#include <QDebug>

using namespace speechsdk;

// Sets the properties both sessions share. The segmentation property, the one the log names
// Speech_SegmentationStrategy, is set only when the configuration asks for "Semantic".
void SpeechTrans::setSessionProperties(SpeechConfig &config)
{
    config.setProperty(3205, "Continuous");
    config.setProperty(14101, "10000");
    config.setProperty(14102, "10");
    if (Config::GetSegmentationStrategy() == "Semantic") {
        config.setProperty(9004, "Semantic");
        qInfo() << "obj=" << this << ", SetProperty Speech_SegmentationStrategy Semantic";
    }
}

// Returns the candidate source languages. An empty list is logged and reported through
// reportFailure with the caller's message, and the caller must then give up the session.
std::vector<std::string> SpeechTrans::sessionSourceLanguages(const QMap<QString, int> &fromLanguages,
                                                             const QString &failure)
{
    const std::vector<std::string> candidates = candidateSourceLanguages(fromLanguages);
    qInfo() << "obj=" << this << ", fromLanguages size:" << fromLanguages.size()
            << ", srcLanguage size:" << candidates.size() << ", srcLanguage:" << joinLanguages(candidates);
    if (candidates.empty()) {
        qCritical() << "obj=" << this << ", fromLanguages is empty, srcLangID:" << m_srcLangId
                    << ", tar1LangID:" << m_tarLangId;
        reportFailure(FailureNoCandidateLanguage, failure);
    }
    return candidates;
}

// Builds a 16 kHz, 16-bit mono PCM push stream. The create callback runs inside installPushStream
// under m_mutex, so the stream goes live and its base byte is recorded with no chunk in between.
std::shared_ptr<Audio::AudioConfig> SpeechTrans::installSdkPushStream(bool diarization, quint64 *streamBaseByte)
{
    auto format = Audio::AudioStreamFormat::getWaveFormatPCM(16000, 16, 1);
    std::shared_ptr<Audio::AudioConfig> audio;
    // The lambda captures audio by reference and fills it, so the audio config built on the new
    // stream is returned to the caller.
    installPushStream(diarization, [&]() -> std::shared_ptr<PcmPushTarget> {
        auto stream = Audio::PushAudioInputStream::create(format);
        audio = Audio::AudioConfig::fromStreamInput(stream);
        return std::make_shared<SdkPushTarget>(stream);
    }, streamBaseByte);
    return audio;
}
