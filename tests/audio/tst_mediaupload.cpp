// The PCM upload against the double's "/v1/ws" endpoint.

#include "../common/logcatcher.h"
#include "config.h"
#include "mediaupload.h"

#include "clouddouble.h"
#include "uploadservice.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>

namespace {

// Builds a PCM chunk of `bytes` bytes, all equal to `fill`, so each chunk can be told apart by its
// fill byte when it arrives.
QByteArray pcm(int bytes, char fill)
{
    return QByteArray(bytes, fill);
}

} // namespace

// Drives MediaUpload against one cloud double started in initTestCase. A settable clock makes
// frame times predictable, and the double's UploadService records each connection and frame for
// the checks.
class TestMediaUpload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once for the whole test case and destroyed in cleanupTestCase. Every test shares its
    // ports and its upload service.
    std::unique_ptr<cd::CloudDouble> m_double;
    // Owned by m_double, so it is only valid between initTestCase and cleanupTestCase.
    cd::UploadService *m_service = nullptr;
    // Access token issued for "teacher1". Tests that connect with it expect the service to report
    // that user.
    QString m_token;
    // The time the fake clock returns. It is atomic because the clock lambda reads it while test
    // code assigns new times between chunks.
    std::atomic<qint64> m_now{1700000000000};

    // Writes a config.ini holding only the websocket base address and points Config at it. Later
    // MediaUpload::start calls build their URL from it. A QVERIFY failure here only leaves this
    // helper, not the calling test.
    void configure(const QString &base)
    {
        const QString path = m_dir.path() + "/config.ini";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[api]\nwebsocketurl=%1\n").arg(base).toUtf8());
        f.close();
        Config::setPathOverride(path);
    }

    // Makes every frame time come from m_now. The lambda captures `this`, so the upload must not
    // outlive the test object.
    void useFakeClock(MediaUpload &u)
    {
        u.setClock([this] { return m_now.load(); });
    }

private slots:
    void initTestCase()
    {
        // Keeps anything written under the XDG data folder inside the temporary directory.
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_service = m_double->module<cd::UploadService>();
        QVERIFY(m_service);
        m_token = m_double->credentials().issue(cd::Credentials::AccessToken, "teacher1");
        configure(m_double->wsBase());
    }

    // Waits for the previous test's sockets to close before clearing, so a late close is not
    // recorded against this test. It also resets the group list that the refusal rows set.
    void init()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_service->openConnections(), 0, 10000);
        m_service->clear();
        // With the empty list set here, the other tests' arbitrary group names are accepted.
        m_service->allowGroups({});
    }

    void cleanupTestCase()
    {
        m_double.reset();
    }

    void frameLayout()
    {
        // The encoded frame is laid out as 8 bytes of time in big-endian order, then a 2-byte
        // big-endian payload length, then the PCM. Here 0x02, 0x80 is 640, so the total is 8 + 2 +
        // 640 = 650 bytes.
        const QByteArray frame = MediaUpload::encodeFrame(MediaData{0x0102030405060708LL, pcm(640, 'a')});
        QCOMPARE(frame.size(), 650);
        QCOMPARE(frame.left(8), QByteArray::fromHex("0102030405060708"));
        QCOMPARE(uchar(frame.at(8)), uchar(0x02));
        QCOMPARE(uchar(frame.at(9)), uchar(0x80));
        QCOMPARE(frame.mid(10), pcm(640, 'a'));
    }

    void framesArriveInOrderWithTheirTimes()
    {
        MediaUpload u;
        useFakeClock(u);
        u.start("group1", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        for (int i = 0; i < 5; ++i) {
            // Chunk i is stamped at base + 20·i ms, e.g. the third chunk (i = 2) at 1700000000040.
            // The service must report exactly these times, not the times of sending.
            m_now = 1700000000000 + i * 20;
            u.addMediaData(pcm(640, char('a' + i)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group1").size(), 5, 10000);
        const auto frames = m_service->frames("group1");
        for (int i = 0; i < 5; ++i) {
            QVERIFY(frames[i].wellFormed);
            QCOMPARE(frames[i].time, 1700000000000 + i * 20);
            QCOMPARE(frames[i].declaredLength, 640);
            QCOMPARE(frames[i].pcm, pcm(640, char('a' + i)));
        }
        const auto conns = m_service->connections();
        QCOMPARE(conns.size(), 1);
        QVERIFY(conns[0].accepted);
        QCOMPARE(conns[0].user, QString("teacher1"));
        u.stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_service->openConnections(), 0, 10000);
        // A normal closure, sent by the client.
        QCOMPARE(m_service->connections()[0].endedBy, QString("client"));
        QCOMPARE(m_service->connections()[0].clientCloseCode, 1000);
    }

    // Chunks added while the connection is down are queued. After the automatic reconnect they
    // must arrive in order, with the times they were added at.
    void backlogAfterADropArrivesWithItsOriginalTimes()
    {
        MediaUpload u;
        useFakeClock(u);
        // Short retry delays keep the reconnect well inside the timeouts.
        u.setRetryDelays(50, 50);
        u.start("group2", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        m_now = 1000;
        u.addMediaData(pcm(640, 'x'));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group2").size(), 1, 10000);

        // The double cuts every connection from its side, so the client must notice the loss on
        // its own and reconnect.
        m_service->dropAll();
        QTRY_VERIFY_WITH_TIMEOUT(!u.isConnected(), 10000);
        for (int i = 0; i < 30; ++i) {
            m_now = 2000 + i * 20;
            u.addMediaData(pcm(640, char('A' + (i % 26))));
        }
        // 1 frame before the drop plus 30 queued during it gives 31. The backlog starts at index
        // 1.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group2").size(), 31, 10000);
        const auto frames = m_service->frames("group2");
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(frames[i + 1].time, qint64(2000 + i * 20));
            QCOMPARE(frames[i + 1].pcm, pcm(640, char('A' + (i % 26))));
        }
        // The first backlog frame carries the id of the second connection, so it was sent after
        // the reconnect and not lost on the dropped one.
        QCOMPARE(frames[1].connection, m_service->connections().last().id); // after reconnecting
        QCOMPARE(m_service->connections().size(), 2);
        u.stop();
    }

    void aTickSendsAtMostOneHundredChunks()
    {
        MediaUpload u;
        u.start("group3", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        // Synchronously, so the send timer cannot tick in between.
        for (int i = 0; i < 250; ++i)
            u.addMediaData(pcm(64, 'q'));
        // Each call to processDataQueue removes at most 100 chunks: 250 → 150 → 50 → 0.
        u.processDataQueue();
        QCOMPARE(u.queueSize(), 150);
        u.processDataQueue();
        QCOMPARE(u.queueSize(), 50);
        u.processDataQueue();
        QCOMPARE(u.queueSize(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group3").size(), 250, 10000);
        u.stop();
    }

    // With the cap at 6400 bytes, 20 chunks of 640 bytes leave room for 10. The 10 oldest are
    // dropped, so the survivors carry times 5010 to 5019.
    void queueIsBoundedAndDropsTheOldest()
    {
        MediaUpload u;
        useFakeClock(u);
        // Chunks are queued before start, with no connection, so nothing drains the queue while it
        // fills.
        u.setMaxQueueBytes(6400);
        // Only the first drop's warning is matched; its text carries dropped=1.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("media upload queue full, dropped the oldest chunks, dropped=1,"));
        for (int i = 0; i < 20; ++i) {
            m_now = 5000 + i;
            u.addMediaData(pcm(640, char(i)));
        }
        QCOMPARE(u.queueSize(), 10);
        QCOMPARE(u.queueBytes(), qint64(6400));
        QCOMPARE(u.droppedChunks(), qint64(10));
        u.start("group4", m_token);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group4").size(), 10, 10000);
        const auto frames = m_service->frames("group4");
        for (int i = 0; i < 10; ++i)
            QCOMPARE(frames[i].time, qint64(5010 + i));
        u.stop();
    }

    void largeChunksAreSplit()
    {
        MediaUpload u;
        useFakeClock(u);
        m_now = 10000;
        // 70000 'z' bytes followed by two 'e' bytes, so the order of the pieces on reassembly is
        // checked at the tail.
        const QByteArray big = QByteArray::fromRawData(QByteArray(70000, 'z').constData(), 70000) + QByteArray(2, 'e');
        u.addMediaData(big);
        // 70002 bytes split at 32766 bytes give pieces of 32766, 32766 and 4470.
        QCOMPARE(u.queueSize(), 3);
        u.start("group5", m_token);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group5").size(), 3, 10000);
        const auto frames = m_service->frames("group5");
        QCOMPARE(frames[0].declaredLength, 32766);
        QCOMPARE(frames[1].declaredLength, 32766);
        QCOMPARE(frames[2].declaredLength, 70002 - 2 * 32766);
        for (const auto &f : frames)
            QVERIFY(f.wellFormed);
        QCOMPARE(frames[0].time, qint64(10000));
        // Each piece's time is advanced by its byte offset divided by 32. The second piece is at
        // 10000 + 32766/32 = 11023 in integer division.
        QCOMPARE(frames[1].time, qint64(10000 + 32766 / 32));
        QCOMPARE(frames[2].time, qint64(10000 + 2 * 32766 / 32));
        // The service's concatenated PCM for the group must equal the input byte for byte.
        QCOMPARE(m_service->pcm("group5"), big);
        u.stop();
    }

    // Stopping during the retry delay must cancel the pending reconnect. After waiting three times
    // the 100 ms delay, the service still has only the first connection.
    void aRetryScheduledBeforeStopIsIgnored()
    {
        MediaUpload u;
        u.setRetryDelays(100, 100);
        u.start("group6", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        m_service->dropAll();
        QTRY_VERIFY_WITH_TIMEOUT(u.isReconnecting(), 10000);
        u.stop();
        QVERIFY(!u.isReconnecting());
        QTest::qWait(300);
        QCOMPARE(m_service->connections().size(), 1);
        QCOMPARE(m_service->openConnections(), 0);
        QVERIFY(!u.isConnected());
    }

    // A second start while running logs a warning and changes nothing. The only connection opened
    // is for the first group.
    void startTwiceKeepsTheFirstAddress()
    {
        MediaUpload u;
        u.start("first", m_token);
        const QUrl first = u.url();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("media upload start failed, already running"));
        u.start("second", m_token);
        QCOMPARE(u.url(), first);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        QCOMPARE(m_service->connections().at(0).groupId, QString("first"));
        u.stop();
    }

    // Each row names a way the service refuses the connection and the reason it gives. An empty
    // token means the valid m_token is used.
    void refusedConnectionsAreRetried_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("scriptRefusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad token") << "nope" << "g" << false << "invalid token";
        QTest::newRow("no group") << "" << "" << false << "missing groupId";
        // "stranger" is not among the allowed groups that the test sets to {"g"}.
        QTest::newRow("unknown group") << "" << "stranger" << false << "unknown group";
        QTest::newRow("scripted refusal") << "" << "g" << true << "refused by script";
    }

    void refusedConnectionsAreRetried()
    {
        QFETCH(QString, token);
        QFETCH(QString, group);
        QFETCH(bool, scriptRefusal);
        QFETCH(QString, reason);
        if (token.isEmpty())
            token = m_token;
        // Restricting groups to "g" is what makes the "unknown group" row fail. The other rows use
        // "g" or an empty group.
        m_service->allowGroups({"g"});
        if (scriptRefusal)
            m_service->scriptFault(cd::UploadService::Fault::Refuse);
        MediaUpload u;
        u.setRetryDelays(30, 30);
        u.start(group, token);
        u.addMediaData(pcm(640, 'r'));
        QTRY_VERIFY_WITH_TIMEOUT(m_service->connections().size() >= 1, 10000);
        if (!scriptRefusal) {
            // The client hears why: policy violation (1008) with the reason.
            QWebSocket probe;
            QSignalSpy closed(&probe, &QWebSocket::disconnected);
            // A separate socket opened on the same URL reads the close code and reason, which
            // MediaUpload itself does not expose.
            probe.open(u.url());
            QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
            QCOMPARE(int(probe.closeCode()), 1008);
            QCOMPARE(probe.closeReason(), reason);
        }
        // This row's connections only: a retry of the previous row's client may still land after init.
        auto ours = [this, &token, &group] {
            // Gathers only this row's attempts, matched by the token and group actually used.
            std::vector<cd::UploadService::Connection> out;
            for (const auto &c : m_service->connections())
                if (c.token == token && c.groupId == group)
                    out.push_back(c);
            return out;
        };
        // At least two attempts show that the refused connection was retried.
        QTRY_VERIFY_WITH_TIMEOUT(ours().size() >= 2, 10000);
        const auto conns = ours();
        QVERIFY(!conns[0].accepted);
        QCOMPARE(conns[0].refusedReason, reason);
        if (scriptRefusal) {
            // The refusal was for one connection: the retry gets through and the chunk arrives.
            QVERIFY(conns[1].accepted);
            QTRY_COMPARE_WITH_TIMEOUT(m_service->frames(group).size(), 1, 10000);
        } else {
            // A refusal by policy repeats on every retry. The chunk stays queued and nothing
            // reaches the service.
            QVERIFY(!conns[1].accepted);
            QVERIFY(m_service->frames().isEmpty());
            QCOMPARE(u.queueSize(), 1); // kept for when the service takes it
        }
        u.stop();
    }

    void failedConnectionIsReopened()
    {
        // The next two connections are scripted to fail, and the test expects the client to reopen
        // the connection.
        m_service->scriptFault(cd::UploadService::Fault::Fail, 2);
        MediaUpload u;
        u.setRetryDelays(30, 30);
        u.start("group7", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        for (int i = 0; i < 2; ++i)
            u.addMediaData(pcm(640, 'f'));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->connections().size(), 2, 10000);
        QCOMPARE(m_service->connections()[0].endedBy, QString("fail"));
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        u.addMediaData(pcm(640, 'g'));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group7").size(), 3, 10000);
        // The third chunk arrived over the second connection, the one opened after the failure.
        QCOMPARE(m_service->frames("group7").last().connection, m_service->connections()[1].id);
        u.stop();
    }

    void tokenAndGroupAreEscaped()
    {
        // The token holds '+', '/', '=', '&' and '#', and the group holds a space and '+'. If any
        // of these were not escaped in the query, the service would read a different token or
        // group.
        const QString token = "ab+cd/ef==&x=1#frag";
        m_double->credentials().add(cd::Credentials::AccessToken, token, "teacher2");
        MediaUpload u;
        u.start("g 1+2", token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        const auto conns = m_service->connections();
        QCOMPARE(conns.size(), 1);
        QCOMPARE(conns[0].groupId, QString("g 1+2"));
        QCOMPARE(conns[0].user, QString("teacher2"));
        u.stop();
    }

    // Uses the double's HTTP control API directly: an unknown fault mode is refused with 400, and
    // "drop" after one frame cuts the connection.
    void controlRoutesScriptFaultsAndReportFrames()
    {
        httplib::Client c("127.0.0.1", m_double->httpPort());
        auto bad = c.Post("/_control/upload/fault", R"({"mode":"explode"})", "application/json");
        QVERIFY(bad);
        QCOMPARE(bad->status, 400);
        auto ok = c.Post("/_control/upload/fault", R"({"mode":"drop","afterFrames":1})", "application/json");
        QVERIFY(ok);
        QCOMPARE(ok->status, 200);

        MediaUpload u;
        u.setRetryDelays(30, 30);
        u.start("group9", m_token);
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        u.addMediaData(pcm(640, '1'));
        // Dropped after the first frame, then reopened.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->connections().size(), 2, 10000);
        QCOMPARE(m_service->connections()[0].endedBy, QString("drop"));
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        u.addMediaData(pcm(640, '2'));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->frames("group9").size(), 2, 10000);

        auto res = c.Get("/_control/upload/frames?groupId=group9");
        QVERIFY(res);
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
        const QJsonArray frames = body.value("frames").toArray();
        QCOMPARE(frames.size(), 2);
        for (const auto &f : frames) {
            QCOMPARE(f.toObject().value("length").toInt(), 640);
            QVERIFY(f.toObject().value("ok").toBool());
        }
        // The total is reported as a string: 2 frames × 640 bytes = 1280.
        QCOMPARE(body.value("bytes").toString(), QString("1280"));
        u.stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_service->openConnections(), 0, 10000);
        // The clear route must empty the service's recorded frames.
        QVERIFY(c.Post("/_control/upload/clear", "", "application/json"));
        QVERIFY(m_service->frames().isEmpty());
    }

    void baseAddressWithAPathOfItsOwn()
    {
        // config.ini may name the endpoint itself ("ws://host:port/v1/ws"); the address then repeats the path.
        configure(m_double->wsBase() + "/v1/ws");
        MediaUpload u;
        u.start("group10", m_token);
        // The configured base already ends in /v1/ws, and MediaUpload appends /v1/ws again. The
        // test expects the doubled path to still connect.
        QCOMPARE(u.url().path(), QString("/v1/ws/v1/ws"));
        QTRY_VERIFY_WITH_TIMEOUT(u.isConnected(), 10000);
        u.stop();
        // Restores the plain base so later tests are unaffected.
        configure(m_double->wsBase());
    }

    // Checks that an unreachable server is retried at the set pace, and that a stop leaves no
    // retry pending.
    void connectionErrorsAreRetriedOneAtATime()
    {
        // A port nobody listens on: every attempt ends in a connection error.
        QTcpServer probe;
        // Listening on port 0 gets a free port from the system. Closing it at once leaves a port
        // that refuses connections.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        configure(QString("ws://127.0.0.1:%1").arg(port));
        MediaUpload u;
        // Each refusal brings a disconnection and an error: one retry between them, not two.
        u.setRetryDelays(60, 60);
        int attempts = 0;
        {
            LogCatcher log;
            u.start("group11", m_token);
            QTest::qWait(650);
            // Each connection attempt writes one log line, so counting the lines counts the
            // attempts in 650 ms.
            attempts = log.matching("media upload connectWebSocket open").size();
        }
        u.stop();
        configure(m_double->wsBase());
        // One attempt per 60 ms at most: about ten, never a burst from doubled retries (2^n).
        QVERIFY2(attempts >= 3 && attempts <= 12, qPrintable(QString::number(attempts)));
        QVERIFY(!u.isReconnecting());
    }

    // Stopping before the handshake ends must still close the socket once the handshake would have
    // finished.
    void stopWhileConnectingLeavesNoSocketOpen()
    {
        MediaUpload u;
        u.start("group8", m_token);
        u.stop(); // the handshake is still under way
        QTest::qWait(200);
        QVERIFY(!u.isConnected());
        QCOMPARE(m_service->openConnections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMediaUpload)
#include "tst_mediaupload.moc"
