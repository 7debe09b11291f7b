/*
 * Holds the widget-free rules of the version check. A version reply is copied field by field into
 * the user record, and the record's version then picks the account button's style sheet. promptFor
 * weighs the record against the not-remind list to decide what a page load shows.
 * applyNotRemindAgain edits that list in place and reports whether it must be saved.
 */
#include "upgraderules.h"

#include "replyrecords.h"
#include "userinfo.h"

namespace UpgradeRules {

void applyVersionReply(const APPVersionReply &reply, UserInfo &user)
{
    user.isForce = reply.isForce;
    user.isLatest = reply.isLatest;
    user.version = reply.version;
    user.packageUrl = reply.packageUrl;
    user.changeLog = reply.changeLog;
    user.changeLogEn = reply.changeLogEn;
    user.packageSize = reply.packageSize;
    user.pubdate = reply.pubdate;
    user.isNotice = reply.isNotice;
    user.noticeTime = reply.noticeTime;
    user.noticeTextZh = reply.noticeTextZh;
    user.noticeTextEn = reply.noticeTextEn;
}

QString userButtonStyle(const QString &version)
{
    if (!version.isEmpty())
        return QStringLiteral(
            "QPushButton { color: rgb(255, 255, 255); image: url(:/resources/images/t16userinfo2.png); }"
            "QPushButton:hover { color: rgb(243, 243, 243); image: url(:/resources/images/t16userinfo2.png); }"
            "QPushButton:pressed { color: rgb(255, 255, 255); border:0px solid white; image: "
            "url(:/resources/images/t16userinfo2.png); }QPushButton:focus { outline: none; }");
    return QStringLiteral(
        "QPushButton { color: rgb(255, 255, 255); image: url(:/resources/images/t16userinfo.png); background: "
        "#FFFFFF; box-shadow: 0px 2px 8px 0px rgba(0,0,0,0.08); }QPushButton:hover { color: rgb(243, 243, 243); "
        "image: url(:/resources/images/t16userinfo.png); }QPushButton:pressed { color: rgb(255, 255, 255); "
        "border:0px solid white; image: url(:/resources/images/t16userinfo.png); }QPushButton:focus { outline: "
        "none; }");
}

Prompt promptFor(const UserInfo &user, const QVector<QString> &notRemindAgainFlags)
{
    // isForce wins even when the version is latest or silenced. Example: isForce false, isLatest
    // false and "2.1" absent from the list gives Upgrade. With "2.1" listed, the check falls
    // through to the notice.
    if (user.isForce || (!user.isLatest && !notRemindAgainFlags.contains(user.version)))
        return Prompt::Upgrade;
    if (user.isNotice)
        return Prompt::Notice;
    return Prompt::None;
}

bool applyNotRemindAgain(QVector<QString> &flags, const QString &version, bool notRemindAgain)
{
    // On untick, removeAll clears every copy of a version listed more than once. Ticking a version
    // that is already listed adds nothing and returns false.
    const bool listed = flags.contains(version);
    if (notRemindAgain && !listed) {
        flags.append(version);
        return true;
    }
    if (!notRemindAgain && listed) {
        flags.removeAll(version);
        return true;
    }
    return false;
}

} // namespace UpgradeRules
