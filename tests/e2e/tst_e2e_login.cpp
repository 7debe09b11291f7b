// Signing in through the real window against the cloud double: keys and clicks on the log-in tab, the
// requests on the wire in their order and signed, the refused and failed log-ins with their texts, the
// expired log-in's dialog and the window's close, and no secret in the log.

#include "apicodes.h"
#include "clouddouble.h"
#include "initresources.h"
#include "meetingapi.h"
#include "meetingtestkit.h"
#include "recordingrequestsink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;

// Each slot gets a new window, environment and recording sink from init, while the cloud double is
// started once in initTestCase and shared by every slot until cleanupTestCase stops it.
class TstE2eLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    // Owned by m_double, so it stays valid only while the double is alive.
    cd::MeetingApi *m_api = nullptr;
    std::unique_ptr<meetingtest::Environment> m_env;
    std::unique_ptr<MainWindow> m_w;
    // Records, in order, the service operations the window issues, with their arguments; the
    // ordering checks in signInDemo and refusedLogin read it.
    std::unique_ptr<RecordingRequestSink> m_sink;

    // Looks a child up by object name, so a renamed widget gives a null pointer rather than a
    // compile error.
    template <typename T>
    T *child(const char *name) { return m_w->findChild<T *>(QString::fromLatin1(name)); }

    // QVERIFY here returns only from this helper, so a failed save marks the test failed while the
    // caller goes on.
    void screenshot(QWidget *widget, const QString &name)
    {
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(VARNOLT_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    void typeAndPress(const QString &user, const QString &password)
    {
        meetingtest::typeAndPressLogin(*m_w, user, password);
    }

    // The log-in is treated as finished once both the active-class query has been recorded and the
    // page tab is current; the slots below check nothing until then.
    void waitForFirstRecovery()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_sink->ops().contains(API_Group_FindActiveGroup), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab2"),
                                  15000);
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_api = m_double->module<cd::MeetingApi>();
        QVERIFY(m_api);
    }
    void cleanupTestCase() { m_double->stop(); }

    void init()
    {
        // Cleared before each case so a reply scripted by an earlier case, such as a refused
        // log-in, does not answer this one.
        m_api->clearScripts();
        m_env = std::make_unique<meetingtest::Environment>(m_double->httpBase());
        m_w = std::make_unique<MainWindow>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        // The recording sink is built around the window's own sink and then installed, so the
        // calls are recorded as they go to the service.
        m_sink = std::make_unique<RecordingRequestSink>(A::serviceSink(*m_w));
        m_w->setRequestSink(m_sink.get());
        // Cleared after the window is shown, so the journal's front() entries in the slots are the
        // requests of this case's log-in.
        m_api->clearJournal();
    }
    void cleanup()
    {
        // The window goes first, so it is gone before the sink it was given and the environment it
        // was built under.
        m_w.reset();
        m_sink.reset();
        m_env.reset();
    }

    void signInDemo()
    {
        typeAndPress("demo", "demo");
        waitForFirstRecovery();
        // The first seven operations must come in exactly this order; any later calls, such as the
        // recovery query, are checked separately.
        const QVector<int> ops = m_sink->ops().mid(0, 7);
        QCOMPARE(ops, (QVector<int>{API_UserInfo_Login, API_UserInfo_GetUserChannelInfo, API_APPVersion,
                                    API_Language_GetLangList, API_UserSpeechToken, API_IMInfo,
                                    API_Group_TeacherMonitoringHeartbeat}));
        // Index 3 is the language-list call; the match needs "&" on both sides, so lang=zh must
        // sit between two other parameters.
        QVERIFY(m_sink->paramText(3).contains("&lang=zh&"));
        // The first recovery's query (true, false); the heartbeat's reply may ask (false, false) before it.
        const QVariantList firstRecovery{QVariant::fromValue<quint64>(1), QVariant::fromValue<quint64>(0), QString()};
        int recoveryCalls = 0;
        for (int i = 7; i < m_sink->count(); ++i) {
            const ServiceCall &c = m_sink->calls().at(i);
            if (c.op == API_Group_FindActiveGroup && c.args == firstRecovery)
                ++recoveryCalls;
        }
        QCOMPARE(recoveryCalls, 1);
        QVERIFY(A::userInfo(*m_w).isLogin);
        QVERIFY(!A::langList(*m_w).isEmpty());

        // On the wire: each once, signed where the service signs, the active class asked after the list
        // had been answered.
        const std::vector<std::pair<QString, bool>> expected{
            {"/v1/user/login", true},           {"/v1/user/channel/info", false}, {"/v1/app/version", true},
            {"/v1/common/getLangList", true},   {"/v1/user/getSpeechToken", true}, {"/v1/im/info", true},
            {"/v1/user/heartbeat", true},       {"/v1/group/getActiveGroup", true}};
        // Waits for a non-zero status because the double journals the request first and fills in
        // the status once it has answered.
        for (const auto &e : expected) {
            // The double journals a request as it arrives and fills in its answer after; the heartbeat, the
            // speech token and the messaging info may still be on their way when the page tab shows.
            QTRY_VERIFY_WITH_TIMEOUT(!m_api->journal(e.first).empty() && m_api->journal(e.first).front().status != 0,
                                     10000);
            const cd::MeetingRequest r = m_api->journal(e.first).front();
            QVERIFY2(r.status == 200, qPrintable(e.first));
            QCOMPARE(r.signatureChecked, e.second);
            if (e.second)
                QVERIFY2(r.signatureOk, qPrintable(e.first));
        }
        const cd::MeetingRequest beat = m_api->journal("/v1/user/heartbeat").front();
        // Before any class the heartbeat still sends group_id, with an empty value.
        QVERIFY(beat.rawQuery.contains("group_id=&"));
        QCOMPARE(beat.param("type"), QString("teacher"));
        QVERIFY(m_api->journal("/v1/group/getActiveGroup").back().seq
                > m_api->journal("/v1/common/getLangList").front().seq);
        // The double receives the password as typed.
        QCOMPARE(m_api->journal("/v1/user/login").front().param("password"), QString("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(!A::userInfo(*m_w).speechToken.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!A::userInfo(*m_w).imAppId.isEmpty(), 10000);
        screenshot(m_w.get(), "login_signed_in_page_tab");
    }

    void refusedLogin_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shot");
        // The code column is ignored on the dropped-connection row, where the reply is dropped
        // instead of answered.
        QTest::newRow("41000002") << 41000002 << false << "账号已在另一台设备登录" << "login_other_device";
        QTest::newRow("81000019") << 81000019 << false << "用户已禁用，请联系管理员." << "login_disabled";
        QTest::newRow("another code") << 81000009 << false << "用户名或密码错误" << "login_wrong_password";
        QTest::newRow("dropped connection") << 0 << true << "网络异常，请稍后再试" << "login_network_error";
    }
    void refusedLogin()
    {
        QFETCH(int, code);
        QFETCH(bool, drop);
        QFETCH(QString, label);
        QFETCH(QString, shot);
        cd::ScriptedReply r;
        if (drop)
            r.drop = true;
        else
            r.code = QJsonValue(code);
        m_api->script("/v1/user/login", r);
        typeAndPress("demo", "demo");
        QLabel *ret = child<QLabel>("labelT1UserRet");
        QTRY_COMPARE_WITH_TIMEOUT(ret->text(), label, 15000);
        QVERIFY(ret->isVisible());
        // After a refusal nothing past the log-in call is issued and the window stays on the
        // log-in tab.
        QCOMPARE(m_sink->ops(), QVector<int>{API_UserInfo_Login});
        QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab1"));
        screenshot(m_w.get(), shot);
    }

    // The poll's 81000012: the poll stops, the one-button dialog, and 1000 ms after its "确定" the window
    // closes.
    void expiredLogin()
    {
        cd::ScriptedReply expired;
        expired.code = QJsonValue(81000012);
        // Every poll of user info is answered with the expired-login code.
        m_api->script("/v1/user/getUserInfo", expired);
        QElapsedTimer sinceClick;
        QStringList buttons;
        QString text;
        meetingtest::DialogHook hook([&](QDialog *d) {
            if (!QTest::qWaitForWindowExposed(d))
                return int(QDialog::Rejected);
            screenshot(d, "login_expired_dialog");
            QPushButton *confirm = d->findChild<QPushButton *>("pushButton1");
            QTest::mouseClick(confirm, Qt::LeftButton);
            sinceClick.start();
            return int(QDialog::Accepted);
        });
        typeAndPress("demo", "demo");
        waitForFirstRecovery();
        QTRY_COMPARE_WITH_TIMEOUT(hook.seen.size(), 1, 15000);
        QCOMPARE(hook.seen.first().visibleButtons, QStringList{"确定"});
        QVERIFY(hook.seen.first().labels.contains("登录超时，请重新登录"));
        // Only the 10 s timer is stopped; the heartbeat and 5 s timers must keep running until the
        // window closes.
        QVERIFY(!A::timer10s(*m_w)->isActive());
        QVERIFY(A::heartbeatTimer(*m_w)->isActive());
        QVERIFY(A::timer5s(*m_w)->isActive());
        QVERIFY(m_w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isVisible(), 10000);
        // 950 rather than 1000 leaves 50 ms of slack for timer scheduling against the one-second
        // close.
        QVERIFY(sinceClick.elapsed() >= 950);
    }

    // Neither the password (as typed or as sent), nor the access token, nor the speech token appears in
    // any message of the run.
    void secretsNotLogged()
    {
        LogCatcher log;
        typeAndPress("plain", "plain pass&=+%");
        waitForFirstRecovery();
        QTRY_VERIFY_WITH_TIMEOUT(!A::userInfo(*m_w).speechToken.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_sink->ops().contains(API_UserInfo_GetUserInfo), 10000);
        // Waiting for the messaging-info line makes the captured log cover the whole sign-in
        // before it is searched.
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching("slot_imInfo_finish, imAppId:").isEmpty(), 10000);
        const QString token = A::userInfo(*m_w).accessToken;
        const QString speech = A::userInfo(*m_w).speechToken;
        QVERIFY(token.size() > 8);
        QVERIFY(speech.size() > 8);
        const QStringList lines = log.lines();
        QVERIFY(lines.size() > 20);
        // The password's key must be logged, which shows the catcher sees that part of the log,
        // while the loop shows its value never is.
        QVERIFY(!log.matching("m_userInfo.password:").isEmpty());
        for (const QString &l : lines) {
            QVERIFY2(!l.contains("plain pass&=+%"), qPrintable(l));
            QVERIFY2(!l.contains("plain%20pass%26%3D%2B%25"), qPrintable(l));
            QVERIFY2(!l.contains(token), qPrintable(l));
            QVERIFY2(!l.contains(speech), qPrintable(l));
        }
    }
};

QTEST_MAIN(TstE2eLogin)
#include "tst_e2e_login.moc"
