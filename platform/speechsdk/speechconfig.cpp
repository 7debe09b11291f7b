/*
 * Builds speech configurations through three factories that each create an empty object and then
 * run a validating init step, and passes property reads and writes straight to its property
 * collection. The authorization token and the recognition language live only in that collection,
 * so the named setters and getters and the PropertyId-based ones reach the same values. The key,
 * region and endpoint are plain fields that the accessors in the header return unchanged.
 */
#include "speechconfig.h"

#include "makeshared.h"

#include <stdexcept>

namespace speechsdk {

// The object is built first and validated afterwards; if init throws, the exception leaves the
// factory and the half-made config is released along with c.
std::shared_ptr<SpeechConfig> SpeechConfig::fromSubscription(const std::string &key, const std::string &region)
{
    auto c = detail::makeShared<SpeechConfig>();
    c->initSubscription(key, region);
    return c;
}

std::shared_ptr<SpeechConfig> SpeechConfig::fromAuthorizationToken(const std::string &token,
                                                                   const std::string &region)
{
    auto c = detail::makeShared<SpeechConfig>();
    c->initToken(token, region);
    return c;
}

std::shared_ptr<SpeechConfig> SpeechConfig::fromEndpoint(const std::string &endpoint, const std::string &key)
{
    auto c = detail::makeShared<SpeechConfig>();
    c->initEndpoint(endpoint, key);
    return c;
}

// Both checks run before any field is assigned, so a rejected key or region leaves every field at
// its default.
void SpeechConfig::initSubscription(const std::string &key, const std::string &region)
{
    if (key.empty())
        throw std::invalid_argument("speech config: the subscription key is empty");
    if (region.empty())
        throw std::invalid_argument("speech config: the region is empty");
    m_authKind = AuthKind::SubscriptionKey;
    m_key = key;
    m_region = region;
}

// Unlike a subscription, the token goes into the property collection instead of m_key, so
// subscriptionKey() stays empty and authorizationToken() returns the token.
void SpeechConfig::initToken(const std::string &token, const std::string &region)
{
    if (token.empty())
        throw std::invalid_argument("speech config: the authorization token is empty");
    if (region.empty())
        throw std::invalid_argument("speech config: the region is empty");
    m_authKind = AuthKind::AuthorizationToken;
    m_region = region;
    m_properties.setProperty(PropertyId::AuthorizationToken, token);
}

// Only the endpoint is checked: an empty key is accepted, and the region is never set, so region()
// returns an empty string.
void SpeechConfig::initEndpoint(const std::string &endpoint, const std::string &key)
{
    if (endpoint.empty())
        throw std::invalid_argument("speech config: the endpoint is empty");
    m_authKind = AuthKind::Endpoint;
    m_endpoint = endpoint;
    m_key = key;
}

void SpeechConfig::setProperty(PropertyId id, const std::string &value)
{
    m_properties.setProperty(id, value);
}

void SpeechConfig::setProperty(int id, const std::string &value)
{
    m_properties.setProperty(id, value);
}

std::string SpeechConfig::getProperty(PropertyId id) const
{
    return m_properties.getProperty(id);
}

std::string SpeechConfig::getProperty(int id) const
{
    return m_properties.getProperty(id);
}

PropertyCollection &SpeechConfig::properties()
{
    return m_properties;
}

const PropertyCollection &SpeechConfig::properties() const
{
    return m_properties;
}

// This writes the same property slot that initToken filled, so it replaces the token given to
// fromAuthorizationToken.
void SpeechConfig::setAuthorizationToken(const std::string &token)
{
    m_properties.setProperty(PropertyId::AuthorizationToken, token);
}

std::string SpeechConfig::authorizationToken() const
{
    return m_properties.getProperty(PropertyId::AuthorizationToken);
}

void SpeechConfig::setSpeechRecognitionLanguage(const std::string &language)
{
    m_properties.setProperty(PropertyId::RecognitionLanguage, language);
}

std::string SpeechConfig::speechRecognitionLanguage() const
{
    return m_properties.getProperty(PropertyId::RecognitionLanguage);
}

} // namespace speechsdk
