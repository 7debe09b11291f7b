/*
 * Tests the cloud double's core: each instance gets its own ports, and the control API answers
 * POSTs without a body. Websocket route handlers run on the double's websocket thread, with
 * TCP_NODELAY set on its end of each socket. stop() leaves no handed-out socket alive, and
 * credentials expire and are revoked. EchoModule and KeeperModule plug in through install, which
 * registers a path with addWsRoute. The double calls the route's handler with each accepted
 * socket. On stop it calls shutdownWs on each module, and KeeperModule then either aborts its
 * sockets or also deletes them. serverNoDelay reads the socket option straight from this process's
 * descriptors, since the double runs in the same process as the test.
 */
#include "clouddouble.h"

#include "../common/rawhttp.h"
#include "speechservice.h"

#include <httplib.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWebSocket>

#include <mutex>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// TCP_NODELAY of the double's end of a connection, found among this process's descriptors by its ports;
// -1 when there is no such descriptor.
int serverNoDelay(quint16 serverPort, quint16 clientPort)
{
    // Scans descriptors 3 to 4095, past stdin, stdout and stderr. It matches the one whose local
    // port is the double's and whose peer is the client's port, which picks the double's end
    // rather than the client's end of the same connection.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t ll = sizeof(local), pl = sizeof(peer);
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &ll) != 0 || local.sin_family != AF_INET)
            continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &pl) != 0)
            continue;
        if (ntohs(local.sin_port) != serverPort || ntohs(peer.sin_port) != clientPort)
            continue;
        int value = 0;
        socklen_t vl = sizeof(value);
        // If the option cannot be read, the result is −1, the same as finding no descriptor.
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &vl) != 0)
            return -1;
        return value != 0 ? 1 : 0;
    }
    return -1;
}

// Echoes every text frame with the thread it ran on, to show where websocket handlers live.
class EchoModule : public cd::Module
{
public:
    const char *name() const override { return "echo"; }
    void install(cd::CloudDouble &d) override
    {
        d.addWsRoute("/echo", [&d](QWebSocket *s) {
            // The socket is the context object, so the connection goes away with the socket. The
            // thread check compares against the double's websocket thread, so a handler that ran
            // elsewhere would answer ":other".
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [s, &d](const QString &m) {
                const bool onWsThread = QThread::currentThread() == d.wsThread();
                s->sendTextMessage(m + (onWsThread ? ":ws" : ":other"));
            });
        });
    }
};

// Keeps every socket it is handed (deleting it when the client leaves); on shutdown it either cuts its
// sockets off without deleting them or deletes them itself.
class KeeperModule : public cd::Module
{
public:
    explicit KeeperModule(bool deletesOwn)
        : m_deletesOwn(deletesOwn)
    {
    }
    const char *name() const override { return "keeper"; }
    void install(cd::CloudDouble &d) override
    {
        d.addWsRoute("/keep", [this](QWebSocket *s) {
            // Deletion on disconnect nulls the QPointer. This is how the test sees a client-closed
            // socket disappear.
            QObject::connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
            // The route handler runs on the websocket thread while sockets() is called from the
            // test thread, so both take the mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sockets.emplace_back(s);
        });
    }
    void shutdownWs() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const QPointer<QWebSocket> &s : m_sockets) {
            if (!s)
                continue;
            // Removing all connections first keeps the deleteLater above from firing on the
            // abort's disconnected signal. The socket is then either deleted here or left for the
            // double.
            s->disconnect();
            s->abort();
            if (m_deletesOwn)
                delete s.data();
        }
    }
    // Returns a copy taken under the lock. Entries are null for sockets already deleted.
    std::vector<QPointer<QWebSocket>> sockets()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sockets;
    }

private:
    const bool m_deletesOwn;
    std::mutex m_mutex;
    std::vector<QPointer<QWebSocket>> m_sockets;
};

} // namespace

class TestCloudDoubleCore : public QObject
{
    Q_OBJECT
private slots:
    void pingAndFreePorts()
    {
        cd::CloudDouble a;
        cd::CloudDouble b;
        QVERIFY(a.start());
        QVERIFY(b.start());
        QVERIFY(a.httpPort() > 0);
        QVERIFY(a.wsPort() > 0);
        // Two doubles running at once must not share a port.
        QVERIFY(a.httpPort() != b.httpPort());
        httplib::Client c("127.0.0.1", a.httpPort());
        auto res = c.Get("/_control/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("{\"ok\":true}"));
        a.stop();
        QVERIFY(!a.isRunning());
        // After stop, the ping fails to connect at all.
        QVERIFY(!c.Get("/_control/ping"));
    }

    // Tools post to the control API without a body (curl -X POST): answered at once, as an empty body.
    void controlPostWithoutABody_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("speech drop") << QByteArray("/_control/speech/drop") << QByteArray(R"({"dropped":0,"ok":true})");
        QTest::newRow("upload drop") << QByteArray("/_control/upload/drop") << QByteArray();
        QTest::newRow("meeting reset") << QByteArray("/_control/meeting/reset") << QByteArray();
        QTest::newRow("page reset") << QByteArray("/_control/page/reset") << QByteArray();
        QTest::newRow("meeting journal clear") << QByteArray("/_control/meeting/journal/clear") << QByteArray();
    }
    void controlPostWithoutABody()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        cd::CloudDouble d;
        d.addDefaultModules();
        QVERIFY(d.start());
        const RawReply reply = bodylessPost(quint16(d.httpPort()), path);
        QCOMPARE(reply.status, 200);
        if (!body.isEmpty())
            QCOMPARE(reply.body, body);
        // A body with its length is still read.
        httplib::Client c("127.0.0.1", d.httpPort());
        auto res = c.Post("/_control/speech/recognizer", R"({"recognizer":"vad"})", "application/json");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(d.module<cd::SpeechService>()->recognizer(), QString("vad"));
        // This route needs a body, so a bodyless POST is refused with 400.
        QCOMPARE(bodylessPost(quint16(d.httpPort()), "/_control/speech/recognizer").status, 400);
        d.stop();
    }

    void websocketRoutesRunOnTheDoublesThread()
    {
        cd::CloudDouble d;
        d.addModule(std::make_unique<EchoModule>());
        QVERIFY(d.start());

        QWebSocket ws;
        QSignalSpy got(&ws, &QWebSocket::textMessageReceived);
        ws.open(QUrl(d.wsBase() + "/echo"));
        QTRY_COMPARE(ws.state(), QAbstractSocket::ConnectedState);
        ws.sendTextMessage("hi");
        QTRY_COMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).toString(), QString("hi:ws"));

        // An unknown path is closed by the double.
        QWebSocket other;
        QSignalSpy closed(&other, &QWebSocket::disconnected);
        other.open(QUrl(d.wsBase() + "/nowhere"));
        QTRY_COMPARE(closed.count(), 1);
        ws.close();
    }

    void websocketsSendWithoutNagle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("connections");
        QTest::newRow("plain route") << "/echo" << 1;
        // Later connections arrive while earlier ones are open and must be set up the same way.
        QTest::newRow("several at once") << "/echo" << 4;
        QTest::newRow("speech") << "/speech" << 2;
        QTest::newRow("group") << "/v1/im" << 2;
        // %1 is replaced with a fresh access token, since the upload route refuses connections
        // without one.
        QTest::newRow("upload") << "/v1/ws?token=%1&groupId=g1" << 2;
    }

    void websocketsSendWithoutNagle()
    {
        QFETCH(QString, path);
        QFETCH(int, connections);
        cd::CloudDouble d;
        d.addDefaultModules();
        d.addModule(std::make_unique<EchoModule>());
        QVERIFY(d.start());
        if (path.contains("%1"))
            path = path.arg(d.credentials().issue(cd::Credentials::AccessToken, "u1"));

        std::vector<std::unique_ptr<QWebSocket>> sockets;
        for (int i = 0; i < connections; ++i) {
            sockets.push_back(std::make_unique<QWebSocket>());
            sockets.back()->open(QUrl(d.wsBase() + path));
            QTRY_COMPARE(sockets.back()->state(), QAbstractSocket::ConnectedState);
        }
        // The client may see the handshake done a moment before the double hands the socket to its route.
        for (const auto &ws : sockets)
            QTRY_COMPARE_WITH_TIMEOUT(serverNoDelay(static_cast<quint16>(d.wsPort()), ws->localPort()), 1, 2000);
        for (const auto &ws : sockets)
            QCOMPARE(ws->state(), QAbstractSocket::ConnectedState);
    }

    void stopDeletesEveryHandedOutSocket_data()
    {
        QTest::addColumn<bool>("moduleDeletesOwn");
        QTest::addColumn<bool>("clientClosesOne");
        QTest::newRow("left to the double") << false << false;
        QTest::newRow("deleted by the module") << true << false;
        // One already closed and deleted on its own before the stop.
        QTest::newRow("one gone before") << false << true;
    }

    void stopDeletesEveryHandedOutSocket()
    {
        QFETCH(bool, moduleDeletesOwn);
        QFETCH(bool, clientClosesOne);
        cd::CloudDouble d;
        d.addModule(std::make_unique<KeeperModule>(moduleDeletesOwn));
        QVERIFY(d.start());
        auto *keeper = d.module<KeeperModule>();

        QWebSocket a, b, stray;
        a.open(QUrl(d.wsBase() + "/keep"));
        b.open(QUrl(d.wsBase() + "/keep"));
        // The stray connection is refused by the double and is never counted by the keeper, which
        // must see exactly 2.
        stray.open(QUrl(d.wsBase() + "/nowhere")); // refused by the double itself
        QTRY_COMPARE(keeper->sockets().size(), size_t(2));
        if (clientClosesOne) {
            a.close();
            // Either of the two may be the one closed, since the keeper's order is the order the
            // double accepted them.
            QTRY_VERIFY(keeper->sockets().front().isNull() || keeper->sockets().back().isNull());
        }
        QTRY_COMPARE(stray.state(), QAbstractSocket::UnconnectedState);

        QSignalSpy bGone(&b, &QWebSocket::disconnected);
        d.stop();
        // Every kept pointer must be null after stop, whether the socket was deleted by the
        // module, by the double, or earlier by its own disconnect.
        for (const QPointer<QWebSocket> &s : keeper->sockets())
            QVERIFY(s.isNull());
        // The client of the socket still open before stop must see it close.
        QTRY_COMPARE(bGone.count(), 1);
    }

    void credentialsExpireAndRevoke()
    {
        cd::Credentials c;
        const QString t = c.issue(cd::Credentials::AccessToken, "u1");
        QCOMPARE(c.check(cd::Credentials::AccessToken, t).value_or(QString()), QString("u1"));
        QVERIFY(!c.check(cd::Credentials::UserSig, t)); // wrong kind
        // A lifetime of 50, which has expired by the check after the 80 ms wait.
        const QString shortLived = c.issue(cd::Credentials::SpeechToken, "u1", 50);
        QVERIFY(c.check(cd::Credentials::SpeechToken, shortLived));
        QTest::qWait(80);
        QVERIFY(!c.check(cd::Credentials::SpeechToken, shortLived));
        // Revoking by user makes the earlier access token for "u1" fail.
        c.expire(cd::Credentials::AccessToken, "u1");
        QVERIFY(!c.check(cd::Credentials::AccessToken, t));
    }

    void builtInFixturesLoad()
    {
        cd::CloudDouble d;
        // The fixtures are available as soon as the double is constructed, without start.
        QVERIFY(d.fixtures().contains("accounts"));
    }
};

QTEST_GUILESS_MAIN(TestCloudDoubleCore)
#include "tst_clouddoublecore.moc"
