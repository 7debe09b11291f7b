// The meeting page through the real window against the double: the preload, signing in through the form,
// the personalised address, the page in place of the loading panel, and what a person does in the page
// (start a class, open a link, choose a file, use the microphone), plus a page whose loads keep failing and
// a page of another origin that the bridge does not answer.

#include "classwindowfixture.h"
#include "clouddouble.h"
#include "groupservice.h"
#include "initresources.h"
#include "jsfunc.h"
#include "loading.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"
#include "webbrowser.h"
#include "webloadretry.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;

namespace {

// What QDesktopServices would have handed to the system browser.
class SystemBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TstE2eWebPage : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    QString pageBase(const QString &host = "127.0.0.1") const
    {
        return QString("http://%1:%2").arg(host).arg(m_double->httpPort());
    }

    void signIn()
    {
        meetingtest::typeAndPressLogin(*m_w, "demo", "demo");
        QTRY_COMPARE_WITH_TIMEOUT(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab2"),
                                  20000);
    }

    std::vector<cd::PageLoad> personalisedLoads() const
    {
        std::vector<cd::PageLoad> out;
        for (const auto &l : m_page->loads())
            if (l.rawQuery.startsWith("userId="))
                out.push_back(l);
        return out;
    }

    // The page is on screen and no reload of its address is pending: the view reloads a personalised address
    // once, 200 ms after it was shown, and actions must reach the document that stays.
    void waitForSettledPage()
    {
        QTRY_VERIFY_WITH_TIMEOUT(A::webLoaded(*m_w), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("reload, m_reloadCount=") >= 0, 20000);
        const int reload = logIndex("reload, m_reloadCount=");
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("Page loaded successfully, url:", reload) >= 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!waitForEvent("bridge", 0, 100).isEmpty(), 20000);
    }

    QJsonObject waitForEvent(const QString &type, size_t after = 0, int timeoutMs = 20000)
    {
        return pagetest::waitForEvent(m_page, type, after, timeoutMs);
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
        // The meeting pages are the double's; the page is preloaded as in a real installation.
        setUpCase();
        if (QTest::currentTestFailed())
            return;
        // The preload: the plain address, before anybody signs in.
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("do_loadWeb but user not login") >= 0, 30000);
    }
    void cleanup() { tearDownCase(); }

    void preloadThenPersonalisedPage()
    {
        const auto first = m_page->loads().front();
        QCOMPARE(first.path, QString("/web/index.html"));
        QVERIFY(first.rawQuery.isEmpty());
        QVERIFY(!A::deskShow2(*m_w));

        signIn();
        // The first active-class reply finds no class: the owned windows, then the personalised page.
        QTRY_VERIFY_WITH_TIMEOUT(!personalisedLoads().empty(), 30000);
        QVERIFY(A::deskShow2(*m_w) && A::deskShow2Full(*m_w));
        const cd::PageLoad load = personalisedLoads().front();
        QCOMPARE(load.path, QString("/web/index.html"));
        QStringList keys;
        for (const auto &p : load.query)
            keys << p.first;
        QCOMPARE(keys, (QStringList{"userId", "access_token", "backendUrl", "srcLang", "srcLangText",
                                    "recentlyUsedLangs", "microphoneGranted", "timeStamp"}));
        const UserInfo user = A::userInfo(*m_w);
        QCOMPARE(load.query.at(0).second, QString("u1001"));
        QCOMPARE(load.query.at(1).second, user.accessToken);
        // The account's console address, its own query included, arrives whole.
        QCOMPARE(load.query.at(2).second, m_double->httpBase() + "/console/index.html?client=varnolt");
        QCOMPARE(load.query.at(3).second, QString("1"));
        QCOMPARE(load.query.at(4).second, QString("中文"));
        QCOMPARE(load.query.at(5).second, QString(""));
        QVERIFY(load.query.at(6).second == "0" || load.query.at(6).second == "1");
        QVERIFY(qAbs(load.query.at(7).second.toLongLong() - QDateTime::currentSecsSinceEpoch()) < 120);
        // The address is built with lower-case escapes (the page loads it through QUrl, which writes them in
        // capitals on the wire: the same octets).
        QVERIFY2(logIndex("backendUrl=http%3a%2f%2f127.0.0.1%3a" + QString::number(m_double->httpPort())
                          + "%2fconsole%2findex.html%3fclient%3dvarnolt&srcLang=1")
                     >= 0,
                 qPrintable(m_log->matching("Loading URL").join("\n")));

        // The page takes the loading panel's place.
        waitForSettledPage();
        QVERIFY(A::webBrowser(*m_w)->isVisible());
        QVERIFY(!child<QWidget>("widgetT2LoadMain")->isVisible());
        QVERIFY(m_w->findChild<QVBoxLayout *>("verticalLayoutT2")->indexOf(A::webBrowser(*m_w)) >= 0);
        QVERIFY(!child<Loading>("widgetT2Loadding")->isRunning());
        const size_t seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "probe"}});
        const QJsonObject probe = waitForEvent("probe", seen);
        QCOMPARE(probe.value("userShown").toString(), QString("u1001"));
        QVERIFY(probe.value("bridge").toBool());
        QVERIFY2(probe.value("fontFamily").toString().contains("Microsoft YaHei"),
                 qPrintable(probe.value("fontFamily").toString()));
        // The engine composites the page on its own schedule: the view can be in place a frame before the
        // page's pixels are. The page's tinted background shows once it is painted.
        auto pagePainted = [this] {
            const QImage shot = m_w->grab().toImage();
            return shot.pixelColor(shot.width() / 2, shot.height() - 20) != QColor(Qt::white);
        };
        QTRY_VERIFY_WITH_TIMEOUT(pagePainted(), 20000);
        screenshot(m_w.get(), "webpage_tab2_page");

        // The access token never reaches the log in clear.
        for (const QString &line : m_log->lines())
            QVERIFY2(!line.contains(user.accessToken), qPrintable(line));
    }

    void pageStartsTheClass()
    {
        signIn();
        waitForSettledPage();
        QSignalSpy msg(A::jsFunc(*m_w), &JsFunc::s_msg);
        QSignalSpy start(A::jsFunc(*m_w), &JsFunc::s_start);
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "1"}, {"tarLang", "2"},
                                       {"detectLangs", "3"}, {"audioType", "mixed"}, {"micName", "VirtualMic"},
                                       {"title", "Physics"}});
        QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 20000);
        QCOMPARE(msg.count(), 1);
        const ClassStartRecord r = msg.first().first().value<ClassStartRecord>();
        const QStringList args{r.groupId,     r.srcLang,         r.tarLang,
                               r.industryId,  r.detectLangs,     r.audioSourceType,
                               r.audioSourceMicName, r.optimizerSwitch, r.meetingSwitch};
        const QString groupId = args.value(0);
        QCOMPARE(args, (QStringList{groupId, "1", "2", "18", "3", "mixed", "VirtualMic", "-1", "0"}));
        QVERIFY(m_api->classState(groupId));
        // The window takes both, in order, from its event loop.
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("slot_webClassStartContinue") >= 0, 10000);
        const int started = logIndex("webClassStart new class, groupId:");
        QVERIFY(started >= 0 && started < logIndex("slot_webClassStartContinue"));
        QVERIFY(!m_log->lines().at(started).contains("Physics"));
    }

    // The view can come to show another origin's document (here the same page under another host name,
    // given the account's token): its bridge calls are refused with a warning naming that origin, and
    // nothing else happens; the meeting page shown again starts its class as before.
    void foreignOriginCannotStartAClass()
    {
        signIn();
        waitForSettledPage();
        QSignalSpy msg(A::jsFunc(*m_w), &JsFunc::s_msg);
        QSignalSpy start(A::jsFunc(*m_w), &JsFunc::s_start);
        const QString token = A::userInfo(*m_w).accessToken;
        const QString foreign = pageBase("localhost");
        const QString refusal = "refused, the page's origin is not a meeting page's: " + foreign;

        size_t seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "navigate"},
                                       {"url", foreign + "/web/index.html?access_token=" + token + "&doc=foreign"}});
        QTRY_VERIFY_WITH_TIMEOUT(waitForEvent("bridge", seen, 100).value("pageUrl").toString().contains("doc=foreign"),
                                 20000);
        const size_t reportsBefore = m_api->journal("/v1/group/statusReport").size();
        const size_t journalBefore = m_api->journal().size();
        seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"page", "doc=foreign"}, {"srcLang", "1"},
                                       {"tarLang", "2"}, {"audioType", "mic"}, {"micName", "VirtualMic"}});
        // Each of the two calls is either answered or refused.
        QTRY_COMPARE_WITH_TIMEOUT(m_log->matching(refusal).size() + msg.count() + start.count(), 2, 20000);
        QCOMPARE(msg.count(), 0);
        QCOMPARE(start.count(), 0);
        QCOMPARE(m_log->matching("JsFunc::CreateClass " + refusal).size(), 1);
        QCOMPARE(m_log->matching("JsFunc::StartClass " + refusal).size(), 1);
        // The page did call, with the bridge in hand, and made its class in the service with the token.
        const auto calls = m_page->calls();
        QVERIFY(calls.size() >= 2);
        QCOMPARE(calls.at(calls.size() - 2).name, QString("CreateClass"));
        QCOMPARE(calls.back().name, QString("StartClass"));
        QVERIFY(calls.back().bridge && calls.back().pageUrl.contains("doc=foreign"));
        const QString forged = waitForEvent("classCreated", seen).value("groupId").toString();
        QVERIFY(!forged.isEmpty());
        // Nothing else (a refused call emits nothing, so nothing is queued to the window either): the window
        // holds no class, asked the service nothing of it, joined no group.
        QCOMPARE(logIndex("webClassStart"), -1);
        QCOMPARE(logIndex("slot_webClassStartContinue"), -1);
        QVERIFY(m_w->classState().groupID.isEmpty());
        QCOMPARE(currentTab(), QString("tab2"));
        QCOMPARE(m_api->journal("/v1/group/statusReport").size(), reportsBefore);
        const auto journal = m_api->journal();
        for (size_t i = journalBefore; i < journal.size(); ++i) {
            const cd::MeetingRequest &r = journal[i];
            QVERIFY2(!r.body.contains(forged.toUtf8()) && !r.rawQuery.contains(forged.toUtf8()), qPrintable(r.path));
        }
        QVERIFY(!m_group->members(forged).contains("u1001"));
        screenshot(m_w.get(), "webpage_foreign_origin_refused");

        // The meeting page again, at its own origin.
        seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "navigate"}, {"page", "doc=foreign"},
                                       {"url", pageBase() + "/web/index.html?access_token=" + token + "&doc=meeting"}});
        QTRY_VERIFY_WITH_TIMEOUT(waitForEvent("bridge", seen, 100).value("pageUrl").toString().contains("doc=meeting"),
                                 20000);
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"page", "doc=meeting"}, {"srcLang", "1"},
                                       {"tarLang", "2"}, {"audioType", "mic"}, {"micName", "VirtualMic"}});
        QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 20000);
        QCOMPARE(msg.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        const QString groupId = m_w->classState().groupID;
        QVERIFY(!groupId.isEmpty() && groupId != forged);
        QCOMPARE(m_log->matching(refusal).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_group->members(groupId).contains("u1001"), 20000);
        for (const QString &line : m_log->lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void linkGoesToTheSystemBrowser()
    {
        SystemBrowser browser;
        QDesktopServices::setUrlHandler("https", &browser, "open");
        signIn();
        waitForSettledPage();
        m_page->postAction(QJsonObject{{"action", "openLink"}, {"url", "https://example.invalid/terms?x=1"}});
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 20000);
        QCOMPARE(browser.opened.first().toString(), QString("https://example.invalid/terms?x=1"));
        // The pop-up view that carried it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("WebBrowser::~WebBrowser, type= 1") >= 0, 20000);
        int popups = 0;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *v = qobject_cast<WebBrowser *>(w); v && v->type() == WebBrowser::PopupView)
                ++popups;
        QCOMPARE(popups, 0);
        QDesktopServices::unsetUrlHandler("https");
    }

    void microphoneOnlyForTheMeetingPage()
    {
        signIn();
        waitForSettledPage();
        size_t seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "requestMedia"}, {"audio", true}});
        QJsonObject media = waitForEvent("media", seen);
        QVERIFY(!media.isEmpty());
        QVERIFY2(media.value("result").toString() != "NotAllowedError", qPrintable(media.value("result").toString()));
        QCOMPARE(m_log->matching("Permission granted:").size(), 1);

        // The same page at another origin.
        QSignalSpy loaded(A::webBrowser(*m_w), &QWebEngineView::loadFinished);
        m_page->postAction(QJsonObject{{"action", "navigate"}, {"url", pageBase("localhost") + "/web/index.html"}});
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "requestMedia"}, {"audio", true}});
        media = waitForEvent("media", seen);
        QCOMPARE(media.value("result").toString(), QString("NotAllowedError"));
        QCOMPARE(m_log->matching("Permission denied:").size(), 1);
        QCOMPARE(m_log->matching("Permission granted:").size(), 1);
        QVERIFY(m_page->loads().back().host.startsWith("localhost:"));
    }

    void fileChooserInChinese()
    {
        QString title;
        QStringList buttons;
        ModalExec::setHook([&](QDialog *d) {
            d->show();
            title = d->windowTitle();
            QPushButton *cancel = nullptr;
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                if (b->isVisible())
                    buttons << b->text();
                if (b->text() == "取消")
                    cancel = b;
            }
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
            return d->result();
        });
        signIn();
        waitForSettledPage();
        size_t seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "chooseFile"}});
        const QJsonObject field = waitForEvent("fileInputReady", seen);
        QVERIFY(!field.isEmpty());
        pagetest::clickAt(A::webBrowser(*m_w), field);
        QTRY_VERIFY_WITH_TIMEOUT(!title.isEmpty(), 20000);
        QCOMPARE(title, QString("打开"));
        QVERIFY2(buttons.contains("打开") && buttons.contains("取消"), qPrintable(buttons.join("|")));
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("MyWebPage::chooseFiles, ret: 0 , result: ()") >= 0, 10000);
        seen = m_page->events().size();
        m_page->postAction(QJsonObject{{"action", "reportFiles"}});
        QCOMPARE(waitForEvent("files", seen).value("names").toArray(), QJsonArray());
    }

    // Four refused loads of the personalised page: three retries a second apart, then the window gives up.
    // (The view's own reload of a changed address is one of the loads; loads under way when the window gives
    // up still end, and the page shows once the service answers again.)
    void refusedLoadsAreRetriedThreeTimes()
    {
        m_api->script("/web/index.html", cd::ScriptedReply::fromJson(QJsonObject{{"drop", true}}), 4);
        signIn();
        QTRY_VERIFY_WITH_TIMEOUT(logIndex("Page loaded failed after 3 retries") >= 0, 30000);
        int previous = -1;
        for (int i = 1; i <= 3; ++i) {
            const QString retry = QString("Page loaded failed, retrying ( %1 /3)").arg(i);
            const int at = logIndex(retry);
            QVERIFY2(at > previous, qPrintable(retry));
            QCOMPARE(m_log->matching(retry).size(), 1);
            previous = at;
        }
        const int gaveUp = logIndex("Page loaded failed after 3 retries");
        QVERIFY(gaveUp > previous);
        int refused = 0;
        for (const auto &l : personalisedLoads())
            refused += l.refused ? 1 : 0;
        QCOMPARE(refused, 4);
        // Longer than a retry's delay: no retry follows the last refusal.
        QTest::qWait(WebLoadRetry::kRetryDelayMs + 500);
        QCOMPARE(logIndex("Page loaded failed", gaveUp + 1), -1);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstE2eWebPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_webpage.moc"
