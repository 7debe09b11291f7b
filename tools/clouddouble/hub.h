#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace cd {

// Events that cross from one service of the double to another, e.g. a recognition posted through the
// meeting API that the group service must echo to the group and translate. Subscribers run on the
// publisher's thread and must hop threads themselves when they touch QObjects.
inline constexpr const char *kClassLangsKey = "__classLangs";

class Hub
{
public:
    // A group message (the sendMsg JSON) posted to a group by a user through the meeting API. The meeting
    // API adds the class's languages (ids as text) under kClassLangsKey; they never go on the wire.
    using GroupMessageFn = std::function<void(const QString &groupId, const QJsonObject &message,
                                              const QString &fromUserId)>;
    void onGroupMessagePosted(GroupMessageFn fn);
    void groupMessagePosted(const QString &groupId, const QJsonObject &message, const QString &fromUserId);

    // A report ({"item","value","user_id"}) the meeting API asks to deliver to a group.
    using GroupReportFn = std::function<void(const QString &groupId, const QJsonObject &report)>;
    void onGroupReport(GroupReportFn fn);
    void groupReport(const QString &groupId, const QJsonObject &report);

private:
    std::mutex m_mutex;
    std::vector<GroupMessageFn> m_groupMessage;
    std::vector<GroupReportFn> m_groupReport;
};

} // namespace cd
