#pragma once

// A compositing manager (xcompmgr) on the test's X server, and what the screen shows of a window. For
// tests on an X server of their own (run-on-own-x-server.sh): a compositing manager composes every window
// of its server, so it must not reach other tests' windows. Needs the platform_display library.
//
//     SKIP_UNLESS(testenv::Need::Compositor, XCompositor::available(), "needs xcompmgr");
//     XCompositor compositor;
//     QVERIFY(compositor.start()); // ... compositor.stop(), or the destructor

#include "compositingmanager.h"
#include "environmentskip.h"
#include "imagecompare.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class XCompositor
{
public:
    ~XCompositor() { stop(); }

    static bool available() { return testenv::hasPrograms({"xcompmgr"}); }

    // Starts xcompmgr (no shadows of its own) and waits until it owns the default screen's selection.
    bool start()
    {
        if (m_process.state() != QProcess::NotRunning)
            return running();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("xcompmgr", QStringList());
        return m_process.waitForStarted(10000) && QTest::qWaitFor([] { return running(); }, 20000);
    }

    // Ends it and waits until the selection has no owner.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return !running();
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        return QTest::qWaitFor([] { return !running(); }, 20000);
    }

    // What the program's own check says for the default screen.
    static bool running() { return platform::CompositingManager::instance().isRunning(nullptr); }

private:
    QProcess m_process;
};

// What the screen shows where the window is, taken once two captures in a row agree (the compositing
// manager paints after the window does); the last capture if they never settle within the time (0: the
// first capture).
inline QImage screenCapture(const QWidget *window, int timeoutMs = 3000)
{
    QScreen *screen = window->screen();
    // A panel inside a window (the account card) is placed in its parent's coordinates.
    const QRect r = window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    QImage last = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(50);
        const QImage next = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        if (imagecompare::compare(next, last, 0).same)
            return next;
        last = next;
    }
    return last;
}
