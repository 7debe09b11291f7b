#pragma once

// The four periodic queries that run while a user is signed in (every 5 minutes, 5 s, 10 s and 3 s), over
// the main window's own QTimer members. The first active-class reply after each log-in starts them; each
// timer's time-out is connected to its slot once in the program's run (queued, by signature text), so a
// second log-in never doubles a query. Time goes through TimeSource. GUI thread.

#include <QByteArray>
#include <QPointer>
#include <QTimer>

#include <array>

class QObject;
class TimeSource;

class QueryTimers
{
public:
    static constexpr int kHeartbeatMs = 10000;
    static constexpr int k5MinMs = 300000;
    static constexpr int k5sMs = 5000;
    static constexpr int k10sMs = 10000;
    static constexpr int k3sMs = 3000;

    // Slots of receiver, by name: slot_timer5minQuery, slot_5sQuery, slot_10sQuery, slot_1sQuery.
    explicit QueryTimers(QObject *receiver);

    void setTimers(QTimer *timer5min, QTimer *timer5s, QTimer *timer10s, QTimer *timer3s);

    // In this order: the 5-minute timer (connect once, interval, start), then the 5 s, 10 s and 3 s timers,
    // each followed by a 0 ms single-shot of its slot.
    void start(TimeSource *time);
    // Stops all four.
    void stop(TimeSource *time);

    // How many times each timer was connected (at most 1): for checks and logs.
    int connections(int index) const { return m_entries.at(static_cast<size_t>(index)).connected ? 1 : 0; }

private:
    struct Entry
    {
        QPointer<QTimer> timer;
        int intervalMs;
        const char *slot; // method name on the receiver
        bool immediate;   // runs once at start
        bool connected = false;
    };
    QPointer<QObject> m_receiver;
    std::array<Entry, 4> m_entries;
};
