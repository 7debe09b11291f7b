/*
 * Wraps a result's language code as an auto-detect result; a null result throws instead of being
 * dereferenced.
 */
#include "autodetectsourcelanguageresult.h"

#include <stdexcept>

namespace speechsdk {

std::shared_ptr<AutoDetectSourceLanguageResult> AutoDetectSourceLanguageResult::fromResult(
    const std::shared_ptr<const RecognitionResult> &result)
{
    if (!result)
        throw std::invalid_argument("auto-detect result: null result");
    return std::shared_ptr<AutoDetectSourceLanguageResult>(new AutoDetectSourceLanguageResult(result->languageCode()));
}

} // namespace speechsdk
