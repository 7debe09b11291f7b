/*
 * Runs the double's two servers and the plumbing its modules share: a cpp-httplib server served
 * from a std::thread, and a QWebSocketServer living on a dedicated QThread. The constructor loads
 * fixtures. Modules are then added, and start() creates the websocket thread, lets every module
 * install its routes, binds the websocket port and then the HTTP port, and only then serves HTTP.
 * Websocket connections are dispatched by longest matching path prefix, and every socket handed
 * out is tracked so that stop() can delete leftovers on the websocket thread before that thread
 * ends. runOnWsThread() is the bridge other threads use to reach websocket-side state.
 */
#include "clouddouble.h"

#include "defaultmodules.h"

#include <httplib.h>

#include <QAbstractSocket>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <chrono>
#include <cstdio>

// Resources of a static library must be registered by hand.
static void initDoubleResources()
{
    Q_INIT_RESOURCE(clouddouble);
}

namespace cd {

QString markedCopy(const QString &languageCode, const QString &text)
{
    // Example: ("zh-Hans", "hello") gives "[zh-Hans] hello".
    return QString("[%1] %2").arg(languageCode, text);
}

void setJsonReply(httplib::Response &res, const QJsonValue &value)
{
    // Any value that is not an array goes through toObject(), so a scalar or null reply is sent as
    // "{}".
    const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    res.set_content(text.toStdString(), "application/json");
}

QJsonObject jsonBody(const httplib::Request &req)
{
    // A missing or malformed body, or one holding a JSON array, gives an empty object rather than
    // an error, so handlers just see absent keys.
    return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
}

CloudDouble::CloudDouble(Options options)
    : m_options(std::move(options))
    , m_http(std::make_unique<httplib::Server>())
{
    // Loaded here rather than in start(), so modules can read fixtures() in install(), which runs
    // before the servers bind.
    loadFixtures();
}

CloudDouble::~CloudDouble()
{
    stop();
}

void CloudDouble::addModule(std::unique_ptr<Module> module)
{
    m_modules.push_back(std::move(module));
}

void CloudDouble::addDefaultModules()
{
    cd::addDefaultModules(*this);
}

void CloudDouble::loadFixtures()
{
    QByteArray data;
    // An unreadable file falls back to the built-in fixtures. A readable but empty file also falls
    // back, because data stays empty.
    if (!m_options.fixturesPath.empty()) {
        QFile f(QString::fromStdString(m_options.fixturesPath));
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
        else
            std::fprintf(stderr, "clouddouble: cannot read fixtures %s, using the built-in ones\n",
                         m_options.fixturesPath.c_str());
    }
    if (data.isEmpty()) {
        // Registration has to happen before the ":/" path below can be opened, and it is only
        // needed on this fallback.
        initDoubleResources();
        QFile f(":/clouddouble/fixtures.json");
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    // An empty input is not reported, but text that fails to parse is. In both cases m_fixtures
    // ends up an empty object, so every lookup in it yields defaults.
    if (!data.isEmpty() && !doc.isObject())
        std::fprintf(stderr, "clouddouble: fixtures are not a JSON object (%s)\n",
                     err.errorString().toUtf8().constData());
    m_fixtures = doc.object();
}

bool CloudDouble::start()
{
    // A second start() while running does nothing and reports success.
    if (m_running)
        return true;

    m_http->Get("/_control/ping", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("{\"ok\":true}", "application/json");
    });

    // The thread and its context object have to exist before modules install, because install()
    // may move objects to wsThread(), as GroupService does.
    m_wsThread = new QThread;
    m_wsThread->setObjectName("clouddouble-ws");
    m_wsThread->start();
    m_wsContext = new QObject;
    m_wsContext->moveToThread(m_wsThread);

    // Installed before either port is bound, so every HTTP and websocket route exists before the
    // first request can arrive.
    for (auto &m : m_modules)
        m->install(*this);

    // The websocket server lives on its own thread.
    bool wsOk = false;
    // This blocks until the lambda has run on the websocket thread, so capturing wsOk by reference
    // works, and wsOk and m_wsPort are set when it returns. The server is created there so that
    // it, and the sockets it accepts, belong to that thread.
    runOnWsThread([&] {
        m_wsServer = new QWebSocketServer("clouddouble", QWebSocketServer::NonSecureMode);
        const QHostAddress host(QString::fromStdString(m_options.host));
        wsOk = m_wsServer->listen(host, static_cast<quint16>(m_options.wsPort));
        if (wsOk) {
            // With wsPort 0 the system picks the port, and serverPort() reports the real one.
            m_wsPort = m_wsServer->serverPort();
            QObject::connect(m_wsServer, &QWebSocketServer::newConnection, [this] { acceptWs(); });
        }
    });
    if (!wsOk) {
        std::fprintf(stderr, "clouddouble: cannot listen for websockets on %s:%d\n", m_options.host.c_str(),
                     m_options.wsPort);
        // stop() tears down the thread and context created above, so a failed start() leaves no
        // thread running.
        stop();
        return false;
    }

    // Port 0 asks cpp-httplib for any free port and keeps what it returns. A fixed port that
    // cannot be bound becomes -1, so the single check below covers both cases.
    if (m_options.httpPort == 0)
        m_httpPort = m_http->bind_to_any_port(m_options.host.c_str());
    else
        m_httpPort = m_http->bind_to_port(m_options.host.c_str(), m_options.httpPort) ? m_options.httpPort : -1;
    if (m_httpPort <= 0) {
        std::fprintf(stderr, "clouddouble: cannot listen for HTTP on %s:%d\n", m_options.host.c_str(),
                     m_options.httpPort);
        stop();
        return false;
    }
    // listen_after_bind() serves until m_http->stop(). start() polls is_running() so that a caller
    // can send requests as soon as it returns.
    m_httpThread = std::make_unique<std::thread>([this] { m_http->listen_after_bind(); });
    while (!m_http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_running = true;
    return true;
}

void CloudDouble::acceptWs()
{
    // Small frames (results, acks) must not wait for the client's delayed ACK (Nagle): 40 ms each. Once
    // upgraded, the QWebSocket has no parent but its TCP socket stays a child of the server (inside its
    // QTcpServer), so the server's children are the only way to reach it; a test checks the descriptor.
    for (QAbstractSocket *tcp : m_wsServer->findChildren<QAbstractSocket *>())
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Drops entries whose sockets are already gone, so the list does not grow with every
    // connection over a long session.
    m_wsSockets.erase(std::remove_if(m_wsSockets.begin(), m_wsSockets.end(),
                                     [](const QPointer<QWebSocket> &s) { return s.isNull(); }),
                      m_wsSockets.end());
    // One newConnection signal can cover several pending sockets, so all of them are drained.
    while (QWebSocket *socket = m_wsServer->nextPendingConnection()) {
        m_wsSockets.emplace_back(socket);
        const QString path = socket->requestUrl().path();
        bool handled = false;
        for (auto &route : m_wsRoutes) {
            // Routes are kept longest prefix first, so the first match is the most specific. For
            // example, "/v1/ws/speech/a" goes to "/v1/ws/speech" even when "/v1/ws" is also
            // registered.
            if (path.startsWith(route.first)) {
                route.second(socket);
                handled = true;
                break;
            }
        }
        // An unmatched path is closed with a policy-violation code and deleted once its disconnect
        // completes. It stays in m_wsSockets until then, in case stop() comes first.
        if (!handled) {
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "no such endpoint");
        }
    }
}

void CloudDouble::stop()
{
    if (m_httpThread) {
        // m_httpThread exists only after a successful bind. This waits until the serving loop
        // reports running before asking it to stop.
        while (!m_http->is_running() && m_httpPort > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Modules let go of connections they hold open on purpose first, because stop() and join()
        // wait for every request being served.
        for (auto &m : m_modules)
            m->shutdownHttp();
        m_http->stop();
        m_httpThread->join();
        m_httpThread.reset();
    }
    if (m_wsThread) {
        // Module shutdown and the deletions run on the websocket thread, where those objects live,
        // and this call blocks until they are done.
        runOnWsThread([this] {
            for (auto &m : m_modules)
                m->shutdownWs();
            // Upgraded websockets have no parent and the loop ends right after this, so a pending
            // deleteLater may never run: delete what the modules left. Before the server, which still
            // owns their TCP sockets.
            for (const QPointer<QWebSocket> &socket : m_wsSockets) {
                if (!socket)
                    continue;
                // disconnect() drops every signal connection first, so module slots such as a
                // disconnected handler do not run against a socket that is being destroyed.
                socket->disconnect();
                socket->abort();
                delete socket.data();
            }
            m_wsSockets.clear();
            if (m_wsServer) {
                m_wsServer->close();
                delete m_wsServer;
                m_wsServer = nullptr;
            }
        });
        // The event loop is ended and the thread joined only after the blocking call above has
        // returned. The context is then deleted from this thread, since its own thread has
        // finished.
        m_wsThread->quit();
        m_wsThread->wait();
        delete m_wsContext; // its thread has finished
        m_wsContext = nullptr;
        delete m_wsThread;
        m_wsThread = nullptr;
    }
    // Each branch is guarded by the pointer it resets, so stop() can run after a failed start(),
    // twice, or from the destructor.
    m_running = false;
}

bool CloudDouble::isRunning() const
{
    return m_running;
}

int CloudDouble::httpPort() const
{
    return m_httpPort;
}

int CloudDouble::openHttpConnections() const
{
    // /proc/net/tcp{,6}: "sl local_address rem_address st ...", addresses as HEXIP:HEXPORT, state 01 is
    // ESTABLISHED. Our end of a connection is the one whose local port is ours.
    int n = 0;
    // Example line after simplified(): "0: 0100007F:1F90 0100007F:C350 01 ...". Here cols[1] ends
    // in hex 1F90, which is port 8080, and cols[3] is "01", so with m_httpPort 8080 it counts. The
    // listening socket is not in state 01, and the client's own end has a different local port, so
    // neither is counted.
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine(); // header
        while (!f.atEnd()) {
            const QList<QByteArray> cols = f.readLine().simplified().split(' ');
            if (cols.size() < 4)
                continue;
            const QByteArray local = cols.at(1);
            bool ok = false;
            const int port = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            if (ok && port == m_httpPort && cols.at(3) == "01")
                ++n;
        }
    }
    return n;
}

int CloudDouble::wsPort() const
{
    return m_wsPort;
}

QString CloudDouble::httpBase() const
{
    return QString("http://%1:%2").arg(QString::fromStdString(m_options.host)).arg(m_httpPort);
}

QString CloudDouble::wsBase() const
{
    return QString("ws://%1:%2").arg(QString::fromStdString(m_options.host)).arg(m_wsPort);
}

const Options &CloudDouble::options() const
{
    return m_options;
}

const QJsonObject &CloudDouble::fixtures() const
{
    return m_fixtures;
}

httplib::Server &CloudDouble::http()
{
    return *m_http;
}

void CloudDouble::controlPost(const std::string &path, ControlHandler handler)
{
    // This Post overload takes a ContentReader, so cpp-httplib does not read the body itself. The
    // body is copied into withBody only when the request declares one.
    m_http->Post(path, [handler](const httplib::Request &req, httplib::Response &res,
                                 const httplib::ContentReader &content) {
        httplib::Request withBody = req;
        const bool declared = req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
        if (declared && !content([&withBody](const char *data, size_t length) {
                withBody.body.append(data, length);
                return true;
            })) {
            // When the reader fails partway through the body, the request gets a 400 and the
            // handler is not called.
            res.status = 400;
            return;
        }
        handler(withBody, res);
    });
}

void CloudDouble::addWsRoute(const QString &pathPrefix, WsHandler handler)
{
    // Longest prefix first, so "/v1/ws" and "/v1/ws/speech" can live side by side.
    auto it = m_wsRoutes.begin();
    // Example: with routes ["/v1/ws/speech" (13), "/v1/im" (6)], adding "/v1/ws" (6) skips both,
    // since each has a size of 6 or more, and appends it at the end. Prefixes of equal length keep
    // the order in which they were added.
    while (it != m_wsRoutes.end() && it->first.size() >= pathPrefix.size())
        ++it;
    m_wsRoutes.insert(it, {pathPrefix, std::move(handler)});
}

QThread *CloudDouble::wsThread() const
{
    return m_wsThread;
}

void CloudDouble::runOnWsThread(const std::function<void()> &fn)
{
    // Runs inline before start() and after stop(), when there is no thread, and also when already
    // on the websocket thread, where a blocking queued call to its own thread could never be
    // served.
    if (!m_wsThread || QThread::currentThread() == m_wsThread) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(m_wsContext, fn, Qt::BlockingQueuedConnection);
}

Credentials &CloudDouble::credentials()
{
    return m_credentials;
}

Hub &CloudDouble::hub()
{
    return m_hub;
}

} // namespace cd
