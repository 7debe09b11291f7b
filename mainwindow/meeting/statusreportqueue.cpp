#include "statusreportqueue.h"

#include "timesource.h"

#include <QDebug>

StatusReportQueue::StatusReportQueue(QObject *context)
    : m_context(context)
{
}

void StatusReportQueue::push(Send send)
{
    m_pending.push_back(std::move(send));
    if (m_inFlight) {
        qInfo().noquote() << "StatusReportQueue, the previous report is on its way, held: "
                                 + QString::number(m_pending.size());
        return;
    }
    sendNext();
}

void StatusReportQueue::replyArrived()
{
    if (m_lostReplies > 0) {
        // A late reply of a report that was given up on: the one on its way now is still unanswered.
        --m_lostReplies;
        qWarning() << "StatusReportQueue, late reply of an earlier report";
        return;
    }
    if (!m_inFlight) {
        qWarning() << "StatusReportQueue, reply without a report on its way";
        return;
    }
    m_inFlight = false;
    sendNext();
}

void StatusReportQueue::sendNext()
{
    if (m_pending.empty())
        return;
    Send send = std::move(m_pending.front());
    m_pending.pop_front();
    m_inFlight = true;
    const quint64 number = ++m_sent;
    send();
    if (m_replyWaitMs <= 0)
        return;
    std::weak_ptr<int> alive = m_alive;
    TimeSource::instance()->singleShot(m_replyWaitMs, m_context, [this, alive, number] {
        if (alive.expired() || !m_inFlight || m_sent != number)
            return;
        qCritical().noquote() << "StatusReportQueue, no reply within " + QString::number(m_replyWaitMs)
                                     + " ms, the next report goes";
        ++m_lostReplies;
        m_inFlight = false;
        sendNext();
    });
}
