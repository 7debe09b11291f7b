// The post lane on its own, with jobs that only record what ran.

#include "grouppostlane.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QThread>

class TestGroupPostLane : public QObject
{
    Q_OBJECT

    QMutex m_mutex;
    QStringList m_posted;
    QStringList m_queried;
    int m_done = 0;

    GroupPostLane::Job job(const QString &name, const QString &key, bool partial, int queryMs = 0)
    {
        GroupPostLane::Job j;
        j.key = key;
        j.partial = partial;
        j.query = [this, name, queryMs] {
            QThread::msleep(static_cast<unsigned long>(queryMs));
            QMutexLocker l(&m_mutex);
            m_queried << name;
        };
        j.post = [this, name] {
            QMutexLocker l(&m_mutex);
            m_posted << name;
        };
        j.done = [this] {
            QMutexLocker l(&m_mutex);
            ++m_done;
        };
        return j;
    }

    int postedCount()
    {
        QMutexLocker l(&m_mutex);
        return m_posted.size();
    }
    int queriedCount()
    {
        QMutexLocker l(&m_mutex);
        return m_queried.size();
    }

private slots:
    void init()
    {
        m_posted.clear();
        m_queried.clear();
        m_done = 0;
    }

    void postsFollowTicketsWhateverTheQueryTimes()
    {
        GroupPostLane &lane = GroupPostLane::forGroup("lane-order");
        QVector<quint64> t;
        for (int i = 0; i < 20; ++i)
            t << lane.reserve();
        // Submitted out of order, with queries of random length.
        for (int i = 19; i >= 0; --i)
            lane.submit(t[i], job(QString::number(i), QString("k%1").arg(i), false,
                                  QRandomGenerator::global()->bounded(15)));
        QVERIFY(GroupPostLane::waitForAllIdle(5000));
        QStringList expected;
        for (int i = 0; i < 20; ++i)
            expected << QString::number(i);
        QCOMPARE(m_posted, expected);
        QCOMPARE(m_done, 20);
    }

    void newerUpdateSupersedesWaitingPartials()
    {
        GroupPostLane &lane = GroupPostLane::forGroup("lane-supersede");
        const quint64 head = lane.reserve(); // holds the lane until submitted
        const quint64 p1 = lane.reserve();
        const quint64 p2 = lane.reserve();
        const quint64 other = lane.reserve();
        const quint64 fin = lane.reserve();
        lane.submit(p1, job("p1", "s", true));
        lane.submit(p2, job("p2", "s", true));
        lane.submit(other, job("other partial", "t", true));
        lane.submit(fin, job("final", "s", false));
        lane.submit(head, job("head", "h", false, 20));
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QCOMPARE(m_posted, QStringList({"head", "other partial", "final"}));
        QCOMPARE(m_done, 5); // every request is freed, posted or not
    }

    // Queries are never skipped (their replies keep the speech driver's targets in step), and a final's
    // query goes ahead of partials' queries waiting for a thread.
    void everyUpdateIsQueriedOnlyStalePostsAreDropped()
    {
        GroupPostLane::setQueryThreads(1);
        GroupPostLane &lane = GroupPostLane::forGroup("lane-query-all");
        GroupPostLane::setQueryThreads(8);
        const quint64 head = lane.reserve();
        const quint64 p1 = lane.reserve();
        const quint64 p2 = lane.reserve();
        const quint64 fin = lane.reserve();
        // The head's query holds the only query thread until the other three wait for it, however long the
        // submits take on a busy machine.
        QSemaphore held;
        GroupPostLane::Job headJob = job("head", "h", false);
        const auto query = headJob.query;
        headJob.query = [&held, query] {
            held.acquire();
            query();
        };
        lane.submit(head, std::move(headJob));
        lane.submit(p1, job("p1", "s", true));
        lane.submit(p2, job("p2", "s", true));
        lane.submit(fin, job("final", "s", false));
        held.release();
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QCOMPARE(m_queried, QStringList({"head", "final", "p1", "p2"}));
        QCOMPARE(m_posted, QStringList({"head", "final"}));
        QCOMPARE(m_done, 4);
    }

    void aPartialIsNotPostedWhileItsFinalIsOnTheWay()
    {
        GroupPostLane &lane = GroupPostLane::forGroup("lane-final");
        const quint64 partial = lane.reserve();
        const quint64 fin = lane.reserve();
        const quint64 later = lane.reserve();
        lane.submit(later, job("next sentence", "t", true));
        lane.submit(fin, job("final", "s", false, 60)); // a slow query: the partial is ready long before
        QTest::qWait(5);
        lane.submit(partial, job("partial", "s", true));
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QCOMPARE(m_posted, QStringList({"final", "next sentence"}));
    }

    void releasedTicketsPassTheirTurn()
    {
        GroupPostLane &lane = GroupPostLane::forGroup("lane-release");
        const quint64 a = lane.reserve();
        const quint64 b = lane.reserve();
        lane.submit(b, job("b", "b", false));
        QTest::qWait(20);
        QVERIFY(m_posted.isEmpty()); // still waiting for a
        lane.release(a);
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QCOMPARE(m_posted, QStringList({"b"}));
    }

    // Only a partial with a newer update of its sentence ready behind it is dropped: while that update's
    // query still runs, the partial is posted (the audience sees the text so far), and a final is posted
    // even when a later update of its sentence is ready.
    void onlyPartialsWithANewerUpdateReadyAreDropped_data()
    {
        QTest::addColumn<bool>("firstPartial");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("partial, newer update still querying") << true << QStringList({"first", "second"});
        QTest::newRow("final, later update ready") << false << QStringList({"first", "second"});
    }
    void onlyPartialsWithANewerUpdateReadyAreDropped()
    {
        QFETCH(bool, firstPartial);
        QFETCH(QStringList, expected);
        GroupPostLane &lane = GroupPostLane::forGroup(firstPartial ? "lane-newer-querying" : "lane-final-kept");
        const quint64 first = lane.reserve();
        const quint64 second = lane.reserve();
        QSemaphore held;
        // A failed check returns early: the held query must still end before the semaphore goes.
        struct Release
        {
            QSemaphore &held;
            bool done = false;
            void operator()()
            {
                if (!done)
                    held.release();
                done = true;
            }
            ~Release()
            {
                (*this)();
                GroupPostLane::waitForAllIdle(5000);
            }
        } release{held};
        // The query held is the one whose reply comes last: the newer update's, or the final's.
        GroupPostLane::Job slow = job(firstPartial ? "second" : "first", "s", firstPartial ? true : false);
        const auto query = slow.query;
        slow.query = [&held, query] {
            held.acquire();
            query();
        };
        if (firstPartial) {
            lane.submit(second, std::move(slow));
            lane.submit(first, job("first", "s", true));
            QTRY_COMPARE_WITH_TIMEOUT(postedCount(), 1, 5000);
        } else {
            lane.submit(first, std::move(slow));
            lane.submit(second, job("second", "s", true));
            QTRY_COMPARE_WITH_TIMEOUT(queriedCount(), 1, 5000); // the later update is ready
        }
        release();
        QVERIFY(GroupPostLane::waitForAllIdle(5000));
        QCOMPARE(m_posted, expected);
        QCOMPARE(m_done, 2);
    }

    void aTicketNeverRunIsAbandoned()
    {
        GroupPostLane::setAbandonAfterMs(30);
        GroupPostLane &lane = GroupPostLane::forGroup("lane-abandon");
        lane.reserve(); // its request never runs
        const quint64 b = lane.reserve();
        QTest::qWait(50);
        lane.submit(b, job("b", "b", false));
        QVERIFY(GroupPostLane::waitForAllIdle(3000));
        QCOMPARE(m_posted, QStringList({"b"}));
        GroupPostLane::setAbandonAfterMs(120000);
    }
};

QTEST_GUILESS_MAIN(TestGroupPostLane)
#include "tst_grouppostlane.moc"
