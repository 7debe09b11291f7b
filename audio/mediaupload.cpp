/*
 * Queues captured PCM chunks with a millisecond time stamp and sends them to the service over a
 * WebSocket as binary frames. addMediaData stamps each chunk, cuts oversized ones into pieces and
 * adds them to a byte-capped queue; the queue and its counters are used only under m_mutex. Every
 * 100 ms after start, processDataQueue sends up to kMaxChunksPerTick chunks and removes each one
 * only after its send succeeds. A disconnect or error schedules one reconnect on a single-shot
 * timer. stop() cancels that timer, closes the socket and keeps the queue.
 */
#include "mediaupload.h"

#include "common.h"
#include "config.h"

#include <QDataStream>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>

// Token pasting turns MU_LOG(Warning) into qWarning(). Every line starts with this object's
// address, so lines from two uploaders can be told apart.
#define MU_LOG(level) q##level().noquote().nospace() << "obj=" << static_cast<QObject *>(this)

namespace {
// One log line per this many chunks dropped while the queue is full, besides the first.
constexpr qint64 kDropLogEvery = 500;
} // namespace

// The default clock can be swapped out through setClock, so tests can control the time stamps.
MediaUpload::MediaUpload(QObject *parent)
    : QObject(parent)
    , m_clock([] { return Common::getCurrentMilliseconds(); })
{
    MU_LOG(Info) << ", media upload constructor";
}

MediaUpload::~MediaUpload()
{
    MU_LOG(Info) << ", media upload destructor";
    // stop() runs first so a pending retry is cancelled and the socket is closed before it goes.
    // disconnect(this) then keeps the socket's later signals from reaching slots of an object
    // being destroyed.
    stop();
    if (m_webSocket) {
        m_webSocket->disconnect(this);
        m_webSocket->deleteLater();
        m_webSocket = nullptr;
    }
    if (m_sendTimer) {
        m_sendTimer->deleteLater();
        m_sendTimer = nullptr;
    }
}

void MediaUpload::setClock(std::function<qint64()> clock)
{
    // An empty function brings back the default, so m_clock is never empty when addMediaData calls
    // it.
    m_clock = clock ? std::move(clock) : [] { return Common::getCurrentMilliseconds(); };
}

void MediaUpload::setRetryDelays(int afterDisconnectMs, int afterErrorMs)
{
    // Both are in milliseconds. The log lines divide by 1000, so 1500 shows as 1 second. They
    // apply to retries scheduled after this call.
    m_retryDisconnectMs = afterDisconnectMs;
    m_retryErrorMs = afterErrorMs;
}

void MediaUpload::setMaxQueueBytes(qint64 bytes)
{
    // Zero or a negative value brings back the default. The queue is trimmed to a new, smaller cap
    // only on the next enqueue.
    m_maxQueueBytes = bytes > 0 ? bytes : kDefaultMaxQueueBytes;
}

bool MediaUpload::isRunning() const
{
    return m_isRunning;
}

bool MediaUpload::isConnected() const
{
    return m_isConnected;
}

bool MediaUpload::isReconnecting() const
{
    return m_isReconnecting;
}

QUrl MediaUpload::url() const
{
    return m_url;
}

int MediaUpload::queueSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_dataQueue.size();
}

qint64 MediaUpload::queueBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_queueBytes;
}

qint64 MediaUpload::droppedChunks() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

QString MediaUpload::maskedUrl() const
{
    // The token is a credential: the log shows only enough of it to tell two apart.
    QString text = m_url.toString();
    // The URL holds the percent-encoded token, so that form is what gets replaced. An empty token
    // leaves the text as it is.
    const QString enc = QString::fromLatin1(QUrl::toPercentEncoding(m_token));
    if (!enc.isEmpty())
        text.replace(enc, Common::maskSecret(m_token));
    return text;
}

void MediaUpload::start(const QString &groupId, const QString &token)
{
    // A second start while running is refused; stop() must come first.
    if (m_isRunning) {
        MU_LOG(Warning) << ", media upload start failed, already running";
        return;
    }
    const QString base = Config::GetAPIWebsocketURL();
    m_groupId = groupId;
    m_token = token;
    // Both values are percent-encoded: a token with '+', '&' or '#' would otherwise reach the service
    // altered or cut short.
    m_url = QUrl(QString("%1/v1/ws?token=%2&groupId=%3")
                     .arg(base, QString::fromLatin1(QUrl::toPercentEncoding(token)),
                          QString::fromLatin1(QUrl::toPercentEncoding(groupId))));
    m_isRunning = true;

    // The timer is made once and reused by later starts. Until the socket connects,
    // processDataQueue returns at once on each tick.
    if (!m_sendTimer) {
        m_sendTimer = new QTimer(this);
        m_sendTimer->setInterval(100);
        connect(m_sendTimer, &QTimer::timeout, this, &MediaUpload::processDataQueue);
    }
    connectWebSocket();
    m_sendTimer->start();
    MU_LOG(Info) << ", media upload start, url=" << maskedUrl();
}

void MediaUpload::connectWebSocket()
{
    // The socket is made once and kept across reconnects, with TLS 1.2 or later.
    if (!m_webSocket) {
        m_webSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        m_webSocket->setSslConfiguration(tls);
        connect(m_webSocket, &QWebSocket::connected, this, &MediaUpload::onConnected);
        connect(m_webSocket, &QWebSocket::disconnected, this, &MediaUpload::onDisconnected);
        connect(m_webSocket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                &MediaUpload::onError);
        connect(m_webSocket, &QWebSocket::stateChanged, this, &MediaUpload::onStateChanged);
        MU_LOG(Info) << ", media upload connectWebSocket create, url=" << maskedUrl();
    }
    const auto state = m_webSocket->state();
    if (state == QAbstractSocket::ConnectedState)
        return;
    // An attempt still in progress is aborted so that open() starts from a clean state.
    if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ClosingState ||
        state == QAbstractSocket::HostLookupState)
        m_webSocket->abort();
    MU_LOG(Info) << ", media upload connectWebSocket open, url=" << maskedUrl();
    m_webSocket->open(m_url);
}

// The caller holds m_mutex. The oldest chunks go first, but the newest always stays, even one
// larger than the cap. Example with a cap of 100: queued 60 and 30, add 40 makes 130, so the 60 is
// dropped and 70 remain.
void MediaUpload::enqueue(qint64 time, const QByteArray &data)
{
    m_dataQueue.append(MediaData{time, data});
    m_queueBytes += data.size();
    while (m_queueBytes > m_maxQueueBytes && m_dataQueue.size() > 1) {
        m_queueBytes -= m_dataQueue.first().data.size();
        m_dataQueue.removeFirst();
        ++m_dropped;
        ++m_droppedSinceConnect;
        if (m_droppedSinceConnect == 1 || m_droppedSinceConnect % kDropLogEvery == 0)
            MU_LOG(Warning) << ", media upload queue full, dropped the oldest chunks, dropped="
                            << m_droppedSinceConnect << ", queueBytes=" << m_queueBytes
                            << ", maxQueueBytes=" << m_maxQueueBytes;
    }
    // m_maxQueueSize is the last logged mark, not the exact peak. It moves on first growth, at a
    // doubling, or below 4. From a mark of 10, a size of 15 is neither logged nor recorded, but 20
    // is.
    const quint64 size = static_cast<quint64>(m_dataQueue.size());
    if (size > m_maxQueueSize) {
        // Logged at each doubling: while disconnected the queue grows by every chunk.
        if (m_maxQueueSize == 0 || size >= 2 * m_maxQueueSize || size < 4) {
            MU_LOG(Info) << ", media buffer queue size increased: " << m_maxQueueSize << " -> " << size;
            m_maxQueueSize = size;
        }
    }
}

void MediaUpload::addMediaData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    // The time is read before the lock, so a wait for the lock does not shift the stamp.
    const qint64 now = m_clock();
    QMutexLocker lock(&m_mutex);
    // 32 bytes per millisecond is 16 kHz times 2 bytes. The piece at offset 640 is stamped now +
    // 20.
    if (data.size() <= kMaxFramePcmBytes) {
        enqueue(now, data);
        return;
    }
    // A piece's time is that of its first sample: 32 bytes of PCM per millisecond.
    for (int offset = 0; offset < data.size(); offset += kMaxFramePcmBytes)
        enqueue(now + offset / 32, data.mid(offset, kMaxFramePcmBytes));
}

QByteArray MediaUpload::encodeFrame(const MediaData &chunk)
{
    // The frame is a 10-byte big-endian header (8-byte time, then 16-bit length) followed by the
    // PCM. The stream's scope ends before append, so the header is fully written first.
    QByteArray frame;
    frame.reserve(10 + chunk.data.size());
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::BigEndian);
        out << static_cast<qint64>(chunk.time) << static_cast<qint16>(chunk.data.size());
    }
    frame.append(chunk.data);
    return frame;
}

void MediaUpload::processDataQueue()
{
    if (!m_isRunning || !m_isConnected || !m_webSocket)
        return;
    QElapsedTimer timer;
    timer.start();
    int processed = 0;
    // Each chunk is copied under the lock and sent outside it, so addMediaData is not held up by
    // the socket. A failed send ends the tick and leaves the chunk at the front, so the next tick
    // sends the same chunk again.
    for (int i = 0; i < kMaxChunksPerTick; ++i) {
        MediaData chunk;
        {
            QMutexLocker lock(&m_mutex);
            if (m_dataQueue.isEmpty())
                break;
            chunk = m_dataQueue.first();
        }
        if (!sendMediaData(chunk))
            break;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_dataQueue.isEmpty()) {
                m_queueBytes -= m_dataQueue.first().data.size();
                m_dataQueue.removeFirst();
            }
        }
        ++processed;
    }
    const qint64 elapsed = timer.elapsed();
    // More than 5 ms spent in one tick is logged, because the tick runs on the thread that owns
    // the timer.
    if (elapsed > 5)
        MU_LOG(Warning) << ", media upload processDataQueue cost too much, elapsedTime=" << elapsed
                        << " ms, processedCount=" << processed << ", queueSize=" << queueSize();
}

bool MediaUpload::sendMediaData(const MediaData &chunk)
{
    if (!m_isConnected || !m_webSocket || m_webSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A result of zero or less counts as failure, and the caller then keeps the chunk.
    const qint64 sent = m_webSocket->sendBinaryMessage(encodeFrame(chunk));
    if (sent <= 0) {
        MU_LOG(Warning) << ", media upload sendMediaData failed, time=" << chunk.time
                        << ", size=" << static_cast<quint16>(chunk.data.size());
        return false;
    }
    return true;
}

void MediaUpload::onConnected()
{
    MU_LOG(Warning) << ", media upload WebSocket connected";
    // The flag is set first so the next tick sends. The per-connection drop count is logged and
    // reset under the lock that enqueue updates it under.
    m_isConnected = true;
    QMutexLocker lock(&m_mutex);
    if (m_droppedSinceConnect > 0) {
        MU_LOG(Warning) << ", media upload reconnected after dropping " << m_droppedSinceConnect
                        << " chunks, queueSize=" << m_dataQueue.size();
        m_droppedSinceConnect = 0;
    }
}

// One timer is reused; starting it again restarts the countdown. m_isReconnecting stops
// onDisconnected and onError from scheduling a second retry, so an error followed by a disconnect
// gives one retry, logged with the first reason.
void MediaUpload::scheduleRetry(int delayMs, bool afterError)
{
    m_isReconnecting = true;
    m_retryAfterError = afterError;
    if (!m_retryTimer) {
        // A member timer, not a free single shot: stop() must be able to call it off.
        m_retryTimer = new QTimer(this);
        m_retryTimer->setSingleShot(true);
        connect(m_retryTimer, &QTimer::timeout, this, [this] {
            // The flag is cleared before connecting so that a failure of this attempt can schedule
            // the next retry.
            m_isReconnecting = false;
            if (!m_isRunning) {
                MU_LOG(Info) << ", media upload retry ignored, stopped";
                return;
            }
            if (m_retryAfterError)
                MU_LOG(Warning) << ", media upload WebSocket error, errorString="
                                << (m_webSocket ? m_webSocket->errorString() : QString()) << ", reconnect...";
            else
                MU_LOG(Warning) << ", media upload WebSocket disconnected, reconnect...";
            connectWebSocket();
        });
    }
    m_retryTimer->start(delayMs);
}

void MediaUpload::onDisconnected()
{
    MU_LOG(Warning) << ", media upload WebSocket disconnected, isReconnecting=" << m_isReconnecting;
    m_isConnected = false;
    // When stopped, or when a retry is already pending, no new retry is scheduled.
    if (!m_isRunning || m_isReconnecting)
        return;
    MU_LOG(Warning) << ", media upload WebSocket disconnected, try to reconnect after "
                    << m_retryDisconnectMs / 1000 << " seconds";
    scheduleRetry(m_retryDisconnectMs, false);
}

void MediaUpload::onError(QAbstractSocket::SocketError error)
{
    const QString text = m_webSocket ? m_webSocket->errorString() : QString();
    MU_LOG(Warning) << ", media upload WebSocket error, isReconnecting=" << m_isReconnecting
                    << ", error=" << error << ", errorString=" << text;
    // The connection is marked down even when no retry follows, so sending stops at once.
    m_isConnected = false;
    if (!m_isRunning || m_isReconnecting)
        return;
    MU_LOG(Warning) << ", media upload WebSocket error, try to reconnect after " << m_retryErrorMs / 1000
                    << " seconds, error=" << error << ", errorString=" << text;
    scheduleRetry(m_retryErrorMs, true);
}

void MediaUpload::onStateChanged(QAbstractSocket::SocketState state)
{
    MU_LOG(Warning) << ", media upload WebSocket state changed to:" << state;
}

void MediaUpload::stop()
{
    // The queue is not cleared, so a later start sends what remained. Clearing m_isReconnecting
    // lets that start's failures schedule retries again.
    m_isRunning = false;
    if (m_sendTimer)
        m_sendTimer->stop();
    // A retry scheduled before the stop must not reopen the socket afterwards.
    if (m_retryTimer)
        m_retryTimer->stop();
    m_isReconnecting = false;
    if (m_webSocket) {
        const auto state = m_webSocket->state();
        if (state == QAbstractSocket::ConnectedState)
            m_webSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        else if (state != QAbstractSocket::UnconnectedState)
            m_webSocket->abort(); // still connecting: it would otherwise open and stay idle
    }
    MU_LOG(Info) << ", media upload stop";
}
