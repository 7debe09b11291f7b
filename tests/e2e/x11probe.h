#pragma once

// What the end-to-end tests need of X11 and of their children: a watchdog that kills the children when a
// test hangs, and a probe of the windows a process has mapped.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QList>
#include <QString>
#include <QStringList>
#include <QSize>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace {

// Children must not outlive the test even when it hangs: a watchdog kills them and ends the test well
// before CTest's own time-out would kill only the test itself.
std::mutex s_pidsMutex;
QList<qint64> s_pids;
std::atomic<bool> s_finished{false};

void registerChild(qint64 pid)
{
    std::lock_guard<std::mutex> lock(s_pidsMutex);
    s_pids << pid;
}

void startWatchdog(int seconds)
{
    std::thread([seconds] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!s_finished.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (s_finished.load())
            return;
        {
            std::lock_guard<std::mutex> lock(s_pidsMutex);
            for (qint64 pid : s_pids)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        fprintf(stderr, "e2e watchdog after %d s, children killed\n", seconds);
        _exit(2);
    }).detach();
}

// Top-level windows that a process has mapped, found through _NET_WM_PID.
class XProbe
{
public:
    explicit XProbe(const QByteArray &display)
    {
        // A window may vanish between listing and asking: report, do not exit.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        m_dpy = XOpenDisplay(display.constData());
    }
    ~XProbe()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool ok() const { return m_dpy != nullptr; }

    QList<Window> viewableWindowsOf(qint64 pid)
    {
        QList<Window> out;
        if (!m_dpy)
            return out;
        XSync(m_dpy, False);
        collect(DefaultRootWindow(m_dpy), pid, out);
        return out;
    }

    QString title(Window w)
    {
        const Atom netName = XInternAtom(m_dpy, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        QString t;
        if (XGetWindowProperty(m_dpy, w, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data)
                == Success
            && data) {
            t = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(count));
            XFree(data);
        }
        return t;
    }

    // The window's size as the X server has it.
    QSize size(Window w)
    {
        XWindowAttributes attrs;
        if (!m_dpy || !XGetWindowAttributes(m_dpy, w, &attrs))
            return QSize();
        return QSize(attrs.width, attrs.height);
    }

    // Asks a window to close, as a window manager's close button does.
    void requestClose(Window w)
    {
        XEvent ev;
        memset(&ev, 0, sizeof(ev));
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_dpy, w, False, NoEventMask, &ev);
        XFlush(m_dpy);
    }

private:
    void collect(Window w, qint64 pid, QList<Window> &out)
    {
        if (windowPid(w) == pid) {
            XWindowAttributes attrs;
            if (XGetWindowAttributes(m_dpy, w, &attrs) && attrs.map_state == IsViewable)
                out << w;
        }
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i)
            collect(children[i], pid, out);
        if (children)
            XFree(children);
    }

    qint64 windowPid(Window w)
    {
        const Atom pidAtom = XInternAtom(m_dpy, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(m_dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 32 && count == 1)
                pid = static_cast<qint64>(*reinterpret_cast<unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }

    Display *m_dpy = nullptr;
};

// Starts an X server of our own with one screen of the given size ("1920x1080x24") and, when dpi is not 0,
// that resolution; returns its display name (":N"); empty when it did not start or did not report its
// display within 10 s.
QByteArray startOwnXvfb(QProcess &xvfb, const QString &screen, int dpi = 0)
{
    QStringList args{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    if (dpi > 0)
        args << "-dpi" << QString::number(dpi);
    xvfb.start("Xvfb", args);
    if (!xvfb.waitForStarted(5000))
        return QByteArray();
    registerChild(xvfb.processId());
    QElapsedTimer timer;
    timer.start();
    while (!xvfb.canReadLine() && xvfb.state() == QProcess::Running && timer.elapsed() < 10000)
        xvfb.waitForReadyRead(100);
    const QByteArray number = xvfb.readLine().trimmed();
    return number.isEmpty() ? QByteArray() : ":" + number;
}

// The folders a client under test gets for XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR (private to
// the user, as XDG wants it) and TMPDIR, inside tmp.
bool makeClientFolders(const QTemporaryDir &tmp)
{
    if (!tmp.isValid())
        return false;
    for (const char *d : {"data", "config", "runtime", "tmp"}) {
        if (!QDir().mkpath(tmp.filePath(d)))
            return false;
    }
    return QFile::setPermissions(tmp.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Loads resource text into the server as xrdb does (the root window's RESOURCE_MANAGER), e.g.
// "Xft.dpi:\t144\n". The server keeps it while it runs (started with -noreset).
inline bool setXResources(const QByteArray &display, const QByteArray &text)
{
    Display *dpy = XOpenDisplay(display.constData());
    if (!dpy)
        return false;
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text.constData()), text.size());
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

void stopOwnXvfb(QProcess &xvfb)
{
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
}

} // namespace
