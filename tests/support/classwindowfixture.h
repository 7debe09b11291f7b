#pragma once

// The one main-window fixture of the tests and benchmarks: a window of the case's own with what it needs
// around it, each piece made only when asked for.
// - Meeting-control tests: setUpWindow / tearDownWindow (their init and cleanup): a config.ini and per-user
//   store of their own, a fake clock, every request kept in the recording sink for the test to answer.
// - End-to-end class tests: a cloud double of the case's own with every service, a config.ini whose
//   meeting pages are the double's (preloaded), the window on screen with the recording sink handing every
//   call on to the service, a catch of the whole log from initCapture to endCapture. setUpCase (= the
//   double, then the window) in init, tearDownCase in cleanup; with waiting for the personalised page, a
//   class started from it, and a choice in the leave-or-end chooser.
// - Benchmarks: the same pieces (startDouble, useEnvironment, openWindow, closeAll) without Qt Test.

#include "../common/logcatcher.h"
#include "casedouble.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "clouddouble.h"
#include "faketimesource.h"
#include "groupservice.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"
#include "recordingrequestsink.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include <memory>

class ClassWindowFixture
{
public:
    using A = MainWindowTestAccess;

    ~ClassWindowFixture() { closeAll(); }

    // The pieces. Each returns false (or leaves its member null) when it cannot be made, asserts nothing,
    // and can be used outside a test run.

    // The cloud double with every service: m_double, m_api, m_page, m_group.
    bool startDouble()
    {
        m_double = startCaseDouble();
        if (!m_double)
            return false;
        m_api = m_double->module<cd::MeetingApi>();
        m_page = m_double->module<cd::MeetingPage>();
        m_group = m_double->module<cd::GroupService>();
        m_pagesBefore = -1;
        return m_api && m_page && m_group;
    }
    // A config.ini and per-user store of the case's own: the double's meeting pages (preloaded or not) when
    // there is a double, else a service nobody answers.
    bool useEnvironment(bool preloadPage = true)
    {
        m_env = std::make_unique<meetingtest::Environment>(m_double ? m_double->httpBase()
                                                                    : QString("http://127.0.0.1:1"));
        if (m_double && !pagetest::writeConfig(m_env->path("config.ini"), pageBase(), preloadPage))
            return false;
        return !m_streamSpeech || (m_double && useStreamSpeech(m_env->path("config.ini")));
    }
    void useFakeClock() { m_time = std::make_unique<FakeTimeScope>(); }
    // The window, not shown yet. Its requests go to requests when given (kept nowhere); else they are kept
    // in m_sink, and with sendToService handed on to the window's own service as well.
    MainWindow &openWindow(bool sendToService = false, RequestSink *requests = nullptr)
    {
        m_w = std::make_unique<MainWindow>();
        m_sink.clear();
        m_sink.setForward(sendToService ? A::serviceSink(*m_w) : nullptr);
        m_w->setRequestSink(requests ? requests : &m_sink);
        return *m_w;
    }
    // Everything made, last made first; the modal hook cleared.
    void closeAll()
    {
        ModalExec::setHook(nullptr);
        m_w.reset();
        m_sink.setForward(nullptr);
        m_time.reset();
        m_env.reset();
        if (m_double)
            m_double->stop();
        m_double.reset();
        m_api = nullptr;
        m_page = nullptr;
        m_group = nullptr;
    }

protected:
    // Meeting-control tests: a window of its own on a fake clock, every request kept for the test to answer.
    void setUpWindow()
    {
        useEnvironment();
        useFakeClock();
        openWindow();
    }
    void tearDownWindow() { closeAll(); }

    MainWindow &w() { return *m_w; }
    FakeTimeSource &time() { return m_time->time; }
    int countOf(int op) const { return m_sink.ops().count(op); }
    // The page's CreateClass (group id, source, target, industry, its own fifth value, detect languages,
    // audio source type, microphone name) reaching the window's class start with the record it makes.
    bool createClassFromPage(const QString &groupId, const QString &src, const QString &tar,
                             const QString &industry, const QString &detect, const QString &audioType,
                             const QString &mic)
    {
        JsFunc bridge;
        // Called by the meeting page's own document.
        const QUrl meetingPage("http://127.0.0.1/web/index.html");
        bridge.setCallerCheck([meetingPage] { return meetingPage; },
                              [meetingPage] { return QList<QUrl>{meetingPage}; });
        ClassStartRecord record;
        bool made = false;
        QObject::connect(&bridge, &JsFunc::s_msg, [&](const ClassStartRecord &r) {
            record = r;
            made = true;
        });
        bridge.CreateClass(groupId, src, tar, industry, QString(), detect, audioType, mic);
        return made && QMetaObject::invokeMethod(m_w.get(), "slot_webClassStart", Q_ARG(ClassStartRecord, record));
    }

    // End-to-end cases: the log caught from initCapture to endCapture (from the test's initTestCase to its
    // cleanupTestCase, or for one function), the double and the window on screen per case.
    void initCapture() { m_log = std::make_unique<LogCatcher>(); }
    void endCapture() { m_log.reset(); }

    void setUpCase()
    {
        setUpCaseDouble();
        if (QTest::currentTestFailed())
            return;
        setUpCaseWindow();
    }
    // The double alone, for a case that prepares it before the window exists.
    void setUpCaseDouble()
    {
        QVERIFY(startDouble());
        if (m_log)
            m_log->clear();
        QVERIFY(useEnvironment());
    }
    // The window on screen (at size when given), its requests recorded and sent to the double.
    void setUpCaseWindow(const QSize &size = QSize())
    {
        openWindow(true);
        if (size.isValid())
            m_w->resize(size);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    }
    void tearDownCase() { closeAll(); }

    template <typename T>
    T *child(const char *name) { return m_w->findChild<T *>(QString::fromLatin1(name)); }

    QString pageBase() const { return QString("http://127.0.0.1:%1").arg(m_double->httpPort()); }
    QString currentTab() { return child<QTabWidget>("tabWidget")->currentWidget()->objectName(); }
    int logIndex(const QString &needle, int from = 0) { return m_log->indexOf(needle, from); }

#ifdef VARNOLT_SCREENSHOT_DIR
    void screenshot(QWidget *widget, const QString &name)
    {
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(VARNOLT_SCREENSHOT_DIR) + "/" + name + ".png"));
    }
#endif

    // The host's target languages as the double has them for a class; empty without the class or host.
    QStringList hostTargetLanguages(const QString &groupId)
    {
        const auto state = m_api->classState(groupId);
        if (!state)
            return {};
        for (const cd::ClassMember &m : state->members)
            if (m.host)
                return m.tarLangs;
        return {};
    }

    // The types of the messages the client posted to its classes so far (1 a partial, 2 a final). Posts go
    // out on their own lane and reach the double on their own time, after the row they come from shows.
    QSet<int> postedMessageTypes() const
    {
        QSet<int> types;
        for (const cd::MeetingRequest &r : m_api->journal("/v1/group/sendMsg"))
            types.insert(r.json.value("type").toInt());
        return types;
    }

    // The demo account typed into the log-in form (with another password when the case gave the account
    // one) and the button pressed. Pages loaded before it belong to an earlier sign-in: waitForPage waits
    // for a load after this one.
    void typeAndSignIn(const QString &password = QStringLiteral("demo"))
    {
        m_pagesBefore = -1;
        for (const cd::PageLoad &l : m_page->loads())
            m_pagesBefore = qMax(m_pagesBefore, l.seq);
        meetingtest::typeAndPressLogin(*m_w, "demo", password);
    }

    // The personalised page on screen has settled: its bridge came up after its latest load since the last
    // sign-in (the view reloads a new address once, 200 ms later), and no load followed for a while.
    bool pageSettled(qint64 &lastLoad, QElapsedTimer &quiet)
    {
        qint64 load = -1;
        for (const cd::PageLoad &l : m_page->loads())
            if (l.rawQuery.startsWith("userId=") && l.seq > m_pagesBefore)
                load = qMax(load, l.seq);
        if (load != lastLoad) {
            lastLoad = load;
            quiet.restart();
        }
        qint64 bridge = -1;
        for (const QJsonObject &e : m_page->events())
            if (e.value("type").toString() == "bridge" && e.value("pageUrl").toString().contains("userId="))
                bridge = qMax(bridge, qint64(e.value("seq").toDouble()));
        return load >= 0 && bridge > load && quiet.elapsed() > 700;
    }

    // The page tab is current and the page on it has settled.
    void waitForPage()
    {
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 30000);
        qint64 lastLoad = -2;
        QElapsedTimer quiet;
        quiet.start();
        QTRY_VERIFY_WITH_TIMEOUT(pageSettled(lastLoad, quiet), 30000);
    }

    // The page starts a class; the class view opens and the host is in the class's messaging group.
    QString startFromPage()
    {
        waitForPage();
        if (QTest::currentTestFailed())
            return QString();
        // Only the personalised page takes it, not the preloaded one.
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"page", "userId="}, {"srcLang", "1"},
                                       {"tarLang", "2"}, {"audioType", "mic"}, {"micName", "VirtualMic"}});
        [&] { QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000); }();
        if (QTest::currentTestFailed())
            return QString();
        const QString groupId = m_w->classState().groupID;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_group->members(groupId).contains("u1001"), 20000); }();
        return QTest::currentTestFailed() ? QString() : groupId;
    }

    // "结 束" (or the account card's log-out, or the window's close) opened the chooser: pick an item by mouse.
    void choose(int index)
    {
        QWidget *chooser = A::quitGroupChoise(*m_w);
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->isVisible());
        QTest::mouseClick(chooser->findChild<QPushButton *>(QString("pushButtonItem%1").arg(index)), Qt::LeftButton);
    }
    // "结 束", the end choice, and both end dialogs answered by mouse and keys with the dialogs' own choices
    // and the given address; the page tab is back. Returns how many dialogs came up.
    int endClassThroughDialogs(const QString &email)
    {
        meetingtest::DialogHook hook([email](QDialog *d) {
            if (qobject_cast<ClassFinishDialog *>(d)) {
                QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            if (qobject_cast<ClassFinishSaveDialog *>(d)) {
                QTest::keyClicks(d->findChild<QLineEdit *>("lineEdit"), email);
                QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(child<QPushButton>("pushButtonT3B8"), Qt::LeftButton);
        choose(0);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 30000); }();
        return hook.seen.size();
    }
    // Speech in stream mode: the client captures the sound server's microphone itself and pushes it to the
    // double's speech service, as on the road of a class. Set before the environment is made.
    bool m_streamSpeech = false;
    bool useStreamSpeech(const QString &path)
    {
        QFile ini(path);
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        text.replace("[api]\n", QString("[api]\nwebsocketurl=%1\n").arg(m_double->wsBase()));
        text.replace("[app]\n", "[app]\nspeechMediaSource=stream\nspeechWasMediaEnable=true\nkeysource=2\n"
                                "speechmaxreconnectnum=1\n");
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
        return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(text.toUtf8()) > 0;
    }

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_api = nullptr;
    cd::MeetingPage *m_page = nullptr;
    cd::GroupService *m_group = nullptr;
    std::unique_ptr<LogCatcher> m_log;
    std::unique_ptr<meetingtest::Environment> m_env;
    std::unique_ptr<FakeTimeScope> m_time;
    std::unique_ptr<MainWindow> m_w;
    RecordingRequestSink m_sink;
    qint64 m_pagesBefore = -1; // the double's last page load before the latest sign-in
};
