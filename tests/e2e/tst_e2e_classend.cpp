// Ending and leaving classes through the real window against the double: signed in through the form, the
// meeting page starts each class; "结 束" and the chooser lead through the end dialogs to the end request
// with the host's choices, which the double keeps; the next class starts from the page; the service's
// "already over", a server error with both answers of its notice, a leave (speech off first, then offline,
// then the page again), polls at zero time, the window's close; and log-outs during a class by end and by
// leave, with a reply 3 s late and with failing replies; and the page's forced reloads at class start and
// at a leave, refused by the service, each with its three retries.

#include "apicodes.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "classwindowfixture.h"
#include "clouddouble.h"
#include "confirmdialog.h"
#include "groupservice.h"
#include "initresources.h"
#include "logoutflag.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"
#include "webloadretry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

class TstE2eClassEnd : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    // How each modal dialog is answered; what each one looked like.
    std::function<int(QDialog *)> m_answer;
    std::unique_ptr<meetingtest::DialogHook> m_hook;

    void signIn()
    {
        typeAndSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(A::userInfo(*m_w).isLogin, 20000);
    }

    void clickEndButton(int index)
    {
        QPushButton *button = child<QPushButton>("pushButtonT3B8");
        QCOMPARE(button->text(), QString("结 束"));
        QTest::mouseClick(button, Qt::LeftButton);
        choose(index);
    }

    // The end dialogs answered as a host who keeps the minutes (one file per language) and the recording.
    static int endDialogs(QDialog *d, const QString &email)
    {
        if (qobject_cast<ClassFinishDialog *>(d)) {
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return QDialog::Accepted;
        }
        if (qobject_cast<ClassFinishSaveDialog *>(d)) {
            d->findChild<QComboBox *>("comboBox")->setCurrentIndex(1);
            QTest::keyClicks(d->findChild<QLineEdit *>("lineEdit"), email);
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    void answerEndDialogs(const QString &email = "host@school.example.cn")
    {
        m_answer = [email](QDialog *d) { return endDialogs(d, email); };
    }

    cd::ScriptedReply serverError()
    {
        cd::ScriptedReply r;
        r.status = 500;
        r.body = QByteArray("<html><body>500 Internal Server Error</body></html>");
        return r;
    }
    cd::ScriptedReply lateReply()
    {
        cd::ScriptedReply r;
        r.delayMs = 3000;
        return r;
    }

    QString sentParam(int op, const QString &key)
    {
        const int i = m_sink.lastIndexOf(op);
        return i < 0 ? QString() : QUrlQuery(m_sink.paramText(i)).queryItemValue(key, QUrl::FullyDecoded);
    }

    // A log-out from the user pop-up during a class, finished by the chooser's item: the reply (whatever it
    // says, however late) signs the user out; the class is gone on this side; no notice.
    void logoutThrough(int index, const QString &groupId)
    {
        const int dialogs = m_hook->seen.size();
        const int logouts = m_sink.ops().count(API_UserInfo_Logout);
        A::logout(*m_w);
        choose(index);
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.ops().count(API_UserInfo_Logout), logouts + 1, 20000);
        QCOMPARE(currentTab(), QString("tab1"));
        QVERIFY(!A::userInfo(*m_w).isLogin);
        QVERIFY(m_w->classState().groupID.isEmpty());
        QVERIFY(!A::imProcessor(*m_w));
        QVERIFY(!LogoutFlag::isSet());
        for (int i = dialogs; i < m_hook->seen.size(); ++i)
            QVERIFY(m_hook->seen.at(i).className != "ConfirmDialog");
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->members(groupId).contains("u1001"), 20000);
    }

    // The personalised page's loads that the double refused so far.
    int refusedPageLoads() const
    {
        int refused = 0;
        for (const cd::PageLoad &l : m_page->loads())
            refused += l.rawQuery.startsWith("userId=") && l.refused ? 1 : 0;
        return refused;
    }
    // How often a log line holding needle was written at or after from.
    int logCount(const QString &needle, int from) const
    {
        int n = 0;
        for (int i = m_log->indexOf(needle, from); i >= 0; i = m_log->indexOf(needle, i + 1))
            ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        initCapture();
    }
    void cleanupTestCase() { endCapture(); }

    void init()
    {
        setUpCase();
        m_answer = nullptr;
        m_hook = std::make_unique<meetingtest::DialogHook>([this](QDialog *d) {
            if (!QTest::qWaitForWindowExposed(d))
                qWarning() << "dialog not exposed:" << d->metaObject()->className();
            return m_answer ? m_answer(d) : int(QDialog::Rejected);
        });
        LogoutFlag::set(false);
    }
    void cleanup()
    {
        m_hook.reset();
        tearDownCase();
        LogoutFlag::set(false);
    }

    // The wave's road and the ends and leaves that follow it, class after class from the page.
    void endAndLeave()
    {
        signIn();

        // 1. The end through both dialogs: the double has the class over with the choices, the group quit;
        //    the page is back and starts the next class.
        QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        QCOMPARE(m_w->classState().bClassStarted, true);
        m_answer = [this](QDialog *d) {
            if (qobject_cast<ClassFinishDialog *>(d))
                screenshot(d, "classend_finish_dialog_zh");
            if (qobject_cast<ClassFinishSaveDialog *>(d))
                screenshot(d, "classend_save_dialog_zh");
            return endDialogs(d, "host@school.example.cn");
        };
        clickEndButton(0);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QCOMPARE(m_hook->seen.size(), 2);
        QCOMPARE(m_hook->seen.at(0).className, QString("ClassFinishDialog"));
        QCOMPARE(m_hook->seen.at(1).className, QString("ClassFinishSaveDialog"));
        QVERIFY(m_w->classState().groupID.isEmpty());
        const std::optional<cd::ClassState> ended = m_api->classState(groupId);
        QVERIFY(ended && ended->ended);
        QCOMPARE(ended->status, QString("2"));
        QCOMPARE(ended->ended->userId, QString("u1001"));
        QCOMPARE(ended->ended->email, QString("host@school.example.cn"));
        QCOMPARE(ended->ended->confirmWord, QString("1"));
        QCOMPARE(ended->ended->fileType, QString("2"));
        QCOMPARE(ended->ended->confirmAudio, QString("1"));
        QCOMPARE(ended->ended->exportSpeaker, QString("0"));
        // The class's languages in use: the source and the target.
        QVERIFY(ended->ended->tarLang.split(',').contains("1"));
        QVERIFY(ended->ended->tarLang.split(',').contains("2"));
        QCOMPARE(ended->ended->tarLang, sentParam(API_Group_EndGroup, "tar_lang"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->members(groupId).contains("u1001"), 20000);
        QVERIFY(!A::imProcessor(*m_w));
        waitForPage();
        screenshot(m_w.get(), "classend_page_again_zh");

        // 2. The second class; the service says it is over already (71000003): torn down as by success. The
        //    page stays (same languages, not a reservation page).
        groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        size_t loads = m_page->loads().size();
        cd::ScriptedReply over;
        over.code = QJsonValue(71000003);
        over.body = QByteArray(R"({"code":71000003,"msg":"The meeting is over","data":{}})");
        m_api->script("/v1/group/endGroup", over);
        answerEndDialogs();
        const int dialogs = m_hook->seen.size();
        clickEndButton(0);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QVERIFY(m_w->classState().groupID.isEmpty());
        QCOMPARE(m_hook->seen.size(), dialogs + 2); // no failure notice
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->members(groupId).contains("u1001"), 20000);
        QCOMPARE(m_page->loads().size(), loads);

        // 3. A leave: speech off reported, then offline; the class stays open for its audience with the
        //    host away, and the page is loaded again.
        groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        loads = m_page->loads().size();
        clickEndButton(1);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_api->journal("/v1/group/offline").empty(), 20000);
        const auto reports = m_api->journal("/v1/group/statusReport");
        const auto offline = m_api->journal("/v1/group/offline");
        QCOMPARE(int(offline.size()), 1);
        // The report just before the offline is the leave's: speech and the subtitles off.
        const cd::MeetingRequest *beforeOffline = nullptr;
        for (const cd::MeetingRequest &r : reports)
            if (r.seq < offline.front().seq)
                beforeOffline = &r;
        QVERIFY(beforeOffline);
        QCOMPARE(beforeOffline->param("group_id"), groupId);
        QCOMPARE(beforeOffline->param("meeting_switch"), QString("0"));
        QCOMPARE(beforeOffline->param("srt_switch"), QString("0"));
        QCOMPARE(m_api->classState(groupId)->status, QString("1"));
        QCOMPARE(m_api->classState(groupId)->hostOnline(), false);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->loads().size() > loads, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->members(groupId).contains("u1001"), 20000);

        // 4. A server error: the notice; "我知道了" keeps the class; "强制退出" tears it down.
        groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        m_api->script("/v1/group/endGroup", serverError(), 2);
        bool forced = false;
        m_answer = [&forced, this](QDialog *d) {
            if (auto *notice = qobject_cast<ConfirmDialog *>(d)) {
                screenshot(notice, forced ? "classend_failure_notice_again_zh" : "classend_failure_notice_zh");
                QTest::mouseClick(notice->findChild<QPushButton *>(forced ? "pushButton2" : "pushButton1"),
                                  Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            return endDialogs(d, "host@school.example.cn");
        };
        int seen = m_hook->seen.size();
        clickEndButton(0);
        QTRY_COMPARE_WITH_TIMEOUT(m_hook->seen.size(), seen + 3, 20000);
        QCOMPARE(m_hook->seen.last().className, QString("ConfirmDialog"));
        QVERIFY(m_hook->seen.last().labels.contains("网络异常，请稍后再试"));
        QCOMPARE(m_hook->seen.last().visibleButtons, (QStringList{"强制退出", "我知道了"}));
        QCOMPARE(currentTab(), QString("tab3"));
        QCOMPARE(m_w->classState().groupID, groupId);
        QVERIFY(A::imProcessor(*m_w));
        QCOMPARE(m_api->classState(groupId)->status, QString("1"));
        QVERIFY(m_group->members(groupId).contains("u1001"));
        forced = true;
        seen = m_hook->seen.size();
        clickEndButton(0);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QCOMPARE(m_hook->seen.size(), seen + 3);
        QVERIFY(m_w->classState().groupID.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_group->members(groupId).contains("u1001"), 20000);

        // 5. Closing the window during a class: the chooser, and the window stays.
        groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        QCloseEvent close;
        QApplication::sendEvent(m_w.get(), &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(m_w->isVisible());
        QTRY_VERIFY(A::quitGroupChoise(*m_w)->isVisible());
        // The chooser is a window of its own, over the main window's close button: the screen shows both.
        QTest::qWait(150); // past the chooser's 100 ms placement
        QVERIFY(m_w->screen()->grabWindow(0, m_w->x(), m_w->y(), m_w->width() + 160, m_w->height())
                    .save(QString(VARNOLT_SCREENSHOT_DIR) + "/classend_close_chooser_zh.png"));
        choose(2);
        QCOMPARE(m_w->classState().groupID, groupId);
        QCOMPARE(currentTab(), QString("tab3"));

        // 6. No time left (the same class): the polls that follow while the end is on its way (its reply 3 s
        //    late) end the class once; its low-time prompt goes with it.
        QVERIFY(m_api->setAccountFields("demo", QJsonObject{{"remainingDuration", 0}}));
        m_api->script("/v1/group/endGroup", lateReply());
        const int endsBefore = int(m_api->journal("/v1/group/endGroup").size());
        // The polls are fired by hand; the running timer would add one of its own whenever its 10 s come
        // round during the loop, so it rests until the count is read.
        QTimer *poll = A::timer10s(*m_w);
        const bool polling = poll->isActive();
        poll->stop();
        auto resumePoll = qScopeGuard([poll, polling] {
            if (polling)
                poll->start();
        });
        const int pollsBefore = m_sink.ops().count(API_UserInfo_GetUserInfo);
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(QMetaObject::invokeMethod(A::timer10s(*m_w), "timeout"));
            QTRY_COMPARE_WITH_TIMEOUT(m_log->matching("processUserInfo, remainingTimeInSeconds:0").size(), i, 20000);
        }
        QCOMPARE(m_sink.ops().count(API_UserInfo_GetUserInfo), pollsBefore + 5);
        resumePoll.dismiss();
        if (polling)
            poll->start();
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QCOMPARE(int(m_api->journal("/v1/group/endGroup").size()), endsBefore + 1);
        QCOMPARE(m_api->classState(groupId)->ended->fileType, QString("1"));
        QVERIFY(m_api->classState(groupId)->ended->email.isEmpty());
        QVERIFY(!A::quotaPrompt(*m_w)->isVisible());
        QVERIFY(m_api->setAccountFields("demo", QJsonObject{{"remainingDuration", 36000}}));
    }

    // A log-out from the user pop-up during a class completes after the reply: by end and by leave, with
    // replies 3 s late (past the chooser's 2 s), and with replies that fail. A failed end leaves the class
    // open on the service: the next sign-in resumes it.
    void logoutDuringClass()
    {
        signIn();
        QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());

        // By end, the reply 3 s late.
        m_api->script("/v1/group/endGroup", lateReply());
        answerEndDialogs();
        logoutThrough(0, groupId);
        QCOMPARE(m_api->classState(groupId)->status, QString("2"));

        // By leave, the reply 3 s late.
        signIn();
        groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        m_api->script("/v1/group/offline", lateReply());
        logoutThrough(1, groupId);
        QCOMPARE(m_api->classState(groupId)->status, QString("1"));
        QCOMPARE(m_api->classState(groupId)->hostOnline(), false);

        // By end, failing: torn down here all the same; the class stays open on the service.
        signIn();
        // The class left above is still open: the sign-in resumes it.
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, groupId, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->members(groupId).contains("u1001"), 20000);
        m_api->script("/v1/group/endGroup", serverError());
        logoutThrough(0, groupId);
        QCOMPARE(m_api->classState(groupId)->status, QString("1"));

        // By leave, failing: the resumed class again, left on this side.
        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, groupId, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->members(groupId).contains("u1001"), 20000);
        m_api->script("/v1/group/offline", serverError());
        logoutThrough(1, groupId);
        QCOMPARE(currentTab(), QString("tab1"));
    }

    // The sign-in loads the page with force; the double refuses it twice and the third load comes through,
    // so two of the page's retries are used, and the page starts a class. The leave loads the page afresh,
    // with force; refused four times, it still gets all three retries a second apart, then the window gives
    // up.
    void forcedLoadsRetryAgain()
    {
        cd::ScriptedReply drop;
        drop.drop = true;
        // The preload of the plain address is over before the service starts refusing.
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("do_loadWeb but user not login") >= 0, 30000);
        m_api->script("/web/index.html", drop, 2);
        int from = m_log->lines().size();
        int refused = refusedPageLoads();
        signIn();
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("Page loaded successfully, retryCount: 2", from) >= 0, 20000);
        QCOMPARE(refusedPageLoads(), refused + 2);
        QCOMPARE(logCount("Page loaded failed, retrying ( 1 /3)", from), 1);
        QCOMPARE(logCount("Page loaded failed, retrying ( 2 /3)", from), 1);
        QVERIFY(logIndex("Page loaded failed after 3 retries", from) < 0);
        const QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());

        // The host leaves through "结 束" and the chooser: the page is loaded afresh, with force.
        m_api->script("/web/index.html", drop, 4);
        from = m_log->lines().size();
        refused = refusedPageLoads();
        clickEndButton(1);
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("Page loaded failed after 3 retries", from) >= 0, 30000);
        QVERIFY(logIndex("login url, force: true", from) >= 0);
        int previous = from - 1;
        for (int i = 1; i <= 3; ++i) {
            const QString retry = QString("Page loaded failed, retrying ( %1 /3)").arg(i);
            QCOMPARE(logCount(retry, from), 1);
            QVERIFY2(logIndex(retry, from) > previous, qPrintable(retry));
            previous = logIndex(retry, from);
        }
        const int gaveUp = logIndex("Page loaded failed after 3 retries", from);
        QVERIFY(gaveUp > previous);
        QCOMPARE(refusedPageLoads(), refused + 4);
        // Longer than a retry's delay: nothing more fails, and the page the service serves again shows.
        QTest::qWait(WebLoadRetry::kRetryDelayMs + 500);
        QCOMPARE(logIndex("Page loaded failed", gaveUp + 1), -1);
        QCOMPARE(refusedPageLoads(), refused + 4);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
    }
};

QTEST_MAIN(TstE2eClassEnd)
#include "tst_e2e_classend.moc"
