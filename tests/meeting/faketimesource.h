#pragma once

// A clock for tests: time moves only when the test says so. Single-shots and the periodic timers started
// through it fire in time order during advance(); the QTimer objects themselves stay idle, and a tick is
// their timeout() emitted by hand, so queued connections behave as with the real timer.

#include "timesource.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class FakeTimeSource : public TimeSource
{
public:
    qint64 nowMs = 0;
    qint64 wallSecondsAtZero = 1800000000; // 2027-01-15
    qint64 waitedMs = 0;

    qint64 currentSeconds() const override { return wallSecondsAtZero + nowMs / 1000; }

    void singleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        m_shots.push_back({nowMs + qMax(0, ms), m_seq++, QPointer<QObject>(context), context != nullptr,
                           std::move(fn)});
    }
    void start(QTimer *timer) override
    {
        stop(timer);
        m_running.push_back({QPointer<QTimer>(timer), nowMs + qMax(1, timer->interval()), m_seq++});
        ++m_starts;
    }
    void stop(QTimer *timer) override
    {
        for (auto it = m_running.begin(); it != m_running.end();) {
            if (it->timer == timer)
                it = m_running.erase(it);
            else
                ++it;
        }
    }
    bool isActive(const QTimer *timer) const override
    {
        for (const auto &r : m_running)
            if (r.timer == timer)
                return true;
        return false;
    }
    void waitWithEvents(int ms) override
    {
        waitedMs += ms;
        QCoreApplication::sendPostedEvents();
    }

    int starts() const { return m_starts; }
    int pendingShots() const { return static_cast<int>(m_shots.size()); }

    // Moves the clock forward by ms, firing whatever falls due (0 runs the 0 ms single-shots), and lets
    // the queued slots run after each firing.
    void advance(qint64 ms)
    {
        const qint64 target = nowMs + ms;
        for (;;) {
            QCoreApplication::sendPostedEvents();
            int shot = -1;
            int timer = -1;
            qint64 due = target + 1;
            quint64 order = ~0ULL;
            for (size_t i = 0; i < m_shots.size(); ++i) {
                if (m_shots[i].due < due || (m_shots[i].due == due && m_shots[i].seq < order)) {
                    due = m_shots[i].due;
                    order = m_shots[i].seq;
                    shot = static_cast<int>(i);
                }
            }
            for (size_t i = 0; i < m_running.size(); ++i) {
                if (m_running[i].next < due || (m_running[i].next == due && m_running[i].seq < order)) {
                    due = m_running[i].next;
                    order = m_running[i].seq;
                    timer = static_cast<int>(i);
                    shot = -1;
                }
            }
            if (due > target)
                break;
            nowMs = due;
            if (timer >= 0) {
                Running &r = m_running[static_cast<size_t>(timer)];
                QPointer<QTimer> t = r.timer;
                r.next += qMax(1, t ? t->interval() : 1);
                r.seq = m_seq++;
                if (t)
                    QMetaObject::invokeMethod(t.data(), "timeout", Qt::DirectConnection);
                else
                    m_running.erase(m_running.begin() + timer);
            } else {
                Shot s = std::move(m_shots[static_cast<size_t>(shot)]);
                m_shots.erase(m_shots.begin() + shot);
                if (!s.hadContext || s.context)
                    s.fn();
            }
        }
        nowMs = target;
        QCoreApplication::sendPostedEvents();
    }

private:
    struct Shot
    {
        qint64 due;
        quint64 seq;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };
    struct Running
    {
        QPointer<QTimer> timer;
        qint64 next;
        quint64 seq;
    };
    std::vector<Shot> m_shots;
    std::vector<Running> m_running;
    quint64 m_seq = 0;
    int m_starts = 0;
};

// Installs a fake clock for the lifetime of the guard.
class FakeTimeScope
{
public:
    FakeTimeScope() { TimeSource::setInstance(&time); }
    ~FakeTimeScope() { TimeSource::setInstance(nullptr); }
    FakeTimeSource time;
};
