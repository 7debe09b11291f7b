// The double's group service on the wire, with a bare websocket: answers to good and bad frames.

#include "clouddouble.h"
#include "groupservice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

class TestGroupService : public QObject
{
    Q_OBJECT

    cd::CloudDouble m_double;
    cd::GroupService *m_group = nullptr;

    // Opens a connection and waits for the service's hello.
    bool open(QWebSocket &ws, QStringList &frames)
    {
        connect(&ws, &QWebSocket::textMessageReceived, this, [&frames](const QString &t) { frames << t; });
        ws.open(QUrl(m_double.wsBase() + "/v1/im"));
        return QTest::qWaitFor([&] { return frames.contains(R"({"op":"hello"})"); }, 5000);
    }

    // Sends one frame and returns the answer to it.
    QJsonObject ask(QWebSocket &ws, QStringList &frames, const QString &frame)
    {
        const int n = frames.size();
        ws.sendTextMessage(frame);
        if (!QTest::qWaitFor([&] { return frames.size() > n; }, 5000))
            return QJsonObject();
        return QJsonDocument::fromJson(frames.at(n).toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        auto group = std::make_unique<cd::GroupService>();
        m_group = group.get();
        m_double.addModule(std::move(group));
        QVERIFY(m_double.start());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("code");
        QTest::newRow("not JSON") << "{{{" << int(cd::GroupService::InvalidParams);
        QTest::newRow("an array") << "[1,2]" << int(cd::GroupService::InvalidParams);
        QTest::newRow("unknown op") << R"({"op":"dance","seq":1})" << int(cd::GroupService::InvalidParams);
        QTest::newRow("login without signature") << R"({"op":"login","seq":2,"userId":"u","sdkAppId":"1"})"
                                                 << int(cd::GroupService::InvalidParams);
        QTest::newRow("login with app id 0") << R"({"op":"login","seq":3,"userId":"u","userSig":"x","sdkAppId":"0"})"
                                             << int(cd::GroupService::InvalidParams);
        QTest::newRow("login with a made-up signature")
            << R"({"op":"login","seq":4,"userId":"u","userSig":"x","sdkAppId":"1"})" << int(cd::GroupService::SigInvalid);
        QTest::newRow("join before log-in") << R"({"op":"join","seq":5,"groupId":"g"})" << int(cd::GroupService::NotLoggedIn);
        QTest::newRow("logout before log-in") << R"({"op":"logout","seq":6})" << int(cd::GroupService::NotLoggedIn);
        QTest::newRow("fields of the wrong type") << R"({"op":"login","seq":7,"userId":5,"userSig":[],"sdkAppId":{}})"
                                                  << int(cd::GroupService::InvalidParams);
    }

    void answers()
    {
        QFETCH(QString, frame);
        QFETCH(int, code);
        QWebSocket ws;
        QStringList frames;
        QVERIFY(open(ws, frames));
        const QJsonObject r = ask(ws, frames, frame);
        QCOMPARE(r.value("op").toString(), QString("result"));
        QCOMPARE(r.value("code").toInt(), code);
        ws.close();
    }

    void membership()
    {
        QWebSocket ws;
        QStringList frames;
        QVERIFY(open(ws, frames));
        const QString sig = m_double.credentials().issue(cd::Credentials::UserSig, "mia");
        QCOMPARE(ask(ws, frames, QString(R"({"op":"login","seq":1,"userId":"mia","userSig":"%1","sdkAppId":"7"})").arg(sig))
                     .value("code").toInt(), 0);
        QCOMPARE(ask(ws, frames, R"({"op":"quit","seq":2,"groupId":"gm"})").value("code").toInt(),
                 int(cd::GroupService::NotMember));
        QCOMPARE(ask(ws, frames, R"({"op":"join","seq":3,"groupId":""})").value("code").toInt(),
                 int(cd::GroupService::InvalidParams));
        QCOMPARE(ask(ws, frames, R"({"op":"join","seq":4,"groupId":"gm"})").value("code").toInt(), 0);
        QCOMPARE(ask(ws, frames, R"({"op":"join","seq":5,"groupId":"gm"})").value("code").toInt(),
                 int(cd::GroupService::AlreadyMember));
        const QJsonObject pong = ask(ws, frames, R"({"op":"ping","seq":6})");
        QCOMPARE(pong.value("op").toString(), QString("pong"));
        QCOMPARE(pong.value("seq").toInt(), 6);
        // A second connection of the same user signs the first one out.
        QWebSocket other;
        QStringList otherFrames;
        QVERIFY(open(other, otherFrames));
        QCOMPARE(ask(other, otherFrames, QString(R"({"op":"login","seq":1,"userId":"mia","userSig":"%1","sdkAppId":"7"})").arg(sig))
                     .value("code").toInt(), 0);
        QTRY_VERIFY(frames.contains(R"({"op":"kicked"})"));
        QCOMPARE(ask(ws, frames, R"({"op":"quit","seq":7,"groupId":"gm"})").value("code").toInt(),
                 int(cd::GroupService::NotLoggedIn));
        QCOMPARE(ask(other, otherFrames, R"({"op":"quit","seq":2,"groupId":"gm"})").value("code").toInt(), 0);
        QVERIFY(m_group->members("gm").isEmpty());
    }

    void cutNetworkRefusesConnections()
    {
        m_group->setNetworkUp(false);
        QWebSocket ws;
        QStringList frames;
        QSignalSpy gone(&ws, &QWebSocket::disconnected);
        ws.open(QUrl(m_double.wsBase() + "/v1/im"));
        QTRY_VERIFY(gone.count() >= 1);
        QVERIFY(frames.isEmpty());
        m_group->setNetworkUp(true);
        QWebSocket again;
        QStringList againFrames;
        QVERIFY(open(again, againFrames));
    }
};

QTEST_GUILESS_MAIN(TestGroupService)
#include "tst_groupservice.moc"
