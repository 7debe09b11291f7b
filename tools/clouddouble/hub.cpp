/*
 * Lets one service of the double tell the others about events (a message posted to a group, a
 * report to deliver) without knowing who listens. Each event has a list of subscribers kept under
 * one mutex. Publishing copies the list under the lock and calls each subscriber after releasing
 * it, on the publisher's thread and in the order they subscribed. A subscriber can therefore
 * subscribe or publish again from inside its call without deadlock, and one added during a publish
 * only sees later events.
 */
#include "hub.h"

namespace cd {

void Hub::onGroupMessagePosted(GroupMessageFn fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groupMessage.push_back(std::move(fn));
}

void Hub::groupMessagePosted(const QString &groupId, const QJsonObject &message, const QString &fromUserId)
{
    std::vector<GroupMessageFn> fns;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is taken so the subscribers run without the lock held.
        fns = m_groupMessage;
    }
    for (auto &fn : fns)
        fn(groupId, message, fromUserId);
}

void Hub::onGroupReport(GroupReportFn fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groupReport.push_back(std::move(fn));
}

void Hub::groupReport(const QString &groupId, const QJsonObject &report)
{
    std::vector<GroupReportFn> fns;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fns = m_groupReport;
    }
    for (auto &fn : fns)
        fn(groupId, report);
}

} // namespace cd
