/*
 * Turns the account service's replies into changes on a caller-owned UserInfo record and into
 * outcomes the window acts on, and holds the code-to-message table and the log-in label texts.
 * Each apply function first unmarshals the body through ServiceD and returns a failure result when
 * that fails or the reply is not ok. It writes fields of the record only on success, so a failed
 * reply leaves the record as it was. The log-in reply fills the record, the user-information reply
 * refreshes the name and the times, and the channel, speech-token and messaging replies each add
 * their own fields. quotaAction is a decision on the refreshed remaining time, and the
 * prompt-shown flag, held by the caller, is the only state it writes.
 */
#include "accountrules.h"

#include "common.h"
#include "logmask.h"
#include "replypattern.h"
#include "serviced.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>

namespace {

// Service times arrive as text and go through Common::stringToSeconds via a std::string copy, so
// the log-in and user-information replies convert validTime and currentServerTime the same way.
qint64 seconds(const QString &dateTime)
{
    return Common::stringToSeconds(dateTime.toStdString());
}

} // namespace

// The function-local static is built once on the first call and shared by every caller.
// QT_TRANSLATE_NOOP only marks the texts for extraction; the translation happens in
// accountCodeMessage.
const QVector<AccountCode> &AccountRules::accountCodes()
{
    static const QVector<AccountCode> codes{
        {"81000013", QT_TRANSLATE_NOOP("QObject", "The account is lock")},
        {"41000002", QT_TRANSLATE_NOOP("QObject", "User already logged in")},
        {"81000019", QT_TRANSLATE_NOOP("QObject", "xxxxx")},
        {"71000003", QT_TRANSLATE_NOOP("QObject", "The meeting is over")},
        {"71000001", QT_TRANSLATE_NOOP("QObject", "The teacher has reached the ceiling in class")},
        {"71000004", QT_TRANSLATE_NOOP("QObject", "Meetings exceed the maximum number of students")},
        {"81000008", QT_TRANSLATE_NOOP("QObject", "Enter your password first")},
        {"81000014", QT_TRANSLATE_NOOP("QObject", "Invalid username or password. Please enter again")},
        {"81000009", QT_TRANSLATE_NOOP("QObject", "Incorrect account or login password")},
        {"81000015", QT_TRANSLATE_NOOP("QObject", "Password must be composed of 8-16 digit uppercase or lowercase "
                                                  "letters, characters or numbers")},
        {"81000012", QT_TRANSLATE_NOOP("QObject", "please log in again.")},
        {"81000007", QT_TRANSLATE_NOOP("QObject", "User name empty")},
        {"81000006", QT_TRANSLATE_NOOP("QObject", "User does not exist")},
    };
    return codes;
}

QString AccountRules::accountCodeMessage(const QString &code)
{
    // Walks the table in order, so a code listed twice would resolve to its first entry. The
    // message is translated in the same "QObject" context the table marks, and no match gives an
    // empty QString.
    for (const AccountCode &c : accountCodes())
        if (code == QLatin1String(c.code))
            return QCoreApplication::translate("QObject", c.message);
    return QString();
}

QString AccountRules::loginInputError(const QString &username, const QString &password)
{
    // The username is checked before the password, so when both are empty only the username
    // message comes back.
    if (username.isEmpty())
        return QObject::tr("用户名为空");
    if (password.isEmpty())
        return QObject::tr("请先输入密码");
    return QString();
}

QString AccountRules::loginRefusedText(int code)
{
    // Matches the code's decimal text against the header's string constants; for example, code
    // 41000002 becomes "41000002" and picks the other-device text. Every other code, including 0,
    // falls back to the wrong-credentials text.
    const QString text = QString::number(code);
    if (text == QLatin1String(kCodeDisabled))
        return QObject::tr("用户已禁用，请联系管理员.");
    if (text == QLatin1String(kCodeOtherDevice))
        return QObject::tr("账号已在另一台设备登录");
    return QObject::tr("用户名或密码错误");
}

QString AccountRules::loginNetworkErrorText()
{
    return QObject::tr("网络异常，请稍后再试");
}

AccountRules::LoginOutcome AccountRules::applyLoginReply(const QByteArray &body, UserInfo &info)
{
    // The outcome starts as ParseError with code 0. Refused carries the service code and a label
    // text, and SignedIn leaves labelText empty.
    LoginOutcome out;
    AccountLoginReply reply;
    if (!ServiceD::AccountLoginReplyUnmarshal(body, reply)) {
        // The body is logged only through LogMask::mask.
        qCritical().noquote() << "AccountLoginReplyUnmarshal error, data:" + LogMask::mask(body);
        // An unreadable reply says nothing about the password: most often the service was not reached.
        out.kind = LoginOutcome::ParseError;
        out.labelText = loginNetworkErrorText();
        return out;
    }
    // A readable reply with ok false is a refusal, and its code chooses the label text.
    if (!reply.ok) {
        qCritical().noquote() << "slot_userInfo_login_finish result=false, msg=" + reply.msg + ", data="
                                     + LogMask::mask(body) + ", code=" + QString::number(reply.code);
        out.kind = LoginOutcome::Refused;
        out.code = reply.code;
        out.labelText = loginRefusedText(reply.code);
        return out;
    }
    // The record is written only on this path: identity and token are copied, and the two time
    // texts become seconds through seconds().
    info.isLogin = true;
    info.id = reply.id;
    info.accessToken = reply.accessToken;
    info.name = reply.name;
    info.username = reply.username;
    info.password = reply.password;
    info.state = reply.state;
    info.remainingTimeInSeconds = reply.remainingDuration;
    info.expirationDateInSeconds = seconds(reply.validTime);
    info.currentServerTimeInSeconds = seconds(reply.currentServerTime);
    info.accurateTransEnabled = reply.translationSwitch;
    info.backendUrl = reply.backendUrl;
    info.speakerDiarizationEnabled = reply.speakerSwitch;
    // The logo flag is switched off at each log-in and only applyChannelInfoReply turns it on, so
    // a channel reply handled before this one would be overwritten.
    info.zembrinLogoEnabled = 0;
    qInfo().noquote() << "m_userInfo.id:" + info.id;
    // The token and the password are logged only through their mask helpers; the other fields are
    // logged as they are.
    qInfo().noquote() << "m_userInfo.accessToken:" + LogMask::maskSecret(info.accessToken);
    qInfo().noquote() << "m_userInfo.name:" + info.name;
    qInfo().noquote() << "m_userInfo.username:" + info.username;
    qInfo().noquote() << "m_userInfo.password:" + LogMask::maskPassword(info.password);
    qInfo().noquote() << "m_userInfo.state:" + QString::number(info.state);
    qInfo().noquote() << "m_userInfo.remainingTimeInSeconds:" + QString::number(info.remainingTimeInSeconds);
    qInfo().noquote() << "m_userInfo.expirationDateInSeconds:" + QString::number(info.expirationDateInSeconds);
    qInfo().noquote() << "m_userInfo.currentServerTimeInSeconds:" + QString::number(info.currentServerTimeInSeconds);
    qInfo().noquote() << "m_userInfo.accurateTransEnabled:" + QString::number(info.accurateTransEnabled);
    qInfo().noquote() << "m_userInfo.backendUrl:" + info.backendUrl;
    qInfo().noquote() << "m_userInfo.speakerDiarizationEnabled:" + QString::number(info.speakerDiarizationEnabled);
    out.kind = LoginOutcome::SignedIn;
    return out;
}

AccountRules::UserInfoOutcome AccountRules::applyUserInfoReply(const QByteArray &body, UserInfo &info)
{
    // Unlike log-in, only the name, the remaining time and the two times are refreshed; id, token
    // and username keep what log-in set.
    AccountLoginReply reply;
    if (!ServiceD::AccountGetUserInfoReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "AccountGetUserInfoReplyUnmarshal error, data:" + LogMask::mask(body);
        return UserInfoOutcome::ParseError;
    }
    if (!reply.ok) {
        // Expiry is recognised by comparing the code's decimal text with kCodeLoginExpired. An
        // expired reply gets an extra critical line before the shared not-ok log, and neither case
        // touches info.
        const bool expired = QString::number(reply.code) == QLatin1String(kCodeLoginExpired);
        if (expired)
            qCritical().noquote() << "slot_userInfo_getUserInfo_finish login timeout, code=" + QString::number(reply.code)
                                         + ", msg=" + reply.msg + ", data=" + LogMask::mask(body);
        // Every not-ok reply, expired or not, is also logged through replypattern::logNotOk with
        // this handler's and parser's names.
        replypattern::logNotOk({"slot_userInfo_getUserInfo_finish", "AccountGetUserInfoReplyUnmarshal", true}, body,
                               reply);
        return expired ? UserInfoOutcome::LoginExpired : UserInfoOutcome::Refused;
    }
    info.name = reply.name;
    info.remainingTimeInSeconds = reply.remainingDuration;
    info.expirationDateInSeconds = seconds(reply.validTime);
    info.currentServerTimeInSeconds = seconds(reply.currentServerTime);
    qDebug().noquote() << "m_userInfo.name:" + info.name;
    // The username is logged from the record, since this reply does not update it.
    qDebug().noquote() << "m_userInfo.username:" + info.username;
    qDebug().noquote() << "m_userInfo.remainingTimeInSeconds:" + QString::number(info.remainingTimeInSeconds);
    qDebug().noquote() << "m_userInfo.expirationDateInSeconds:" + QString::number(info.expirationDateInSeconds);
    qDebug().noquote() << "m_userInfo.currentServerTimeInSeconds:" + QString::number(info.currentServerTimeInSeconds);
    return UserInfoOutcome::Updated;
}

AccountRules::QuotaAction AccountRules::quotaAction(int remainingSeconds, bool onClassTab, bool &promptShown,
                                                    bool promptVisible)
{
    // Off the class tab this returns None at once and leaves promptShown alone.
    if (!onClassTab)
        return QuotaAction::None;
    // With kQuotaPromptSeconds at 600, remaining 550 and no prompt shown yet gives ShowPrompt and
    // sets promptShown, and a following 540 gives None. A first call at 0 or below also returns
    // ShowPrompt; EndClass comes only on a later call once promptShown is true.
    if (!promptShown && remainingSeconds < kQuotaPromptSeconds) {
        promptShown = true;
        return QuotaAction::ShowPrompt;
    }
    // Remaining time back at 600 or more while the prompt is visible gives HidePrompt; promptShown
    // is not cleared here.
    if (remainingSeconds > 0) {
        if (promptVisible && remainingSeconds >= kQuotaPromptSeconds)
            return QuotaAction::HidePrompt;
        return QuotaAction::None;
    }
    return QuotaAction::EndClass;
}

void AccountRules::resetUserInfo(UserInfo &info)
{
    // remainingTimeInSeconds becomes kResetRemainingSeconds (599), one under the prompt threshold,
    // not 0. backendUrl, speakerDiarizationEnabled and the logo flag are left unchanged.
    info.isLogin = false;
    info.accessToken.clear();
    info.id.clear();
    info.schoolId.clear();
    info.name.clear();
    info.password.clear();
    info.username.clear();
    info.state = 0;
    info.accurateTransEnabled = 0;
    info.expirationDateInSeconds = 0;
    info.currentServerTimeInSeconds = 0;
    info.remainingTimeInSeconds = kResetRemainingSeconds;
    info.speechToken.clear();
    info.speechRegion.clear();
    info.imAppId.clear();
}

bool AccountRules::applyChannelInfoReply(const QByteArray &body, UserInfo &info)
{
    AccountGetUserChannelInfoReply reply;
    if (!ServiceD::AccountGetUserChannelInfoReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "AccountGetUserChannelInfoReplyUnmarshal error, data:" + LogMask::mask(body);
        return false;
    }
    if (!reply.ok) {
        replypattern::logNotOk({"slot_userInfo_getUserChannelInfo_finish", "", true}, body, reply);
        return false;
    }
    // The flag is on only when the reply's logo field is exactly the text "10"; any other value,
    // including empty, turns it off. A parse failure or a not-ok reply returns earlier and keeps
    // the earlier value.
    info.zembrinLogoEnabled = reply.showZembrinLogo == QLatin1String("10") ? 1 : 0;
    qInfo().noquote() << "slot_userInfo_getUserChannelInfo_finish result=true, showZembrinLogo=" + reply.showZembrinLogo
                             + ", isDefault=" + reply.isDefault
                             + ", zembrinLogoEnabled=" + QString::number(info.zembrinLogoEnabled);
    return true;
}

bool AccountRules::applySpeechTokenReply(const QByteArray &body, UserInfo &info)
{
    UserSpeechTokenReply reply;
    // Only ReplyStatus::Ok from readReply lets the token and region into info; any other status
    // leaves the previous values.
    if (readReply({"slot_userSpeechToken_finish", "UserSpeechTokenReplyUnmarshal", false, false}, body, reply,
                  &ServiceD::UserSpeechTokenReplyUnmarshal)
        != ReplyStatus::Ok)
        return false;
    info.speechToken = reply.token;
    info.speechRegion = reply.region;
    return true;
}

bool AccountRules::applyIMInfoReply(const QByteArray &body, UserInfo &info)
{
    UserIMInfoReply reply;
    if (readReply({"slot_imInfo_finish", "UserIMInfoReplyUnmarshal", false, false}, body, reply,
                  &ServiceD::UserIMInfoReplyUnmarshal)
        != ReplyStatus::Ok)
        return false;
    info.imAppId = reply.appId;
    // The app id is logged at warning level together with the masked body.
    qWarning().noquote() << "slot_imInfo_finish, imAppId:" + info.imAppId + ", data=" + LogMask::mask(body);
    return true;
}
