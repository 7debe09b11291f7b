/*
 * Specialises Recognizer for transcription. The constructor passes the "transcription" mode and an
 * empty last argument to the base. Factories go through makeShared because the constructor is
 * protected. handleEvent builds ConversationTranscriptionResult objects carrying the event's
 * speaker id and raises them on transcribing, transcribed or canceled. Events that
 * raiseResultEvent does not take go to Recognizer's own handling.
 */
#include "conversationtranscriber.h"

#include "makeshared.h"
#include "resultevents.h"

#include <stdexcept>

namespace speechsdk {
namespace Transcription {

ConversationTranscriber::ConversationTranscriber(std::shared_ptr<SpeechConfig> config,
                                                 std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                                 std::shared_ptr<Audio::AudioConfig> audio)
    : Recognizer("transcription", std::move(config), std::move(autoDetect), std::move(audio), {})
{
}

ConversationTranscriber::~ConversationTranscriber()
{
    // Called in the derived destructor body, so it runs while this class's signals and handleEvent
    // override still exist.
    shutdown();
}

std::shared_ptr<ConversationTranscriber> ConversationTranscriber::fromConfig(std::shared_ptr<SpeechConfig> config,
                                                                             std::shared_ptr<Audio::AudioConfig> audio)
{
    return detail::makeShared<ConversationTranscriber>(std::move(config), nullptr, std::move(audio));
}

std::shared_ptr<ConversationTranscriber> ConversationTranscriber::fromConfig(
    std::shared_ptr<SpeechConfig> config, std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
    std::shared_ptr<Audio::AudioConfig> audio)
{
    // The two-argument overload passes null on purpose. This one requires a config, so null is an
    // error rather than a quiet fall-back to single-language recognition.
    if (!autoDetect)
        throw std::invalid_argument("conversation transcriber: null auto-detect config");
    return detail::makeShared<ConversationTranscriber>(std::move(config), std::move(autoDetect), std::move(audio));
}

void ConversationTranscriber::handleEvent(const detail::WireEvent &e)
{
    // raiseResultEvent reports whether it handled e; the lambda attaches e.speakerId to each
    // result it builds.
    const bool raised = detail::raiseResultEvent(e, transcribing, transcribed, canceled, [&e](RecognitionResult::Data d) {
        return std::make_shared<const ConversationTranscriptionResult>(std::move(d), e.speakerId);
    });
    if (!raised)
        Recognizer::handleEvent(e);
}

} // namespace Transcription
} // namespace speechsdk
