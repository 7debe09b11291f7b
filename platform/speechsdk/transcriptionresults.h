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

class ConversationTranscriptionEventArgs : public RecognitionEventArgs
{
public:
    ConversationTranscriptionEventArgs(std::string sessionId,
                                       std::shared_ptr<const ConversationTranscriptionResult> result)
        : RecognitionEventArgs(std::move(sessionId), result ? result->offset() : 0)
        , m_result(std::move(result))
    {
    }
    std::shared_ptr<const ConversationTranscriptionResult> result() const { return m_result; }

private:
    std::shared_ptr<const ConversationTranscriptionResult> m_result;
};

class ConversationTranscriptionCanceledEventArgs : public ConversationTranscriptionEventArgs
{
public:
    ConversationTranscriptionCanceledEventArgs(std::string sessionId,
                                               std::shared_ptr<const ConversationTranscriptionResult> result,
                                               CancellationReason reason, CancellationErrorCode errorCode,
                                               std::string errorDetails)
        : ConversationTranscriptionEventArgs(std::move(sessionId), std::move(result))
        , m_reason(reason)
        , m_errorCode(errorCode)
        , m_errorDetails(std::move(errorDetails))
    {
    }
    CancellationReason reason() const { return m_reason; }
    CancellationErrorCode errorCode() const { return m_errorCode; }
    std::string errorDetails() const { return m_errorDetails; }

private:
    CancellationReason m_reason;
    CancellationErrorCode m_errorCode;
    std::string m_errorDetails;
};

} // namespace Transcription
} // namespace speechsdk
