#pragma once

#include <string>

// What a session's command loop does to its running recogniser or transcriber. The sessions adapt the
// speech SDK's objects to it; tests drive the loops with a recording fake. Every operation throws a
// standard exception when the SDK fails, and start/stop return only once the SDK has completed them.
class RecognitionControl
{
public:
    virtual ~RecognitionControl() = default;
    virtual void startContinuous() = 0;
    virtual void stopContinuous() = 0;
    // Property 1003, the authorisation token ("" when unset).
    virtual std::string authorizationToken() = 0;
    virtual void setAuthorizationToken(const std::string &token) = 0;
    // Property 2000, the current target languages separated by ",". Translation only.
    virtual std::string targetLanguagesProperty() { return std::string(); }
    virtual void addTargetLanguage(const std::string &code) {}
    virtual void removeTargetLanguage(const std::string &code) {}
    // The phrase list. Translation only.
    virtual void clearPhrases() {}
    virtual void addPhrase(const std::string &phrase) {}
};
