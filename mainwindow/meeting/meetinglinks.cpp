/*
 * Builds the two share links and the invitation from a single Params value. The audience link
 * appends a plain query. The spokesman link passes its whole query, separators included, through
 * Common::urlEncode after UTF-8 conversion.
 */
#include "meetinglinks.h"

#include "common.h"

#include <QObject>

MeetingLinks MeetingLinks::build(const Params &p)
{
    MeetingLinks links;
    // Language ids are written in decimal, and a zero id still appears, as srcLang=0.
    const QString src = QString::number(p.srcLangId);
    const QString tar = QString::number(p.tarLangId);
    // The audience page reads its query as it stands: the ids and the token are plain text.
    links.audienceUrl = p.base + "?userId=" + p.userId + "&groupId=" + p.groupId + "&srcLang=" + src
                        + "&tarLang=" + tar + "&access_token=" + p.accessToken;
    const QString query = "userId=" + p.userId + "&groupId=" + p.groupId + "&spokesmanPwd=" + p.spokesmanPwd
                          + "&srcLang=" + src + "&tarLang=" + tar + "&industryId=" + p.industryId
                          + "&access_token=" + p.accessToken;
    // Only the query is encoded. base and the "?" stay as given, so the page address itself is
    // never altered.
    links.spokesmanUrl = p.base + "?" + QString::fromStdString(Common::urlEncode(query.toUtf8().toStdString()));
    // The invitation embeds the encoded spokesman link, then puts the password on its own line.
    links.inviteText = p.userName + " " + QObject::tr("邀请你成为会议发言人") + " " + links.spokesmanUrl + "\n"
                       + QObject::tr("密码：") + p.spokesmanPwd;
    return links;
}
