#include "translationrecognizer.h"

#include "recognizercore.h"
#include "wireevent.h"

#include <stdexcept>

namespace speechsdk {
namespace Translation {

namespace {
std::vector<std::string> targetsOf(const std::shared_ptr<SpeechTranslationConfig> &config)
{
    if (!config)
        throw std::invalid_argument("translation recognizer: no config");
    return config->targetLanguages();
}

struct MakeShared : TranslationRecognizer
{
    MakeShared(std::shared_ptr<SpeechTranslationConfig> c, std::shared_ptr<AutoDetectSourceLanguageConfig> a,
               std::shared_ptr<Audio::AudioConfig> au)
        : TranslationRecognizer(std::move(c), std::move(a), std::move(au))
    {
    }
};
} // namespace

TranslationRecognizer::TranslationRecognizer(std::shared_ptr<SpeechTranslationConfig> config,
                                             std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                             std::shared_ptr<Audio::AudioConfig> audio)
    : Recognizer("translation", config, std::move(autoDetect), std::move(audio), targetsOf(config))
{
}

TranslationRecognizer::~TranslationRecognizer()
{
    shutdown();
}

std::shared_ptr<TranslationRecognizer> TranslationRecognizer::fromConfig(std::shared_ptr<SpeechTranslationConfig> config,
                                                                         std::shared_ptr<Audio::AudioConfig> audio)
{
    return std::make_shared<MakeShared>(std::move(config), nullptr, std::move(audio));
}

std::shared_ptr<TranslationRecognizer> TranslationRecognizer::fromConfig(
    std::shared_ptr<SpeechTranslationConfig> config, std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
    std::shared_ptr<Audio::AudioConfig> audio)
{
    if (!autoDetect)
        throw std::invalid_argument("translation recognizer: null auto-detect config");
    return std::make_shared<MakeShared>(std::move(config), std::move(autoDetect), std::move(audio));
}

void TranslationRecognizer::addTargetLanguage(const std::string &language)
{
    core()->addTarget(language);
}

void TranslationRecognizer::removeTargetLanguage(const std::string &language)
{
    core()->removeTarget(language);
}

std::vector<std::string> TranslationRecognizer::targetLanguages() const
{
    return core()->targets();
}

void TranslationRecognizer::handleEvent(const detail::WireEvent &e)
{
    auto makeResult = [&e](ResultReason reason) {
        RecognitionResult::Data d;
        d.resultId = e.resultId;
        d.reason = reason;
        d.text = e.text;
        d.offset = e.offset;
        d.duration = e.duration;
        d.language = e.language;
        return std::make_shared<const TranslationRecognitionResult>(d, e.translations);
    };
    if (e.type == "recognizing") {
        recognizing.raise(TranslationRecognitionEventArgs(e.sessionId, makeResult(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "recognized") {
        recognized.raise(TranslationRecognitionEventArgs(e.sessionId, makeResult(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "canceled") {
        canceled.raise(TranslationRecognitionCanceledEventArgs(
            e.sessionId, makeResult(ResultReason::Canceled), static_cast<CancellationReason>(e.reason),
            static_cast<CancellationErrorCode>(e.errorCode), e.details));
    } else {
        Recognizer::handleEvent(e);
    }
}

} // namespace Translation
} // namespace speechsdk
