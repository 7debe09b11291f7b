#pragma once

// Helpers of the tests that change what the sound server holds: pactl, endpoints of a test's own on the
// shared server, and a server of a test's own that it may stop, pause and start again.

#include "../common/environmentskip.h"
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <mutex>
#include <string>

#include <signal.h>

namespace pulsetest {

// pactl, asked again while a busy server refuses it (see testenv::pactl).
using testenv::pactl;

// A sink of the test's own (other tests share the server), removed when the object goes.
struct TestSink
{
    QString name;
    QString module;
    TestSink(const QString &base, const QString &format, int rate, int channels, const QString &map = QString())
    {
        name = QString("%1_%2").arg(base).arg(QCoreApplication::applicationPid());
        QStringList args{"load-module", "module-null-sink", "sink_name=" + name, "format=" + format,
                         "rate=" + QString::number(rate), "channels=" + QString::number(channels),
                         "sink_properties=device.description=" + base};
        if (!map.isEmpty())
            args << "channel_map=" + map;
        module = pactl(args);
    }
    ~TestSink() { unload(); }
    void unload()
    {
        if (!module.isEmpty())
            pactl({"unload-module", module});
        module.clear();
    }
};

// A virtual microphone of the test's own: a remap source over a null sink's monitor.
struct TestMic
{
    TestSink feed;
    QString name;
    QString module;
    explicit TestMic(const QString &base)
        : feed(base + "_feed", "s16le", 16000, 1)
    {
        name = QString("%1_%2").arg(base).arg(QCoreApplication::applicationPid());
        module = pactl({"load-module", "module-remap-source", "source_name=" + name, "master=" + feed.name + ".monitor",
                        "source_properties=device.description=" + base});
    }
    ~TestMic() { unload(); }
    void unload()
    {
        if (!module.isEmpty())
            pactl({"unload-module", module});
        module.clear();
    }
};

// Starts a client that plays into the server (pacat or paplay, given -v here so that it says when it has its
// stream; input, if any, goes to its standard input) and waits until it has its stream. A busy server
// refuses a client for a moment (it queues only five connections it has not accepted yet) and these give
// up at once: a refused one is started anew. False, with the test failed, when none got a stream.
inline bool startPlayer(QProcess &p, const QString &program, const QStringList &args,
                        const QByteArray &input = QByteArray())
{
    QByteArray said;
    const auto start = [&] {
        said.clear();
        p.start(program, QStringList{"-v"} + args);
        if (p.waitForStarted(10000) && !input.isNull()) {
            p.write(input);
            p.closeWriteChannel();
        }
    };
    const auto settled = [&] {
        said += p.readAllStandardError();
        if (said.contains("Stream successfully created") || p.state() != QProcess::NotRunning)
            return said.contains("Stream successfully created");
        if (!said.contains("Connection refused"))
            return true; // ended for another reason: nothing to wait for
        start();
        return false;
    };
    start();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000); }();
    [&] { QVERIFY2(said.contains("Stream successfully created"), qPrintable(program + ": " + said)); }();
    return !QTest::currentTestFailed();
}

// A 1 kHz tone of the given amplitude played into a sink for some seconds (48 kHz stereo float, through
// pacat); the player is stopped when the object goes.
class TonePlayer
{
public:
    TonePlayer(const QString &sink, double amplitude, int seconds = 3)
    {
        QByteArray pcm;
        const int n = 48000 * seconds;
        pcm.resize(n * 2 * 4);
        float *p = reinterpret_cast<float *>(pcm.data());
        for (int i = 0; i < n; ++i)
            p[2 * i] = p[2 * i + 1] = float(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
        startPlayer(m_proc, "pacat",
                    {"--playback", "-d", sink, "--format=float32le", "--rate=48000", "--channels=2",
                     "--latency-msec=20"},
                    pcm);
    }
    ~TonePlayer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }

private:
    QProcess m_proc;
};

// A sound server of the test's own, so that its defaults and devices can change without disturbing tests
// that share the common one: by default two null sinks "one" (48 kHz, the default) and "two" (44.1 kHz),
// and no source but their monitors; extra lines of its start-up script add more. PULSE_SERVER points at it
// while the object lives. stop() and start() take it down and bring it back on the same socket.
class PrivateServer
{
public:
    explicit PrivateServer(const QString &extraScript = QString())
    {
        const QString runtime = m_dir.path();
        QFile pa(runtime + "/test.pa");
        if (!pa.open(QIODevice::WriteOnly))
            return;
        pa.write(QString("load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
                         "load-module module-null-sink sink_name=one rate=48000 channels=2\n"
                         "load-module module-null-sink sink_name=two rate=44100 channels=2\n"
                         "set-default-sink one\n").arg(runtime).toUtf8());
        if (!extraScript.isEmpty())
            pa.write((extraScript + "\n").toUtf8());
        pa.close();
        m_oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + runtime + "/native").toUtf8());
        m_envSet = true;
        start();
    }
    ~PrivateServer()
    {
        if (m_envSet)
            qputenv("PULSE_SERVER", m_oldServer);
        stop();
    }

    bool start()
    {
        if (started())
            return m_up;
        const QString runtime = m_dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("HOME", runtime);
        m_daemon.setProcessEnvironment(env);
        m_up = false;
        // No shared memory: the server's memfd import can trip an assertion and abort when clients come and
        // go quickly (a known PulseAudio fault).
        m_daemon.start("pulseaudio", {"--daemonize=no", "--system=false", "--exit-idle-time=-1", "--disable-shm=yes",
                                      "-n", "-F", runtime + "/test.pa", "--log-target=file:" + runtime + "/pulse.log"});
        if (!m_daemon.waitForStarted(3000))
            return false;
        for (int i = 0; i < 100 && !m_up; ++i) {
            pactl({"info"}, &m_up);
            if (!m_up)
                QTest::qWait(50);
        }
        return m_up;
    }
    void stop()
    {
        if (!started())
            return;
        resume();
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
        m_up = false;
    }
    // Freezes the server: it keeps its connections but answers nothing until resume().
    void pause()
    {
        if (started() && ::kill(pid_t(m_daemon.processId()), SIGSTOP) == 0)
            m_paused = true;
    }
    void resume()
    {
        if (m_paused)
            ::kill(pid_t(m_daemon.processId()), SIGCONT);
        m_paused = false;
    }
    bool started() const { return m_daemon.state() != QProcess::NotRunning; }
    bool up() const { return m_up; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_oldServer;
    bool m_envSet = false;
    bool m_up = false;
    bool m_paused = false;
};

// A server of the test's own, named `server`, for the rest of the test function; the test is skipped when
// no server can be started. The arguments are those of PrivateServer.
#define PULSETEST_OWN_SERVER(server, ...)                                                                     \
    pulsetest::PrivateServer server{__VA_ARGS__};                                                            \
    SKIP_UNLESS(testenv::Need::PulseAudio, server.started(), "cannot start a private sound server");          \
    QVERIFY(server.up())

// What a device watcher reported, as "<event> in|out <id>". It must outlive the watcher: the watcher's
// thread may call back until the watcher is stopped.
struct WatchLog
{
    std::mutex mutex;
    QStringList events;
    void add(int e, bool input, const std::string &id)
    {
        std::lock_guard<std::mutex> g(mutex);
        events << QString("%1 %2 %3").arg(e).arg(input ? "in" : "out").arg(QString::fromStdString(id));
    }
    bool has(const QString &s)
    {
        std::lock_guard<std::mutex> g(mutex);
        return events.contains(s);
    }
};

} // namespace pulsetest
