// The double's group service on the wire, with a bare websocket: answers to good and bad frames.

#include "clouddouble.h"
#include "groupservice.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

// One CloudDouble with a GroupService runs for the whole suite; each test opens its own bare
// websocket to "/v1/im" and reads the text frames sent back.
class TestGroupService : public QObject
{
    Q_OBJECT

    cd::CloudDouble m_double;
    // A plain pointer kept after ownership moves into m_double; it stays valid as long as
    // m_double, which lives as long as the test object.
    cd::GroupService *m_group = nullptr;

    // Opens a connection and waits for the service's hello.
    bool open(QWebSocket &ws, QStringList &frames)
    {
        // Every text frame is appended in arrival order; the list fills only while the event loop
        // runs, here inside qWaitFor and QTRY.
        connect(&ws, &QWebSocket::textMessageReceived, this, [&frames](const QString &t) { frames << t; });
        ws.open(QUrl(m_double.wsBase() + "/v1/im"));
        // qWaitFor runs the event loop for up to five seconds and gives false if the hello frame
        // never comes.
        return QTest::qWaitFor([&] { return frames.contains(R"({"op":"hello"})"); }, 5000);
    }

    // Sends one frame and returns the answer to it.
    QJsonObject ask(QWebSocket &ws, QStringList &frames, const QString &frame)
    {
        // The answer is taken to be the first frame that arrives after sending; on a timeout the
        // empty object makes the caller's comparisons fail instead of hanging.
        const int n = frames.size();
        ws.sendTextMessage(frame);
        if (!QTest::qWaitFor([&] { return frames.size() > n; }, 5000))
            return QJsonObject();
        return QJsonDocument::fromJson(frames.at(n).toUtf8()).object();
    }

private slots:
    // The module is added before start, so the double serves its endpoints from the first
    // connection.
    void initTestCase()
    {
        auto group = std::make_unique<cd::GroupService>();
        m_group = group.get();
        m_double.addModule(std::move(group));
        QVERIFY(m_double.start());
    }

    // Each row sends one frame on a fresh connection and gives the code expected in the "result"
    // frame.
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
        // The frame is well formed but the signature was not issued by the double's credentials,
        // so it is SigInvalid rather than InvalidParams.
        QTest::newRow("login with a made-up signature")
            << R"({"op":"login","seq":4,"userId":"u","userSig":"x","sdkAppId":"1"})" << int(cd::GroupService::SigInvalid);
        QTest::newRow("join before log-in") << R"({"op":"join","seq":5,"groupId":"g"})" << int(cd::GroupService::NotLoggedIn);
        QTest::newRow("logout before log-in") << R"({"op":"logout","seq":6})" << int(cd::GroupService::NotLoggedIn);
        QTest::newRow("fields of the wrong type") << R"({"op":"login","seq":7,"userId":5,"userSig":[],"sdkAppId":{}})"
                                                  << int(cd::GroupService::InvalidParams);
    }

    // A new connection per row, so no login from an earlier row carries over.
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

    // Membership follows the user rather than the connection: after the second log-in kicks the
    // first connection, the second connection can quit the group joined on the first one.
    void membership()
    {
        QWebSocket ws;
        QStringList frames;
        QVERIFY(open(ws, frames));
        // A signature issued by the double's own credentials for "mia" is accepted at log-in.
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
        // QTRY_VERIFY keeps running the event loop until the kicked frame reaches the first
        // connection.
        QTRY_VERIFY(frames.contains(R"({"op":"kicked"})"));
        QCOMPARE(ask(ws, frames, R"({"op":"quit","seq":7,"groupId":"gm"})").value("code").toInt(),
                 int(cd::GroupService::NotLoggedIn));
        QCOMPARE(ask(other, otherFrames, R"({"op":"quit","seq":2,"groupId":"gm"})").value("code").toInt(), 0);
        QVERIFY(m_group->members("gm").isEmpty());
    }

    // Held refined translations wait on the double until released, oldest first; machine translations and
    // echoes go on.
    void refinedTranslationsWaitWhileHeld()
    {
        // Only "rea" gets refined translations, and both translation delays are zero, so only the
        // hold delays anything.
        m_group->setRefinedLookup([](const QString &userId) { return userId == "rea"; });
        m_group->setTranslationDelays(0, 0);
        QWebSocket ws;
        QStringList frames;
        QVERIFY(open(ws, frames));
        const QString sig = m_double.credentials().issue(cd::Credentials::UserSig, "rea");
        QCOMPARE(ask(ws, frames, QString(R"({"op":"login","seq":1,"userId":"rea","userSig":"%1","sdkAppId":"7"})").arg(sig))
                     .value("code").toInt(), 0);
        QCOMPARE(ask(ws, frames, R"({"op":"join","seq":2,"groupId":"gr"})").value("code").toInt(), 0);

        httplib::Client http(m_double.httpBase().toStdString());
        auto hold = http.Post("/_control/im/refined", R"({"hold":true})", "application/json");
        QVERIFY(hold && hold->status == 200);
        // A hold value that is not a boolean is refused with 400.
        QCOMPARE(http.Post("/_control/im/refined", R"({"hold":"yes"})", "application/json")->status, 400);

        // The messages of one type in the frames so far, oldest first (a batch lists its newest first), by
        // their sentence's offset.
        auto sentTypes = [&frames](int type) {
            // A batch lists its newest message first, so it is walked backwards. Each text content
            // is itself JSON and is parsed again to read its type and offset.
            QStringList offsets;
            for (const QString &f : frames) {
                const QJsonArray batch = QJsonDocument::fromJson(f.toUtf8()).object().value("messages").toArray();
                for (int i = batch.size() - 1; i >= 0; --i)
                    for (const QJsonValue &e : batch.at(i).toObject().value("message_elem_array").toArray()) {
                        const QJsonObject t = QJsonDocument::fromJson(
                            e.toObject().value("text_elem_content").toString().toUtf8()).object();
                        if (t.value("type").toInt() == type)
                            offsets << t.value("offset").toVariant().toString();
                    }
            }
            return offsets;
        };
        // The class speaks 1 into 2; the audience wants 3 too, which the client posts (empty).
        for (int i = 1; i <= 3; ++i)
            m_double.hub().groupMessagePosted("gr", QJsonObject{{"type", 2}, {"user_id", "rea"}, {"src_lang", 1},
                                                                {"src_content", "你好"}, {"offset", i * 100},
                                                                {"duration", 50},
                                                                {"tar_lang", QJsonArray{QJsonObject{{"tar_lang", 3},
                                                                                                    {"tar_content", ""}}}},
                                                                {cd::kClassLangsKey, QJsonArray{"1", "2", "3"}}},
                                              "rea");
        // Three posts at offsets 100, 200 and 300 each send a type 3 message at once, while all
        // three type 4 messages are held.
        QTRY_COMPARE(sentTypes(3).size(), 3);
        QTRY_COMPARE(m_group->heldRefinedCount(), 3);
        QVERIFY(sentTypes(4).isEmpty());
        const auto state = http.Get("/_control/im/refined");
        QVERIFY(state && state->status == 200);
        const QJsonObject held = QJsonDocument::fromJson(QByteArray::fromStdString(state->body)).object();
        QCOMPARE(held.value("held").toInt(), 3);
        // The waiting list is oldest first, so its head is the post at offset 100.
        QCOMPARE(held.value("waiting").toArray().at(0).toObject().value("offset").toInt(), 100);

        // Releasing a count of 1 sends only the oldest held translation, leaving two held.
        auto one = http.Post("/_control/im/refined/release", R"({"count":1})", "application/json");
        QVERIFY(one && one->status == 200);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(one->body)).object().value("released").toInt(), 1);
        QTRY_COMPARE(sentTypes(4), QStringList{"100"});
        // The translations cover the class's languages but the source, the client's own target included.
        QJsonArray refined;
        // Keeps the transLanguages of the last type 4 message seen, reading only each message's
        // first element; only one has been sent so far.
        for (const QString &f : frames)
            for (const QJsonValue &m : QJsonDocument::fromJson(f.toUtf8()).object().value("messages").toArray()) {
                const QJsonObject t = QJsonDocument::fromJson(m.toObject()
                                                                  .value("message_elem_array").toArray().at(0).toObject()
                                                                  .value("text_elem_content").toString().toUtf8())
                                          .object();
                if (t.value("type").toInt() == 4)
                    refined = t.value("transLanguages").toArray();
            }
        // Two targets: the client's own 3 comes first, then the class language 2, and the source
        // language 1 is left out.
        QCOMPARE(refined.size(), 2);
        QCOMPARE(refined.at(0).toObject().value("tarLang").toInt(), 3);
        QCOMPARE(refined.at(0).toObject().value("tarContent").toString(), QString("[ja] 你好 (refined)"));
        QCOMPARE(refined.at(1).toObject().value("tarLang").toInt(), 2);
        QCOMPARE(refined.at(1).toObject().value("tarContent").toString(), QString("[en] 你好 (refined)"));
        QCOMPARE(m_group->heldRefinedCount(), 2);
        // Letting go of the hold sends the rest, and later ones go out at once.
        QVERIFY(http.Post("/_control/im/refined", R"({"hold":false})", "application/json"));
        QTRY_COMPARE(sentTypes(4), QStringList({"100", "200", "300"}));
        m_double.hub().groupMessagePosted("gr", QJsonObject{{"type", 2}, {"user_id", "rea"}, {"src_lang", 1},
                                                            {"src_content", "再见"}, {"offset", 400}, {"duration", 50}},
                                          "rea");
        QTRY_COMPARE(sentTypes(4).size(), 4);
        // Every translation sent is listed, oldest first, for outside checks.
        const auto listed = http.Get("/_control/im/translations");
        QVERIFY(listed && listed->status == 200);
        QStringList sent;
        for (const QJsonValue &t : QJsonDocument::fromJson(QByteArray::fromStdString(listed->body)).array())
            if (t.toObject().value("groupId").toString() == "gr")
                sent << QString("%1@%2").arg(t.toObject().value("type").toInt()).arg(t.toObject().value("offset").toInt());
        // The list covers the whole double, so it is filtered by group; its order is send order,
        // with the held refined ones after the machine ones.
        QCOMPARE(sent, QStringList({"3@100", "3@200", "3@300", "4@100", "4@200", "4@300", "3@400", "4@400"}));
        QJsonObject firstRefined;
        // translationsSent keeps the same records in-process; the first refined one carries the
        // source text and the targets the client received.
        for (const QJsonObject &t : m_group->translationsSent())
            if (t.value("groupId").toString() == "gr" && t.value("type").toInt() == 4 && firstRefined.isEmpty())
                firstRefined = t;
        QCOMPARE(firstRefined.value("srcContent").toString(), QString("你好"));
        QCOMPARE(firstRefined.value("transLanguages").toArray(), refined);
        // Clears the lookup, because m_group is shared with the tests that run after this one.
        m_group->setRefinedLookup(nullptr);
        ws.close();
    }

    // With the network down, the double closes each new connection; once it is up again, the next
    // connection gets its hello.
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
