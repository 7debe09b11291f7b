/*
 * Sends the client's probe one compact JSON request per line over a local socket and reads back
 * one JSON line as the answer. The socket stays open between requests, is reconnected on the next
 * request after it drops, and is dropped on a late answer. The query helpers build requests on top
 * of ask(). When the client does not answer, they get an empty object, and so they give empty
 * arrays or no widget.
 */
#include "probeclient.h"

#include <QElapsedTimer>
#include <QJsonDocument>

ProbeClient::ProbeClient(QString socketPath)
    : m_path(std::move(socketPath))
{
}

QJsonObject ProbeClient::ask(const QJsonObject &request, int timeoutMs)
{
    // Any state other than connected, including a half-open socket, gets a fresh connection.
    // Connecting waits at most one second, even when the request's own timeout is longer.
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        m_socket.abort();
        m_socket.connectToServer(m_path);
        if (!m_socket.waitForConnected(qMin(timeoutMs, 1000)))
            return {};
    }
    // The newline ends the request: the probe answers one line per line it reads.
    m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!m_socket.waitForBytesWritten(timeoutMs))
        return {};
    QElapsedTimer clock;
    clock.start();
    // Each wait uses only the time left of the timeout. With 5000 ms and 3200 already spent, the
    // next wait is 1800 ms.
    while (!m_socket.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !m_socket.waitForReadyRead(left)) {
            // An answer that comes late would be taken for the next one's: start over.
            m_socket.abort();
            return {};
        }
    }
    // A line that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(m_socket.readLine()).object();
}

QJsonArray ProbeClient::find(const ProbeQuery &q)
{
    // Name, class and under are sent only when set. The window is not sent: it is filtered here,
    // on each returned widget's "window" field.
    QJsonObject request{{"op", "find"}, {"deep", q.deep}};
    if (!q.name.isEmpty())
        request.insert("name", q.name);
    if (!q.className.isEmpty())
        request.insert("class", q.className);
    if (!q.under.isEmpty())
        request.insert("under", q.under);
    QJsonArray out;
    for (const QJsonValue &v : ask(request).value("widgets").toArray())
        if (q.window.isEmpty() || v.toObject().value("window").toString() == q.window)
            out.append(v);
    return out;
}

std::optional<QJsonObject> ProbeClient::shown(const ProbeQuery &q)
{
    for (const QJsonValue &v : find(q))
        if (v.toObject().value("shown").toBool())
            return v.toObject();
    return std::nullopt;
}

QJsonArray ProbeClient::windows()
{
    return ask(QJsonObject{{"op", "windows"}}).value("widgets").toArray();
}

QRect ProbeClient::rectOf(const QJsonObject &widget)
{
    // Missing fields read as 0, so a widget without geometry gives an empty rectangle at the
    // origin.
    return QRect(widget.value("x").toInt(), widget.value("y").toInt(), widget.value("w").toInt(),
                 widget.value("h").toInt());
}

QString ProbeClient::textsOf(const QJsonObject &widget)
{
    QStringList parts;
    for (const QJsonValue &v : widget.value("texts").toArray())
        parts << v.toObject().value("text").toString();
    return parts.join('\n');
}
