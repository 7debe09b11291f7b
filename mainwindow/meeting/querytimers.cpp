/*
 * Binds each of the window's four timers to a receiver slot by name and starts them on a fixed
 * interval. setTimers records which QTimer fills each entry. start connects each timer once, sets
 * its interval, starts it through TimeSource and, for all but the 5-minute entry, queues one
 * immediate run of the slot. stop halts whichever timers are still set.
 */
#include "querytimers.h"

#include "timesource.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

QueryTimers::QueryTimers(QObject *receiver)
    : m_receiver(receiver)
    , m_entries{{{nullptr, k5MinMs, "slot_timer5minQuery", false},
                 {nullptr, k5sMs, "slot_5sQuery", true},
                 {nullptr, k10sMs, "slot_10sQuery", true},
                 {nullptr, k3sMs, "slot_1sQuery", true}}}
{
}

void QueryTimers::setTimers(QTimer *timer5min, QTimer *timer5s, QTimer *timer10s, QTimer *timer3s)
{
    const std::array<QTimer *, 4> timers{timer5min, timer5s, timer10s, timer3s};
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Handing in a different timer, or null, clears the flag so that start connects the new
        // one; handing in the same timer again keeps the flag and so avoids a second connection.
        if (m_entries[i].timer != timers[i])
            m_entries[i].connected = false;
        m_entries[i].timer = timers[i];
    }
}

void QueryTimers::start(TimeSource *time)
{
    if (!m_receiver || !time)
        return;
    for (Entry &e : m_entries) {
        if (!e.timer)
            continue;
        if (!e.connected) {
            // The receiver's slots are named in the table; each is found once in its meta-object.
            const QMetaObject *meta = m_receiver->metaObject();
            // An unknown slot name makes indexOfSlot return -1, which gives an invalid
            // QMetaMethod. connected then stays false, and the next start tries to connect again.
            const QMetaMethod slot = meta->method(meta->indexOfSlot(QByteArray(e.slot) + "()"));
            e.connected = slot.isValid()
                          && QObject::connect(e.timer.data(), QMetaMethod::fromSignal(&QTimer::timeout),
                                              m_receiver.data(), slot, Qt::QueuedConnection);
            if (!e.connected)
                qCritical().noquote() << "QueryTimers, connect failed, slot=" + QString::fromLatin1(e.slot);
        }
        e.timer->setInterval(e.intervalMs);
        time->start(e.timer);
        if (e.immediate) {
            // The lambda holds its own guard on the receiver, so a queued run that comes after the
            // receiver has been destroyed invokes nothing.
            QPointer<QObject> receiver = m_receiver;
            const char *slot = e.slot;
            time->singleShot(0, m_receiver, [receiver, slot] {
                if (receiver)
                    QMetaObject::invokeMethod(receiver.data(), slot);
            });
        }
    }
}

void QueryTimers::stop(TimeSource *time)
{
    if (!time)
        return;
    for (Entry &e : m_entries)
        if (e.timer)
            time->stop(e.timer);
}
