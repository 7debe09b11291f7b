// Retries of the main page's failed loads: three, with a counter that only a forced load resets.
#include "webloadretry.h"

#include <QtTest>

Q_DECLARE_METATYPE(WebLoadRetry::Outcome)

class TestWebLoadRetry : public QObject
{
    Q_OBJECT

private slots:
    void init() { WebLoadRetry::restart(); }

    // "F" a failed load, "S" a successful one, "!" a forced load; the outcomes as L(oaded), R(etry), G(ave up).
    void sequence_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<int>("counterAfter");
        QTest::newRow("four failures: three retries, then give up") << "FFFF" << "RRRG" << 0;
        QTest::newRow("after giving up the next failure retries again") << "FFFFF" << "RRRGR" << 1;
        QTest::newRow("success keeps the count: one more retry only") << "FFSFF" << "RRLRG" << 0;
        QTest::newRow("a forced load starts the count again") << "FFS!FFF" << "RRLRRR" << 3;
        QTest::newRow("successes alone") << "SS" << "LL" << 0;
    }
    void sequence()
    {
        QFETCH(QString, events);
        QFETCH(QString, outcomes);
        QFETCH(int, counterAfter);
        QString got;
        for (QChar e : events) {
            if (e == '!') {
                WebLoadRetry::restart();
                continue;
            }
            switch (WebLoadRetry::onLoadFinished(e == 'S')) {
            case WebLoadRetry::Outcome::Loaded: got += 'L'; break;
            case WebLoadRetry::Outcome::Retry: got += 'R'; break;
            case WebLoadRetry::Outcome::GaveUp: got += 'G'; break;
            }
        }
        QCOMPARE(got, outcomes);
        QCOMPARE(g_webLoadRetryCount, counterAfter);
    }
};

QTEST_GUILESS_MAIN(TestWebLoadRetry)
#include "tst_webloadretry.moc"
