#pragma once

#include <QString>
#include <QVector>

struct APPVersionReply;
struct UserInfo;

// The version check's rules without widgets: what a version reply puts into the user record, the look of
// the account button, which prompt a page load shows, and the list of versions not to be reminded of.
namespace UpgradeRules {

enum class Prompt { None, Upgrade, Notice };

// The reply's upgrade and notice fields into the record (the notice's own version only decides isNotice).
void applyVersionReply(const APPVersionReply &reply, UserInfo &user);

// The account button's style sheet: the "new version" picture when the record names a version.
QString userButtonStyle(const QString &version);

// The automatic prompt after a page load: a forced upgrade always; a newer version unless the user
// silenced it; else a notice when there is one.
Prompt promptFor(const UserInfo &user, const QVector<QString> &notRemindAgainFlags);

// The tick "do not remind again for this version" applied to the list: added when ticked and absent,
// removed when unticked and present. True when the list changed (and must be saved).
bool applyNotRemindAgain(QVector<QString> &flags, const QString &version, bool notRemindAgain);

} // namespace UpgradeRules
