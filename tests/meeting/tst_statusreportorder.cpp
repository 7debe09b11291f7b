// The class's status reports through the service client and the queue against the double, whose random
// delay holds each request before the service sees it: sent side by side they could be handled in any
// order; through the queue the service handles them in the order they were made and ends with the last.

#include "clouddouble.h"
#include "config.h"
#include "meetingapi.h"
#include "meetingrequests.h"
#include "requestsink.h"
#include "statusreportqueue.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// The main window's part: its reply slot lets the next report go.
class Receiver : public QObject
{
    Q_OBJECT
public:
    StatusReportQueue *queue = nullptr;
    int replies = 0;

public slots:
    void slot_group_statusReport_finish(QByteArray)
    {
        ++replies;
        queue->replyArrived();
    }
};

} // namespace

class TstStatusReportOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_api = nullptr;
    QTemporaryDir m_dir;
    QThreadPool m_pool;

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
        m_pool.setMaxThreadCount(10);
    }

    void cleanupTestCase()
    {
        m_pool.waitForDone();
        m_double->stop();
        Config::setPathOverride(QString());
    }

    void reportsReachTheServiceInOrder()
    {
        const QString group = m_api->startClass("demo", "g-order", "1");
        m_api->setDelay("/v1/group/statusReport", 0, 40);
        Receiver receiver;
        StatusReportQueue queue(&receiver);
        receiver.queue = &queue;
        ServiceRequestSink sink(&m_pool);
        MeetingRequests requests(&receiver, &sink);
        RequestContext ctx;
        ctx.accessToken = m_api->signIn("demo");
        ctx.userId = "u1001";
        ctx.groupId = group;

        // Speech and subtitles switched quickly, as a host clicking the toggle would.
        const int n = 16;
        for (int i = 0; i < n; ++i)
            queue.push([&requests, ctx, i] { requests.groupStatusReport(ctx, i % 2, 1, (i / 2) % 2, {1, i + 2}); });
        QVERIFY(queue.busy());
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies, n, 20000);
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

QTEST_GUILESS_MAIN(TstStatusReportOrder)
#include "tst_statusreportorder.moc"
