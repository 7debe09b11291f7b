/*
 * Specialises the generic recogniser for translation. The constructor passes the mode
 * "translation" and the config's starting target languages to the base class. Later target edits
 * go to the recogniser core, so they also apply while recognition runs. Incoming wire events
 * become translation results when possible and otherwise fall back to the base handling.
 */
#include "translationrecognizer.h"

#include "makeshared.h"
#include "recognizercore.h"
#include "resultevents.h"

#include <stdexcept>

namespace speechsdk {
namespace Translation {

namespace {
// This runs while the base-class arguments are being built, so a null config is rejected before
// Recognizer's constructor runs.
std::vector<std::string> targetsOf(const std::shared_ptr<SpeechTranslationConfig> &config)
{
    if (!config)
        throw std::invalid_argument("translation recognizer: no config");
    return config->targetLanguages();
}
} // namespace

TranslationRecognizer::TranslationRecognizer(std::shared_ptr<SpeechTranslationConfig> config,
                                             std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                             std::shared_ptr<Audio::AudioConfig> audio)
    : Recognizer("translation", config, std::move(autoDetect), std::move(audio), targetsOf(config))
{
}

// The destructor body runs before any members are destroyed, so the event signals still exist
// while shutdown runs.
TranslationRecognizer::~TranslationRecognizer()
{
    shutdown();
}

std::shared_ptr<TranslationRecognizer> TranslationRecognizer::fromConfig(std::shared_ptr<SpeechTranslationConfig> config,
                                                                         std::shared_ptr<Audio::AudioConfig> audio)
{
    return detail::makeShared<TranslationRecognizer>(std::move(config), nullptr, std::move(audio));
}

// The two-argument overload passes null to mean no auto-detection, whereas this overload insists
// on a candidate config.
std::shared_ptr<TranslationRecognizer> TranslationRecognizer::fromConfig(
    std::shared_ptr<SpeechTranslationConfig> config, std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
    std::shared_ptr<Audio::AudioConfig> audio)
{
    if (!autoDetect)
        throw std::invalid_argument("translation recognizer: null auto-detect config");
    return detail::makeShared<TranslationRecognizer>(std::move(config), std::move(autoDetect), std::move(audio));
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

// The factory attaches the event's translation map to the common result data. If raiseResultEvent
// raised nothing, the event goes to the base handler instead.
void TranslationRecognizer::handleEvent(const detail::WireEvent &e)
{
    const bool raised = detail::raiseResultEvent(e, recognizing, recognized, canceled, [&e](RecognitionResult::Data d) {
        return std::make_shared<const TranslationRecognitionResult>(std::move(d), e.translations);
    });
    if (!raised)
        Recognizer::handleEvent(e);
}

} // namespace Translation
} // namespace speechsdk
