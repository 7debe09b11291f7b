/*
 * Extends a speech configuration with the target languages a translation recogniser starts with.
 * The three factories mirror SpeechConfig's but build the derived type, so the same validating
 * init steps run. The target list is an ordered vector that holds each code at most once.
 */
#include "speechtranslationconfig.h"

#include "makeshared.h"

#include <algorithm>
#include <stdexcept>

namespace speechsdk {
namespace Translation {

std::shared_ptr<SpeechTranslationConfig> SpeechTranslationConfig::fromSubscription(const std::string &key,
                                                                                   const std::string &region)
{
    auto c = detail::makeShared<SpeechTranslationConfig>();
    c->initSubscription(key, region);
    return c;
}

std::shared_ptr<SpeechTranslationConfig> SpeechTranslationConfig::fromAuthorizationToken(
    const std::string &token, const std::string &region)
{
    auto c = detail::makeShared<SpeechTranslationConfig>();
    c->initToken(token, region);
    return c;
}

std::shared_ptr<SpeechTranslationConfig> SpeechTranslationConfig::fromEndpoint(const std::string &endpoint,
                                                                               const std::string &key)
{
    auto c = detail::makeShared<SpeechTranslationConfig>();
    c->initEndpoint(endpoint, key);
    return c;
}

// A linear search keeps insertion order and skips duplicates; for example, adding "de", "fr", "de"
// leaves ["de", "fr"].
void SpeechTranslationConfig::addTargetLanguage(const std::string &language)
{
    if (language.empty())
        throw std::invalid_argument("translation config: empty target language");
    if (std::find(m_targets.begin(), m_targets.end(), language) == m_targets.end())
        m_targets.push_back(language);
}

// Erase-remove drops every equal entry; a code that is not in the list, including an empty one,
// changes nothing and raises nothing.
void SpeechTranslationConfig::removeTargetLanguage(const std::string &language)
{
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), language), m_targets.end());
}

// The list is returned by value, so callers get a copy and cannot change the config's list through
// it.
std::vector<std::string> SpeechTranslationConfig::targetLanguages() const
{
    return m_targets;
}

} // namespace Translation
} // namespace speechsdk
