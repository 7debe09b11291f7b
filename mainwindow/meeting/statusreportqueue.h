#pragma once

// The class's status reports go to the service one at a time, in the order they were made: the next is
// held until the previous one's reply arrives. Sent side by side they could reach the service in another
// order and leave it with an older state, which the change detection of the runtime status would then
// never correct. A report whose reply does not come within the reply wait lets the next one go (its late
// reply, should it still come, is then not taken for the next one's). Time goes through TimeSource.
// GUI thread.

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>

class QObject;

class StatusReportQueue
{
public:
    using Send = std::function<void()>;

    // context bounds the reply wait's timers (the main window).
    explicit StatusReportQueue(QObject *context);

    // How long a report may stay unanswered, in ms; 0 waits for ever.
    void setReplyWaitMs(int ms) { m_replyWaitMs = ms; }
    // Sends at once when nothing is on its way, else holds it behind the others.
    void push(Send send);
    // Runs fn once every report pushed before it has been answered (at once when none is on its way or
    // held). fn is not a report: nothing waits for a reply to it. For a request that the service must see
    // after the reports, such as leaving the class.
    void afterReports(Send fn);
    // A status report's reply arrived (whatever it says): the next one goes.
    void replyArrived();

    bool busy() const { return m_inFlight; }
    int pending() const { return static_cast<int>(m_pending.size()); }

private:
    void sendNext();

    QObject *m_context = nullptr;
    int m_replyWaitMs = 0;
    struct Item
    {
        Send send;
        bool report = true;
    };
    std::deque<Item> m_pending;
    bool m_inFlight = false;
    quint64 m_sent = 0;     // number of the report on its way
    int m_lostReplies = 0;  // replies given up on that may still arrive
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
