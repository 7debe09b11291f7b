#pragma once

#include "recognizer.h"
#include "speechtranslationconfig.h"
#include "translationresults.h"

#include <memory>
#include <string>
#include <vector>

namespace speechsdk {
namespace Translation {

// Recognises speech and translates it into the current target languages. Recognizing carries growing
// partial results (same offset, longer duration and text), Recognized one final result per utterance.
// Build it with the configuration (and optionally the candidate source languages) and an audio input;
// without an audio configuration it reads the default microphone. See Recognizer for threads, waiting
// and release.
class TranslationRecognizer : public Recognizer
{
public:
    static std::shared_ptr<TranslationRecognizer> fromConfig(std::shared_ptr<SpeechTranslationConfig> config,
                                                             std::shared_ptr<Audio::AudioConfig> audio = nullptr);
    static std::shared_ptr<TranslationRecognizer> fromConfig(std::shared_ptr<SpeechTranslationConfig> config,
                                                             std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                                             std::shared_ptr<Audio::AudioConfig> audio);
    ~TranslationRecognizer() override;

    // Also while recognition runs: the next results carry the new set. The property TargetLanguages
    // mirrors the list. An empty code raises std::invalid_argument.
    void addTargetLanguage(const std::string &language);
    void removeTargetLanguage(const std::string &language);
    std::vector<std::string> targetLanguages() const;

    EventSignal<TranslationRecognitionEventArgs> recognizing;
    EventSignal<TranslationRecognitionEventArgs> recognized;
    EventSignal<TranslationRecognitionCanceledEventArgs> canceled;
    EventSignal<TranslationSynthesisEventArgs> synthesizing;

protected:
    TranslationRecognizer(std::shared_ptr<SpeechTranslationConfig> config,
                          std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                          std::shared_ptr<Audio::AudioConfig> audio);
    void handleEvent(const detail::WireEvent &event) override;
};

} // namespace Translation
} // namespace speechsdk
