#pragma once

// The end-to-end class tests' case: a cloud double of the case's own with every service, a config.ini
// whose meeting pages are the double's (preloaded), the real main window on screen with a recording sink
// that hands every call on to the service, and a capture of the whole log. Made by setUpCase (the test's
// init), gone after tearDownCase (its cleanup); the log capture lives from initCapture to the end.

#include "clouddouble.h"
#include "e2edouble.h"
#include "groupservice.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"

#include <QDir>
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
        m_group = m_double->module<cd::GroupService>();
        QVERIFY(m_api && m_page && m_group);
        m_log->clear();
        m_env = std::make_unique<meetingtest::Environment>(m_double->httpBase());
        QVERIFY(pagetest::writeConfig(m_env->path("config.ini"), pageBase(), true));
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

    // The demo account typed into the log-in form and the button pressed.
    void typeAndSignIn() { meetingtest::typeAndPressLogin(*m_w, "demo", "demo"); }

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::MeetingApi *m_api = nullptr;
    cd::MeetingPage *m_page = nullptr;
    cd::GroupService *m_group = nullptr;
    std::unique_ptr<meetingtest::LogCapture> m_log;
    std::unique_ptr<meetingtest::Environment> m_env;
    std::unique_ptr<MainWindow> m_w;
    std::unique_ptr<RecordingRequestSink> m_sink;
};
