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

class TranslationRecognitionEventArgs : public detail::ResultEventArgs<TranslationRecognitionResult>
{
public:
    using ResultEventArgs::ResultEventArgs;
};

class TranslationRecognitionCanceledEventArgs : public detail::CanceledEventArgs<TranslationRecognitionEventArgs>
{
public:
    using CanceledEventArgs::CanceledEventArgs;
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
