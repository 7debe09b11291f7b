#include "conversationtranscriber.h"

#include "recognizercore.h"
#include "wireevent.h"

#include <stdexcept>

namespace speechsdk {
namespace Transcription {

namespace {
struct MakeShared : ConversationTranscriber
{
    MakeShared(std::shared_ptr<SpeechConfig> c, std::shared_ptr<AutoDetectSourceLanguageConfig> a,
               std::shared_ptr<Audio::AudioConfig> au)
        : ConversationTranscriber(std::move(c), std::move(a), std::move(au))
    {
    }
};
} // namespace

ConversationTranscriber::ConversationTranscriber(std::shared_ptr<SpeechConfig> config,
                                                 std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                                                 std::shared_ptr<Audio::AudioConfig> audio)
    : Recognizer("transcription", std::move(config), std::move(autoDetect), std::move(audio), {})
{
}

ConversationTranscriber::~ConversationTranscriber()
{
    shutdown();
}

std::shared_ptr<ConversationTranscriber> ConversationTranscriber::fromConfig(std::shared_ptr<SpeechConfig> config,
                                                                             std::shared_ptr<Audio::AudioConfig> audio)
{
    return std::make_shared<MakeShared>(std::move(config), nullptr, std::move(audio));
}

std::shared_ptr<ConversationTranscriber> ConversationTranscriber::fromConfig(
    std::shared_ptr<SpeechConfig> config, std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
    std::shared_ptr<Audio::AudioConfig> audio)
{
    if (!autoDetect)
        throw std::invalid_argument("conversation transcriber: null auto-detect config");
    return std::make_shared<MakeShared>(std::move(config), std::move(autoDetect), std::move(audio));
}

void ConversationTranscriber::handleEvent(const detail::WireEvent &e)
{
    auto makeResult = [&e](ResultReason reason) {
        RecognitionResult::Data d;
        d.resultId = e.resultId;
        d.reason = reason;
        d.text = e.text;
        d.offset = e.offset;
        d.duration = e.duration;
        d.language = e.language;
        return std::make_shared<const ConversationTranscriptionResult>(d, e.speakerId);
    };
    if (e.type == "recognizing") {
        transcribing.raise(ConversationTranscriptionEventArgs(e.sessionId, makeResult(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "recognized") {
        transcribed.raise(ConversationTranscriptionEventArgs(e.sessionId, makeResult(static_cast<ResultReason>(e.reason))));
    } else if (e.type == "canceled") {
        canceled.raise(ConversationTranscriptionCanceledEventArgs(
            e.sessionId, makeResult(ResultReason::Canceled), static_cast<CancellationReason>(e.reason),
            static_cast<CancellationErrorCode>(e.errorCode), e.details));
    } else {
        Recognizer::handleEvent(e);
    }
}

} // namespace Transcription
} // namespace speechsdk
