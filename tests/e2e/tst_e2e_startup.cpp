// The real program under its own X server: it shows its window, keeps to one copy, recovers from a copy
// that was killed, and writes its start-up lines to the log.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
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
        fprintf(stderr, "tst_e2e_startup: watchdog after %d s, children killed\n", seconds);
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

} // namespace

class TstE2eStartup : public QObject
{
    Q_OBJECT

private:
    QProcess m_xvfb;
    QByteArray m_display;
    QTemporaryDir m_tmp;
    QList<QProcess *> m_running;

    QString dataHome() const { return m_tmp.filePath("data"); }
    QString logFile() const
    {
        return dataHome() + "/Varnolt/log/log_" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    }

    void writeConfig(int logLevel, bool log)
    {
        QFile f(m_tmp.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[app]\nversion=9.8.7\nhighDpiScalingEnable=true\n[debug]\nlog=%1\nlogLevel=%2\n"
                        "webEngineDisableGpu=true\n")
                    .arg(log ? "true" : "false")
                    .arg(logLevel)
                    .toUtf8());
    }

    QProcess *startClient()
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(m_display));
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_DATA_HOME", dataHome());
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("runtime"));
        // The single-instance key file lives in the temporary folder: this test's own.
        env.insert("TMPDIR", m_tmp.filePath("tmp"));
        env.insert("VARNOLT_CONFIG", m_tmp.filePath("config.ini"));
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QString::fromUtf8(VARNOLT_BIN), QStringList());
        if (p->waitForStarted(5000))
            registerChild(p->processId());
        m_running << p;
        return p;
    }

    QString readLog()
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        startWatchdog(150);
        QVERIFY(m_tmp.isValid());
        for (const char *d : {"data", "config", "runtime", "tmp"})
            QVERIFY(QDir().mkpath(m_tmp.filePath(d)));
        QFile::setPermissions(m_tmp.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Our own X server, with a display big enough for the high-DPI switch.
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1440x24", "-nolisten", "tcp", "-noreset"});
        QVERIFY2(m_xvfb.waitForStarted(5000), "Xvfb is not installed");
        registerChild(m_xvfb.processId());
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine() || m_xvfb.state() != QProcess::Running, 10000);
        m_display = ":" + m_xvfb.readLine().trimmed();
        QVERIFY2(m_display.size() > 1, "Xvfb did not report its display");
        qputenv("TMPDIR", m_tmp.filePath("tmp").toLocal8Bit());
    }

    void cleanup()
    {
        for (QProcess *p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        m_running.clear();
    }

    void cleanupTestCase()
    {
        // Remove the segment the last killed copy left behind.
        QSharedMemory shared("Varnolt_client_2020");
        if (shared.attach())
            shared.detach();
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        s_finished.store(true);
    }

    void singleInstanceAndRecovery()
    {
        writeConfig(1, true);
        XProbe x(m_display);
        QVERIFY(x.ok());

        QProcess *first = startClient();
        QVERIFY(first->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(first->processId()).isEmpty(), 20000);
        const Window w = x.viewableWindowsOf(first->processId()).first();
        QVERIFY(!x.title(w).isEmpty());

        // A second copy exits at once with 0 and shows nothing.
        QProcess *second = startClient();
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // The three start-up warnings reach the log (of both copies); the periodic flush writes them.
        QTRY_VERIFY_WITH_TIMEOUT(readLog().count("appDirPath:") >= 2, 8000);
        const QString log = readLog();
        QVERIFY2(log.contains("appVersion: \"9.8.7\" , buildTime: \""), qPrintable(log));
        QVERIFY2(log.contains("System display resolution width: 1920 , height: 1440 , highDpiEnabled: true , "
                              "highDpiSupport: true"),
                 qPrintable(log));
        QVERIFY(log.contains("WebEngine GPU disabled."));
        QVERIFY(log.contains(QRegularExpression("\\[warning\\] \\[startup\\.cpp:\\d+\\]\\} - appDirPath:")));

        // Killed outright: its segment stays behind, and the next copy still starts.
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(!QDir(m_tmp.filePath("tmp")).entryList({"qipc_sharedmemory_*"}, QDir::Files).isEmpty());
        QProcess *third = startClient();
        QVERIFY(third->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(third->processId()).isEmpty(), 20000);

        // And it holds the instance properly.
        QProcess *fourth = startClient();
        QVERIFY(fourth->waitForFinished(15000));
        QCOMPARE(fourth->exitCode(), 0);
        QCOMPARE(third->state(), QProcess::Running);

        // Closing the window ends the run normally and releases the segment.
        x.requestClose(x.viewableWindowsOf(third->processId()).first());
        QVERIFY(third->waitForFinished(15000));
        QCOMPARE(third->exitStatus(), QProcess::NormalExit);
        QCOMPARE(third->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains("~MainWindow end"), 5000);
        QProcess *fifth = startClient();
        QVERIFY(fifth->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(fifth->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(fifth->processId()).first());
        QVERIFY(fifth->waitForFinished(15000));
        QCOMPARE(fifth->exitCode(), 0);
    }

    // Level 3 keeps the start-up warnings out; with logging off no file is made at all.
    void logSwitches_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("fileExpected");
        QTest::newRow("level 3") << true << 3 << true;
        QTest::newRow("log off") << false << 1 << false;
    }
    void logSwitches()
    {
        QFETCH(bool, log);
        QFETCH(int, level);
        QFETCH(bool, fileExpected);
        QDir(dataHome() + "/Varnolt").removeRecursively();
        writeConfig(level, log);
        XProbe x(m_display);
        QProcess *client = startClient();
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(client->processId()).first());
        QVERIFY(client->waitForFinished(15000));
        QCOMPARE(client->exitCode(), 0);
        QCOMPARE(QFile::exists(logFile()), fileExpected);
        QVERIFY(!readLog().contains("appDirPath:"));
    }
};

QTEST_GUILESS_MAIN(TstE2eStartup)
#include "tst_e2e_startup.moc"
