#pragma once

#include "propertycollection.h"
#include "speechenums.h"

#include <cstdint>
#include <string>

namespace speechsdk {

// One partial or final result. Offsets and durations are in ticks of 100 ns of the audio stream the
// recogniser reads (10,000 ticks = 32 bytes of 16 kHz 16-bit mono PCM); the offset counts every byte
// written into that stream, including bytes written while recognition was stopped.
class RecognitionResult
{
public:
    struct Data
    {
        std::string resultId;
        ResultReason reason = ResultReason::NoMatch;
        std::string text;
        uint64_t offset = 0;
        uint64_t duration = 0;
        std::string language; // detected (or, without auto-detection, the recognition language)
    };

    explicit RecognitionResult(Data data);
    virtual ~RecognitionResult() = default;

    std::string resultId() const { return m_data.resultId; }
    ResultReason reason() const { return m_data.reason; }
    std::string text() const { return m_data.text; }
    uint64_t offset() const { return m_data.offset; }
    uint64_t duration() const { return m_data.duration; }
    const PropertyCollection &properties() const { return m_properties; }

    // Layer-internal; read it with AutoDetectSourceLanguageResult.
    std::string languageCode() const { return m_data.language; }

private:
    Data m_data;
    PropertyCollection m_properties;
};

} // namespace speechsdk
