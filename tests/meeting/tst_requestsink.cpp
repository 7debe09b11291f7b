// The production request sink against the double: a call built by MeetingRequests goes out as a ServiceI
// on the pool, signed, and its reply reaches the receiver's slot through the queue with the values handed
// back, even where the slot's types are spelled differently from the request's signal. Status reports go
// through the queue and reach the service in the order they were made, though the double's random delay
// would let requests sent together be handled in any order.

#include "clouddouble.h"
#include "config.h"
#include "meetingapi.h"
#include "meetingrequests.h"
#include "recordingrequestsink.h"
#include "statusreportqueue.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QByteArray> heartbeats;
    QList<QVariantList> activeGroups;
    QList<QVariantList> langLists;
    QThread *thread = nullptr;
    StatusReportQueue *statusQueue = nullptr; // the main window's part: its reply lets the next report go
    int statusReplies = 0;

public slots:
    void slot_group_heartbeat_finish(QByteArray body)
    {
        thread = QThread::currentThread();
        heartbeats << body;
    }
    void slot_group_findActiveGroup_finish(QByteArray body, quint64 first, quint64 reload, QString groupId)
    {
        activeGroups << QVariantList{body, first, reload, groupId};
    }
    void slot_language_getlist_finish(QByteArray body, qint64 reload) { langLists << QVariantList{body, reload}; }
    void slot_group_statusReport_finish(QByteArray)
    {
        ++statusReplies;
        if (statusQueue)
            statusQueue->replyArrived();
    }
};

class TstRequestSink : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_api = nullptr;
    QTemporaryDir m_dir;
    QThreadPool m_pool;

    // The request values of the signed-in demo user.
    RequestContext demoContext()
    {
        RequestContext ctx;
        ctx.accessToken = m_api->signIn("demo");
        ctx.userId = "u1001";
        return ctx;
    }

private slots:
    void initTestCase()
    {
        m_double = std::make_unique<cd::CloudDouble>();
        auto api = std::make_unique<cd::MeetingApi>();
        m_api = api.get();
        m_double->addModule(std::move(api));
        QVERIFY(m_double->start());
        QFile f(m_dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("[api]\nhost=%1\ntimeout=10\n[app]\nversion=1.0.0\n").arg(m_double->httpBase()).toUtf8());
        f.close();
        Config::setPathOverride(m_dir.filePath("config.ini"));
    }

    void cleanupTestCase()
    {
        m_pool.waitForDone();
        m_double->stop();
        Config::setPathOverride(QString());
    }

    void callsReachTheSlotQueued()
    {
        Receiver receiver;
        ServiceRequestSink sink(&m_pool);
        RecordingRequestSink tee(&sink);
        MeetingRequests requests(&receiver, &tee);
        RequestContext ctx = demoContext();
        ctx.localMac = "aa:bb:cc:dd:ee:ff";
        ctx.localIp = "10.0.0.2";

        requests.heartbeat(ctx, "1.0.0");
        requests.findActiveGroup(ctx, true, false);
        requests.getLanguageList(ctx, "zh", true);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.heartbeats.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.activeGroups.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.langLists.size(), 1, 10000);
        QCOMPARE(receiver.thread, QThread::currentThread());
        QVERIFY(receiver.heartbeats.first().contains("\"code\":200"));
        QCOMPARE(receiver.activeGroups.first().at(1).toULongLong(), 1ULL);
        QCOMPARE(receiver.activeGroups.first().at(2).toULongLong(), 0ULL);
        QCOMPARE(receiver.langLists.first().at(1).toLongLong(), 1LL);
        QCOMPARE(tee.count(), 3);

        const auto beats = m_api->journal("/v1/user/heartbeat");
        QCOMPARE(static_cast<int>(beats.size()), 1);
        QVERIFY(beats.front().signatureOk);
        QVERIFY(beats.front().rawQuery.contains("group_id=&"));
        QCOMPARE(beats.front().param("type"), QString("teacher"));
        const auto langs = m_api->journal("/v1/common/getLangList");
        QCOMPARE(static_cast<int>(langs.size()), 1);
        QVERIFY(langs.front().signatureOk);
        QCOMPARE(langs.front().param("lang"), QString("zh"));
        // No request was sent twice and none waits on another.
        QTest::qWait(50);
        QCOMPARE(receiver.heartbeats.size(), 1);
    }

    // A failed call hands the slot an empty body; nothing is retried.
    void droppedConnectionGivesAnEmptyBody()
    {
        Receiver receiver;
        ServiceRequestSink sink(&m_pool);
        MeetingRequests requests(&receiver, &sink);
        RequestContext ctx = demoContext();
        cd::ScriptedReply drop;
        drop.drop = true;
        m_api->script("/v1/user/heartbeat", drop);
        m_api->clearJournal();
        requests.heartbeat(ctx, "1.0.0");
        QTRY_COMPARE_WITH_TIMEOUT(receiver.heartbeats.size(), 1, 15000);
        QVERIFY(receiver.heartbeats.first().isEmpty());
        QCOMPARE(static_cast<int>(m_api->journal("/v1/user/heartbeat").size()), 1);
    }

    // The owner goes away (the main window closing): the call in flight is aborted long before the service
    // would answer, the call still queued on the pool never goes out, and later calls are dropped with a
    // log line. Nothing of the sink's is left running on the pool.
    void shutdownEndsCallsInFlightAndQueued()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        Receiver receiver;
        ServiceRequestSink sink(&pool);
        MeetingRequests requests(&receiver, &sink);
        RequestContext ctx = demoContext();
        cd::ScriptedReply slow;
        slow.delayMs = 6000;
        m_api->script("/v1/user/heartbeat", slow);
        m_api->clearJournal();
        requests.heartbeat(ctx, "1.0.0");
        requests.heartbeat(ctx, "1.0.0"); // waits for the pool's only worker
        QTRY_COMPARE_WITH_TIMEOUT(int(m_api->journal("/v1/user/heartbeat").size()), 1, 10000);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ServiceI::get cancelled, url="));
        QVERIFY(sink.shutdown(3000));
        QCOMPARE(pool.activeThreadCount(), 0);
        // The aborted call finishes as a failed one; the queued one sent and answered nothing.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.heartbeats.size(), 1, 5000);
        QVERIFY(receiver.heartbeats.first().isEmpty());
        QCOMPARE(int(m_api->journal("/v1/user/heartbeat").size()), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ServiceRequestSink::send after shutdown, dropped"));
        requests.heartbeat(ctx, "1.0.0");
        QVERIFY(pool.waitForDone(5000));
        QTest::qWait(50);
        QCOMPARE(receiver.heartbeats.size(), 1);
        QCOMPARE(int(m_api->journal("/v1/user/heartbeat").size()), 1);
    }

    void statusReportsReachTheServiceInOrder()
    {
        const QString group = m_api->startClass("demo", "g-order", "1");
        m_api->setDelay("/v1/group/statusReport", 0, 40);
        Receiver receiver;
        StatusReportQueue queue(&receiver);
        receiver.statusQueue = &queue;
        ServiceRequestSink sink(&m_pool);
        MeetingRequests requests(&receiver, &sink);
        RequestContext ctx = demoContext();
        ctx.groupId = group;

        // Speech and subtitles switched quickly, as a host clicking the toggle would.
        const int n = 16;
        for (int i = 0; i < n; ++i)
            queue.push([&requests, ctx, i] { requests.groupStatusReport(ctx, i % 2, 1, (i / 2) % 2, {1, i + 2}); });
        QVERIFY(queue.busy());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.statusReplies, n, 20000);
        m_api->setDelay("/v1/group/statusReport", 0, 0);

        const std::vector<QJsonObject> reports = m_api->classState(group)->statusReports;
        QCOMPARE(int(reports.size()), n);
        for (int i = 0; i < n; ++i) {
            QCOMPARE(reports[size_t(i)].value("meetingSwitch").toString(), QString::number(i % 2));
            QCOMPARE(reports[size_t(i)].value("detectLang").toString(), QString("1,%1").arg(i + 2));
        }
        // The service is left with the last state the client meant.
        QCOMPARE(m_api->classState(group)->meetingSwitch, (n - 1) % 2);
        QCOMPARE(m_api->classState(group)->detectLang, QString("1,%1").arg(n + 1));
        QVERIFY(!queue.busy());
    }
};

QTEST_GUILESS_MAIN(TstRequestSink)
#include "tst_requestsink.moc"
