#pragma once

#include "speechconfig.h"

#include <memory>
#include <string>
#include <vector>

namespace speechsdk {
namespace Translation {

// A speech configuration with the target languages (text codes such as "en", "zh-Hans") that a
// translation recogniser built from it starts with.
class SpeechTranslationConfig : public SpeechConfig
{
public:
    static std::shared_ptr<SpeechTranslationConfig> fromSubscription(const std::string &key,
                                                                     const std::string &region);
    static std::shared_ptr<SpeechTranslationConfig> fromAuthorizationToken(const std::string &token,
                                                                           const std::string &region);
    static std::shared_ptr<SpeechTranslationConfig> fromEndpoint(const std::string &endpoint,
                                                                 const std::string &key = std::string());

    // Adding a language twice keeps one entry; an empty code raises std::invalid_argument.
    void addTargetLanguage(const std::string &language);
    void removeTargetLanguage(const std::string &language);
    std::vector<std::string> targetLanguages() const;

protected:
    SpeechTranslationConfig() = default;

private:
    std::vector<std::string> m_targets;
};

} // namespace Translation
} // namespace speechsdk
