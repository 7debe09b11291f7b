#pragma once

// Layer-internal: what every recogniser shares. It owns a network thread with the websocket connection
// to the speech service (ServiceConnection), a dispatch thread for events (EventDispatcher), and the
// recogniser's settings as last given (target languages, phrases, token, properties), which are sent on
// every (re)connection and as updates while connected.

#include "audioconfig.h"
#include "autodetectsourcelanguageconfig.h"
#include "eventdispatcher.h"
#include "propertycollection.h"
#include "speechconfig.h"
#include "streamsink.h"
#include "wireevent.h"

#include <QByteArray>
#include <QJsonObject>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;

namespace speechsdk {
namespace detail {

class ServiceConnection;

class RecognizerCore : public StreamSink
{
public:
    struct Setup
    {
        std::string mode; // "translation" or "transcription"
        std::shared_ptr<SpeechConfig> config;
        std::shared_ptr<AutoDetectSourceLanguageConfig> autoDetect; // may be null
        std::shared_ptr<Audio::AudioConfig> audio;
        std::vector<std::string> targets;
    };

    RecognizerCore(Setup setup, std::function<void(const WireEvent &)> onEvent);
    ~RecognizerCore() override;

    // Stops the threads; no event is delivered once it returns (safe from an event handler too).
    void shutdown();

    std::future<void> start();
    std::future<void> stop();

    PropertyCollection &properties() { return m_properties; }
    void addTarget(const std::string &language);
    void removeTarget(const std::string &language);
    std::vector<std::string> targets() const;
    void setPhrases(const std::vector<std::string> &phrases);
    std::vector<std::string> phrases() const;
    void setPhraseWeight(double weight);
    double phraseWeight() const;

    // StreamSink
    size_t pendingBytes() const override;
    void acceptAudio(const uint8_t *data, size_t size) override;
    void streamClosed() override;

    // Used by ServiceConnection on the network thread.
    QJsonObject configMessage() const;
    std::shared_ptr<Audio::PushAudioInputStream> stream() const { return m_stream; }
    QByteArray takePendingAudio();
    void dropPendingAudio();
    void noteSent(qint64 bytes);
    void noteWritten(qint64 bytes);
    void deliver(const WireEvent &event);
    void complete(std::shared_ptr<std::promise<void>> promise, std::exception_ptr error = nullptr);

private:
    void post(std::function<void(ServiceConnection *)> fn);
    void onPropertySet(int id, const std::string &value);
    void syncTargetsProperty();

    Setup m_setup;
    std::shared_ptr<Audio::PushAudioInputStream> m_stream;
    std::function<void(const WireEvent &)> m_onEvent;
    PropertyCollection m_properties;

    mutable std::mutex m_mutex; // settings
    std::vector<std::string> m_targets;
    std::vector<std::string> m_phrases;
    double m_phraseWeight = 1.0;

    mutable std::mutex m_audioMutex;
    QByteArray m_pending;
    std::atomic<qint64> m_inFlight{0};

    std::mutex m_connMutex;
    QThread *m_ioThread = nullptr;
    ServiceConnection *m_conn = nullptr;
    std::atomic<bool> m_shutdown{false};
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    EventDispatcher m_dispatcher;
};

} // namespace detail
} // namespace speechsdk
