#pragma once

#include "recognitionresult.h"

#include <memory>
#include <string>

namespace speechsdk {

// The source language of a result: the detected one among the candidates of the recogniser's
// AutoDetectSourceLanguageConfig, or, for a recogniser built without one, its recognition language.
class AutoDetectSourceLanguageResult
{
public:
    static std::shared_ptr<AutoDetectSourceLanguageResult> fromResult(const std::shared_ptr<const RecognitionResult> &result);
    std::string language() const { return m_language; }

private:
    explicit AutoDetectSourceLanguageResult(std::string language)
        : m_language(std::move(language))
    {
    }
    std::string m_language;
};

} // namespace speechsdk
