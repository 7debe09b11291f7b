#pragma once

#include "recognizer.h"
#include "transcriptionresults.h"

#include <memory>

namespace speechsdk {
namespace Transcription {

// Transcribes speech and tells speakers apart: results carry "Guest-N" speaker ids ("Unknown" while the
// service cannot tell yet), with offsets on the timeline of this transcriber's own audio stream. See
// Recognizer for threads, waiting and release.
class ConversationTranscriber : public Recognizer
{
public:
    static std::shared_ptr<ConversationTranscriber> fromConfig(std::shared_ptr<SpeechConfig> config,
                                                               std::shared_ptr<Audio::AudioConfig> audio = nullptr);
    static std::shared_ptr<ConversationTranscriber> fromConfig(std::shared_ptr<SpeechConfig> config,
                                                               std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                                               std::shared_ptr<Audio::AudioConfig> audio);
    ~ConversationTranscriber() override;

    std::future<void> startTranscribingAsync() { return startContinuousRecognitionAsync(); }
    std::future<void> stopTranscribingAsync() { return stopContinuousRecognitionAsync(); }

    EventSignal<ConversationTranscriptionEventArgs> transcribing;
    EventSignal<ConversationTranscriptionEventArgs> transcribed;
    EventSignal<ConversationTranscriptionCanceledEventArgs> canceled;

protected:
    ConversationTranscriber(std::shared_ptr<SpeechConfig> config,
                            std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                            std::shared_ptr<Audio::AudioConfig> audio);
    void handleEvent(const detail::WireEvent &event) override;
};

} // namespace Transcription
} // namespace speechsdk
