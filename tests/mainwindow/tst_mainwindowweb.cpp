// The main window's page loads against the double's page: when do_loadWeb refuses and what a load sets up,
// a forced load's fresh retries, the upgrade prompt considered when the page first shows, and progress from
// something that is not a page.
#include "clouddouble.h"
#include "initresources.h"
#include "loading.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "pagetestkit.h"
#include "webbrowser.h"
#include "webloadretry.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using A = MainWindowTestAccess;

// Each test gets a fresh window and environment, made in init and dropped in cleanup. The double
// and its two modules are made once in initTestCase and shared by all tests, and init clears their
// scripts and recorded loads.
class TstMainWindowWeb : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    // Taken from m_double in initTestCase and not deleted here.
    cd::MeetingApi *m_api = nullptr;
    cd::MeetingPage *m_page = nullptr;
    std::unique_ptr<LogCatcher> m_log;
    std::unique_ptr<meetingtest::Environment> m_env;
    std::unique_ptr<MainWindow> m_w;

    // Counts the page loads that carry the signed-in user's query, which starts with "userId=".
    // With refusedOnly it counts only those the double's page refused, which is how the retry test
    // counts failed attempts.
    int personalisedLoads(bool refusedOnly = false) const
    {
        int n = 0;
        for (const auto &l : m_page->loads())
            if (l.rawQuery.startsWith("userId=") && (!refusedOnly || l.refused))
                ++n;
        return n;
    }

    // Fills the window's own UserInfo so that do_loadWeb's sign-in check passes. The access token
    // comes from the double's sign-in for "demo", so the page loads it issues are accepted.
    void signedIn()
    {
        UserInfo &user = A::userInfo(*m_w);
        user.isLogin = true;
        user.id = "u1001";
        user.accessToken = m_api->signIn("demo");
        user.backendUrl = "http://console.example/x";
    }

private slots:
    // The double is started once for the whole case; if start() fails, QVERIFY ends initTestCase
    // and no test runs.
    void initTestCase()
    {
        varnoltInitResources();
        m_log = std::make_unique<LogCatcher>();
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_api = m_double->module<cd::MeetingApi>();
        m_page = m_double->module<cd::MeetingPage>();
    }
    void cleanupTestCase()
    {
        m_double->stop();
        m_log.reset();
    }
    void init()
    {
        // Clearing scripts and recorded loads first keeps personalisedLoads and the log counts at
        // zero at the start of every test.
        m_api->clearScripts();
        m_page->reset();
        m_log->clear();
        m_env = std::make_unique<meetingtest::Environment>(m_double->httpBase());
        // The config points at the double's HTTP base and is written before the MainWindow is
        // constructed on the next line.
        QVERIFY(pagetest::writeConfig(m_env->path("config.ini"), m_double->httpBase(), false));
        m_w = std::make_unique<MainWindow>();
        // Loads are counted here: the view does not reload a changed address on its own.
        A::webBrowser(*m_w)->setReloadCount(WebBrowser::kMaxReloads);
    }
    void cleanup()
    {
        // The window goes before the environment it was created in.
        m_w.reset();
        m_env.reset();
    }

    void doLoadWebRefusesOrLoads_data()
    {
        QTest::addColumn<bool>("preloaded");
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("refusal");
        // Preload and sign-in refusals hold even with force set. Only the "already loaded" refusal
        // gives way to force, as the next two rows show. An empty refusal means the load goes
        // ahead.
        QTest::newRow("preload not finished") << false << true << false << true << "do_loadWeb but preLoaded not finish";
        QTest::newRow("nobody signed in") << true << false << false << true << "do_loadWeb but user not login";
        QTest::newRow("already loaded") << true << true << true << false << "do_loadWeb but already loaded";
        QTest::newRow("already loaded, forced") << true << true << true << true << "";
        QTest::newRow("first load") << true << true << false << false << "";
        QTest::newRow("first load, forced") << true << true << false << true << "";
    }
    void doLoadWebRefusesOrLoads()
    {
        QFETCH(bool, preloaded);
        QFETCH(bool, login);
        QFETCH(bool, loaded);
        QFETCH(bool, force);
        QFETCH(QString, refusal);
        A::webPreLoaded(*m_w) = preloaded;
        if (login)
            signedIn();
        A::webLoaded(*m_w) = loaded;
        // 6,2 and the retry count of 2 are markers: a refused call must leave them as they were,
        // and a load must copy the languages and reset the count only when forced.
        A::recentlyUsedLangs(*m_w) = {6, 2};
        g_webLoadRetryCount = 2;
        m_w->do_loadWeb(force, false);
        auto *indicator = m_w->findChild<Loading *>("widgetT2Loadding");
        if (!refusal.isEmpty()) {
            QCOMPARE(m_log->matching(refusal).size(), 1);
            QVERIFY(!indicator->isRunning());
            QVERIFY(A::webRecentlyUsedLangs(*m_w).isEmpty());
            QCOMPARE(g_webLoadRetryCount, 2);
            return;
        }
        QVERIFY(indicator->isRunning());
        QCOMPARE(m_w->findChild<QLabel *>("labelT2Load")->text(), QString("   加载中..."));
        QCOMPARE(A::webRecentlyUsedLangs(*m_w), (QVector<int>{6, 2}));
        QCOMPARE(g_webLoadRetryCount, force ? 0 : 2);
        // The page request is asynchronous, so the test polls for up to 20 s until exactly one
        // personalised load has reached the double.
        QTRY_COMPARE_WITH_TIMEOUT(personalisedLoads(), 1, 20000);
        // The language list reaches the query joined by commas and set between other parameters,
        // hence the '&' on both sides.
        QVERIFY(m_page->loads().back().rawQuery.contains("&recentlyUsedLangs=6,2&"));
    }

    // A page that keeps failing: three retries, then none; a forced load starts three more.
    void forcedLoadRetriesAgain()
    {
        signedIn();
        // The index page is scripted to be dropped, so each attempt in this test fails.
        m_api->script("/web/index.html", cd::ScriptedReply::fromJson(QJsonObject{{"drop", true}}), 100);
        for (int round = 1; round <= 2; ++round) {
            m_w->do_loadWeb(true, false);
            QTRY_COMPARE_WITH_TIMEOUT(m_log->matching("Page loaded failed after 3 retries").size(), round, 30000);
            // Each round makes four refused loads: the first attempt and three retries. After two
            // rounds that is 8.
            QCOMPARE(personalisedLoads(true), 4 * round);
            QCOMPARE(m_log->matching("Page loaded failed, retrying ( 3 /3)").size(), round);
        }
        // Waiting past one retry delay shows that no fifth attempt follows once the window has
        // given up.
        QTest::qWait(WebLoadRetry::kRetryDelayMs + 500);
        QCOMPARE(personalisedLoads(true), 8);
    }

    // Considered once per sign-in, when the page first shows: a forced or newer version the user did not
    // silence prompts an upgrade, otherwise a notice when there is one.
    void upgradePrompt_data()
    {
        QTest::addColumn<bool>("isForce");
        QTest::addColumn<bool>("isLatest");
        QTest::addColumn<bool>("silenced");
        QTest::addColumn<bool>("isNotice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("onLoginPage");
        QTest::newRow("latest, no notice") << false << true << false << false << "" << false;
        QTest::newRow("latest with a notice") << false << true << false << true << "false" << false;
        QTest::newRow("newer version") << false << false << false << true << "true" << false;
        QTest::newRow("newer version silenced") << false << false << true << false << "" << false;
        QTest::newRow("newer version silenced, notice") << false << false << true << true << "false" << false;
        QTest::newRow("forced even when silenced") << true << false << true << false << "true" << false;
        QTest::newRow("on the log-in page") << true << false << false << false << "" << true;
    }
    void upgradePrompt()
    {
        QFETCH(bool, isForce);
        QFETCH(bool, isLatest);
        QFETCH(bool, silenced);
        QFETCH(bool, isNotice);
        QFETCH(QString, shown);
        QFETCH(bool, onLoginPage);
        // The page shows on its own tab; on the log-in page nothing is shown, and the prompt is spent.
        if (!onLoginPage)
            m_w->tabChange(m_w->findChild<QWidget *>("tab2"), false);
        UserInfo &user = A::userInfo(*m_w);
        user.isForce = isForce;
        user.isLatest = isLatest;
        user.isNotice = isNotice;
        user.version = "2.0.0";
        // The unsilenced case lists "2.0", a prefix of the version, and that does not count as
        // silencing "2.0.0".
        A::notRemindAgainFlags(*m_w) = silenced ? QVector<QString>{"1.5.0", "2.0.0"} : QVector<QString>{"2.0"};
        // The second slot_webrun must log "already loaded" and must not prompt again, so at most
        // one prompt is expected.
        m_w->slot_webrun();
        m_w->slot_webrun();
        const QStringList prompts = m_log->matching("showAppUpgradeDialog, isUpgradeMode:");
        if (shown.isEmpty()) {
            QVERIFY2(prompts.isEmpty(), qPrintable(prompts.join("\n")));
            QVERIFY(!A::appUpgradeDialog(*m_w) && !A::appNoticeDialog(*m_w));
        } else {
            QCOMPARE(prompts.size(), 1);
            // "true" is the upgrade mode and "false" the notice, matching the dialog checked just
            // below.
            QVERIFY(prompts.first().contains("isUpgradeMode: " + shown));
            // The dialog of that mode is up over the dimming layer; the other was never made.
            QWidget *up = shown == "true" ? A::appUpgradeDialog(*m_w) : A::appNoticeDialog(*m_w);
            QWidget *other = shown == "true" ? A::appNoticeDialog(*m_w) : A::appUpgradeDialog(*m_w);
            QVERIFY(up && up->isVisible());
            QVERIFY(!other);
            QVERIFY(!A::transparentOverlay(*m_w)->isHidden());
        }
        if (onLoginPage)
            QCOMPARE(m_log->matching("showAppUpgradeDialog, current tab is tab1, do not show dialog").size(), 1);
        // In every row, prompt or not, the check is marked done and the page counts as loaded.
        QVERIFY(A::upgradeChecked(*m_w));
        QVERIFY(A::webLoaded(*m_w));
        QCOMPARE(m_log->matching("slot_webrun already loaded").size(), 1);
        // The view took the loading panel's place.
        QVERIFY(m_w->findChild<QWidget *>("widgetT2LoadMain")->isHidden());
        QVERIFY(!A::webBrowser(*m_w)->isHidden());
        QVERIFY(m_w->findChild<QVBoxLayout *>("verticalLayoutT2")->indexOf(A::webBrowser(*m_w)) >= 0);
    }

    void progressFromSomethingElseIsIgnored()
    {
        A::webPreLoaded(*m_w) = false;
        // Called through the meta-object, so there is no sender page. Even at 100 % progress the
        // slot only logs and leaves the preload flag unset.
        QVERIFY(QMetaObject::invokeMethod(m_w.get(), "slot_web_class_waitLoad", Q_ARG(int, 100)));
        QCOMPARE(m_log->matching("slot_web_class_waitLoad: sender is not QWebEnginePage").size(), 1);
        QVERIFY(!A::webPreLoaded(*m_w));
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts set before the QApplication exists, so this test
    // has its own main instead of QTEST_MAIN.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstMainWindowWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowweb.moc"
