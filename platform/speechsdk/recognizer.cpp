/*
 * Forwards the public recogniser calls to a shared RecognizerCore and turns the core's wire events
 * into the session and speech-boundary signals. The constructor packs its arguments into a Setup
 * and gives the core a callback bound to this object, so the core must stop delivering before this
 * object is destroyed; the destructor, and derived destructors first, do that through shutdown.
 * Result events are handled by derived classes, which override handleEvent.
 */
#include "recognizer.h"

#include "recognizercore.h"

namespace speechsdk {

Recognizer::Recognizer(const std::string &mode, std::shared_ptr<SpeechConfig> config,
                       std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect,
                       std::shared_ptr<Audio::AudioConfig> audio, std::vector<std::string> targets)
{
    detail::RecognizerCore::Setup setup;
    setup.mode = mode;
    setup.config = std::move(config);
    setup.autoDetect = std::move(autoDetect);
    setup.audio = std::move(audio);
    setup.targets = std::move(targets);
    // The callback holds a raw this, which is why shutdown must stop delivery before any part of
    // the object is destroyed.
    m_core = std::make_shared<detail::RecognizerCore>(std::move(setup),
                                                      [this](const detail::WireEvent &e) { handleEvent(e); });
}

Recognizer::~Recognizer()
{
    shutdown();
}

void Recognizer::shutdown()
{
    if (m_core)
        m_core->shutdown();
}

std::future<void> Recognizer::startContinuousRecognitionAsync()
{
    return m_core->start();
}

std::future<void> Recognizer::stopContinuousRecognitionAsync()
{
    return m_core->stop();
}

PropertyCollection &Recognizer::properties()
{
    return m_core->properties();
}

void Recognizer::setAuthorizationToken(const std::string &token)
{
    m_core->properties().setProperty(PropertyId::AuthorizationToken, token);
}

std::string Recognizer::authorizationToken() const
{
    return m_core->properties().getProperty(PropertyId::AuthorizationToken);
}

void Recognizer::handleEvent(const detail::WireEvent &e)
{
    // Event types not named here are ignored at this level; derived overrides handle the result
    // events.
    if (e.type == "sessionStarted")
        sessionStarted.raise(SessionEventArgs(e.sessionId));
    else if (e.type == "sessionStopped")
        sessionStopped.raise(SessionEventArgs(e.sessionId));
    else if (e.type == "speechStart")
        speechStartDetected.raise(RecognitionEventArgs(e.sessionId, e.offset));
    else if (e.type == "speechEnd")
        speechEndDetected.raise(RecognitionEventArgs(e.sessionId, e.offset));
}

} // namespace speechsdk
