// The periodic queries on a fake clock: intervals, the three immediate ticks, one connection per timer
// however often the user signs in again, and the stop.

#include "faketimesource.h"
#include "querytimers.h"

#include <QtTest>

#include <array>

class Window : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void slot_timer5minQuery() { calls << "5min"; }
    void slot_5sQuery() { calls << "5s"; }
    void slot_10sQuery() { calls << "10s"; }
    void slot_1sQuery() { calls << "3s"; }
};

// A window with its four timers, on the fake clock.
struct Rig
{
    FakeTimeSource time;
    Window w;
    QTimer t5min, t5s, t10s, t3s;
    QueryTimers timers{&w};
    Rig() { timers.setTimers(&t5min, &t5s, &t10s, &t3s); }
    std::array<QTimer *, 4> all() { return {&t5min, &t5s, &t10s, &t3s}; }
};

class TstQueryTimers : public QObject
{
    Q_OBJECT

private slots:
    void startIntervalsAndImmediateTicks()
    {
        Rig rig;
        auto &[time, w, t5min, t5s, t10s, t3s, timers] = rig;
        timers.start(&time);
        QCOMPARE(t5min.interval(), 300000);
        QCOMPARE(t5s.interval(), 5000);
        QCOMPARE(t10s.interval(), 10000);
        QCOMPARE(t3s.interval(), 3000);
        for (QTimer *t : rig.all())
            QVERIFY(time.isActive(t));
        // Nothing runs inside the call: the immediate ticks come on the next turn, in the start order.
        QVERIFY(w.calls.isEmpty());
        time.advance(0);
        QCOMPARE(w.calls, (QStringList{"5s", "10s", "3s"}));

        w.calls.clear();
        time.advance(10000);
        QCOMPARE(w.calls, (QStringList{"3s", "5s", "3s", "3s", "10s", "5s"}));
        w.calls.clear();
        time.advance(290000);
        QCOMPARE(w.calls.count("5min"), 1);
        QCOMPARE(w.calls.count("10s"), 29);
        QCOMPARE(w.calls.count("5s"), 58);
        QCOMPARE(w.calls.count("3s"), 97);
    }

    // Log out (stop) and in again (start) twice: every tick still calls each slot once.
    void oneConnectionAcrossLogins()
    {
        Rig rig;
        auto &[time, w, t5min, t5s, t10s, t3s, timers] = rig;
        for (int round = 0; round < 3; ++round) {
            timers.start(&time);
            time.advance(0);
            timers.stop(&time);
            for (QTimer *t : rig.all())
                QVERIFY(!time.isActive(t));
        }
        timers.start(&time);
        time.advance(0);
        w.calls.clear();
        time.advance(300000);
        QCOMPARE(w.calls.count("5min"), 1);
        QCOMPARE(w.calls.count("10s"), 30);
        QCOMPARE(w.calls.count("5s"), 60);
        QCOMPARE(w.calls.count("3s"), 100);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(timers.connections(i), 1);
    }

    // After the stop nothing fires, the pending immediate ticks included once the window is gone.
    void stopAndGoneReceiver()
    {
        FakeTimeSource time;
        QTimer t5min, t5s, t10s, t3s;
        auto *w = new Window;
        QueryTimers timers(w);
        timers.setTimers(&t5min, &t5s, &t10s, &t3s);
        timers.start(&time);
        delete w;
        time.advance(0); // the single-shots find no receiver
        timers.stop(&time);
        time.advance(600000);
        QCOMPARE(time.pendingShots(), 0);
    }

    // The real clock: the timers themselves start and stop, connected queued.
    void realTimers()
    {
        TimeSource real;
        Rig rig;
        auto &[time, w, t5min, t5s, t10s, t3s, timers] = rig;
        timers.start(&real);
        for (QTimer *t : rig.all())
            QVERIFY(t->isActive());
        QTRY_COMPARE(w.calls.size(), 3);
        QMetaObject::invokeMethod(&t10s, "timeout");
        QVERIFY(w.calls.size() == 3); // queued
        QTRY_COMPARE(w.calls.size(), 4);
        timers.stop(&real);
        for (QTimer *t : rig.all())
            QVERIFY(!t->isActive());
    }
};

QTEST_GUILESS_MAIN(TstQueryTimers)
#include "tst_querytimers.moc"
