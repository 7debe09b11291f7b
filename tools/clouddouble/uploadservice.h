#pragma once

// The PCM upload endpoint "/v1/ws": a websocket per class on which the client sends one binary message
// per chunk (8-byte big-endian time, 2-byte big-endian length, then the PCM). The service checks the
// token and the group at the handshake, records every frame, and can refuse, drop or fail connections
// on request. Connections live on the double's websocket thread; the recorded data is read from any thread.

#include "clouddouble.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <mutex>

class QWebSocket;

namespace cd {

class UploadService : public Module
{
public:
    struct Frame
    {
        int connection = 0;
        QString groupId;
        qint64 time = 0;      // as sent, milliseconds since 1970
        int declaredLength = 0; // the 16-bit length field (as unsigned)
        QByteArray pcm;
        qint64 receivedAtMs = 0;
        bool wellFormed = true; // header present and length field equal to the PCM that followed
    };

    struct Connection
    {
        int id = 0;
        QString groupId;
        QString token;
        QString user;            // the subject the token was issued to
        bool accepted = false;
        QString refusedReason;   // when not accepted
        bool open = false;
        int frames = 0;
        int clientCloseCode = -1; // close code the client sent, -1 when it did not close cleanly
        QString endedBy;         // "client", "drop", "fail", "refuse", "shutdown"
    };

    enum class Fault {
        Refuse, // close the next connection at once with 1008 (as for a bad token)
        Drop,   // abort the TCP connection without a close frame after afterFrames frames
        Fail,   // close with 1011 (internal error) after afterFrames frames
    };

    const char *name() const override { return "upload"; }
    void install(CloudDouble &cd) override;
    void shutdownWs() override;

    // Scripts the next `count` connections (each consumes one entry).
    void scriptFault(Fault fault, int afterFrames = 0, int count = 1);
    // Drops every open connection now, as a network loss would.
    void dropAll();
    // When not empty, only these groups may upload; otherwise any non-empty group id is accepted.
    void allowGroups(const QSet<QString> &groups);
    void clear();

    QVector<Frame> frames(const QString &groupId = QString()) const;
    QVector<Connection> connections() const;
    // Every PCM byte received for the group, in arrival order.
    QByteArray pcm(const QString &groupId) const;
    int openConnections() const;

private:
    struct Script
    {
        Fault fault;
        int afterFrames;
    };

    void accept(QWebSocket *socket);
    void onBinary(QWebSocket *socket, int connection, const QByteArray &message);

    CloudDouble *m_cd = nullptr;
    mutable std::mutex m_mutex;
    QVector<Frame> m_frames;
    QVector<Connection> m_connections;
    QVector<Script> m_scripts;
    QSet<QString> m_allowedGroups;
    QVector<QWebSocket *> m_open; // websocket thread only
    QHash<QWebSocket *, Script> m_active; // websocket thread only: the fault each connection carries
    int m_nextId = 1;
};

} // namespace cd
