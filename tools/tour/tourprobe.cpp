/*
 * Answers the tour's widget queries from inside the client over a local socket. The constructor
 * starts listening, each new connection gets a readyRead handler, and every complete line is
 * parsed as JSON, passed to answer() and answered with one compact JSON line. answer() chooses
 * what to do from "op" and builds each widget entry with describe(), which reports geometry in
 * device pixels and text from ownText(). Nothing here changes a widget.
 */
#include "tourprobe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace {

// A widget's own text, as a person reads it; empty for widgets that hold none.
QString ownText(const QWidget *w)
{
    // Only these five widget kinds give text; containers and every other kind return an empty
    // string, which describe() treats as having no text.
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return edit->toPlainText();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return edit->toPlainText();
    return QString();
}

bool isUnder(const QWidget *w, const QString &ancestorName)
{
    // The walk starts at the parent, so a widget that carries the name itself does not count; it
    // continues past windows up to the top.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == ancestorName)
            return true;
    return false;
}

QJsonObject describe(QWidget *w, bool deep)
{
    // Positions and sizes are scaled to device pixels so they match the coordinates XSession
    // clicks at; with a ratio of 2, a widget at logical (100, 50) reports x 200 and y 100.
    const qreal ratio = w->devicePixelRatioF();
    const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
    QWidget *window = w->window();
    QJsonObject o{{"class", QString::fromLatin1(w->metaObject()->className())},
                  {"name", w->objectName()},
                  {"shown", w->isVisible()},
                  {"enabled", w->isEnabled()},
                  {"x", qRound(topLeft.x() * ratio)},
                  {"y", qRound(topLeft.y() * ratio)},
                  {"w", qRound(w->width() * ratio)},
                  {"h", qRound(w->height() * ratio)},
                  {"window", QString::fromLatin1(window->metaObject()->className())},
                  {"windowName", window->objectName()}};
    const QString text = ownText(w);
    if (!text.isEmpty())
        o.insert("text", text);
    if (auto *tabs = qobject_cast<QTabWidget *>(w); tabs && tabs->currentWidget())
        o.insert("current", tabs->currentWidget()->objectName());
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
        o.insert("checked", button->isChecked());
    // Only top-level windows carry the full-screen, active and title keys.
    if (w->isWindow()) {
        o.insert("fullScreen", w->isFullScreen());
        o.insert("active", w->isActiveWindow());
        o.insert("title", w->windowTitle());
    }
    if (deep) {
        QJsonArray texts;
        // findChildren searches every level below the widget, not just direct children; hidden
        // widgets and whitespace-only texts are skipped, but a kept text is stored untrimmed.
        for (QWidget *child : w->findChildren<QWidget *>()) {
            if (!child->isVisible())
                continue;
            const QString t = ownText(child);
            if (!t.trimmed().isEmpty())
                texts.append(QJsonObject{{"name", child->objectName()},
                                         {"class", QString::fromLatin1(child->metaObject()->className())},
                                         {"text", t}});
        }
        o.insert("texts", texts);
    }
    return o;
}

bool classMatches(const QWidget *w, const QString &className)
{
    // The class itself or one it derives from, as a person names a kind of window.
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass())
        if (className == QLatin1String(m->className()))
            return true;
    return false;
}

} // namespace

TourProbe::TourProbe(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_path(socketPath)
    , m_server(new QLocalServer(this))
{
    // Removes a socket file left over from an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(m_path);
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failure here only produces a warning; callers use isListening() to find out.
    if (!m_server->listen(m_path))
        qWarning("tour probe: cannot listen on %s: %s", qPrintable(m_path), qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &TourProbe::onConnection);
}

TourProbe::~TourProbe()
{
    m_server->close();
}

bool TourProbe::isListening() const
{
    return m_server->isListening();
}

void TourProbe::onConnection()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once its peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void TourProbe::onReadyRead(QLocalSocket *socket)
{
    // Only complete lines are handled; a partial request stays buffered until its newline arrives.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(1 << 20);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        const QJsonObject reply = doc.isObject()
                                      ? answer(doc.object())
                                      : QJsonObject{{"ok", false}, {"error", "not a JSON object: " + error.errorString()}};
        // Replies are written in the same order as the requests, one line each, so a client can
        // match them by order.
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    }
    // A peer that sends a line longer than any request is not one of ours.
    if (socket->bytesAvailable() > (1 << 20))
        socket->abort();
}

QJsonObject TourProbe::answer(const QJsonObject &request)
{
    const QString op = request.value("op").toString();
    // ping works even in a program without widgets, which lets the driver check that the probe is
    // alive before it asks anything else.
    if (op == "ping")
        return {{"ok", true}, {"pid", QCoreApplication::applicationPid()}};
    // Every other op needs a QApplication; without one it fails here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {{"ok", false}, {"error", "no widgets in this program"}};
    const bool deep = request.value("deep").toBool();
    QJsonArray found;
    if (op == "windows") {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                found.append(describe(w, deep));
        return {{"ok", true}, {"widgets", found}};
    }
    if (op == "at") {
        // Device pixels to the toolkit's logical ones (one scale for all screens under X).
        const qreal ratio = qApp->devicePixelRatio();
        const QPoint at(qRound(request.value("x").toDouble() / ratio), qRound(request.value("y").toDouble() / ratio));
        if (QWidget *w = QApplication::widgetAt(at)) {
            QJsonObject o = describe(w, deep);
            QJsonArray path;
            // The path starts with the widget itself and ends with its window, which is included.
            for (const QWidget *p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
                path.append(p->objectName());
            o.insert("path", path);
            found.append(o);
        }
        return {{"ok", true}, {"widgets", found}};
    }
    if (op == "find") {
        const QString name = request.value("name").toString();
        const QString className = request.value("class").toString();
        const QString under = request.value("under").toString();
        // Without either filter every widget would match, so this request is rejected.
        if (name.isEmpty() && className.isEmpty())
            return {{"ok", false}, {"error", "find needs a name or a class"}};
        // allWidgets includes hidden widgets; callers read "shown" to tell them apart.
        for (QWidget *w : QApplication::allWidgets()) {
            if (!name.isEmpty() && w->objectName() != name)
                continue;
            if (!className.isEmpty() && !classMatches(w, className))
                continue;
            if (!under.isEmpty() && !isUnder(w, under))
                continue;
            found.append(describe(w, deep));
        }
        return {{"ok", true}, {"widgets", found}};
    }
    return {{"ok", false}, {"error", "unknown op: " + op}};
}
