#pragma once

#include "propertycollection.h"

#include <memory>
#include <string>

namespace speechsdk {

// How a recogniser signs in to the speech service: a subscription key and region, an authorisation token
// and region, or an endpoint (with or without a key). The address actually used is always the one in the
// environment variable SPEECHSDK_ENDPOINT (default: the local cloud double); the region and endpoint given
// here are passed to the service, which records them.
//
// Failures raise std::invalid_argument (an empty key, token, region or endpoint).
class SpeechConfig
{
public:
    enum class AuthKind { SubscriptionKey, AuthorizationToken, Endpoint };

    static std::shared_ptr<SpeechConfig> fromSubscription(const std::string &key, const std::string &region);
    static std::shared_ptr<SpeechConfig> fromAuthorizationToken(const std::string &token,
                                                                const std::string &region);
    static std::shared_ptr<SpeechConfig> fromEndpoint(const std::string &endpoint,
                                                      const std::string &key = std::string());
    virtual ~SpeechConfig() = default;

    void setProperty(PropertyId id, const std::string &value);
    void setProperty(int id, const std::string &value);
    std::string getProperty(PropertyId id) const;
    std::string getProperty(int id) const;
    PropertyCollection &properties();
    const PropertyCollection &properties() const;

    void setAuthorizationToken(const std::string &token); // property AuthorizationToken
    std::string authorizationToken() const;
    void setSpeechRecognitionLanguage(const std::string &language); // property RecognitionLanguage
    std::string speechRecognitionLanguage() const;

    AuthKind authKind() const { return m_authKind; }
    std::string subscriptionKey() const { return m_key; }
    std::string region() const { return m_region; }
    std::string endpoint() const { return m_endpoint; }

protected:
    SpeechConfig() = default;
    void initSubscription(const std::string &key, const std::string &region);
    void initToken(const std::string &token, const std::string &region);
    void initEndpoint(const std::string &endpoint, const std::string &key);

private:
    AuthKind m_authKind = AuthKind::SubscriptionKey;
    std::string m_key;
    std::string m_region;
    std::string m_endpoint;
    PropertyCollection m_properties;
};

} // namespace speechsdk
