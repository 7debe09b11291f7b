#pragma once

// Reply bodies of the meeting service for the window tests that answer the recording sink themselves: the
// envelope, the signed-in account "ann" (u7), a language list and the user-information poll.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace replies {

inline QByteArray ok(const QString &data = "{}")
{
    return QString("{\"code\":200,\"msg\":\"success\",\"data\":%1}").arg(data).toUtf8();
}

inline QByteArray code(int c)
{
    return QString("{\"code\":%1,\"msg\":\"refused\",\"data\":{}}").arg(c).toUtf8();
}

// The log-in reply's data; refined: the account's refined-translation switch.
inline QString account(int refined = 1)
{
    return QString(R"({"id":"u7","access_token":"tok-0123456789abcdef","name":"Ann","username":"ann",
        "password":"pw","state":1,"remainingDuration":3600,"validTime":"2030-12-31 23:59:59",
        "currentServerTime":"2027-01-15 08:00:00","translationSwitch":"%1","speakerSwitch":1})")
        .arg(refined);
}

// Languages named "语<id>" in Chinese and "Lang<id>" in English, speech codes "s<id>", text codes "t<id>".
inline QByteArray langList(const QVector<int> &ids)
{
    QStringList items;
    for (int id : ids)
        items << QString(R"({"languageId":%1,"langNameZh":"语%1","langNameEn":"Lang%1","speechLanguageCode":"s%1","textLanguageCode":"t%1"})")
                     .arg(id);
    return ok("{\"languageCode\":[" + items.join(',') + "]}");
}

inline QByteArray userInfo(int remaining)
{
    return ok(QString(R"({"name":"Ann","username":"ann","remainingDuration":%1})").arg(remaining));
}

} // namespace replies
