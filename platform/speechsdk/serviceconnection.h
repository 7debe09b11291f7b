#pragma once

// Layer-internal: one recogniser's websocket connection to the speech service, on the recogniser's
// network thread.
//
// Wire protocol (ours; the cloud double implements the service side on its own). The address is
// SPEECHSDK_ENDPOINT, default ws://127.0.0.1:18081/speech/v1, whatever region or endpoint the caller
// gave. Text frames carry one JSON object each, binary frames carry raw PCM (16 kHz, 16-bit, mono).
//
// Client to service:
//   {"type":"config", "mode":"translation"|"transcription",
//    "auth":{"kind":"key"|"token"|"endpoint", "key", "token", "region", "endpoint"},
//    "properties":{"<id>":"<value>", ...}, "recognitionLanguage":"en-US",
//    "candidates":[...]  (empty: no auto-detection), "targets":[...], "phrases":[...], "phraseWeight":w,
//    "audioSource":"stream"|"microphone"|"file"}                       first frame after connecting
//   {"type":"start", "position":<bytes already in the stream>}        then binary audio frames
//   {"type":"stop"}    {"type":"end"}  (the stream was closed)
//   {"type":"token", "token"}   {"type":"addTarget"|"removeTarget", "language"}
//   {"type":"phrases", "phrases":[...], "weight":w}   {"type":"property", "id":n, "value"}
// Service to client:
//   {"type":"started", "sessionId"}   {"type":"stopped"}      answers to start and stop
//   {"type":"sessionStarted"|"sessionStopped", "sessionId"}
//   {"type":"speechStart"|"speechEnd", "offset"}
//   {"type":"recognizing"|"recognized", "resultId", "offset", "duration", "text", "language", "reason",
//    "translations":{code:text}, "speakerId"}
//   {"type":"canceled", "reason", "errorCode", "details"}      after it the recognition is stopped
// Offsets and durations are ticks of 100 ns of the stream (10,000 ticks = 32 bytes).

#include <QObject>
#include <QTimer>

#include <deque>
#include <future>
#include <memory>
#include <string>

class QWebSocket;

namespace speechsdk {
namespace detail {

class RecognizerCore;
struct WireEvent;

class ServiceConnection : public QObject
{
    Q_OBJECT
public:
    explicit ServiceConnection(RecognizerCore *core);
    ~ServiceConnection() override;

    void start(std::shared_ptr<std::promise<void>> promise);
    void stop(std::shared_ptr<std::promise<void>> promise);
    void flushAudio();
    void streamEnded();
    void sendIfConnected(const QJsonObject &message);
    void closeNow();

    static QString endpointUrl();

private:
    enum class State { Disconnected, Connecting, Idle, StartSent, Running, StopSent };
    struct Command
    {
        bool start;
        std::shared_ptr<std::promise<void>> promise;
    };

    void process();
    void connectSocket();
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void onTimeout();
    void sendJson(const QJsonObject &message);
    void finishCommand(std::exception_ptr error = nullptr);
    void failConnection(int errorCode, const std::string &details);
    void endRecognition();

    RecognizerCore *m_core;
    QWebSocket *m_socket = nullptr;
    State m_state = State::Disconnected;
    std::deque<Command> m_commands;
    QTimer m_timeout;
    std::string m_sessionId; // of the last start, for the events this side raises
    bool m_streamEnded = false;
    bool m_closing = false;
};

} // namespace detail
} // namespace speechsdk
