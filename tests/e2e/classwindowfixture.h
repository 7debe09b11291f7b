#pragma once

// The end-to-end class tests' case: a cloud double of the case's own with every service, a config.ini
// whose meeting pages are the double's (preloaded), the real main window on screen with a recording sink
// that hands every call on to the service, and a capture of the whole log. Made by setUpCase (the test's
// init), gone after tearDownCase (its cleanup); the log capture lives from initCapture to the end. With
// it: waiting for the personalised page, a class started from it, and a choice in the leave-or-end chooser.

#include "clouddouble.h"
#include "e2edouble.h"
#include "groupservice.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

class ClassWindowFixture
{
protected:
    using A = MainWindowTestAccess;

    void initCapture() { m_log = std::make_unique<meetingtest::LogCapture>(); }
    void endCapture() { m_log.reset(); }

    void setUpCase()
    {
        m_double = startCaseDouble();
        QVERIFY(m_double);
        m_api = m_double->module<cd::MeetingApi>();
        m_page = m_double->module<cd::MeetingPage>();
        m_pagesBefore = -1;
        m_group = m_double->module<cd::GroupService>();
        QVERIFY(m_api && m_page && m_group);
        m_log->clear();
        m_env = std::make_unique<meetingtest::Environment>(m_double->httpBase());
        QVERIFY(pagetest::writeConfig(m_env->path("config.ini"), pageBase(), true));
        if (m_streamSpeech)
            QVERIFY(useStreamSpeech(m_env->path("config.ini")));
        m_w = std::make_unique<MainWindow>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_sink = std::make_unique<RecordingRequestSink>(A::serviceSink(*m_w));
        m_w->setRequestSink(m_sink.get());
    }
    void tearDownCase()
    {
        ModalExec::setHook(nullptr);
        m_w.reset();
        m_sink.reset();
        m_env.reset();
        m_double->stop();
        m_double.reset();
    }

    template <typename T>
    T *child(const char *name) { return m_w->findChild<T *>(QString::fromLatin1(name)); }

    QString pageBase() const { return QString("http://127.0.0.1:%1").arg(m_double->httpPort()); }
    QString currentTab() { return child<QTabWidget>("tabWidget")->currentWidget()->objectName(); }
    int logIndex(const QString &needle, int from = 0) { return m_log->indexOf(needle, from); }

    void screenshot(QWidget *widget, const QString &name)
    {
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(widget->grab().save(QString(VARNOLT_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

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

    // The demo account typed into the log-in form and the button pressed. Pages loaded before it belong to
    // an earlier sign-in: waitForPage waits for a load after this one.
    void typeAndSignIn()
    {
        m_pagesBefore = -1;
        for (const cd::PageLoad &l : m_page->loads())
            m_pagesBefore = qMax(m_pagesBefore, l.seq);
        meetingtest::typeAndPressLogin(*m_w, "demo", "demo");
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
    // Speech in stream mode: the client captures the sound server's microphone itself and pushes it to the
    // double's speech service, as on the road of a class. Set before setUpCase.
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
    std::unique_ptr<meetingtest::LogCapture> m_log;
    std::unique_ptr<meetingtest::Environment> m_env;
    std::unique_ptr<MainWindow> m_w;
    std::unique_ptr<RecordingRequestSink> m_sink;
    qint64 m_pagesBefore = -1; // the double's last page load before the latest sign-in
};
