#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;

// One queued chunk of captured PCM with the wall-clock milliseconds at which it was queued.
struct MediaData
{
    qint64 time = 0;
    QByteArray data;
};

// Streams captured PCM to the service over a websocket, one binary message per chunk:
// 8 bytes time (big-endian), 2 bytes length (big-endian), then the PCM. Chunks are queued with their
// capture time and sent ten times a second while connected, so a backlog built up while disconnected
// arrives later with its original times. GUI thread only.
class MediaUpload : public QObject
{
    Q_OBJECT
public:
    // The length field is 16 bits written as a signed number: longer chunks are sent in pieces.
    static constexpr int kMaxFramePcmBytes = 32766;
    // While disconnected the queue keeps at most this much PCM (10 minutes); older chunks are dropped.
    static constexpr qint64 kDefaultMaxQueueBytes = 32000LL * 600;
    static constexpr int kMaxChunksPerTick = 100;

    explicit MediaUpload(QObject *parent = nullptr);
    ~MediaUpload() override;

    void start(const QString &groupId, const QString &token);
    void stop();
    void addMediaData(const QByteArray &data);

    // The message of one chunk in the wire format.
    static QByteArray encodeFrame(const MediaData &chunk);

    // Seams for tests: the wall clock, the reconnection delays and the queue bound.
    void setClock(std::function<qint64()> clock);
    void setRetryDelays(int afterDisconnectMs, int afterErrorMs);
    void setMaxQueueBytes(qint64 bytes);

    bool isRunning() const;
    bool isConnected() const;
    bool isReconnecting() const;
    QUrl url() const;
    int queueSize() const;
    qint64 queueBytes() const;
    qint64 droppedChunks() const;

public slots:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onStateChanged(QAbstractSocket::SocketState state);
    void processDataQueue();

private:
    void connectWebSocket();
    bool sendMediaData(const MediaData &chunk);
    void scheduleRetry(int delayMs, bool afterError);
    void enqueue(qint64 time, const QByteArray &data);
    QString maskedUrl() const;

    QString m_groupId;
    QString m_token;
    QList<MediaData> m_dataQueue;
    mutable QMutex m_mutex;
    QWebSocket *m_webSocket = nullptr;
    QUrl m_url;
    bool m_isRunning = false;
    bool m_isConnected = false;
    bool m_isReconnecting = false;
    quint64 m_maxQueueSize = 0;
    QTimer *m_sendTimer = nullptr;

    QTimer *m_retryTimer = nullptr;
    bool m_retryAfterError = false;
    int m_retryDisconnectMs = 3000;
    int m_retryErrorMs = 10000;
    qint64 m_queueBytes = 0;
    qint64 m_maxQueueBytes = kDefaultMaxQueueBytes;
    qint64 m_dropped = 0;
    qint64 m_droppedSinceConnect = 0;
    std::function<qint64()> m_clock;
};
