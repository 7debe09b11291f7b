#pragma once

#include "audioconfig.h"
#include "autodetectsourcelanguageconfig.h"
#include "eventargs.h"
#include "eventsignal.h"
#include "propertycollection.h"
#include "speechconfig.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace speechsdk {
namespace detail {
class RecognizerCore;
struct WireEvent;
} // namespace detail

// What the translation recogniser and the conversation transcriber share.
//
// - Start and stop are asynchronous: the returned future completes once the service has answered, after
//   every event the service sent before its answer has been raised. A start whose connection fails or
//   whose credentials are refused still completes; the failure arrives as a Canceled event. Starting a
//   recogniser whose audio stream is closed fails the future with std::logic_error. Do not wait for a
//   future inside an event handler: events and completions share one thread.
// - Events are raised on the recogniser's own dispatch thread, one at a time, in the service's order.
//   Once the recogniser is released (its last shared pointer dropped), no event is raised any more, and
//   the release waits for a handler that is running.
// - Settings changed while running (target languages, phrases, the authorisation token property)
//   reach the service at once; changed while stopped, they are used by the next start.
// - Without an AutoDetectSourceLanguageConfig a recogniser recognises its recognition language
//   (property RecognitionLanguage, default "en-US") and reports that language on every result.
class Recognizer
{
public:
    virtual ~Recognizer();
    Recognizer(const Recognizer &) = delete;
    Recognizer &operator=(const Recognizer &) = delete;

    std::future<void> startContinuousRecognitionAsync();
    std::future<void> stopContinuousRecognitionAsync();

    // The recogniser's properties, copied from its configuration when it was built. Writing
    // AuthorizationToken refreshes the token the service checks; TargetLanguages is read-only.
    PropertyCollection &properties();
    void setAuthorizationToken(const std::string &token);
    std::string authorizationToken() const;

    EventSignal<SessionEventArgs> sessionStarted;
    EventSignal<SessionEventArgs> sessionStopped;
    EventSignal<RecognitionEventArgs> speechStartDetected;
    EventSignal<RecognitionEventArgs> speechEndDetected;

    // Layer-internal (the phrase list).
    std::shared_ptr<detail::RecognizerCore> core() const { return m_core; }

protected:
    Recognizer(const std::string &mode, std::shared_ptr<SpeechConfig> config,
               std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
               std::shared_ptr<Audio::AudioConfig> audio, std::vector<std::string> targets);
    // Derived destructors call this first, so that no event reaches a half-destroyed object.
    void shutdown();
    virtual void handleEvent(const detail::WireEvent &event);

private:
    std::shared_ptr<detail::RecognizerCore> m_core;
};

} // namespace speechsdk
