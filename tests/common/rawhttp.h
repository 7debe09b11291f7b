#pragma once

// An HTTP request written by hand, for what a library client never sends: a POST without a body and
// without a length, as `curl -X POST` sends it to a control API.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>

struct RawReply
{
    int status = 0; // 0: no complete reply
    QByteArray body;
};

// POST path with no body and no Content-Length; waits up to waitMs for the whole reply.
inline RawReply bodylessPost(quint16 port, const QByteArray &path, int waitMs = 10000)
{
    RawReply reply;
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(waitMs))
        return reply;
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        socket.waitForReadyRead(50);
        data += socket.readAll();
        const int headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        const QByteArray head = data.left(headerEnd).toLower();
        const int lengthAt = head.indexOf("content-length:");
        const int length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15).split('\r').first().trimmed().toInt();
        if (data.size() < headerEnd + 4 + length)
            continue;
        reply.status = data.mid(9, 3).toInt(); // "HTTP/1.1 200"
        reply.body = data.mid(headerEnd + 4, length);
        break;
    }
    return reply;
}
