#pragma once

// The cloud double: plays the meeting service, its web page, the messaging group, the speech service and
// the PCM upload on loopback, for tests (in-process, through this class) and for scripts/run (the
// clouddouble program). It shares no code with the client: it implements the wire contract on its own.
//
// Threads: HTTP handlers run on cpp-httplib's worker threads; websocket connections live on the double's
// own Qt thread (wsThread()), so a test may block its GUI thread without stalling the double.

#include "credentials.h"
#include "hub.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

class QObject;
class QThread;
class QWebSocket;
class QWebSocketServer;

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace cd {

struct Options
{
    std::string host = "127.0.0.1";
    int httpPort = 0; // 0 picks a free port
    int wsPort = 0;
    std::string fixturesPath; // empty: the built-in fixtures
    std::string recognizer = "script"; // script | vad | pocketsphinx
};

class CloudDouble;

// The double's stand-in for a translation, from its speech service and its messaging group alike: the
// text marked with the target's language code, "[zh-Hans] text".
QString markedCopy(const QString &languageCode, const QString &text);

// The control API's JSON: an object or an array as the reply, a request's body as an object (empty when
// it is not one).
void setJsonReply(httplib::Response &res, const QJsonValue &value);
QJsonObject jsonBody(const httplib::Request &req);

// One service of the double. install() runs once, before the servers start: it registers HTTP routes
// (including its /_control/ routes) and websocket routes, and subscribes to the hub.
class Module
{
public:
    virtual ~Module() = default;
    virtual const char *name() const = 0;
    virtual void install(CloudDouble &cd) = 0;
    // Called on the websocket thread just before it stops, to close connections the module holds.
    virtual void shutdownWs() {}
    // Called before the HTTP server stops, which waits for every request being served: a handler that
    // holds its connection on purpose lets go.
    virtual void shutdownHttp() {}
};

class CloudDouble
{
public:
    explicit CloudDouble(Options options = Options());
    ~CloudDouble();

    CloudDouble(const CloudDouble &) = delete;
    CloudDouble &operator=(const CloudDouble &) = delete;

    // Adds a module; the default set comes from addDefaultModules(). Only before start().
    void addModule(std::unique_ptr<Module> module);
    void addDefaultModules();

    // Binds both ports, installs every module and starts serving. False (with a message on stderr) when a
    // port cannot be bound.
    bool start();
    void stop();
    bool isRunning() const;

    int httpPort() const;
    int wsPort() const;
    QString httpBase() const; // http://host:port
    // Connections the HTTP side holds open with a client right now (the kernel's view of the port: a
    // connection the client has closed no longer counts, even while its request is still being answered).
    int openHttpConnections() const;
    QString wsBase() const;   // ws://host:port

    const Options &options() const;
    const QJsonObject &fixtures() const;

    httplib::Server &http();
    // A /_control/ POST route. Tools send such requests without a body (curl -X POST): one without a
    // length is taken at once as an empty body, rather than waiting for the connection to end.
    using ControlHandler = std::function<void(const httplib::Request &, httplib::Response &)>;
    void controlPost(const std::string &path, ControlHandler handler);

    // A websocket connection whose request path starts with the prefix goes to the handler, on wsThread().
    // The socket has no parent; the handler wires its signals and keeps, closes or deletes it. Whatever is
    // still alive when the double stops is closed and deleted by the double.
    using WsHandler = std::function<void(QWebSocket *socket)>;
    void addWsRoute(const QString &pathPrefix, WsHandler handler);
    QThread *wsThread() const;
    // Runs fn on the websocket thread and waits for it (runs at once when already there).
    void runOnWsThread(const std::function<void()> &fn);

    Credentials &credentials();
    Hub &hub();

    template <typename T>
    T *module() const
    {
        for (const auto &m : m_modules)
            if (auto *t = dynamic_cast<T *>(m.get()))
                return t;
        return nullptr;
    }

private:
    void loadFixtures();
    void acceptWs();

    Options m_options;
    QJsonObject m_fixtures;
    std::unique_ptr<httplib::Server> m_http;
    std::unique_ptr<std::thread> m_httpThread;
    QThread *m_wsThread = nullptr;
    QObject *m_wsContext = nullptr; // lives on m_wsThread; carries runOnWsThread calls
    QWebSocketServer *m_wsServer = nullptr;
    std::vector<std::pair<QString, WsHandler>> m_wsRoutes;
    std::vector<QPointer<QWebSocket>> m_wsSockets; // every socket handed out; touched on m_wsThread only
    std::vector<std::unique_ptr<Module>> m_modules;
    Credentials m_credentials;
    Hub m_hub;
    int m_httpPort = 0;
    int m_wsPort = 0;
    bool m_running = false;
};

} // namespace cd
