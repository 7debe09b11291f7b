/*
 * Drives the websocket link to the speech service on the network thread as a state machine over
 * Disconnected, Connecting, Idle, StartSent, Running and StopSent. Start and stop requests are
 * queued as commands and process handles them front first; a command that needs the service's
 * answer stays in front until that answer, a failure or a timeout arrives. Each command's promise
 * is settled through the core, which routes it past the events received before it. Audio is taken
 * from the core's buffer only while Running, and a failure ends forwarding, drops buffered audio
 * and reports a Canceled event.
 */
#include "serviceconnection.h"

#include "recognizercore.h"
#include "wireevent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrl>
#include <QAbstractSocket>
#include <QWebSocket>

#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcSpeechSdk)

namespace speechsdk {
namespace detail {

namespace {
// How long the service may take to accept a connection or answer a start or stop; tests shorten it
// with SPEECHSDK_ANSWER_TIMEOUT_MS.
int answerTimeoutMs()
{
    // Unset, unparsable, zero or negative values give the 10,000 ms default.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("SPEECHSDK_ANSWER_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 10000;
}
} // namespace

ServiceConnection::ServiceConnection(RecognizerCore *core)
    : m_core(core)
    , m_timeout(this)
{
    // One single-shot timer covers the connect, start and stop waits; only one of them is pending
    // at a time.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &ServiceConnection::onTimeout);
}

ServiceConnection::~ServiceConnection()
{
    closeNow();
}

QString ServiceConnection::endpointUrl()
{
    // An unset or empty variable selects the local default endpoint.
    const QByteArray env = qgetenv("SPEECHSDK_ENDPOINT");
    return env.isEmpty() ? QStringLiteral("ws://127.0.0.1:18081/speech/v1") : QString::fromUtf8(env);
}

void ServiceConnection::start(std::shared_ptr<std::promise<void>> promise)
{
    // Commands run in arrival order; true marks a start, false a stop.
    m_commands.push_back({true, std::move(promise)});
    process();
}

void ServiceConnection::stop(std::shared_ptr<std::promise<void>> promise)
{
    m_commands.push_back({false, std::move(promise)});
    process();
}

void ServiceConnection::process()
{
    // Loops while the front command can finish at once, and returns as soon as it must wait for an
    // answer, leaving that command in front.
    while (!m_commands.empty()) {
        const Command &cmd = m_commands.front();
        if (cmd.start) {
            switch (m_state) {
            // Starting while running completes at once without a message.
            case State::Running:
                finishCommand();
                continue;
            case State::Connecting:
            case State::StartSent:
            case State::StopSent:
                return; // the answer moves us on
            case State::Disconnected:
            case State::Idle:
                // A closed stream fails the start with std::logic_error and the next command is
                // tried.
                if (m_core->stream()->isClosed()) {
                    finishCommand(std::make_exception_ptr(
                        std::logic_error("recognizer: cannot start, the audio stream is closed")));
                    continue;
                }
                // From Disconnected the command stays in front while the socket connects;
                // onConnected sends the config, moves to Idle and calls process again, which then
                // sends the start.
                if (m_state == State::Disconnected) {
                    connectSocket();
                    return;
                }
                {
                    QJsonObject msg{{"type", "start"}};
                    // The start message carries the stream position returned by beginForwarding,
                    // as a double for JSON.
                    msg["position"] = static_cast<double>(m_core->stream()->beginForwarding());
                    sendJson(msg);
                }
                m_state = State::StartSent;
                m_timeout.start(answerTimeoutMs());
                return;
            }
        } else {
            switch (m_state) {
            // Stopping a recognition that is not running completes at once.
            case State::Disconnected:
            case State::Idle:
                finishCommand();
                continue;
            case State::Connecting:
            case State::StartSent:
            case State::StopSent:
                return;
            case State::Running:
                // Forwarding ends before the last flush, so buffered audio goes out ahead of the
                // stop message and nothing written later is queued.
                m_core->stream()->endForwarding();
                flushAudio();
                sendJson(QJsonObject{{"type", "stop"}});
                m_state = State::StopSent;
                m_timeout.start(answerTimeoutMs());
                return;
            }
        }
    }
}

void ServiceConnection::connectSocket()
{
    // The socket is a child of this object and lives on the network thread with it.
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &ServiceConnection::onConnected);
    connect(m_socket, &QWebSocket::disconnected, this, &ServiceConnection::onDisconnected);
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                // Socket errors fail the connection only while connecting; a lost connection later
                // arrives through the disconnected signal.
                if (m_state == State::Connecting)
                    failConnection(static_cast<int>(CancellationErrorCode::ConnectionFailure),
                                   "cannot connect to the speech service: " +
                                       (m_socket ? m_socket->errorString().toStdString() : std::string()));
            });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &ServiceConnection::onText);
    // Bytes the socket reports written are taken off the core's in-flight count.
    connect(m_socket, &QWebSocket::bytesWritten, this, [this](qint64 n) { m_core->noteWritten(n); });
    m_state = State::Connecting;
    // The connect attempt is bounded by the answer timeout.
    m_timeout.start(answerTimeoutMs());
    m_socket->open(QUrl(endpointUrl()));
}

void ServiceConnection::onConnected()
{
    // A connected signal that arrives after a failure or timeout is ignored.
    if (m_state != State::Connecting)
        return;
    m_timeout.stop();
    // Small frames (the last bytes of an utterance, a stop) must not wait for the peer's delayed ACK.
    for (QAbstractSocket *tcp : m_socket->findChildren<QAbstractSocket *>())
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_state = State::Idle;
    // The config goes out first, so the start sent by process follows it.
    sendJson(m_core->configMessage());
    process();
}

void ServiceConnection::onDisconnected()
{
    // Set while this object aborts its own socket, so the disconnected signal raised by that abort
    // is ignored.
    if (m_closing)
        return;
    if (m_state == State::Idle || m_state == State::Disconnected) {
        // The service closed an idle connection: the next start opens a new one.
        if (m_socket)
            m_socket->deleteLater();
        m_socket = nullptr;
        m_state = State::Disconnected;
        return;
    }
    failConnection(static_cast<int>(CancellationErrorCode::ConnectionFailure),
                   m_state == State::Connecting ? "cannot connect to the speech service"
                                                : "the connection to the speech service was lost");
}

void ServiceConnection::failConnection(int errorCode, const std::string &details)
{
    const State prev = m_state;
    // Nothing is waiting when Disconnected or Idle, so there is nothing to fail.
    if (prev == State::Disconnected || prev == State::Idle)
        return;
    qCWarning(lcSpeechSdk) << "speech connection failed:" << QString::fromStdString(details);
    m_timeout.stop();
    if (m_socket) {
        // m_closing is set around the abort so onDisconnected ignores the signal it raises.
        m_closing = true;
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_closing = false;
    }
    m_state = State::Disconnected;
    m_core->stream()->endForwarding();
    m_core->dropPendingAudio();
    if (prev != State::StopSent) {
        // A stop in progress simply completes; a running or starting recognition is cancelled.
        WireEvent canceled;
        canceled.type = "canceled";
        canceled.reason = static_cast<int>(CancellationReason::Error);
        canceled.errorCode = errorCode;
        canceled.details = details;
        canceled.sessionId = m_sessionId;
        m_core->deliver(canceled);
        // A failure while Running or StartSent gives Canceled then sessionStopped; while
        // Connecting only Canceled; while StopSent neither, and the stop completes.
        if (prev != State::Connecting) {
            WireEvent stopped;
            stopped.type = "sessionStopped";
            stopped.sessionId = m_sessionId;
            m_core->deliver(stopped);
        }
    }
    // In these states a command waits in front; in Running none does, because process finishes or
    // sends any command at once.
    if (prev == State::Connecting || prev == State::StartSent || prev == State::StopSent)
        finishCommand();
    // Remaining commands are handled from Disconnected, so a queued start opens a new connection.
    process();
}

void ServiceConnection::onTimeout()
{
    // A missing answer is reported as ServiceTimeout rather than ConnectionFailure.
    failConnection(static_cast<int>(CancellationErrorCode::ServiceTimeout),
                   "the speech service did not answer in time");
}

void ServiceConnection::endRecognition()
{
    // Called after the service sends Canceled; the event has already been delivered.
    m_core->stream()->endForwarding();
    m_core->dropPendingAudio();
    // A cancel while waiting for started completes the start without error, the Canceled event
    // carrying the failure, and goes on to the next command; a cancel while Running just returns
    // to Idle.
    if (m_state == State::StartSent) {
        m_timeout.stop();
        m_state = State::Idle;
        finishCommand();
        process();
    } else if (m_state == State::Running) {
        m_state = State::Idle;
    }
}

void ServiceConnection::onText(const QString &text)
{
    WireEvent e;
    std::string error;
    // A frame that does not parse is logged, with at most 200 characters of it, and dropped.
    if (!parseWireEvent(text.toStdString(), e, error)) {
        qCWarning(lcSpeechSdk) << "speech service sent a frame that was ignored:" << QString::fromStdString(error)
                               << text.left(200);
        return;
    }
    if (e.type == "started") {
        // A started answer is only acted on while a start is waiting for it.
        if (m_state != State::StartSent)
            return;
        m_sessionId = e.sessionId;
        m_timeout.stop();
        m_state = State::Running;
        // Audio buffered while waiting for started is sent now.
        flushAudio();
        // If the stream was closed before the service answered, the end message follows the
        // flushed audio now.
        if (m_streamEnded)
            sendJson(QJsonObject{{"type", "end"}});
        finishCommand();
        process();
        return;
    }
    if (e.type == "stopped") {
        // A stopped answer is only acted on while a stop is waiting for it.
        if (m_state != State::StopSent)
            return;
        m_timeout.stop();
        m_state = State::Idle;
        finishCommand();
        process();
        return;
    }
    // Every other event goes to the program; a Canceled event also ends the recognition.
    m_core->deliver(e);
    if (e.type == "canceled")
        endRecognition();
}

void ServiceConnection::flushAudio()
{
    // Audio stays buffered until Running; the flush after started sends it.
    if (m_state != State::Running || !m_socket)
        return;
    const QByteArray data = m_core->takePendingAudio();
    if (data.isEmpty())
        return;
    // Counted as in flight before sending; bytesWritten later subtracts it.
    m_core->noteSent(data.size());
    m_socket->sendBinaryMessage(data);
}

void ServiceConnection::streamEnded()
{
    // Remembered so that a start answered later still sends the end message.
    m_streamEnded = true;
    if (m_state == State::Running) {
        flushAudio();
        sendJson(QJsonObject{{"type", "end"}});
    }
}

void ServiceConnection::sendIfConnected(const QJsonObject &message)
{
    // Settings updates are sent only once the config has gone out, from Idle on; before that the
    // config message carries them.
    if (m_socket && m_state != State::Connecting && m_state != State::Disconnected)
        sendJson(message);
}

void ServiceConnection::sendJson(const QJsonObject &message)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void ServiceConnection::finishCommand(std::exception_ptr error)
{
    if (m_commands.empty())
        return;
    Command cmd = m_commands.front();
    m_commands.pop_front();
    // Settled through the core, which routes it past the events delivered before it.
    m_core->complete(cmd.promise, error);
}

void ServiceConnection::closeNow()
{
    // Called from the destructor; m_closing makes onDisconnected ignore the abort below.
    m_closing = true;
    m_timeout.stop();
    if (m_socket) {
        m_socket->abort();
        // Deleted at once rather than later, since this object is being destroyed.
        delete m_socket;
        m_socket = nullptr;
    }
    // Waiting commands fail directly with std::runtime_error, not through the core's dispatcher.
    for (auto &cmd : m_commands)
        cmd.promise->set_exception(std::make_exception_ptr(std::runtime_error("recognizer released")));
    m_commands.clear();
    m_state = State::Disconnected;
}

} // namespace detail
} // namespace speechsdk
