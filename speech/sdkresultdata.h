#pragma once

// The copy of an SDK result into the plain data that the driver's result rules take.

#include "speechresultdata.h"

#include "speechsdk.h"

#include <memory>
#include <string>

// Copies what the result handlers read out of an SDK result.
template <typename Result>
SpeechResultData speechResultData(const std::string &sessionId, const std::shared_ptr<const Result> &result)
{
    SpeechResultData d;
    d.sessionId = QString::fromStdString(sessionId);
    if (!result)
        return d;
    d.text = QString::fromStdString(result->text());
    d.offset = result->offset();
    d.duration = result->duration();
    d.reason = static_cast<int>(result->reason());
    if (auto lang = speechsdk::AutoDetectSourceLanguageResult::fromResult(result))
        d.langCode = lang->language();
    return d;
}
