/*
 * Validates and stores the candidate languages for auto-detection. fromLanguages checks each code
 * with isLanguageTag, which tests syntax only. It keeps the first occurrence of each exact string,
 * in input order.
 */
#include "autodetectsourcelanguageconfig.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace speechsdk {

bool AutoDetectSourceLanguageConfig::isLanguageTag(const std::string &code)
{
    // primary subtag of 2-3 letters, then subtags of 1-8 letters or digits
    size_t i = 0;
    size_t n = 0;
    // Counts the leading letters, so "e1" stops at the digit with n = 1 and fails the 2-3 letter
    // test.
    while (i < code.size() && std::isalpha(static_cast<unsigned char>(code[i]))) {
        ++i;
        ++n;
    }
    if (n < 2 || n > 3)
        return false;
    // Each further subtag needs a '-' and 1-8 alphanumerics. "zh-Hans-CN" passes (2, 4, 2),
    // "en_US" fails at '_', and "en-" fails with an empty subtag.
    while (i < code.size()) {
        if (code[i] != '-')
            return false;
        ++i;
        n = 0;
        while (i < code.size() && std::isalnum(static_cast<unsigned char>(code[i]))) {
            ++i;
            ++n;
        }
        if (n < 1 || n > 8)
            return false;
    }
    return true;
}

std::shared_ptr<AutoDetectSourceLanguageConfig> AutoDetectSourceLanguageConfig::fromLanguages(
    const std::vector<std::string> &languages)
{
    if (languages.empty())
        throw std::invalid_argument("auto-detect config: no candidate language");
    std::shared_ptr<AutoDetectSourceLanguageConfig> c(new AutoDetectSourceLanguageConfig);
    for (const auto &l : languages) {
        if (!isLanguageTag(l))
            throw std::invalid_argument("auto-detect config: not a language code: \"" + l + "\"");
        // Duplicates are compared case-sensitively, so "en-US" and "en-us" are both kept.
        if (std::find(c->m_languages.begin(), c->m_languages.end(), l) == c->m_languages.end())
            c->m_languages.push_back(l);
    }
    return c;
}

} // namespace speechsdk
