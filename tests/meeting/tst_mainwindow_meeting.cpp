// The main window's meeting control through the recording sink on a fake clock: the log-in road and its
// failures, the user-information poll with the low-time prompt and the expired log-in, the periodic
// queries across log-out and log-in, the language list's reload rules, and replies that arrive after the
// log-out.

#include "apicodes.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "initresources.h"
#include "replyfixtures.h"
#include "classwindowfixture.h"
#include "usersettingsstore.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;
using namespace replies;

class TstMainWindowMeeting : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    // Types the account and presses the button; answers the log-in with body.
    void pressLogin(const QByteArray &body)
    {
        child<QLineEdit>("lineEditT1User")->setText("ann");
        child<QLineEdit>("lineEditT1Passwd")->setText("pw");
        QTest::mouseClick(child<QPushButton>("pushButtonT1Enter"), Qt::LeftButton);
        QVERIFY(m_sink.feedLast(API_UserInfo_Login, body));
    }

    // The whole road: log-in, the language list, the first active-class reply and its immediate ticks.
    void signIn(const QByteArray &activeGroup = ok())
    {
        pressLogin(ok(account()));
        QVERIFY(m_sink.feedLast(API_Language_GetLangList, langList({1, 2, 3, 5, 7, 9})));
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, activeGroup));
        time().advance(0);
    }

private slots:
    void initTestCase() { varnoltInitResources(); }

    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    // Log-in, then channel, version, language list (zh), speech token, messaging id and one heartbeat,
    // the heartbeat timer running; the active-class query (first recovery) only after the list's reply.
    void loginRoad()
    {
        pressLogin(ok(account()));
        QCOMPARE(m_sink.ops(), (QVector<int>{API_UserInfo_Login, API_UserInfo_GetUserChannelInfo, API_APPVersion,
                                             API_Language_GetLangList, API_UserSpeechToken, API_IMInfo,
                                             API_Group_TeacherMonitoringHeartbeat}));
        QVERIFY(m_sink.paramText(0).startsWith("username=ann&password=pw&"));
        QVERIFY(m_sink.paramText(3).contains("&lang=zh&"));
        QVERIFY(m_sink.paramText(6).contains("group_id=&"));
        QVERIFY(time().isActive(A::heartbeatTimer(w())));
        QCOMPARE(A::heartbeatTimer(w())->interval(), 10000);
        QVERIFY(!time().isActive(A::timer10s(w())));
        QCOMPARE(UserSettingsStore::loadLoginAccount(), QString("ann"));

        QVERIFY(m_sink.feedLast(API_Language_GetLangList, langList({1, 2, 3})));
        QCOMPARE(m_sink.ops().last(), API_Group_FindActiveGroup);
        QCOMPARE(m_sink.calls().last().args,
                 (QVariantList{QVariant::fromValue<quint64>(1), QVariant::fromValue<quint64>(0), QString()}));

        // First recovery without a class: the page tab, the four timers, three of them at once.
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, ok()));
        QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab2"));
        for (QTimer *t : {A::timer5min(w()), A::timer5s(w()), A::timer10s(w()), A::timer3s(w())})
            QVERIFY(time().isActive(t));
        QCOMPARE(A::timer5min(w())->interval(), 300000);
        QCOMPARE(A::timer5s(w())->interval(), 5000);
        QCOMPARE(A::timer10s(w())->interval(), 10000);
        QCOMPARE(A::timer3s(w())->interval(), 3000);
        QCOMPARE(countOf(API_UserInfo_GetUserInfo), 0);
        time().advance(0);
        QCOMPARE(countOf(API_UserInfo_GetUserInfo), 1);
        QCOMPARE(countOf(API_UserSpeechToken), 1); // the 5-minute query does not run at once
    }

    void loginFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("label");
        QTest::newRow("41000002") << code(41000002) << "账号已在另一台设备登录";
        QTest::newRow("81000019") << code(81000019) << "用户已禁用，请联系管理员.";
        QTest::newRow("another code") << code(81000009) << "用户名或密码错误";
        QTest::newRow("dropped connection") << QByteArray() << "网络异常，请稍后再试";
    }
    void loginFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        pressLogin(body);
        QLabel *ret = child<QLabel>("labelT1UserRet");
        QCOMPARE(ret->text(), label);
        QVERIFY(!ret->isHidden());
        QCOMPARE(m_sink.ops(), QVector<int>{API_UserInfo_Login});
        QVERIFY(!A::userInfo(w()).isLogin);
        QVERIFY(!time().isActive(A::heartbeatTimer(w())));
    }

    // The English interface shows the texts typed into the translation file.
    void loginFailuresInEnglish()
    {
        QTest::mouseClick(child<QAbstractButton>("radioButtonT1EN"), Qt::LeftButton);
        QVERIFY(child<QAbstractButton>("radioButtonT1EN")->isChecked());
        pressLogin(QByteArray());
        QCOMPARE(child<QLabel>("labelT1UserRet")->text(), QString("Network error. Please try later"));
        pressLogin(code(41000002));
        QCOMPARE(child<QLabel>("labelT1UserRet")->text(), QString("Already logged in on another device."));
        QTest::mouseClick(child<QAbstractButton>("radioButtonT1CN"), Qt::LeftButton);
    }

    void loginInputChecks()
    {
        // The button is enabled only with both fields; the checks still hold when it is pressed by code.
        child<QLineEdit>("lineEditT1User")->setText("ann");
        child<QLineEdit>("lineEditT1Passwd")->setText("");
        QMetaObject::invokeMethod(&w(), "on_pushButtonT1Enter_clicked");
        QCOMPARE(child<QLabel>("labelT1UserRet")->text(), QString("请先输入密码"));
        child<QLineEdit>("lineEditT1User")->setText("");
        QMetaObject::invokeMethod(&w(), "on_pushButtonT1Enter_clicked");
        QCOMPARE(child<QLabel>("labelT1UserRet")->text(), QString("用户名为空"));
        QCOMPARE(m_sink.count(), 0);
    }

    // The prompt on the class tab: 599 shows it, 600 while shown hides it, 0 shows it first and ends the
    // class on the next poll; off the class tab nothing happens.
    void lowTimePrompt()
    {
        LogCatcher log;
        signIn();
        auto poll = [this](int remaining) {
            m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(remaining));
        };
        poll(0); // page tab
        QVERIFY(!A::quotaPrompt(w()) || !A::quotaPrompt(w())->isVisible());
        QVERIFY(!w().classState().bQuotaPromptShown);

        w().tabChange(child<QWidget>("tab3"), true);
        poll(599);
        QVERIFY(A::quotaPrompt(w())->isVisible());
        poll(599);
        QVERIFY(A::quotaPrompt(w())->isVisible());
        poll(600);
        QVERIFY(!A::quotaPrompt(w())->isVisible());
        QCOMPARE(log.matching("Available meeting time restore, remainingTimeInSeconds: 600").size(), 1);
        poll(500); // once per class
        QVERIFY(!A::quotaPrompt(w())->isVisible());

        w().classState().bQuotaPromptShown = false; // a new class
        poll(0);
        QVERIFY(A::quotaPrompt(w())->isVisible());
        QVERIFY(log.matching("classFinishPre because No available meeting time left").isEmpty());
        poll(0);
        QCOMPARE(log.matching("classFinishPre because No available meeting time left, remainingTimeInSeconds: 0")
                     .size(),
                 1);
    }

    // 81000012: only the poll stops, the one-button dialog asks, and its answer closes the window 1000 ms
    // later.
    void expiredLogin()
    {
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        meetingtest::DialogHook hook([](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        signIn();
        m_sink.feedLast(API_UserInfo_GetUserInfo, code(81000012));
        QCOMPARE(hook.seen.size(), 1);
        QCOMPARE(hook.seen.first().className, QString("ConfirmDialog"));
        QCOMPARE(hook.seen.first().visibleButtons, QStringList{"确定"});
        QVERIFY(hook.seen.first().labels.contains("登录超时，请重新登录"));
        QVERIFY(!time().isActive(A::timer10s(w())));
        for (QTimer *t : {A::heartbeatTimer(w()), A::timer5min(w()), A::timer5s(w()), A::timer3s(w())})
            QVERIFY(time().isActive(t));
        // A second expired reply of a poll already on its way asks nothing more.
        m_sink.feedLast(API_UserInfo_GetUserInfo, code(81000012));
        QCOMPARE(hook.seen.size(), 1);

        time().advance(999);
        QVERIFY(w().isVisible());
        time().advance(1);
        QTRY_VERIFY(!w().isVisible());
    }

    // Logging out and in again leaves one connection per timer: every tick sends one request.
    void timersAcrossLogins()
    {
        signIn();
        A::logout(w());
        QVERIFY(!A::userInfo(w()).isLogin);
        for (QTimer *t : {A::heartbeatTimer(w()), A::timer5min(w()), A::timer5s(w()), A::timer10s(w()),
                          A::timer3s(w())})
            QVERIFY(!time().isActive(t));
        QCOMPARE(m_sink.ops().count(API_UserInfo_Logout), 1);
        QCOMPARE(time().waitedMs, 300);
        signIn();
        m_sink.clear();
        time().advance(10000);
        QCOMPARE(countOf(API_Group_TeacherMonitoringHeartbeat), 1);
        QCOMPARE(countOf(API_UserInfo_GetUserInfo), 1);
        time().advance(290000);
        QCOMPARE(countOf(API_Group_TeacherMonitoringHeartbeat), 30);
        QCOMPARE(countOf(API_UserInfo_GetUserInfo), 30);
        QCOMPARE(countOf(API_UserSpeechToken), 1);
    }

    // Replies that arrive after the log-out (appClose's grace period or later) change nothing.
    void repliesAfterLogout()
    {
        meetingtest::DialogHook hook;
        signIn();
        w().tabChange(child<QWidget>("tab3"), true);
        const int userInfoCall = m_sink.lastIndexOf(API_UserInfo_GetUserInfo);
        const int heartbeatCall = m_sink.lastIndexOf(API_Group_TeacherMonitoringHeartbeat);
        const int tokenCall = m_sink.lastIndexOf(API_UserSpeechToken);
        A::logout(w());
        m_sink.feed(userInfoCall, code(81000012));
        m_sink.feed(userInfoCall, userInfo(0));
        QCOMPARE(hook.seen.size(), 0);
        QVERIFY(!A::quotaPrompt(w()) || !A::quotaPrompt(w())->isVisible());
        const int before = m_sink.count();
        m_sink.feed(heartbeatCall, ok());
        m_sink.feed(tokenCall, ok(R"({"token":"stale","region":"r"})"));
        QCOMPARE(m_sink.count(), before);
        QVERIFY(A::userInfo(w()).speechToken.isEmpty());
        // A stale first-recovery reply starts nothing.
        QVERIFY(m_sink.feed(m_sink.lastIndexOf(API_Group_FindActiveGroup), ok()));
        time().advance(0);
        for (QTimer *t : {A::timer5min(w()), A::timer5s(w()), A::timer10s(w()), A::timer3s(w())})
            QVERIFY(!time().isActive(t));
        QCOMPARE(m_sink.count(), before);
    }

    // A second log-in reply (the button pressed twice) does not sign in over the first.
    void secondLoginReplyDropped()
    {
        signIn();
        const int before = m_sink.count();
        QVERIFY(m_sink.feed(0, ok(account())));
        QCOMPARE(m_sink.count(), before);
    }

    // A class-start reload with the same ids in another order does nothing at all.
    void reloadSameIds()
    {
        signIn();
        A::recentlyUsedLangs(w()) = {42};
        const int before = m_sink.count();
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_language_getlist_finish", Q_ARG(QByteArray, langList({9, 7, 5, 3, 2, 1})),
                                          Q_ARG(qint64, 1)));
        QCOMPARE(A::recentlyUsedLangs(w()), QVector<int>{42}); // not even re-read
        QCOMPARE(m_sink.count(), before);
        QCOMPARE(A::langList(w()).first().languageId, 1);
    }

    // A reload without the third column's language and one detect language: both go, the source languages
    // and the audience's languages are sent again.
    void reloadPrunes()
    {
        signIn();
        w().classState().groupID = "g1";
        w().classState().groupMemberId = "m1";
        w().classState().srcLangId = 1;
        w().classState().tarLangId = 2;
        w().classState().secondTarLangId = 7;
        w().classState().currentFromLanguages = {1, 2, 9};
        w().classState().deskshowLangIDs = {1, 2, 7};
        const int before = m_sink.count();
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_language_getlist_finish", Q_ARG(QByteArray, langList({1, 2, 3})),
                                          Q_ARG(qint64, 1)));
        QCOMPARE(w().classState().secondTarLangId, 0);
        QCOMPARE(child<QPushButton>("pushButtonT3Y3")->text(), QString("请选择"));
        QCOMPARE(w().classState().currentFromLanguages, (QVector<int>{1, 2}));
        QCOMPARE(w().classState().deskshowLangIDs, (QVector<int>{1, 2}));
        // The new source languages are reported (status and meeting information), then the audience's.
        QCOMPARE(m_sink.ops().mid(before),
                 (QVector<int>{API_Group_StatusReport, API_Group_UpdateMeetingInfo, API_Group_SetStudentTranLang,
                               API_Group_FindStudentTranLang}));
        QVERIFY(m_sink.paramText(before).contains("detect_lang=1,2&"));
        QVERIFY(m_sink.paramText(before + 1).contains("detect_lang=1,2&"));
        QVERIFY(m_sink.paramText(before + 2).contains("tar_lang=1,2&"));
    }

    // Languages the service no longer offers leave both subtitle windows' settings; the others keep theirs.
    void reloadPrunesSubtitleWindows()
    {
        signIn();
        w().createNonModelDialog();
        auto withLangs = [](DeskShow2SettingInfo s, const QVector<int> &ids) {
            s.langSetting.langs.clear();
            for (int id : ids) {
                OneLangSettingInfo one;
                one.langId = id;
                s.langSetting.langs.append(one);
            }
            return s;
        };
        auto shown = [](const DeskShow2SettingInfo &s) {
            QVector<int> ids;
            for (const OneLangSettingInfo &one : s.langSetting.langs)
                ids.append(one.langId);
            return ids;
        };
        DeskShow2 *compact = A::deskShow2(w());
        DeskShow2Full *full = A::deskShow2Full(w());
        QVERIFY(compact && full);
        compact->setSetting(withLangs(compact->getSetting(), {1, 7, 2}));
        full->setSetting(withLangs(full->getSetting(), {7, 3}));
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_language_getlist_finish", Q_ARG(QByteArray, langList({1, 2, 3})),
                                          Q_ARG(qint64, 1)));
        QCOMPARE(shown(compact->getSetting()), (QVector<int>{1, 2}));
        QCOMPARE(shown(full->getSetting()), (QVector<int>{3}));
    }

    void detectLanguages()
    {
        signIn();
        w().classState().srcLangId = 3;
        w().classState().tarLangId = 5;
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_langch3result", Q_ARG(QString, "7,7,x,9")));
        QCOMPARE(w().classState().currentFromLanguages, (QVector<int>{7, 9, 3, 5}));
    }

    // The third column's choice: stored as recently used, the audience's languages sent; a language already
    // shown is refused with the one-button confirmation.
    void thirdColumnChoice()
    {
        meetingtest::DialogHook hook;
        signIn();
        w().classState().groupID = "g1";
        w().classState().groupMemberId = "m1";
        w().classState().srcLangId = 1;
        w().classState().tarLangId = 2;
        const int before = m_sink.count();
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_langch2result", Q_ARG(int, 7), Q_ARG(QString, "L7")));
        QCOMPARE(w().classState().secondTarLangId, 7);
        QCOMPARE(A::recentlyUsedLangs(w()).first(), 7);
        QCOMPARE(UserSettingsStore::loadRecentlyUsedLangs("ann", nullptr).first(), 7);
        QCOMPARE(m_sink.ops().mid(before), QVector<int>{API_Group_SetStudentTranLang});
        QVERIFY(m_sink.paramText(before).contains("tar_lang=1,2,7&"));

        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_langch2result", Q_ARG(int, 2), Q_ARG(QString, "L2")));
        QCOMPARE(hook.seen.size(), 1);
        QCOMPARE(hook.seen.first().visibleButtons, QStringList{"我知道了"});
        QCOMPARE(w().classState().secondTarLangId, 7);
        QCOMPARE(m_sink.count(), before + 1);
    }

    // The heartbeat's reply asks for the active class, and during a class for the library options too.
    void heartbeatReply()
    {
        signIn();
        int before = m_sink.count();
        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, ok()));
        QCOMPARE(m_sink.ops().mid(before), QVector<int>{API_Group_FindActiveGroup});
        QCOMPARE(m_sink.calls().last().args,
                 (QVariantList{QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(0), QString()}));
        w().classState().groupID = "g1";
        before = m_sink.count();
        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, ok()));
        QCOMPARE(m_sink.ops().mid(before), (QVector<int>{API_Group_FindActiveGroup, API_GroupLibraryOptionsSelect}));
        // A failed heartbeat asks for nothing, so a class never ends on a network failure.
        before = m_sink.count();
        QVERIFY(m_sink.feedLast(API_Group_TeacherMonitoringHeartbeat, QByteArray()));
        QCOMPARE(m_sink.count(), before);
    }

    // The do_ slots draw on the window's state as it is at the call; the log-only replies say result=true.
    void classRequestsCarryTheWindowState()
    {
        LogCatcher log;
        signIn();
        w().classState().groupID = "g1";
        const int before = m_sink.count();
        QVERIFY(QMetaObject::invokeMethod(&w(), "do_groupStatusReport", Q_ARG(int, 1), Q_ARG(int, 0), Q_ARG(int, 1),
                                          Q_ARG(QVector<int>, (QVector<int>{1, 2}))));
        QVERIFY(QMetaObject::invokeMethod(&w(), "do_groupUpdateMeetingInfo", Q_ARG(QString, "1,2"),
                                          Q_ARG(QString, "computer"), Q_ARG(QString, "none")));
        QVERIFY(QMetaObject::invokeMethod(&w(), "do_groupUpdateMeetingSpeakerSwitch", Q_ARG(bool, false)));
        QCOMPARE(m_sink.ops().mid(before), (QVector<int>{API_Group_StatusReport, API_Group_UpdateMeetingInfo,
                                                          API_Group_UpdateMeetingSpeakerSwitch}));
        QVERIFY(m_sink.paramText(before).startsWith(
            "access_token=tok-0123456789abcdef&user_id=u7&group_id=g1&srt_switch=1&meeting_switch=1&optimizer_switch=0&"
            "detect_lang=1,2&"));
        QVERIFY(m_sink.paramText(before + 1).contains("&audio_type=computer&audio_channel=&"));
        QVERIFY(m_sink.paramText(before + 2).contains("&speaker_switch=0&"));
        QVERIFY(m_sink.feed(before, ok()));
        QVERIFY(m_sink.feed(before + 1, code(71000003)));
        QCOMPARE(log.matching("slot_group_statusReport_finish result=true").size(), 1);
        QCOMPARE(log.matching("slot_groupUpdateMeetingInfo_finish result=false, msg=refused").size(), 1);
    }

    // Every 3 s, once the class has begun, the leave button reads "结 束".
    void relabelLeaveButton()
    {
        signIn();
        QPushButton *leave = child<QPushButton>("pushButtonT3B8");
        leave->setText("离 开");
        QMetaObject::invokeMethod(&w(), "slot_1sQuery");
        QCOMPARE(leave->text(), QString("离 开")); // no start time yet
        w().classState().groupID = "g1";
        w().classState().groupStartTime = time().currentSeconds() + 5;
        time().advance(3000);
        QCOMPARE(leave->text(), QString("离 开"));
        time().advance(6000);
        QCOMPARE(leave->text(), QString("结 束"));
    }
};

QTEST_MAIN(TstMainWindowMeeting)
#include "tst_mainwindow_meeting.moc"
