// GUI-thread time of the signed-in window's periodic work: one tick of the heartbeat, of the 10 s query
// (user information and the web engine's process scan), of the 3 s, 5 s and 5-minute queries, and the
// handling of the log-in reply with its follow-up requests. The window is real and signed in against the
// in-process double; requests go out for real on the pool, their replies are handled between the timed
// calls. The log goes to the rotating file as in production. Run under a display with the private
// PulseAudio (the 5 s and 5-minute queries list its devices):
//   xvfb-run -a build/bin/bench_periodic
// Counters: median_us and p99_us per call.

#include "../benchutil.h"
#include "apicodes.h"
#include "clouddouble.h"
#include "faketimesource.h"
#include "initresources.h"
#include "logfile.h"
#include "meetingapi.h"
#include "meetingtestkit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using A = MainWindowTestAccess;

namespace {

constexpr int kIterations = 200;

struct SignedInWindow
{
    QTemporaryDir data;
    std::unique_ptr<cd::CloudDouble> cloud;
    cd::MeetingApi *api = nullptr;
    std::unique_ptr<meetingtest::Environment> env;
    std::unique_ptr<FakeTimeScope> time; // the timers stay idle: the benchmark calls the slots itself
    std::unique_ptr<MainWindow> window;
    bool ok = false;

    SignedInWindow()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        setLogLevel(1);
        installOutputMessage();
        cloud = std::make_unique<cd::CloudDouble>();
        cloud->addDefaultModules();
        if (!cloud->start())
            return;
        api = cloud->module<cd::MeetingApi>();
        env = std::make_unique<meetingtest::Environment>(cloud->httpBase());
        time = std::make_unique<FakeTimeScope>();
        window = std::make_unique<MainWindow>();
        window->show();
        window->findChild<QLineEdit *>("lineEditT1User")->setText("demo");
        window->findChild<QLineEdit *>("lineEditT1Passwd")->setText("demo");
        window->findChild<QPushButton *>("pushButtonT1Enter")->click();
        QElapsedTimer t;
        t.start();
        auto *tabs = window->findChild<QTabWidget *>("tabWidget");
        while (t.elapsed() < 20000 && tabs->currentWidget()->objectName() != "tab2")
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        time->time.advance(0);
        drain(200);
        ok = tabs->currentWidget()->objectName() == "tab2";
    }
    ~SignedInWindow()
    {
        window.reset();
        time.reset();
        env.reset();
        cloud->stop();
        qInstallMessageHandler(nullptr);
    }

    // Lets the replies of the last call come back and be handled.
    static void drain(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
};

// Made on first use, taken down before the application object.
std::unique_ptr<SignedInWindow> s_fixture;

SignedInWindow &fixture()
{
    if (!s_fixture)
        s_fixture = std::make_unique<SignedInWindow>();
    return *s_fixture;
}

// Times fn once per iteration on the GUI thread; between the calls the replies are handled.
template <typename Fn>
void timeCalls(benchmark::State &state, Fn fn, int drainMs = 15)
{
    SignedInWindow &f = fixture();
    if (!f.ok) {
        state.SkipWithError("the window did not sign in");
        return;
    }
    std::vector<double> samples;
    samples.reserve(kIterations);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        fn(*f.window);
        const qint64 ns = t.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(ns) / 1e9);
        samples.push_back(static_cast<double>(ns) / 1000.0);
        SignedInWindow::drain(drainMs);
    }
    benchutil::reportMedianP99(state, samples, "us");
}

void invoke(MainWindow &w, const char *slot)
{
    QMetaObject::invokeMethod(&w, slot, Qt::DirectConnection);
}

void BM_Heartbeat(benchmark::State &state)
{
    timeCalls(state, [](MainWindow &w) { invoke(w, "slot_timerHearbeat"); });
}

void BM_Query10s(benchmark::State &state)
{
    timeCalls(state, [](MainWindow &w) { invoke(w, "slot_10sQuery"); });
}

// In a class that has begun, with the leave button read every time.
void BM_Query3s(benchmark::State &state)
{
    if (fixture().ok) {
        (*fixture().window).classState().groupID = "bench-class";
        (*fixture().window).classState().groupStartTime = 1;
    }
    timeCalls(state, [](MainWindow &w) { invoke(w, "slot_1sQuery"); }, 1);
    if (fixture().ok) {
        (*fixture().window).classState().groupID.clear();
        (*fixture().window).classState().groupStartTime = 0;
    }
}

void BM_Query5s(benchmark::State &state)
{
    timeCalls(state, [](MainWindow &w) { invoke(w, "slot_5sQuery"); }, 1);
}

void BM_Query5min(benchmark::State &state)
{
    timeCalls(state, [](MainWindow &w) { invoke(w, "slot_timer5minQuery"); });
}

// The log-in reply as the double sends it, handled again and again by a window that forgets it was signed
// in between the calls.
void BM_LoginReply(benchmark::State &state)
{
    SignedInWindow &f = fixture();
    if (!f.ok) {
        state.SkipWithError("the window did not sign in");
        return;
    }
    const QByteArray reply = f.api->journal("/v1/user/login").back().reply;
    timeCalls(
        state,
        [&reply](MainWindow &w) {
            A::userInfo(w).isLogin = false;
            QMetaObject::invokeMethod(&w, "slot_userInfo_login_finish", Qt::DirectConnection,
                                      Q_ARG(QByteArray, reply));
        },
        40);
}

} // namespace

BENCHMARK(BM_Heartbeat)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Query10s)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Query3s)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Query5s)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Query5min)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoginReply)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    varnoltInitResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_fixture.reset();
    return 0;
}
