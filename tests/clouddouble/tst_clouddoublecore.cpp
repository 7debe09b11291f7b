#include "clouddouble.h"

#include <httplib.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWebSocket>

namespace {

// Echoes every text frame with the thread it ran on, to show where websocket handlers live.
class EchoModule : public cd::Module
{
public:
    const char *name() const override { return "echo"; }
    void install(cd::CloudDouble &d) override
    {
        d.addWsRoute("/echo", [&d](QWebSocket *s) {
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [s, &d](const QString &m) {
                const bool onWsThread = QThread::currentThread() == d.wsThread();
                s->sendTextMessage(m + (onWsThread ? ":ws" : ":other"));
            });
        });
    }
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
        QVERIFY(a.httpPort() != b.httpPort());
        httplib::Client c("127.0.0.1", a.httpPort());
        auto res = c.Get("/_control/ping");
        QVERIFY(res);
        QCOMPARE(res->status, 200);
        QCOMPARE(QByteArray::fromStdString(res->body), QByteArray("{\"ok\":true}"));
        a.stop();
        QVERIFY(!a.isRunning());
        QVERIFY(!c.Get("/_control/ping"));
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

    void credentialsExpireAndRevoke()
    {
        cd::Credentials c;
        const QString t = c.issue(cd::Credentials::AccessToken, "u1");
        QCOMPARE(c.check(cd::Credentials::AccessToken, t).value_or(QString()), QString("u1"));
        QVERIFY(!c.check(cd::Credentials::UserSig, t)); // wrong kind
        const QString shortLived = c.issue(cd::Credentials::SpeechToken, "u1", 50);
        QVERIFY(c.check(cd::Credentials::SpeechToken, shortLived));
        QTest::qWait(80);
        QVERIFY(!c.check(cd::Credentials::SpeechToken, shortLived));
        c.expire(cd::Credentials::AccessToken, "u1");
        QVERIFY(!c.check(cd::Credentials::AccessToken, t));
    }

    void builtInFixturesLoad()
    {
        cd::CloudDouble d;
        QVERIFY(d.fixtures().contains("accounts"));
    }
};

QTEST_GUILESS_MAIN(TestCloudDoubleCore)
#include "tst_clouddoublecore.moc"
