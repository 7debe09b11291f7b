// The endpoint directory shared by the process: lists that follow the server, one connection for every
// call, reads that never wait on the server, recovery after a restart, and a permission test that opens the
// microphone only when its answer may have changed. Each test runs on a sound server of its own.
#include "../common/logcatcher.h"
#include "device_audios.h"
#include "devicedirectory.h"
#include "device_watcher.h"
#include "pulsetestkit.h"
#include "startingservertestkit.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

using namespace am;
using pulsetest::WatchLog;
using pulsetest::pactl;

namespace {

// Two microphones over the sinks' monitors, the first the default.
const char *const kTwoMics = "load-module module-remap-source source_name=mic_a master=one.monitor "
                             "source_properties=device.description=MicA\n"
                             "load-module module-remap-source source_name=mic_b master=two.monitor "
                             "source_properties=device.description=MicB\n"
                             "set-default-source mic_a";

QStringList ids(const std::list<DEVICE_AUDIOS> &devices)
{
    QStringList out;
    for (const auto &d : devices)
        out << QString::fromStdString(d.id);
    return out;
}

QStringList captureIds()
{
    std::list<DEVICE_AUDIOS> devices;
    device_audios::get_capture_devices(devices);
    return ids(devices);
}

QStringList renderIds()
{
    std::list<DEVICE_AUDIOS> devices;
    device_audios::get_render_devices(devices);
    return ids(devices);
}

QString defaultCapture()
{
    std::string id, name;
    return device_audios::get_default_capture(id, name) == 0 ? QString::fromStdString(id) : QString();
}

// The server's clients that are this process's endpoint directory, by client index.
QStringList ourDirectoryClients()
{
    QStringList found;
    QString index;
    bool named = false;
    bool ours = false;
    auto close = [&] {
        if (named && ours)
            found << index;
    };
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const QString &raw : pactl({"list", "clients"}).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("Client #")) {
            close();
            index = line.mid(8);
            named = ours = false;
        } else if (line == "application.name = \"varnolt-devices\"") {
            named = true;
        } else if (line == "application.process.id = \"" + pid + "\"") {
            ours = true;
        }
    }
    close();
    return found;
}

// The server's announcements as `pactl subscribe` prints them, in order.
class ServerEvents
{
public:
    bool start()
    {
        // Line-buffered: into a pipe, pactl would hold its lines back.
        m_proc.start("stdbuf", {"-oL", "pactl", "subscribe"});
        if (!m_proc.waitForStarted(5000))
            return false;
        // Started is not yet subscribed: mark until a mark is seen.
        for (int i = 0; i < 20; ++i)
            if (mark(250))
                return true;
        return false;
    }
    ~ServerEvents()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int count(const QString &text)
    {
        m_lines += QString::fromUtf8(m_proc.readAllStandardOutput());
        return m_lines.count(text);
    }
    // Makes an announcement of its own and waits for it: everything the server did before it has been
    // printed by then.
    bool mark(int timeoutMs = 5000)
    {
        const int before = count("Event 'new' on sink");
        const QString module = pactl({"load-module", "module-null-sink", "sink_name=mark"});
        QElapsedTimer t;
        t.start();
        bool seen = false;
        while (!(seen = count("Event 'new' on sink") > before) && t.elapsed() < timeoutMs)
            QTest::qWait(20);
        pactl({"unload-module", module});
        return seen;
    }

private:
    QProcess m_proc;
    QString m_lines;
};



} // namespace

class TstAmDirectory : public QObject
{
    Q_OBJECT

private slots:
    void listsFollowTheServer_data();
    void listsFollowTheServer();
    void defaultsFollowTheServer();
    void syncHoldsTheChangeJustMade();
    void oneConnectionForEveryCall();
    void readsDoNotWaitForTheServer();
    void recoversAfterServerRestart();
    void firstReadWaitsForAServerStillStarting();
    void microphoneOpenedOnlyWhenItMayHaveChanged();
    void noMicrophoneIsNoPermission();
};

void TstAmDirectory::listsFollowTheServer_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("sink") << "module-null-sink sink_name=late_sink sink_properties=device.description=LateSink"
                          << false << "late_sink" << "LateSink";
    QTest::newRow("microphone")
        << "module-remap-source source_name=late_mic master=two.monitor source_properties=device.description=LateMic"
        << true << "late_mic" << "LateMic";
}

void TstAmDirectory::listsFollowTheServer()
{
    QFETCH(QString, module);
    QFETCH(bool, input);
    QFETCH(QString, id);
    QFETCH(QString, name);
    PULSETEST_OWN_SERVER(server, kTwoMics);
    const QStringList capture = captureIds();
    const QStringList render = renderIds();
    QCOMPARE(capture, QStringList({"Default", "mic_a", "mic_b"}));
    QCOMPARE(render, QStringList({"Default", "one", "two"}));

    const QString index = pactl(QStringList{"load-module"} + module.split(' '));
    QVERIFY(!index.isEmpty());
    // Without being asked: the server's announcement brings it. A new endpoint comes last, as the server
    // lists it; a sink's monitor is no microphone.
    QTRY_COMPARE_WITH_TIMEOUT(input ? captureIds() : renderIds(), (input ? capture : render) + QStringList{id}, 5000);
    QCOMPARE(input ? renderIds() : captureIds(), input ? render : capture);
    std::list<DEVICE_AUDIOS> devices;
    QCOMPARE(device_audios::get_devices(input, devices), 0);
    QCOMPARE(QString::fromStdString(devices.back().name), name);
    QVERIFY(!devices.back().is_default);

    pactl({"unload-module", index});
    QTRY_COMPARE_WITH_TIMEOUT(input ? captureIds() : renderIds(), input ? capture : render, 5000);
}

void TstAmDirectory::defaultsFollowTheServer()
{
    PULSETEST_OWN_SERVER(server, kTwoMics);
    QCOMPARE(defaultCapture(), QString("mic_a"));
    pactl({"set-default-source", "mic_b"});
    pactl({"set-default-sink", "two"});
    QTRY_COMPARE_WITH_TIMEOUT(defaultCapture(), QString("mic_b"), 5000);
    std::string id, name;
    QTRY_VERIFY_WITH_TIMEOUT(device_audios::get_default_render(id, name) == 0 && id == "two", 5000);
    // The flags move with the default: "Default" and the default itself.
    for (bool input : {true, false}) {
        std::list<DEVICE_AUDIOS> devices;
        QCOMPARE(device_audios::get_devices(input, devices), 0);
        QStringList flagged;
        for (const auto &d : devices)
            if (d.is_default)
                flagged << QString::fromStdString(d.id);
        QCOMPARE(flagged, QStringList({"Default", input ? "mic_b" : "two"}));
    }
}

void TstAmDirectory::syncHoldsTheChangeJustMade()
{
    PULSETEST_OWN_SERVER(server);
    QCOMPARE(renderIds(), QStringList({"Default", "one", "two"}));
    // Each time at once after the change, without waiting for the announcement to come round.
    for (int i = 0; i < 10; ++i) {
        const QString sink = QString("quick_%1").arg(i);
        const QString index = pactl({"load-module", "module-null-sink", "sink_name=" + sink});
        QVERIFY(!index.isEmpty());
        QCOMPARE(device_audios::sync(), 0);
        QVERIFY2(renderIds().contains(sink), qPrintable(QString("round %1").arg(i)));
        pactl({"unload-module", index});
        QCOMPARE(device_audios::sync(), 0);
        QVERIFY2(!renderIds().contains(sink), qPrintable(QString("round %1").arg(i)));
    }
}

void TstAmDirectory::oneConnectionForEveryCall()
{
    PULSETEST_OWN_SERVER(server, kTwoMics);
    QCOMPARE(captureIds().size(), 3);
    const QStringList clients = ourDirectoryClients();
    QCOMPARE(clients.size(), 1);
    for (int i = 0; i < 20; ++i) {
        std::list<DEVICE_AUDIOS> devices;
        QCOMPARE(device_audios::get_capture_devices(devices), 0);
        QCOMPARE(device_audios::get_render_devices(devices), 0);
        std::string id, name;
        QCOMPARE(device_audios::get_default_capture(id, name), 0);
        QCOMPARE(device_audios::get_default_render(id, name), 0);
        QCOMPARE(device_audios::sync(), 0);
    }
    // A watcher reads the same connection.
    WatchLog log;
    device_watcher watcher;
    QCOMPARE(watcher.start([&](int e, bool in, const std::string &id) { log.add(e, in, id); }), 0);
    pactl({"set-default-source", "mic_b"});
    QTRY_VERIFY_WITH_TIMEOUT(log.has("2 in mic_b"), 5000);
    watcher.stop();
    QCOMPARE(ourDirectoryClients(), clients);
}

void TstAmDirectory::readsDoNotWaitForTheServer()
{
    PULSETEST_OWN_SERVER(server, kTwoMics);
    const QStringList capture = captureIds();
    const QStringList render = renderIds();
    QCOMPARE(capture.size(), 3);
    // A frozen server answers nothing: a read that asked it would hang until it thaws.
    server.pause();
    auto reads = std::async(std::launch::async, [] { return captureIds() + renderIds() + QStringList{defaultCapture()}; });
    const bool answered = reads.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    server.resume();
    QVERIFY2(answered, "the device lists waited for the server");
    QCOMPARE(reads.get(), capture + render + QStringList{"mic_a"});
}

void TstAmDirectory::recoversAfterServerRestart()
{
    PULSETEST_OWN_SERVER(server);
    QCOMPARE(renderIds(), QStringList({"Default", "one", "two"}));
    WatchLog log;
    device_watcher watcher;
    QCOMPARE(watcher.start([&](int e, bool in, const std::string &id) { log.add(e, in, id); }), 0);

    server.stop();
    // Gone with the server: no stale lists.
    std::list<DEVICE_AUDIOS> devices;
    QTRY_COMPARE_WITH_TIMEOUT(device_audios::get_render_devices(devices), 8, 5000);
    QVERIFY(devices.empty());
    std::string id = "keep", name = "keep";
    QCOMPARE(device_audios::get_default_render(id, name), 8);
    QCOMPARE(QString::fromStdString(id), QString("keep"));

    QVERIFY(server.start());
    QTRY_COMPARE_WITH_TIMEOUT(renderIds(), QStringList({"Default", "one", "two"}), 10000);
    QCOMPARE(ourDirectoryClients().size(), 1);
    // The watcher carries on over the new connection.
    const QString index = pactl({"load-module", "module-null-sink", "sink_name=after_restart"});
    QVERIFY(!index.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(log.has("0 out after_restart"), 5000);
    watcher.stop();
}

// The tests' server may still be starting when the first list is read: that read waits for it instead of
// failing, though the first connection was refused.
void TstAmDirectory::firstReadWaitsForAServerStillStarting()
{
    PULSETEST_SERVER_STILL_STARTING(server);
    auto reads = std::async(std::launch::async, [] { return renderIds(); });
    QTest::qWait(300); // refused meanwhile, and retried
    QVERIFY(reads.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
    QVERIFY(server.start());
    QVERIFY(reads.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    QCOMPARE(reads.get(), QStringList({"Default", "one", "two"}));
}

void TstAmDirectory::microphoneOpenedOnlyWhenItMayHaveChanged()
{
    PULSETEST_OWN_SERVER(server, kTwoMics);
    ServerEvents events;
    QVERIFY(events.start());
    const QString opened = "Event 'new' on source-output";

    QVERIFY(device_audios::get_microphone_permissions());
    QVERIFY(events.mark());
    const int once = events.count(opened);
    QVERIFY(once > 0);
    // Asked again and again, as the periodic queries do: the answer stands, the microphone stays shut.
    for (int i = 0; i < 5; ++i)
        QVERIFY(device_audios::get_microphone_permissions());
    QVERIFY(events.mark());
    QCOMPARE(events.count(opened), once);
    // Even while the server answers nothing.
    server.pause();
    auto frozen = std::async(std::launch::async, [] { return device_audios::get_microphone_permissions(); });
    const bool answered = frozen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    server.resume();
    QVERIFY2(answered, "the permission test waited for the server");
    QVERIFY(frozen.get());

    // Another default microphone is tested anew, once.
    pactl({"set-default-source", "mic_b"});
    QTRY_COMPARE_WITH_TIMEOUT(defaultCapture(), QString("mic_b"), 5000);
    QVERIFY(device_audios::get_microphone_permissions());
    QVERIFY(device_audios::get_microphone_permissions());
    QVERIFY(events.mark());
    QCOMPARE(events.count(opened), 2 * once);
}

void TstAmDirectory::noMicrophoneIsNoPermission()
{
    // Speakers only: the server's default source is the speakers' monitor, which can be opened, but it is
    // the computer's sound, not a microphone.
    PULSETEST_OWN_SERVER(server);
    QCOMPARE(pactl({"get-default-source"}), QString("one.monitor"));
    ServerEvents events;
    QVERIFY(events.start());
    QStringList messages;
    bool granted = true;
    {
        LogCatcher log;
        granted = device_audios::get_microphone_permissions();
        messages = log.lines();
    }
    QVERIFY(!granted);
    QVERIFY2(messages.contains("Qt: No audio input device found"), qPrintable(messages.join('|')));
    QVERIFY(events.mark());
    QCOMPARE(events.count("Event 'new' on source-output"), 0);
}

QTEST_GUILESS_MAIN(TstAmDirectory)
#include "tst_amdirectory.moc"
