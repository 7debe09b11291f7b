#pragma once

// Results and event arguments of the translation recogniser.

#include "eventargs.h"
#include "recognitionresult.h"
#include "speechenums.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace speechsdk {
namespace Translation {

// A recognition with its translations, target text code to text. A target the service could not
// translate has no entry (and a final result then has the reason RecognizedSpeech, not TranslatedSpeech).
class TranslationRecognitionResult : public RecognitionResult
{
public:
    TranslationRecognitionResult(Data data, std::map<std::string, std::string> translations)
        : RecognitionResult(std::move(data))
        , m_translations(std::move(translations))
    {
    }
    const std::map<std::string, std::string> &translations() const { return m_translations; }

private:
    std::map<std::string, std::string> m_translations;
};

class TranslationRecognitionEventArgs : public RecognitionEventArgs
{
public:
    TranslationRecognitionEventArgs(std::string sessionId, std::shared_ptr<const TranslationRecognitionResult> result)
        : RecognitionEventArgs(std::move(sessionId), result ? result->offset() : 0)
        , m_result(std::move(result))
    {
    }
    std::shared_ptr<const TranslationRecognitionResult> result() const { return m_result; }

private:
    std::shared_ptr<const TranslationRecognitionResult> m_result;
};

class TranslationRecognitionCanceledEventArgs : public TranslationRecognitionEventArgs
{
public:
    TranslationRecognitionCanceledEventArgs(std::string sessionId,
                                            std::shared_ptr<const TranslationRecognitionResult> result,
                                            CancellationReason reason, CancellationErrorCode errorCode,
                                            std::string errorDetails)
        : TranslationRecognitionEventArgs(std::move(sessionId), std::move(result))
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

// Synthesised speech of a translation. This service synthesises nothing, so the event is never raised;
// it exists so that callers can connect to it.
class TranslationSynthesisResult
{
public:
    explicit TranslationSynthesisResult(std::vector<uint8_t> audio)
        : m_audio(std::move(audio))
    {
    }
    const std::vector<uint8_t> &audio() const { return m_audio; }

private:
    std::vector<uint8_t> m_audio;
};

class TranslationSynthesisEventArgs : public SessionEventArgs
{
public:
    TranslationSynthesisEventArgs(std::string sessionId, std::shared_ptr<const TranslationSynthesisResult> result)
        : SessionEventArgs(std::move(sessionId))
        , m_result(std::move(result))
    {
    }
    std::shared_ptr<const TranslationSynthesisResult> result() const { return m_result; }

private:
    std::shared_ptr<const TranslationSynthesisResult> m_result;
};

} // namespace Translation
} // namespace speechsdk
