#pragma once

#include <QString>

// The two web links of the share button and the invitation text that carries the spokesman's. Both links
// hold the host's access token, because the audience and spokesman pages sign their calls with it, and the
// spokesman link the spokesman's password: the links therefore never go to the log unmasked (LogMask
// handles the spokesman link's encoded query too), and the invitation, which repeats the password in
// clear, never goes there at all.
struct MeetingLinks
{
    // What the links are made of, as the class and the account have them now.
    struct Params
    {
        QString base; // app/stuwebcodeurl
        QString userId;
        QString groupId;
        int srcLangId = 0;
        int tarLangId = 0;
        QString spokesmanPwd;
        QString industryId;
        QString accessToken;
        QString userName; // the log-in name, which opens the invitation
    };

    // base + "?userId=...&groupId=...&srcLang=...&tarLang=...&access_token=...", nothing encoded.
    QString audienceUrl;
    // base + "?" + the query userId, groupId, spokesmanPwd, srcLang, tarLang, industryId, access_token
    // percent-encoded as one string ("=" as %3d, "&" as %26, lower-case hex).
    QString spokesmanUrl;
    // "<user name> 邀请你成为会议发言人 <spokesman link>\n密码：<password>", the texts translated.
    QString inviteText;

    static MeetingLinks build(const Params &params);
};
