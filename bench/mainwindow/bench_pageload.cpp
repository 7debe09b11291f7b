// The meeting page's load from the main window against the double's page: the GUI-thread time of
// do_loadWeb (device lists and the microphone probe included), and from do_loadWeb to the end of the
// load-finished handler and to slot_webrun, which puts the page on screen a fixed 1000 ms after the page
// reported 100 %. Run under a display (xvfb-run) with a sound server (the tests' private PulseAudio).
#include "../benchutil.h"
#include "benchdouble.h"
#include "clouddouble.h"
#include "config.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "meetingapi.h"
#include "webbrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

using A = MainWindowTestAccess;

// The moments the window logs the end of its load handler and the switch to the page, in ms of s_clock.
QElapsedTimer s_clock;
std::atomic<qint64> s_loadedAtNs{-1};
std::atomic<qint64> s_webrunAtNs{-1};

void markingLog(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (msg.startsWith("Page loaded successfully, retryCount:"))
        s_loadedAtNs = s_clock.nsecsElapsed();
    else if (msg.startsWith("slot_webrun"))
        s_webrunAtNs = s_clock.nsecsElapsed();
}

std::unique_ptr<cd::CloudDouble> s_double;
std::unique_ptr<MainWindow> s_window;

MainWindow &window()
{
    if (!s_window) {
        s_window = std::make_unique<MainWindow>();
        s_window->tabChange(s_window->findChild<QWidget *>("tab2"), true);
        s_window->show();
        UserInfo &user = A::userInfo(*s_window);
        user.isLogin = true;
        user.id = "u1001";
        user.accessToken = s_double->module<cd::MeetingApi>()->signIn("demo");
        user.backendUrl = "http://127.0.0.1:18080/console?a=1";
        A::recentlyUsedLangs(*s_window) = {2, 3};
        // Measure the loads themselves: no reloads after an address change.
        A::webBrowser(*s_window)->setReloadCount(WebBrowser::kMaxReloads);
        QApplication::processEvents();
    }
    return *s_window;
}

// The call alone; the device lists with the microphone probe, which it runs first, are also timed on their
// own between the calls, to show their share.
void BM_DoLoadWeb(benchmark::State &state)
{
    MainWindow &w = window();
    std::vector<double> samples, devices;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.do_loadWeb(true, false);
        samples.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        QApplication::processEvents();
        t.restart();
        w.loadAudioInputDevices(true);
        devices.push_back(t.nsecsElapsed() / 1e6);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, samples, "ms");
    benchutil::reportMedianP99(state, devices, "ms", "devicesAlone_");
}
BENCHMARK(BM_DoLoadWeb)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_PageLoad(benchmark::State &state)
{
    MainWindow &w = window();
    std::vector<double> gui, toLoaded, toWebrun, toWebrunLessFixed;
    for (auto _ : state) {
        s_loadedAtNs = -1;
        s_webrunAtNs = -1;
        const qint64 start = s_clock.nsecsElapsed();
        w.do_loadWeb(true, false);
        gui.push_back((s_clock.nsecsElapsed() - start) / 1e6);
        QElapsedTimer limit;
        limit.start();
        while ((s_loadedAtNs < 0 || s_webrunAtNs < 0) && limit.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (s_loadedAtNs < 0 || s_webrunAtNs < 0) {
            state.SkipWithError("the page did not load");
            break;
        }
        toLoaded.push_back((s_loadedAtNs - start) / 1e6);
        toWebrun.push_back((s_webrunAtNs - start) / 1e6);
        toWebrunLessFixed.push_back((s_webrunAtNs - start) / 1e6 - 1000.0);
    }
    benchutil::reportMedianP99(state, gui, "ms", "doLoadWeb_");
    benchutil::reportMedianP99(state, toLoaded, "ms", "toLoadFinished_");
    benchutil::reportMedianP99(state, toWebrun, "ms", "toWebrun_");
    benchutil::reportMedianP99(state, toWebrunLessFixed, "ms", "toWebrunLess1000_");
}
BENCHMARK(BM_PageLoad)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    s_clock.start();
    return runWindowBenchmarks(argc, argv, markingLog, false, s_double, [] { s_window.reset(); });
}
