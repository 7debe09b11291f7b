/*
 * Runs a WebSocket client for a messaging service. Requests become JSON frames numbered by "seq"
 * and wait in m_inFlight until a "result" with that seq or a timeout finishes them; while the link
 * is not up they queue in m_waiting. The link goes Down, Connecting, Up, and only the service's
 * "hello" makes it Up. Any loss fails everything pending and schedules a reconnect with doubling
 * back-off. finish() applies log-in and log-out effects before the caller's callback, and
 * remembered credentials let a reconnect resume the session silently. start() creates the timers
 * the rest relies on; after shutdown() the public calls return at once.
 */
#include "imsdkengine.h"

#include "imsdkstate.h"
#include "privatefiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <utility>

namespace imsdk {

namespace {
// The back-off doubles per failed attempt up to eight times the base: with reconnectMs 1000 the
// waits are 1000, 2000, 4000, 8000, 8000 and so on.
constexpr int kMaxBackoffFactor = 8;
}

ImSdkEngine::ImSdkEngine(const EngineSettings &settings)
    : m_settings(settings)
{
}

ImSdkEngine::~ImSdkEngine() = default;

void ImSdkEngine::start()
{
    // The messaging log holds the class's texts: for the user alone.
    if (!m_settings.logFolder.isEmpty() && platform::makePrivatePath(m_settings.logFolder)) {
        // One file per day, opened for append so that restarts on the same day add to it; parented
        // to the engine, so it is deleted with it.
        m_logFile = new QFile(m_settings.logFolder + "/imsdk_" + QDate::currentDate().toString("yyyyMMdd") + ".log", this);
        // If opening fails, log lines reach only emitLog.
        if (!m_logFile->open(QIODevice::Append | QIODevice::Text)) {
            delete m_logFile;
            m_logFile = nullptr;
        } else {
            platform::restrictToOwner(*m_logFile);
        }
    }
    // Created here rather than in the constructor; send() and onDisconnected dereference them, so
    // start() must run before any request.
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ImSdkEngine::connectNow);
    m_pingTimer = new QTimer(this);
    m_pingTimer->setInterval(m_settings.pingMs);
    connect(m_pingTimer, &QTimer::timeout, this, &ImSdkEngine::onPing);
    m_reconnectDelay = m_settings.reconnectMs;
    log(kTIMLog_Info, QString("sdk started, app id %1, endpoint %2").arg(m_settings.sdkAppId).arg(m_settings.endpoint.toString()));
    connectNow();
}

void ImSdkEngine::shutdown()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_inFlight.clear();
    m_waiting.clear();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (m_pingTimer)
        m_pingTimer->stop();
    if (m_ws) {
        // Detached first so that the socket's closing signals no longer reach the engine.
        m_ws->disconnect(this);
        // A group quit or log-out posted just before the shutdown must still reach the service.
        if (m_ws->state() == QAbstractSocket::ConnectedState) {
            m_ws->flush();
            m_ws->close();
        } else {
            m_ws->abort();
        }
        // deleteLater, so a socket still inside one of its own signal emissions is not destroyed
        // under it.
        m_ws->deleteLater();
        m_ws = nullptr;
    }
    m_link = Link::Down;
    if (m_logFile)
        m_logFile->close();
}

void ImSdkEngine::connectNow()
{
    // Only from Down: while Connecting or Up the current socket is kept, so a late timer or a new
    // request does not open a second connection.
    if (m_stopped || m_link != Link::Down)
        return;
    // The socket left from a failed attempt is detached before it is dropped, so its late signals
    // cannot change the new link's state.
    if (m_ws) {
        m_ws->disconnect(this);
        m_ws->abort();
        m_ws->deleteLater();
    }
    m_ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_ws, &QWebSocket::connected, this, &ImSdkEngine::onConnected);
    connect(m_ws, &QWebSocket::disconnected, this, &ImSdkEngine::onDisconnected);
    connect(m_ws, &QWebSocket::textMessageReceived, this, &ImSdkEngine::onText);
    // A refused connection reports only an error, never a disconnection.
    connect(m_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
        if (m_link != Link::Down)
            onDisconnected();
    });
    m_link = Link::Connecting;
    // While failures repeat, only the first attempt reports "connecting"; hello, or loss of an
    // established link, resets m_reportedFailure.
    if (!m_reportedFailure)
        reportNetwork(kTIMConnecting, 0, "connecting");
    // A connection that never says hello counts as failed.
    QWebSocket *ws = m_ws;
    QTimer::singleShot(m_settings.timeoutMs, this, [this, ws] {
        if (m_ws == ws && m_link == Link::Connecting) {
            m_ws->abort();
            // abort() may already have run onDisconnected through the socket's signals and set
            // Down; this second test keeps it from running twice.
            if (m_link == Link::Connecting)
                onDisconnected();
        }
    });
    m_ws->open(m_settings.endpoint);
}

void ImSdkEngine::onConnected()
{
    // Messages are small and come one by one: do not let Nagle hold one back for an acknowledgement.
    if (auto *tcp = m_ws->findChild<QAbstractSocket *>())
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The transport is open; the service still has to take us (its hello).
    m_lastReceived.start();
}

void ImSdkEngine::onDisconnected()
{
    // error and disconnected can both fire for one failure; only the first one counts.
    if (m_stopped || m_link == Link::Down)
        return;
    const Link was = m_link;
    m_link = Link::Down;
    m_pingTimer->stop();
    // Loss of an established link is always reported and resets the back-off to the base. A failed
    // attempt is reported once per run of failures, so retries stay quiet.
    if (was == Link::Up) {
        log(kTIMLog_Warn, "connection lost");
        reportNetwork(kTIMDisconnected, 0, "connection lost");
        m_reportedFailure = false;
        m_reconnectDelay = m_settings.reconnectMs;
    } else if (!m_reportedFailure) {
        log(kTIMLog_Warn, "cannot connect to " + m_settings.endpoint.toString());
        reportNetwork(kTIMConnectFailed, TIM_ERR_NETWORK, "connect failed");
        m_reportedFailure = true;
    }
    // An internal resume log-in failing with a network error keeps the session (see finish), so
    // the next hello resumes it again.
    failAll(TIM_ERR_NETWORK, "network unavailable");
    scheduleReconnect();
}

void ImSdkEngine::scheduleReconnect()
{
    if (m_stopped)
        return;
    // A timer already running keeps its time, but the delay still doubles on every call.
    if (!m_reconnectTimer->isActive())
        m_reconnectTimer->start(m_reconnectDelay);
    m_reconnectDelay = std::min(m_reconnectDelay * 2, m_settings.reconnectMs * kMaxBackoffFactor);
}

void ImSdkEngine::onText(const QString &text)
{
    if (m_stopped)
        return;
    // Any frame, not only a pong, counts as a sign of life.
    m_lastReceived.start();
    // Text that is not a JSON object gives an empty object, whose op is empty, so it ends in the
    // unknown-frame warning.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString op = frame.value("op").toString();
    if (op == "hello")
        onHello();
    else if (op == "result")
        onResult(frame);
    else if (op == "pong")
        return;
    else if (op == "newMessages")
        deliverMessages(frame.value("messages"), false);
    else if (op == "messagesUpdated")
        deliverMessages(frame.value("messages"), true);
    else if (op == "kicked")
        sessionLost(true);
    else if (op == "sigExpired")
        sessionLost(false);
    else
        log(kTIMLog_Warn, "unknown frame from the service: " + text.left(200));
}

void ImSdkEngine::onHello()
{
    // A repeated hello on an up link is ignored, so the queue is not sent twice.
    if (m_link == Link::Up)
        return;
    m_link = Link::Up;
    m_everConnected = true;
    m_reportedFailure = false;
    m_reconnectDelay = m_settings.reconnectMs;
    m_pingTimer->start();
    log(kTIMLog_Info, "connected to " + m_settings.endpoint.toString());
    reportNetwork(kTIMConnected, 0, "connected");
    // The embedder's handler for the status may have called shutdown().
    if (m_stopped)
        return;
    // Resume the session first, so requests that waited for the link run logged in.
    if (m_session) {
        // Sent before the queue is flushed, so it gets a lower seq and goes on the wire first.
        // Being internal, it calls no callback and leaves the status untouched until its result.
        request(loginFrame(m_userId, m_userSig), nullptr, nullptr, true);
    }
    std::vector<Pending> waiting;
    // Swapped out so that anything send() queues again goes into a fresh m_waiting, not into the
    // vector being walked.
    waiting.swap(m_waiting);
    for (auto &p : waiting)
        send(std::move(p));
}

void ImSdkEngine::request(QJsonObject frame, TIMCommCallback cb, const void *userData, bool internal)
{
    Pending p;
    // Read before the frame is moved into p.
    p.op = frame.value("op").toString();
    p.frame = std::move(frame);
    p.cb = cb;
    p.userData = userData;
    p.internal = internal;
    send(std::move(p));
}

QJsonObject ImSdkEngine::loginFrame(const QString &userId, const QString &userSig) const
{
    return QJsonObject{{"op", "login"},
                       {"sdkAppId", QString::number(m_settings.sdkAppId)},
                       {"userId", userId},
                       {"userSig", userSig}};
}

void ImSdkEngine::send(Pending p)
{
    if (m_stopped)
        return;
    // Not up: the request queues in order for onHello. A Down link is dialled at once, cutting
    // short any back-off wait in progress.
    if (m_link != Link::Up) {
        m_waiting.push_back(std::move(p));
        if (m_link == Link::Down) {
            // Asked for while down: try at once instead of waiting for the back-off.
            m_reconnectTimer->stop();
            connectNow();
        }
        return;
    }
    // The same counter numbers pings, and the service echoes it in "result" to match the request.
    const int seq = ++m_seq;
    p.frame.insert("seq", seq);
    const QByteArray bytes = QJsonDocument(p.frame).toJson(QJsonDocument::Compact);
    m_inFlight[seq] = std::move(p);
    m_ws->sendTextMessage(QString::fromUtf8(bytes));
    // Each request gets its own timeout; if the result or failAll took it first the lambda finds
    // nothing, so a request finishes at most once.
    QTimer::singleShot(m_settings.timeoutMs, this, [this, seq] {
        auto it = m_inFlight.find(seq);
        if (it == m_inFlight.end())
            return;
        Pending timedOut = std::move(it->second);
        m_inFlight.erase(it);
        finish(std::move(timedOut), TIM_ERR_TIMEOUT, "no answer from the service");
    });
}

void ImSdkEngine::onResult(const QJsonObject &frame)
{
    auto it = m_inFlight.find(frame.value("seq").toInt(-1));
    if (it == m_inFlight.end())
        return; // timed out already, or forgotten by a shutdown
    Pending p = std::move(it->second);
    m_inFlight.erase(it);
    // A result without a code, or with a non-integer one, counts as a server error, never as
    // success.
    const int code = frame.contains("code") ? frame.value("code").toInt(TIM_ERR_SERVER) : TIM_ERR_SERVER;
    // Data that is not an object becomes "{}", so callers always get JSON object text.
    const QByteArray data = QJsonDocument(frame.value("data").toObject()).toJson(QJsonDocument::Compact);
    finish(std::move(p), code, frame.value("desc").toString(), data);
}

void ImSdkEngine::finish(Pending p, int code, const QString &desc, const QByteArray &json)
{
    if (m_stopped)
        return;
    // Session state changes before the caller hears, so a callback that reads the status sees the
    // new one.
    if (p.op == "login") {
        if (code == TIM_SUCC) {
            // Taken from the frame sent, not from the reply: these are what a resume sends again
            // after a reconnect.
            m_userId = p.frame.value("userId").toString();
            m_userSig = p.frame.value("userSig").toString();
            m_session = true;
            setLoginStatus(kTIMLoginStatus_Logined);
            log(kTIMLog_Info, "logged in as " + m_userId);
        } else if (p.internal && code == TIM_ERR_NETWORK) {
            // The link fell again while resuming: the session stays and the next reconnect resumes it.
            return;
        } else {
            m_session = false;
            setLoginStatus(kTIMLoginStatus_UnLogined);
            log(kTIMLog_Error, QString("log-in failed, code %1, %2").arg(code).arg(desc));
            // A failed resume stays silent toward callbacks; an expired or invalid signature is
            // raised as the signature-expired event, other codes only go to the log.
            if (p.internal) {
                if (code == TIM_ERR_USER_SIG_EXPIRED || code == TIM_ERR_USER_SIG_INVALID)
                    emitUserSigExpired();
                return;
            }
        }
    } else if (p.op == "logout") {
        // Whatever the service said, the session is over on this side; a log-in queued behind it keeps
        // the status it set.
        m_session = false;
        // Example: log-out, then log-in queued. The log-out's result must not overwrite the
        // Logining status that login() set.
        if (!loginPending())
            setLoginStatus(kTIMLoginStatus_UnLogined);
    }
    if (p.internal)
        return;
    deliverResult(p.cb, p.userData, code, desc, json);
}

void ImSdkEngine::deliverResult(TIMCommCallback cb, const void *userData, int code, const QString &desc,
                                const QByteArray &json)
{
    if (m_stopped || !cb || !live())
        return;
    const QByteArray d = desc.toUtf8();
    // desc and json are passed as UTF-8 C strings that live only for the call; empty json becomes
    // "{}".
    const QByteArray j = json.isEmpty() ? QByteArray("{}") : json;
    cb(code, d.constData(), j.constData(), userData);
}

bool ImSdkEngine::loginPending() const
{
    // Only a log-in the caller asked for: the silent resume does not change the status.
    for (const auto &kv : m_inFlight)
        if (kv.second.op == "login" && !kv.second.internal)
            return true;
    for (const auto &p : m_waiting)
        if (p.op == "login" && !p.internal)
            return true;
    return false;
}

void ImSdkEngine::failAll(int code, const QString &desc)
{
    std::map<int, Pending> inFlight;
    // Both are swapped out before any callback runs, so a callback that asks for a new request
    // queues it fresh instead of having this same pass fail it.
    inFlight.swap(m_inFlight);
    std::vector<Pending> waiting;
    waiting.swap(m_waiting);
    for (auto &kv : inFlight)
        finish(std::move(kv.second), code, desc, "{}");
    for (auto &p : waiting)
        finish(std::move(p), code, desc, "{}");
}

void ImSdkEngine::login(const QString &userId, const QString &userSig, TIMCommCallback cb, const void *userData)
{
    if (m_stopped)
        return;
    // Same credentials while logged in: answered at once with no frame. A different user or
    // signature logs in again without a log-out first.
    if (m_session && loginStatus() == kTIMLoginStatus_Logined && userId == m_userId && userSig == m_userSig) {
        deliverResult(cb, userData, TIM_SUCC, "already logged in", "{}");
        return;
    }
    // Set before the request, so join() and loginPending() already see the log-in in progress.
    setLoginStatus(kTIMLoginStatus_Logining);
    request(loginFrame(userId, userSig), cb, userData);
}

void ImSdkEngine::logout(TIMCommCallback cb, const void *userData)
{
    if (m_stopped)
        return;
    // With a session and an up link the logout frame is sent, and finish ends the session on its
    // result.
    if (!m_session || m_link != Link::Up) {
        // Nothing the service must hear about (or it cannot hear it): log out here.
        m_session = false;
        if (!loginPending())
            setLoginStatus(kTIMLoginStatus_UnLogined);
        log(kTIMLog_Info, "logged out locally");
        deliverResult(cb, userData, TIM_SUCC, "logged out", "{}");
        return;
    }
    request(QJsonObject{{"op", "logout"}}, cb, userData);
}

void ImSdkEngine::join(const QString &groupId, const QString &hello, TIMCommCallback cb, const void *userData)
{
    if (m_stopped)
        return;
    // Unlike quit(), join is allowed while a log-in is in progress; its frame goes out after the
    // log-in's.
    if (!m_session && loginStatus() != kTIMLoginStatus_Logining) {
        deliverResult(cb, userData, TIM_ERR_NOT_LOGGED_IN, "not logged in", "{}");
        return;
    }
    request(QJsonObject{{"op", "join"}, {"groupId", groupId}, {"hello", hello}}, cb, userData);
}

void ImSdkEngine::quit(const QString &groupId, TIMCommCallback cb, const void *userData)
{
    if (m_stopped)
        return;
    if (!m_session) {
        deliverResult(cb, userData, TIM_ERR_NOT_LOGGED_IN, "not logged in", "{}");
        return;
    }
    request(QJsonObject{{"op", "quit"}, {"groupId", groupId}}, cb, userData);
}

void ImSdkEngine::onPing()
{
    if (m_stopped || m_link != Link::Up)
        return;
    // Example: with pingMs 10000, more than 30 s with no frame of any kind. abort() drops the
    // socket, whose signals lead to onDisconnected and a reconnect.
    if (m_lastReceived.isValid() && m_lastReceived.elapsed() > 3 * m_settings.pingMs) {
        // The service went silent: treat it as a lost connection.
        log(kTIMLog_Warn, "no answer to keep-alive, reconnecting");
        m_ws->abort();
        return;
    }
    // Pings never enter m_inFlight; onText discards their pongs after refreshing the silence
    // clock.
    m_ws->sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"op", "ping"}, {"seq", ++m_seq}}).toJson(QJsonDocument::Compact)));
}

void ImSdkEngine::reportNetwork(TIMNetworkStatus status, int code, const QString &desc)
{
    if (m_stopped)
        return;
    emitNetworkStatus(status, code, desc);
}

void ImSdkEngine::deliverMessages(const QJsonValue &messages, bool update)
{
    if (!messages.isArray()) {
        log(kTIMLog_Warn, "message batch is not an array, dropped");
        return;
    }
    // Batches without a session are dropped quietly; only a non-array batch is logged.
    if (!m_session)
        return; // a batch that crossed our log-out
    const QByteArray json = QJsonDocument(messages.toArray()).toJson(QJsonDocument::Compact);
    if (update)
        emitMessagesUpdated(json);
    else
        emitNewMessages(json);
}

void ImSdkEngine::sessionLost(bool kicked)
{
    m_session = false;
    setLoginStatus(kTIMLoginStatus_UnLogined);
    // Requests sent for the lost session will not be answered as logged in; fail them now.
    std::map<int, Pending> inFlight;
    inFlight.swap(m_inFlight);
    for (auto &kv : inFlight)
        finish(std::move(kv.second), kicked ? TIM_ERR_KICKED : TIM_ERR_USER_SIG_EXPIRED, "session ended");
    log(kTIMLog_Warn, kicked ? "kicked offline" : "user signature expired");
    if (kicked)
        emitKickedOffline();
    else
        emitUserSigExpired();
}

void ImSdkEngine::log(TIMLogLevel level, const QString &text)
{
    if (m_logFile && m_logFile->isOpen()) {
        // One line per call: local timestamp, numeric level, text. It is flushed at once so that
        // nothing written waits in the buffer.
        m_logFile->write(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ").toUtf8() +
                         QByteArray::number(static_cast<int>(level)) + ' ' + text.toUtf8() + '\n');
        m_logFile->flush();
    }
    // After shutdown the embedder hears nothing more.
    if (!m_stopped)
        emitLog(level, text);
}

} // namespace imsdk
