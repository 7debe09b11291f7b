#include "statusreportqueue.h"

#include "timesource.h"

#include <QDebug>

StatusReportQueue::StatusReportQueue(QObject *context)
    : m_context(context)
{
}

void StatusReportQueue::push(Send send)
{
    m_pending.push_back({std::move(send), true});
    if (m_inFlight) {
        qInfo().noquote() << "StatusReportQueue, the previous report is on its way, held: "
                                 + QString::number(m_pending.size());
        return;
    }
    sendNext();
}

void StatusReportQueue::afterReports(Send fn)
{
    m_pending.push_back({std::move(fn), false});
    if (!m_inFlight)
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
    // What waited only for the reports before it goes now, up to the next report.
    while (!m_pending.empty() && !m_pending.front().report) {
        Send fn = std::move(m_pending.front().send);
        m_pending.pop_front();
        fn();
        if (m_inFlight)
            return; // fn itself pushed a report, which went
    }
    if (m_pending.empty())
        return;
    Send send = std::move(m_pending.front().send);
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
