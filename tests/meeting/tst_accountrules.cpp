// The account's rules without widgets: log-in checks and reply outcomes, the user-information poll, the
// low-time prompt's decisions, the reset, and the small account replies.

#include "../common/logcatcher.h"
#include "accountrules.h"
#include "common.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Builds the service's reply envelope with any code; data is pasted in as raw text, so callers
// pass JSON, and the default "{}" gives an empty data object.
QByteArray envelope(int code, const QString &data = "{}")
{
    return QString("{\"code\":%1,\"msg\":\"m\",\"data\":%2}").arg(code).arg(data).toUtf8();
}

// A complete successful log-in payload; the field checks in loginReplyFillsTheAccount mirror these
// values one by one. translationSwitch is the string "1" while speakerSwitch is the number 1, and
// both are expected to arrive as the int 1.
const char *kAccount = R"({"id":"u7","access_token":"tok-123456789012345","name":"Ann","username":"ann",
    "password":"pw","state":1,"remainingDuration":3600,"validTime":"2030-12-31 23:59:59",
    "currentServerTime":"2027-01-15 08:00:00","translationSwitch":"1","backendUrl":"http://b/","speakerSwitch":1})";

} // namespace

// Each slot calls AccountRules' functions directly on a plain UserInfo value, so no window,
// network reply or timer takes part, and QTEST_GUILESS_MAIN runs them without a GUI.
class TstAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void loginInput_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("label");
        QTest::newRow("no user name") << "" << "pw" << "用户名为空";
        QTest::newRow("no password") << "ann" << "" << "请先输入密码";
        // Blanks count as input: a padded user name and a password of one space pass the check,
        // and no trimming is expected, so the error label is empty.
        QTest::newRow("both, blanks kept as typed") << " ann " << " " << "";
    }
    void loginInput()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, label);
        QCOMPARE(AccountRules::loginInputError(user, password), label);
    }

    // Each row gives a raw reply body, the expected outcome kind and the label the window would
    // show; every row also requires that the account stays signed out.
    void loginReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        const int parse = AccountRules::LoginOutcome::ParseError;
        const int refused = AccountRules::LoginOutcome::Refused;
        // Empty, non-JSON and code-less bodies all map to ParseError with one shared label, so the
        // caller cannot tell a lost connection from a malformed reply.
        QTest::newRow("empty body (no connection, time-out)") << QByteArray() << parse << "网络异常，请稍后再试";
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << parse << "网络异常，请稍后再试";
        QTest::newRow("no code") << QByteArray("{\"msg\":\"x\"}") << parse << "网络异常，请稍后再试";
        QTest::newRow("disabled") << envelope(81000019) << refused << "用户已禁用，请联系管理员.";
        QTest::newRow("other device") << envelope(41000002) << refused << "账号已在另一台设备登录";
        QTest::newRow("wrong password") << envelope(81000009) << refused << "用户名或密码错误";
        // The expired code shares the wrong-password label here, whereas the user-information poll
        // below maps the same code to LoginExpired.
        QTest::newRow("expired") << envelope(81000012) << refused << "用户名或密码错误";
    }
    void loginReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, label);
        UserInfo info;
        // Resetting first gives a known signed-out state, so the checks on isLogin and accessToken
        // show that a refused or unreadable reply writes neither.
        AccountRules::resetUserInfo(info);
        const AccountRules::LoginOutcome out = AccountRules::applyLoginReply(body, info);
        QCOMPARE(static_cast<int>(out.kind), kind);
        QCOMPARE(out.labelText, label);
        QVERIFY(!info.isLogin);
        QVERIFY(info.accessToken.isEmpty());
    }

    void loginReplyFillsTheAccount()
    {
        UserInfo info;
        AccountRules::resetUserInfo(info);
        // Set to 1 before the reply so the last check proves a successful log-in clears it to 0
        // even though kAccount has no logo field.
        info.zembrinLogoEnabled = 1;
        const auto out = AccountRules::applyLoginReply(envelope(200, kAccount), info);
        QCOMPARE(out.kind, AccountRules::LoginOutcome::SignedIn);
        QVERIFY(info.isLogin);
        QCOMPARE(info.id, QString("u7"));
        QCOMPARE(info.accessToken, QString("tok-123456789012345"));
        QCOMPARE(info.name, QString("Ann"));
        QCOMPARE(info.username, QString("ann"));
        QCOMPARE(info.password, QString("pw"));
        QCOMPARE(info.state, 1);
        QCOMPARE(info.remainingTimeInSeconds, 3600);
        // The date strings go through the same Common::stringToSeconds conversion, so the test
        // does not depend on its time zone or epoch handling.
        QCOMPARE(info.expirationDateInSeconds, Common::stringToSeconds("2030-12-31 23:59:59"));
        QCOMPARE(info.currentServerTimeInSeconds, Common::stringToSeconds("2027-01-15 08:00:00"));
        QCOMPARE(info.accurateTransEnabled, 1);
        QCOMPARE(info.backendUrl, QString("http://b/"));
        QCOMPARE(info.speakerDiarizationEnabled, 1);
        QCOMPARE(info.zembrinLogoEnabled, 0);
    }

    // The account lines of a good log-in: the password line says "***" whatever the password's length, no
    // line holds any of it; the token keeps only its short prefix and suffix.
    void accountLinesHideThePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "" << "";
        QTest::newRow("1") << "Q" << "***";
        QTest::newRow("4") << "Qz7~" << "***";
        QTest::newRow("7") << "Qz7~Wx5" << "***";
        QTest::newRow("8") << "Qz7~Wx5K" << "***";
        QTest::newRow("12") << "Qz7~Wx5K-Jt4" << "***";
        QTest::newRow("16") << "Qz7~Wx5K-Jt4_Np3" << "***";
        QTest::newRow("24") << "Qz7~Wx5K-Jt4_Np3R.Lv8Hs2D" << "***";
    }
    void accountLinesHideThePassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, shown);
        // Starts from kAccount and overrides only the password and the token, so every row sends a
        // full valid reply that differs in those two fields.
        QJsonObject account = QJsonDocument::fromJson(kAccount).object();
        account.insert("password", password);
        account.insert("access_token", "tok-0123456789abcdefXYZ");
        const QByteArray body = QString("{\"code\":200,\"msg\":\"m\",\"data\":%1}")
                                    .arg(QString::fromUtf8(QJsonDocument(account).toJson(QJsonDocument::Compact)))
                                    .toUtf8();
        UserInfo info;
        AccountRules::resetUserInfo(info);
        // The catcher collects only lines written after it is created, so exactly the lines of
        // this one applyLoginReply call are inspected.
        LogCatcher log;
        QCOMPARE(AccountRules::applyLoginReply(body, info).kind, AccountRules::LoginOutcome::SignedIn);
        QCOMPARE(info.password, password);
        // An empty password logs as an empty value and any other as exactly "***", and the line
        // must appear only once.
        QCOMPARE(log.matching("m_userInfo.password:"), QStringList{"m_userInfo.password:" + shown});
        // The 23-character token is expected as its first four characters, "***", its last four,
        // and its full length in parentheses.
        QCOMPARE(log.matching("m_userInfo.accessToken:"), QStringList{"m_userInfo.accessToken:tok-***fXYZ(23)"});
        // Requiring at least 12 lines keeps the loop below from passing on a silent or broken log.
        QVERIFY(log.lines().size() >= 12);
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains("0123456789abcdef"), qPrintable(line));
            // Passwords under four characters skip this check, since a fragment that short could
            // appear by chance in unrelated lines.
            if (password.size() >= 4)
                QVERIFY2(!line.contains(password.left(4)) && !line.contains(password.right(4)), qPrintable(line));
        }
    }

    // Without remainingDuration the account has 599 s: just under the prompt's threshold.
    void loginReplyWithoutRemainingTime()
    {
        UserInfo info;
        // No resetUserInfo here: the 599 must come from the reply path itself when the payload
        // lacks remainingDuration.
        AccountRules::applyLoginReply(envelope(200, R"({"id":"u7","access_token":"t"})"), info);
        QCOMPARE(info.remainingTimeInSeconds, 599);
    }

    void userInfoReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Outcomes are stored as int so the column needs no metatype registration; the enum is
        // compared through a cast.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("remaining");
        using O = AccountRules::UserInfoOutcome;
        QTest::newRow("ok") << envelope(200, R"({"name":"Ann B","username":"other","remainingDuration":42})")
                            << int(O::Updated) << 42;
        // A successful poll without remainingDuration drops to 599, the same fallback as the
        // log-in reply, instead of keeping the 3600 from kAccount.
        QTest::newRow("ok without the remaining time") << envelope(200, R"({"name":"Ann B"})") << int(O::Updated)
                                                       << 599;
        // Every failing row expects remaining to stay at kAccount's 3600, so only an Updated
        // outcome writes the time.
        QTest::newRow("log-in expired") << envelope(81000012) << int(O::LoginExpired) << 3600;
        QTest::newRow("another code") << envelope(81000006) << int(O::Refused) << 3600;
        QTest::newRow("empty body") << QByteArray() << int(O::ParseError) << 3600;
    }
    void userInfoReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(int, remaining);
        UserInfo info;
        AccountRules::applyLoginReply(envelope(200, kAccount), info);
        QCOMPARE(static_cast<int>(AccountRules::applyUserInfoReply(body, info)), outcome);
        QCOMPARE(info.remainingTimeInSeconds, remaining);
        // The poll never changes who is signed in.
        QCOMPARE(info.username, QString("ann"));
        QCOMPARE(info.accessToken, QString("tok-123456789012345"));
        // Only an Updated outcome takes the name from the reply; the first row's username "other"
        // is still ignored.
        QCOMPARE(info.name, QString(outcome == int(AccountRules::UserInfoOutcome::Updated) ? "Ann B" : "Ann"));
    }

    // quotaAction changes shown through its argument, which shownAfter checks; visible is whether
    // the prompt is on screen at the moment.
    void quota_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("onClassTab");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("shownAfter");
        using A = AccountRules::QuotaAction;
        // 599 prompts while 600 hides and 700 does nothing, so the prompt applies below 600
        // seconds.
        QTest::newRow("599: prompt") << 599 << true << false << false << int(A::ShowPrompt) << true;
        QTest::newRow("599 again while shown") << 599 << true << true << true << int(A::None) << true;
        QTest::newRow("600 while shown: hide") << 600 << true << true << true << int(A::HidePrompt) << true;
        QTest::newRow("600 after the user closed it") << 600 << true << true << false << int(A::None) << true;
        QTest::newRow("plenty, never shown") << 700 << true << false << false << int(A::None) << false;
        // At zero, the first poll only shows the prompt; the class ends only once shown is already
        // true, so the prompt is seen before the end. A negative time ends it even after the user
        // closed the prompt.
        QTest::newRow("0: the prompt first") << 0 << true << false << false << int(A::ShowPrompt) << true;
        QTest::newRow("0 on the next poll: end") << 0 << true << true << true << int(A::EndClass) << true;
        QTest::newRow("negative: end") << -5 << true << true << false << int(A::EndClass) << true;
        // Off the class tab nothing happens and shown stays as it was, even at zero time.
        QTest::newRow("not on the class tab") << 0 << false << false << false << int(A::None) << false;
        QTest::newRow("not on the class tab, shown") << 0 << false << true << true << int(A::None) << true;
    }
    void quota()
    {
        QFETCH(int, remaining);
        QFETCH(bool, onClassTab);
        QFETCH(bool, shown);
        QFETCH(bool, visible);
        QFETCH(int, action);
        QFETCH(bool, shownAfter);
        QCOMPARE(static_cast<int>(AccountRules::quotaAction(remaining, onClassTab, shown, visible)), action);
        QCOMPARE(shown, shownAfter);
    }

    void reset()
    {
        // The account comes from a real log-in reply so that backendUrl is set, then fields
        // outside that reply are filled by hand.
        UserInfo info;
        AccountRules::applyLoginReply(envelope(200, kAccount), info);
        info.schoolId = "s1";
        info.speechToken = "speech-token";
        info.speechRegion = "eastasia";
        info.imAppId = "1400";
        info.logtailUserId = "lu";
        info.logtailRegion = "cn-internet";
        info.logtailIdentify = "id";
        info.zembrinLogoEnabled = 1;
        AccountRules::resetUserInfo(info);
        QVERIFY(!info.isLogin);
        for (const QString *s : {&info.accessToken, &info.id, &info.schoolId, &info.name, &info.password,
                                 &info.username, &info.speechToken, &info.speechRegion, &info.imAppId})
            QVERIFY(s->isEmpty());
        QCOMPARE(info.state, 0);
        QCOMPARE(info.accurateTransEnabled, 0);
        QCOMPARE(info.expirationDateInSeconds, 0);
        QCOMPARE(info.currentServerTimeInSeconds, 0);
        // The reset leaves 599 rather than 0, the same value a reply without remainingDuration
        // gives.
        QCOMPARE(info.remainingTimeInSeconds, 599);
        // What does not belong to the account stays.
        QCOMPARE(info.logtailUserId, QString("lu"));
        QCOMPARE(info.logtailRegion, QString("cn-internet"));
        QCOMPARE(info.logtailIdentify, QString("id"));
        QCOMPARE(info.backendUrl, QString("http://b/"));
        QCOMPARE(info.zembrinLogoEnabled, 1);
    }

    void channelInfo_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("logo");
        // Only the exact string "10" turns the logo on; "1" and any other value turn it off.
        QTest::newRow("10 turns the logo on") << envelope(200, R"({"showZembrinLogo":"10","isDefault":"1"})") << true
                                              << 1;
        QTest::newRow("anything else off") << envelope(200, R"({"showZembrinLogo":"1"})") << true << 0;
        QTest::newRow("not ok keeps it") << envelope(81000012) << false << 7;
        QTest::newRow("unreadable keeps it") << QByteArray("x") << false << 7;
    }
    void channelInfo()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, logo);
        UserInfo info;
        // 7 is a value no reply maps to, so the failing rows prove the field is left untouched.
        info.zembrinLogoEnabled = 7;
        QCOMPARE(AccountRules::applyChannelInfoReply(body, info), ok);
        QCOMPARE(info.zembrinLogoEnabled, logo);
    }

    void speechTokenAndMessagingId()
    {
        UserInfo info;
        QVERIFY(AccountRules::applySpeechTokenReply(envelope(200, R"({"token":"st","region":"eastasia"})"), info));
        QCOMPARE(info.speechToken, QString("st"));
        QCOMPARE(info.speechRegion, QString("eastasia"));
        // Empty and non-200 replies return false and leave the token from the earlier success in
        // place.
        QVERIFY(!AccountRules::applySpeechTokenReply(QByteArray(), info));
        QVERIFY(!AccountRules::applySpeechTokenReply(envelope(500), info));
        QCOMPARE(info.speechToken, QString("st"));
        // The numeric appId is stored as its decimal string.
        QVERIFY(AccountRules::applyIMInfoReply(envelope(200, R"({"appId":1400000001})"), info));
        QCOMPARE(info.imAppId, QString("1400000001"));
        QVERIFY(!AccountRules::applyIMInfoReply(envelope(81000012), info));
        QCOMPARE(info.imAppId, QString("1400000001"));
    }

    void accountCodes()
    {
        // Thirteen codes are known; a code outside the table, such as "200", gives an empty
        // message.
        QCOMPARE(AccountRules::accountCodes().size(), 13);
        QCOMPARE(AccountRules::accountCodeMessage("81000012"), QString("please log in again."));
        QCOMPARE(AccountRules::accountCodeMessage("41000002"), QString("User already logged in"));
        QCOMPARE(AccountRules::accountCodeMessage("200"), QString());
    }
};

QTEST_GUILESS_MAIN(TstAccountRules)
#include "tst_accountrules.moc"
