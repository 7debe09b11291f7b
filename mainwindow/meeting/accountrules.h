#pragma once

// The account's rules, free of widgets: the log-in button's checks, what each account reply does to the
// account record, the low-time prompt's decision, the reset of the record, and the service's account codes.
// The main window applies the outcomes to its widgets and timers.

#include "userinfo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// One account code of the service with its translatable message (context "QObject").
struct AccountCode
{
    const char *code;
    const char *message;
};

class AccountRules
{
public:
    // The service's account codes, as decimal texts.
    static const QVector<AccountCode> &accountCodes();
    // The translated message of a code; empty for a code not in the table.
    static QString accountCodeMessage(const QString &code);

    static constexpr const char *kCodeDisabled = "81000019";
    static constexpr const char *kCodeOtherDevice = "41000002";
    static constexpr const char *kCodeLoginExpired = "81000012";
    // The remaining time below which the low-time prompt shows, and the reset value just under it.
    static constexpr int kQuotaPromptSeconds = 600;
    static constexpr int kResetRemainingSeconds = 599;

    // The label text for empty fields at log-in; empty when the request may go.
    static QString loginInputError(const QString &username, const QString &password);

    struct LoginOutcome
    {
        enum Kind { ParseError, Refused, SignedIn } kind = ParseError;
        int code = 0;
        QString labelText; // for ParseError and Refused
    };
    // Parses the log-in reply and, when it signs in, fills info (isLogin true, maker logo off), logging each
    // field with the secrets masked.
    static LoginOutcome applyLoginReply(const QByteArray &body, UserInfo &info);
    // The label text of a refused log-in, chosen by the code's decimal text.
    static QString loginRefusedText(int code);
    // The label text when the reply could not be read (no connection, time-out, empty or broken body).
    static QString loginNetworkErrorText();

    enum class UserInfoOutcome { ParseError, Updated, LoginExpired, Refused };
    // The 10 s user-information reply: refreshes name, remaining time and the two times on success.
    static UserInfoOutcome applyUserInfoReply(const QByteArray &body, UserInfo &info);

    enum class QuotaAction { None, ShowPrompt, HidePrompt, EndClass };
    // processUserInfo's decision after a good user-information reply. Sets promptShown when it shows.
    static QuotaAction quotaAction(int remainingSeconds, bool onClassTab, bool &promptShown, bool promptVisible);

    // The record after a log-out: signed out, ids, names and times cleared, 599 s remaining; the speech
    // token, region and messaging app id of the last account cleared too, so that the next account never
    // uses them; the log agent's fields and the upgrade notice kept.
    static void resetUserInfo(UserInfo &info);

    // Channel information: the maker-logo flag ("10" turns it on). False when the reply is not usable.
    static bool applyChannelInfoReply(const QByteArray &body, UserInfo &info);
    // Speech token and region. False when the reply is not usable.
    static bool applySpeechTokenReply(const QByteArray &body, UserInfo &info);
    // Messaging app id. False when the reply is not usable.
    static bool applyIMInfoReply(const QByteArray &body, UserInfo &info);
};
