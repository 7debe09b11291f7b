// The web views against the double's meeting page in a real engine: the bridge the page calls (and whom it
// answers), links that open pop-ups (and which carry the token), media permissions by origin, the page's font
// rule, reloads after an address change and the file chooser.

#include "../common/logcatcher.h"
#include "clouddouble.h"
#include "config.h"
#include "jsfunc.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "mywebpage.h"
#include "pagesetup.h"
#include "pagetestkit.h"
#include "webbrowser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QtTest>

#include <memory>

namespace {

// The whole run's log, from the first test function to the last.
std::unique_ptr<LogCatcher> s_log;

int logCount(const QString &text)
{
    return s_log ? s_log->matching(text).size() : 0;
}

// What QDesktopServices would have handed to the system browser.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

int popupViews()
{
    int n = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *view = qobject_cast<WebBrowser *>(w); view && view->type() == WebBrowser::PopupView)
            ++n;
    return n;
}

} // namespace

class TestWebViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_api = nullptr;
    cd::MeetingPage *m_page = nullptr;
    QString m_token;
    std::unique_ptr<WebBrowser> m_view;
    QTemporaryDir m_configDir;

    int m_viewSerial = 0;
    QString m_marker; // in the address of the page the test talks to

    // The double's page; without "userId" a view does not reload it after the address changed.
    QString pageUrl(const QString &host = "127.0.0.1", const QString &userId = QString()) const
    {
        QString url = QString("http://%1:%2/web/index.html?").arg(host).arg(m_double->httpPort());
        if (!userId.isEmpty())
            url += "userId=" + userId + "&";
        return url + "access_token=" + m_token + "&srcLang=1&view=" + m_marker;
    }

    QJsonObject waitForEvent(const QString &type, size_t after = 0, int timeoutMs = 20000)
    {
        return pagetest::waitForEvent(m_page, type, after, timeoutMs);
    }

    WebBrowser *openPage(const QString &url)
    {
        m_view = std::make_unique<WebBrowser>(nullptr, WebBrowser::MainView);
        m_view->resize(1000, 700);
        m_view->show();
        QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
        m_view->load(QUrl(url));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000); }();
        return m_view.get();
    }

    QString origin(const QString &host, const QString &scheme = "http", int portOffset = 0) const
    {
        return QString("%1://%2:%3").arg(scheme, host).arg(m_double->httpPort() + portOffset);
    }

    // The bridge's refusals so far, and those naming an origin.
    static int refusals(const QString &origin = QString())
    {
        if (!s_log)
            return 0;
        int n = 0;
        for (const QString &line : s_log->matching(" refused, the page's origin is not a meeting page's: "))
            n += origin.isEmpty() || line.endsWith(": " + origin) ? 1 : 0;
        return n;
    }

    // Only the page of this test takes the action: a view being deleted may still poll for a moment.
    void post(QJsonObject action)
    {
        action.insert("page", "view=" + m_marker);
        m_page->postAction(action);
    }

private slots:
    void initTestCase()
    {
        ClassStartRecord::registerMetaType();
        s_log = std::make_unique<LogCatcher>();
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_api = m_double->module<cd::MeetingApi>();
        m_page = m_double->module<cd::MeetingPage>();
        m_token = m_api->signIn("demo");
        // The service (api/host) and its meeting pages at three origins of their own: the links the pages
        // open carry the token to these only.
        QVERIFY(m_configDir.isValid());
        const QString ini = m_configDir.filePath("config.ini");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("[api]\nhost=%1\n[app]\nweburl=%2/web/index.html\n"
                           "reservationurl=https://book.example.invalid/web/reservation.html\n")
                       .arg(origin("127.0.0.1"), origin("localhost"))
                       .toUtf8());
        file.close();
        Config::setPathOverride(ini);
    }
    void init() { m_marker = QString("%1x").arg(++m_viewSerial); }
    void cleanup()
    {
        m_view.reset();
        m_page->reset();
    }
    void cleanupTestCase()
    {
        Config::setPathOverride(QString());
        m_view.reset();
        m_double->stop();
        s_log.reset();
    }

private:
    // The main view with the bridge as the window wires it: answered for the double's meeting page only.
    void showWithBridge(JsFunc &js, QWebChannel &channel, const QUrl &url)
    {
        channel.registerObject("js_func", &js);
        m_view = std::make_unique<WebBrowser>(nullptr, WebBrowser::MainView);
        const QList<QUrl> meetingPages{QUrl(pageUrl())};
        PageSetup::connectBridgeCheck(&js, m_view->page(), [meetingPages] { return meetingPages; });
        m_view->page()->setWebChannel(&channel);
        m_view->load(url);
    }

private slots:
    // The page reaches the client only through "js_func"; the fifth value it passes stays behind. The bridge
    // answers only a document of the meeting page's origin: the same page under another host name is refused
    // (it still creates its class in the service, with the token it was given, but the client starts nothing).
    void bridge_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("started");
        QTest::newRow("createAndStart") << "createAndStart" << "127.0.0.1" << true << true;
        QTest::newRow("createOnly") << "createOnly" << "127.0.0.1" << true << false;
        QTest::newRow("startOnly") << "startOnly" << "127.0.0.1" << false << true;
        QTest::newRow("createAndStart from localhost") << "createAndStart" << "localhost" << true << true;
        QTest::newRow("createOnly from localhost") << "createOnly" << "localhost" << true << false;
        QTest::newRow("startOnly from localhost") << "startOnly" << "localhost" << false << true;
    }
    void bridge()
    {
        QFETCH(QString, action);
        QFETCH(QString, host);
        QFETCH(bool, created);
        QFETCH(bool, started);
        const bool answered = host == "127.0.0.1";
        JsFunc js;
        QWebChannel channel;
        showWithBridge(js, channel, QUrl(pageUrl(host)));
        const QJsonObject ready = waitForEvent("bridge");
        QVERIFY(ready.value("ready").toBool());
        QCOMPARE(ready.value("name").toString(), QString("pelmo"));
        QCOMPARE(ready.value("age").toInt(), 16);

        QSignalSpy msg(&js, &JsFunc::s_msg);
        QSignalSpy start(&js, &JsFunc::s_start);
        const int refusedBefore = refusals();
        post(QJsonObject{{"action", action}, {"srcLang", "3"}, {"tarLang", "4"}, {"detectLangs", "2,6"},
                         {"audioType", "mixed"}, {"micName", "VirtualMic"}, {"title", "Physics"}});
        // Each call the page makes is either answered or refused.
        const int calls = (created ? 1 : 0) + (started ? 1 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(msg.count() + start.count() + refusals() - refusedBefore, calls, 20000);
        QCOMPARE(msg.count(), answered && created ? 1 : 0);
        QCOMPARE(start.count(), answered && started ? 1 : 0);
        QCOMPARE(refusals(origin(host)) - refusedBefore, answered ? 0 : calls);
        const auto pageCalls = m_page->calls();
        QCOMPARE(int(pageCalls.size()), calls);
        QVERIFY(pageCalls.front().bridge);
        if (!answered || !created)
            return;
        const ClassStartRecord r = msg.first().first().value<ClassStartRecord>();
        const QStringList args{r.groupId,     r.srcLang,         r.tarLang,
                               r.industryId,  r.detectLangs,     r.audioSourceType,
                               r.audioSourceMicName, r.optimizerSwitch, r.meetingSwitch};
        const QString groupId = args.value(0);
        QCOMPARE(args, (QStringList{groupId, "3", "4", "18", "2,6", "mixed", "VirtualMic", "-1", "0"}));
        const auto state = m_api->classState(groupId);
        QVERIFY(state);
        QCOMPARE(state->detectLang, QString("2,6"));
        QCOMPARE(pageCalls.front().name, QString("CreateClass"));
        QCOMPARE(pageCalls.front().args.at(4).toString(), QString("Physics"));
        m_view.reset();
    }

    // The client starting a load of the meeting page (as the class end's reload does) does not vouch for the
    // foreign document still shown until the meeting page replaces it.
    void aLoadUnderWayDoesNotVouchForTheDocumentShown()
    {
        JsFunc js;
        QWebChannel channel;
        showWithBridge(js, channel, QUrl(pageUrl("localhost") + "&doc=foreign"));
        QVERIFY(waitForEvent("bridge").value("ready").toBool());

        // The meeting page's answer is held back while the foreign document acts.
        m_api->script("/web/index.html", cd::ScriptedReply::fromJson(QJsonObject{{"delayMs", 8000}}), 1);
        const size_t loadsBefore = m_page->loads().size();
        const size_t eventsBefore = m_page->events().size();
        QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
        m_view->load(QUrl(pageUrl() + "&doc=meeting"));
        QTRY_VERIFY_WITH_TIMEOUT(m_page->loads().size() > loadsBefore, 20000);
        QVERIFY(m_page->loads().back().host.startsWith("127.0.0.1:"));
        QSignalSpy start(&js, &JsFunc::s_start);
        const int refusedBefore = refusals();
        m_page->postAction(QJsonObject{{"action", "startOnly"}, {"page", "view=" + m_marker + "&doc=foreign"}});
        QTRY_COMPARE_WITH_TIMEOUT(start.count() + refusals() - refusedBefore, 1, 20000);
        QCOMPARE(start.count(), 0);
        QCOMPARE(refusals(origin("localhost")) - refusedBefore, 1);
        QVERIFY(m_page->calls().back().pageUrl.contains("doc=foreign"));
        QVERIFY(loaded.isEmpty());

        // Once the meeting page is shown, it is answered.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QVERIFY(loaded.last().first().toBool());
        QVERIFY(waitForEvent("bridge", eventsBefore).value("pageUrl").toString().contains("doc=meeting"));
        m_page->postAction(QJsonObject{{"action", "startOnly"}, {"page", "view=" + m_marker + "&doc=meeting"}});
        QTRY_COMPARE_WITH_TIMEOUT(start.count(), 1, 20000);
        QCOMPARE(refusals() - refusedBefore, 1);
        QVERIFY(m_page->calls().back().pageUrl.contains("doc=meeting"));
    }

    // A link with a target (or window.open) goes to the system browser through a pop-up view that is
    // deleted once its load has ended; only web addresses leave, with the view's token only when they go to
    // the service's own origins (api/host, app/weburl, app/reservationurl). An address of a scheme the engine
    // does not know never reaches the pop-up's page: the engine refuses it without a user's gesture.
    void popupLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("droppedByUs");
        const QString api = origin("127.0.0.1");
        const QString web = origin("localhost");
        QTest::newRow("link") << "http://example.invalid/help" << "anchor" << "" << "http://example.invalid/help"
                              << false;
        QTest::newRow("window.open") << "https://example.invalid/a?b=1" << "window" << ""
                                     << "https://example.invalid/a?b=1" << false;
        QTest::newRow("with a token, another site") << "http://example.invalid/x?y=1" << "anchor" << "tok9"
                                                    << "http://example.invalid/x?y=1" << false;
        QTest::newRow("with a token, another site through window.open")
            << "https://example.invalid/a" << "window" << "tok9" << "https://example.invalid/a" << false;
        QTest::newRow("with a token, the service") << api + "/console/usage" << "anchor" << "tok9"
                                                   << api + "/console/usage?access_token=tok9" << false;
        QTest::newRow("with a token, the meeting page's origin")
            << web + "/web/help?x=1" << "window" << "tok9" << web + "/web/help?x=1&access_token=tok9" << false;
        QTest::newRow("with a token, the reservation page's origin")
            << "https://book.example.invalid/r" << "anchor" << "tok9"
            << "https://book.example.invalid/r?access_token=tok9" << false;
        QTest::newRow("with a token, the service's host at another port")
            << origin("127.0.0.1", "http", 1) + "/x" << "anchor" << "tok9" << origin("127.0.0.1", "http", 1) + "/x"
            << false;
        QTest::newRow("with a token, the service's host in https")
            << origin("127.0.0.1", "https") + "/x" << "anchor" << "tok9" << origin("127.0.0.1", "https") + "/x"
            << false;
        QTest::newRow("ftp is dropped") << "ftp://example.invalid/file" << "anchor" << "" << "" << true;
        QTest::newRow("ftp through window.open") << "ftp://example.invalid/f" << "window" << "" << "" << true;
        QTest::newRow("unknown scheme") << "varnoltx://run/calc" << "window" << "" << "" << false;
    }
    void popupLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, how);
        QFETCH(QString, token);
        QFETCH(QString, opened);
        QFETCH(bool, droppedByUs);
        OpenedUrls browser;
        for (const char *scheme : {"http", "https", "ftp", "varnoltx"})
            QDesktopServices::setUrlHandler(scheme, &browser, "open");
        WebBrowser *view = openPage(pageUrl());
        view->shot_setUserToken(token);
        const int popupsBefore = logCount("WebBrowser::WebBrowser, type= 1");
        const int droppedBefore = logCount("link dropped, not http(s)");
        post(QJsonObject{{"action", "openLink"}, {"url", url}, {"how", how}});
        QVERIFY(!waitForEvent("linkOpened").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(logCount("WebBrowser::WebBrowser, type= 1"), popupsBefore + 1, 20000);
        if (!opened.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(browser.urls.size(), 1, 20000);
            QCOMPARE(browser.urls.first().toString(), opened);
        }
        if (droppedByUs)
            QTRY_COMPARE_WITH_TIMEOUT(logCount("link dropped, not http(s)"), droppedBefore + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(popupViews(), 0, 20000);
        if (opened.isEmpty())
            QVERIFY(browser.urls.isEmpty());
        // The token never reaches the log in clear.
        if (!token.isEmpty())
            for (const QString &line : s_log->lines())
                QVERIFY2(!line.contains(token), qPrintable(line));
        for (const char *scheme : {"http", "https", "ftp", "varnoltx"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Media capture only for the meeting page's own origin; the same page under another host name is another
    // origin.
    void mediaPermissions()
    {
        WebBrowser *view = openPage(pageUrl());
        const QList<QUrl> pages{QUrl(pageUrl())};
        PageSetup::connectMediaPermissions(view->page(), [pages] { return pages; });

        size_t seen = m_page->events().size();
        post(QJsonObject{{"action", "requestMedia"}, {"audio", true}});
        QJsonObject media = waitForEvent("media", seen);
        QVERIFY(!media.isEmpty());
        QVERIFY2(media.value("result").toString() != "NotAllowedError", qPrintable(media.value("result").toString()));
        QCOMPARE(logCount("Permission granted:"), 1);
        QCOMPARE(logCount("Permission denied:"), 0);

        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        post(QJsonObject{{"action", "navigate"}, {"url", pageUrl("localhost")}});
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        QVERIFY(loaded.last().first().toBool());
        seen = m_page->events().size();
        post(QJsonObject{{"action", "probe"}});
        const QJsonObject probe = waitForEvent("probe", seen);
        QVERIFY(probe.value("origin").toString().startsWith("http://localhost:"));
        seen = m_page->events().size();
        post(QJsonObject{{"action", "requestMedia"}, {"audio", true}});
        media = waitForEvent("media", seen);
        QCOMPARE(media.value("result").toString(), QString("NotAllowedError"));
        QCOMPARE(logCount("Permission denied:"), 1);
        QCOMPARE(logCount("Permission granted:"), 1);
        QVERIFY(m_page->loads().back().host.startsWith("localhost:"));
    }

    void fontRule_data()
    {
        QTest::addColumn<bool>("injected");
        QTest::newRow("with the rule") << true;
        QTest::newRow("without") << false;
    }
    void fontRule()
    {
        QFETCH(bool, injected);
        m_view = std::make_unique<WebBrowser>(nullptr, WebBrowser::MainView);
        if (injected)
            PageSetup::connectFontInjection(m_view.get());
        QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
        m_view->load(QUrl(pageUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        post(QJsonObject{{"action", "probe"}});
        const QString family = waitForEvent("probe").value("fontFamily").toString();
        QCOMPARE(family.contains("Microsoft YaHei"), injected);
        QCOMPARE(family.contains(QString::fromUtf8("微软雅黑")), injected);
    }

    // An address with "userId" is loaded again 200 ms after it was shown, at most three times per view.
    void reloadsAfterAnAddressChange()
    {
        m_view = std::make_unique<WebBrowser>(nullptr, WebBrowser::MainView);
        for (int i = 1; i <= 4; ++i) {
            const QString user = QString("u%1").arg(i);
            const int timersBefore = logCount("reload, m_reloadCount=");
            QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
            m_view->load(QUrl(pageUrl("127.0.0.1", user)));
            QTRY_COMPARE_WITH_TIMEOUT(logCount("reload, m_reloadCount="), timersBefore + 1, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(m_view->reloadCount(), qMin(i, 3), 20000);
            int loadsOfUser = 0;
            const auto countLoads = [&] {
                loadsOfUser = 0;
                for (const auto &l : m_page->loads())
                    if (l.query.value(0).second == user && l.rawQuery.contains("view=" + m_marker.toUtf8()))
                        ++loadsOfUser;
                return loadsOfUser;
            };
            if (i <= 3)
                QTRY_VERIFY_WITH_TIMEOUT(countLoads() >= 2, 20000);
            else {
                QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
                QCOMPARE(countLoads(), 1);
            }
        }
        // An address without "userId" never reloads.
        const int before = logCount("not contains userId, not need reload.");
        m_view->load(QUrl(QString("http://127.0.0.1:%1/web/index.html").arg(m_double->httpPort())));
        QTRY_COMPARE_WITH_TIMEOUT(logCount("not contains userId, not need reload."), before + 1, 20000);
    }

    // The page's file field opens our dialog through the runner the main window hands over; cancelled, the
    // page gets no file, accepted, the file chosen.
    void fileChooser_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("accepted") << true;
    }
    void fileChooser()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString file = dir.filePath("slides.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        WebBrowser *view = openPage(pageUrl());
        auto *page = dynamic_cast<MyWebPage *>(view->page());
        QVERIFY(page);
        QString title;
        QStringList buttons;
        page->setDialogRunner([&](QDialog *d) {
            title = d->windowTitle();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                buttons << b->text();
            if (!accept)
                return int(QDialog::Rejected);
            static_cast<QFileDialog *>(d)->selectFile(file);
            return int(QDialog::Accepted);
        });
        size_t seen = m_page->events().size();
        post(QJsonObject{{"action", "chooseFile"}});
        const QJsonObject ready = waitForEvent("fileInputReady", seen);
        QVERIFY(!ready.isEmpty());
        // A person's click: the engine opens a chooser only on a user's gesture.
        pagetest::clickAt(view, ready);
        QTRY_VERIFY_WITH_TIMEOUT(!title.isEmpty(), 20000);
        QCOMPARE(title, QString("打开"));
        QVERIFY2(buttons.contains("打开") && buttons.contains("取消"), qPrintable(buttons.join("|")));
        seen = m_page->events().size();
        post(QJsonObject{{"action", "reportFiles"}});
        const QJsonArray names = waitForEvent("files", seen).value("names").toArray();
        QCOMPARE(names, accept ? QJsonArray{"slides.txt"} : QJsonArray{});
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webviews.moc"
