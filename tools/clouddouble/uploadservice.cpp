/*
 * Runs the PCM upload endpoint and its control routes. A websocket route accepts or refuses each
 * connection at the handshake, and each binary message is parsed into a Frame and recorded. HTTP
 * control routes list what was recorded, script faults, drop every connection or clear the
 * records. Frames, connections, scripts and allowed groups are shared with the HTTP handlers under
 * m_mutex, while m_open and m_active are only touched on the websocket thread. A scripted fault is
 * taken from the queue when a connection arrives and carried out by onBinary once that connection
 * has sent enough frames.
 */
#include "uploadservice.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtEndian>

namespace cd {

namespace {
// The 8-byte time plus the 2-byte length that precede the PCM.
constexpr int kHeaderBytes = 10;

// Fully decoded, so percent-escapes in a token or group id are undone before comparison.
QString queryValue(const QUrlQuery &q, const QString &key)
{
    return q.queryItemValue(key, QUrl::FullyDecoded);
}
} // namespace

void UploadService::install(CloudDouble &cd)
{
    m_cd = &cd;
    // A prefix route: the client appends "/v1/ws" to its configured base, which may carry a path itself.
    cd.addWsRoute("/v1/ws", [this](QWebSocket *socket) { accept(socket); });

    auto &http = cd.http();
    // The groupId query parameter filters the frames; without it every recorded frame is listed.
    // The time and the total byte count go out as strings so 64-bit values keep every digit, since
    // Qt holds JSON numbers as doubles.
    http.Get("/_control/upload/frames", [this](const httplib::Request &req, httplib::Response &res) {
        const QString group = QString::fromStdString(req.get_param_value("groupId"));
        QJsonArray frameList;
        qint64 bytes = 0;
        for (const Frame &f : frames(group)) {
            bytes += f.pcm.size();
            frameList.append(QJsonObject{{"connection", f.connection},
                                         {"groupId", f.groupId},
                                         {"time", QString::number(f.time)},
                                         {"length", f.declaredLength},
                                         {"bytes", f.pcm.size()},
                                         {"ok", f.wellFormed}});
        }
        QJsonArray connList;
        // All connections are listed, refused ones included, whatever the group filter.
        for (const Connection &c : connections())
            connList.append(QJsonObject{{"id", c.id},
                                        {"groupId", c.groupId},
                                        {"user", c.user},
                                        {"accepted", c.accepted},
                                        {"refusedReason", c.refusedReason},
                                        {"open", c.open},
                                        {"frames", c.frames},
                                        {"clientCloseCode", c.clientCloseCode},
                                        {"endedBy", c.endedBy}});
        const QJsonObject out{{"frames", frameList}, {"connections", connList}, {"bytes", QString::number(bytes)}};
        res.set_content(QJsonDocument(out).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    cd.controlPost("/_control/upload/fault", [this](const httplib::Request &req, httplib::Response &res) {
        // An unparsable body gives an empty object, so the mode is empty and the request is
        // answered with 400.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const QString mode = body.value("mode").toString();
        Fault fault;
        if (mode == "refuse")
            fault = Fault::Refuse;
        else if (mode == "drop")
            fault = Fault::Drop;
        else if (mode == "fail")
            fault = Fault::Fail;
        else {
            res.status = 400;
            res.set_content("{\"ok\":false,\"error\":\"mode must be refuse, drop or fail\"}", "application/json");
            return;
        }
        // afterFrames below 0 becomes 0 and count is held between 1 and 1000, e.g.
        // {"mode":"drop","afterFrames":3,"count":2} makes the next two connections abort on their
        // third frame.
        scriptFault(fault, qMax(0, body.value("afterFrames").toInt(0)), qBound(1, body.value("count").toInt(1), 1000));
        res.set_content("{\"ok\":true}", "application/json");
    });
    cd.controlPost("/_control/upload/drop", [this](const httplib::Request &, httplib::Response &res) {
        dropAll();
        res.set_content("{\"ok\":true}", "application/json");
    });
    cd.controlPost("/_control/upload/clear", [this](const httplib::Request &, httplib::Response &res) {
        clear();
        res.set_content("{\"ok\":true}", "application/json");
    });
}

void UploadService::accept(QWebSocket *socket)
{
    const QUrlQuery query(socket->requestUrl());
    const QString token = queryValue(query, "token");
    const QString groupId = queryValue(query, "groupId");

    Connection conn;
    // These default values are only acted on when scripted is set.
    Script script{Fault::Refuse, -1};
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        conn.id = m_nextId++;
        // Every arriving connection takes the next script, including one later refused for its
        // token or group, so scripts pair with connections in arrival order.
        if (!m_scripts.isEmpty()) {
            script = m_scripts.takeFirst();
            scripted = true;
        }
    }
    conn.groupId = groupId;
    conn.token = token;

    QString reason;
    // The token is tried as an access token, then as an upload token; the user stays empty when
    // neither matches.
    std::optional<QString> user = m_cd->credentials().check(Credentials::AccessToken, token);
    if (!user)
        user = m_cd->credentials().check(Credentials::UploadToken, token);
    // The first failing check gives the reason, in the order token, group id, allowed groups, then
    // a Refuse script, which only applies to a connection that would otherwise be accepted.
    if (!user)
        reason = "invalid token";
    else if (groupId.isEmpty())
        reason = "missing groupId";
    else {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_allowedGroups.isEmpty() && !m_allowedGroups.contains(groupId))
            reason = "unknown group";
    }
    if (reason.isEmpty() && scripted && script.fault == Fault::Refuse)
        reason = "refused by script";
    conn.user = user.value_or(QString());

    if (!reason.isEmpty()) {
        conn.refusedReason = reason;
        conn.endedBy = "refuse";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.append(conn);
        }
        // Deleted once the close handshake is over, so the client receives the code and the reason.
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
        return;
    }

    conn.accepted = true;
    conn.open = true;
    const int id = conn.id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.append(conn);
    }
    // Only accepted sockets join m_open, and only a Drop or Fail script can reach m_active, since
    // a Refuse script has already closed the connection above.
    m_open.append(socket);
    if (scripted)
        m_active.insert(socket, script);

    // The socket is the handlers' context, so they go away when it is deleted.
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                     [this, socket, id](const QByteArray &m) { onBinary(socket, id, m); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket, id] {
        m_open.removeAll(socket);
        m_active.remove(socket);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Connection &c : m_connections) {
                if (c.id != id)
                    continue;
                c.open = false;
                // A close already labelled drop, fail or shutdown keeps its label; only an
                // unlabelled close counts as the client's, with the close code it sent.
                if (c.endedBy.isEmpty()) {
                    c.endedBy = "client";
                    c.clientCloseCode = socket->closeCode();
                }
            }
        }
        socket->deleteLater();
    });

    // A fault due before any frame strikes at once.
    if (scripted && script.afterFrames == 0)
        onBinary(socket, id, QByteArray());
}

void UploadService::onBinary(QWebSocket *socket, int connection, const QByteArray &message)
{
    // A null message is the call from accept for a fault due after zero frames: nothing is
    // recorded and the count stays 0, which meets afterFrames 0.
    int framesOnConnection = 0;
    if (!message.isNull()) {
        Frame f;
        f.connection = connection;
        f.receivedAtMs = QDateTime::currentMSecsSinceEpoch();
        // A message shorter than the header is still recorded, as malformed with time 0 and no
        // PCM. Otherwise the frame is well formed only if the 16-bit length equals the bytes that
        // followed, e.g. length 3200 followed by 3200 bytes.
        if (message.size() >= kHeaderBytes) {
            const auto *p = reinterpret_cast<const uchar *>(message.constData());
            f.time = qFromBigEndian<qint64>(p);
            f.declaredLength = qFromBigEndian<quint16>(p + 8);
            f.pcm = message.mid(kHeaderBytes);
            f.wellFormed = f.declaredLength == f.pcm.size();
        } else {
            f.wellFormed = false;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The connection's frame counter is raised under the lock, and its new value decides below
        // whether a scripted fault is due.
        for (Connection &c : m_connections) {
            if (c.id == connection) {
                f.groupId = c.groupId;
                framesOnConnection = ++c.frames;
            }
        }
        m_recordedBytes += f.pcm.size();
        m_frames.append(f);
        // The oldest frames are forgotten until the total is within kMaxRecordedBytes, but the
        // newest frame is always kept even when it alone exceeds the cap; they are removed in one
        // call after counting.
        int forget = 0;
        while (m_recordedBytes > kMaxRecordedBytes && forget < m_frames.size() - 1)
            m_recordedBytes -= m_frames.at(forget++).pcm.size();
        if (forget > 0)
            m_frames.remove(0, forget);
    }

    auto it = m_active.find(socket);
    // A fault fires on the frame that brings the count to afterFrames, after that frame is
    // recorded, e.g. on the third frame for afterFrames 3. Erasing the entry makes it fire once.
    if (it == m_active.end() || framesOnConnection < it->afterFrames)
        return;
    const Fault fault = it->fault;
    m_active.erase(it);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The label is set before closing, so the disconnected handler does not take the close as
        // the client's.
        for (Connection &c : m_connections)
            if (c.id == connection)
                c.endedBy = fault == Fault::Drop ? "drop" : "fail";
    }
    // Drop aborts without a close frame; Fail closes with 1011 and a reason.
    if (fault == Fault::Drop)
        socket->abort();
    else
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(1011), "upload failed"); // internal error
}

void UploadService::scriptFault(Fault fault, int afterFrames, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each entry serves one connection, so count entries with the same fault and threshold are
    // queued.
    for (int i = 0; i < count; ++i)
        m_scripts.append(Script{fault, afterFrames});
}

void UploadService::dropAll()
{
    // Nothing happens before install.
    if (!m_cd)
        return;
    // Runs on the websocket thread, which owns the sockets and m_open. The list is copied first
    // because each abort can fire the disconnected handler, which removes the socket from m_open.
    m_cd->runOnWsThread([this] {
        const QVector<QWebSocket *> open = m_open;
        for (QWebSocket *s : open) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Open, unlabelled connections are marked as dropped before the abort, so the
                // disconnected handler leaves the label alone.
                for (Connection &c : m_connections)
                    if (c.open && c.endedBy.isEmpty())
                        c.endedBy = "drop";
            }
            s->abort();
        }
    });
}

void UploadService::allowGroups(const QSet<QString> &groups)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_allowedGroups = groups;
}

void UploadService::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Frames and pending scripts are discarded. Open connections are kept so their disconnected
    // handlers still find and update their entries, while closed ones are removed.
    m_frames.clear();
    m_recordedBytes = 0;
    m_scripts.clear();
    QVector<Connection> stillOpen;
    for (const Connection &c : qAsConst(m_connections))
        if (c.open)
            stillOpen.append(c);
    m_connections = stillOpen;
}

QVector<UploadService::Frame> UploadService::frames(const QString &groupId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty group id returns every frame.
    if (groupId.isEmpty())
        return m_frames;
    QVector<Frame> out;
    for (const Frame &f : m_frames)
        if (f.groupId == groupId)
            out.append(f);
    return out;
}

QVector<UploadService::Connection> UploadService::connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

QByteArray UploadService::pcm(const QString &groupId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QByteArray out;
    // Frames are stored in arrival order, so the concatenation follows it; frames without PCM add
    // nothing.
    for (const Frame &f : m_frames)
        if (f.groupId == groupId)
            out.append(f.pcm);
    return out;
}

int UploadService::openConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Connection &c : m_connections)
        n += c.open ? 1 : 0;
    return n;
}

void UploadService::shutdownWs()
{
    {
        // Open, unlabelled connections are marked as ended by shutdown. disconnect() then cuts
        // every signal connection of each socket, so the disconnected handler does not run for
        // them when they are aborted.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Connection &c : m_connections)
            if (c.open && c.endedBy.isEmpty())
                c.endedBy = "shutdown";
    }
    const QVector<QWebSocket *> open = m_open;
    m_open.clear();
    m_active.clear();
    for (QWebSocket *s : open) {
        s->disconnect();
        s->abort();
    }
}

} // namespace cd
