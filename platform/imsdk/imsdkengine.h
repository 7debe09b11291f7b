#pragma once

// The messaging SDK's worker: lives on the SDK thread, owns the websocket to the messaging endpoint, keeps
// the session and runs every callback. The flat functions in timsdk.cpp post work to it.
//
// Wire frames (JSON text), client to service:
//   {"op":"login","seq":N,"sdkAppId":"...","userId":"...","userSig":"..."}   {"op":"logout","seq":N}
//   {"op":"join","seq":N,"groupId":"...","hello":"..."}   {"op":"quit","seq":N,"groupId":"..."}
//   {"op":"ping","seq":N}
// service to client:
//   {"op":"hello"} once the service has taken the connection; nothing counts as connected before it
//   {"op":"result","seq":N,"code":C,"desc":"...","data":{...}}   {"op":"pong","seq":N}
//   {"op":"newMessages","messages":[...]} and {"op":"messagesUpdated","messages":[...]}: a batch, newest first
//   {"op":"kicked"}   {"op":"sigExpired"}

#include "timsdk.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <map>
#include <vector>

class QFile;
class QTimer;
class QWebSocket;

namespace imsdk {

struct EngineSettings
{
    QUrl endpoint;
    quint64 sdkAppId = 0;
    QString logFolder; // empty: no log file
    int reconnectMs = 1000;
    int pingMs = 5000;
    int timeoutMs = 10000;
};

class ImSdkEngine : public QObject
{
    Q_OBJECT
public:
    explicit ImSdkEngine(const EngineSettings &settings);
    ~ImSdkEngine() override;

    // All of these run on the SDK thread.
    void start();
    void shutdown();
    void login(const QString &userId, const QString &userSig, TIMCommCallback cb, const void *userData);
    void logout(TIMCommCallback cb, const void *userData);
    void join(const QString &groupId, const QString &hello, TIMCommCallback cb, const void *userData);
    void quit(const QString &groupId, TIMCommCallback cb, const void *userData);
    void deliverResult(TIMCommCallback cb, const void *userData, int code, const QString &desc,
                       const QByteArray &json);
    void log(TIMLogLevel level, const QString &text);

private:
    enum class Link { Down, Connecting, Up };
    struct Pending
    {
        QString op;
        QJsonObject frame;
        TIMCommCallback cb = nullptr;
        const void *userData = nullptr;
        bool internal = false; // the silent re-login after a reconnect
    };

    void connectNow();
    void scheduleReconnect();
    void onConnected();
    void onDisconnected();
    void onText(const QString &text);
    void onHello();
    void onResult(const QJsonObject &frame);
    void onPing();
    // A request to the service; its operation is the frame's "op".
    void request(QJsonObject frame, TIMCommCallback cb, const void *userData, bool internal = false);
    QJsonObject loginFrame(const QString &userId, const QString &userSig) const;
    void send(Pending p);
    void finish(Pending p, int code, const QString &desc, const QByteArray &json = "{}");
    void failAll(int code, const QString &desc);
    bool loginPending() const;
    void reportNetwork(TIMNetworkStatus status, int code, const QString &desc);
    void deliverMessages(const QJsonValue &messages, bool update);
    void sessionLost(bool kicked);

    EngineSettings m_settings;
    QWebSocket *m_ws = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
    QFile *m_logFile = nullptr;
    Link m_link = Link::Down;
    bool m_stopped = false;
    bool m_everConnected = false;
    bool m_reportedFailure = false; // a failed attempt was reported; later failures stay quiet
    int m_reconnectDelay = 0;
    int m_seq = 0;
    std::map<int, Pending> m_inFlight;
    std::vector<Pending> m_waiting; // until the link is up
    QElapsedTimer m_lastReceived;

    // The session the service knows, kept to log in again silently after a reconnect.
    QString m_userId;
    QString m_userSig;
    bool m_session = false;
};

} // namespace imsdk
