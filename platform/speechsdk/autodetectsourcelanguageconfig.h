#pragma once

#include <memory>
#include <string>
#include <vector>

namespace speechsdk {

// The candidate source languages (speech codes such as "en-US") among which the service detects the
// spoken language. Without one, a recogniser recognises its single recognition language and reports that
// language on every result.
//
// Raises std::invalid_argument for an empty list or a code that is not a language tag.
class AutoDetectSourceLanguageConfig
{
public:
    static std::shared_ptr<AutoDetectSourceLanguageConfig> fromLanguages(const std::vector<std::string> &languages);
    std::vector<std::string> languages() const { return m_languages; }

    // True for a well-formed language tag ("en", "en-US", "zh-Hans-CN").
    static bool isLanguageTag(const std::string &code);

private:
    AutoDetectSourceLanguageConfig() = default;
    std::vector<std::string> m_languages;
};

} // namespace speechsdk
