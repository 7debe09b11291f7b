#pragma once

// Results and event arguments of the conversation transcriber.

#include "eventargs.h"
#include "recognitionresult.h"
#include "speechenums.h"

#include <memory>
#include <string>

namespace speechsdk {
namespace Transcription {

// A transcription with its speaker: "Guest-N" once the service has told the speaker apart, "Unknown"
// before that (typically on early partial results).
class ConversationTranscriptionResult : public RecognitionResult
{
public:
    ConversationTranscriptionResult(Data data, std::string speakerId)
        : RecognitionResult(std::move(data))
        , m_speakerId(std::move(speakerId))
    {
    }
    std::string speakerId() const { return m_speakerId; }

private:
    std::string m_speakerId;
};

class ConversationTranscriptionEventArgs : public detail::ResultEventArgs<ConversationTranscriptionResult>
{
public:
    using ResultEventArgs::ResultEventArgs;
};

class ConversationTranscriptionCanceledEventArgs : public detail::CanceledEventArgs<ConversationTranscriptionEventArgs>
{
public:
    using CanceledEventArgs::CanceledEventArgs;
};

} // namespace Transcription
} // namespace speechsdk
