// The class end through the real window against the double in-process: the GUI-thread time of classFinish
// (a class held with its messaging wrapper joined, the page on screen and kept) and of the page tab's switch
// that follows it in the next turn of the event loop, and the time from the save
// dialog's "确认" to the page tab back (the end request on the pool, the double's immediate answer, the
// reply and the teardown). Each round starts a class of its own the way the page's CreateClass and
// StartClass do. Run under a display (xvfb-run) with a sound server (the tests' private PulseAudio):
//   xvfb-run -a build/bin/bench_classend
// Counters: median and p99 in ms (classFinish also as the GUI thread's CPU time); a frame is 16.7 ms.
#include "../benchutil.h"
#include "benchdouble.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "groupservice.h"
#include "meetingapi.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "modalexec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

using A = MainWindowTestAccess;

constexpr int kWarmUpRounds = 5;

std::unique_ptr<cd::CloudDouble> s_double;
std::unique_ptr<MainWindow> s_window;
int s_class = 0;

void quietLog(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    static const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    if (verbose)
        fprintf(stderr, "%s\n", qPrintable(msg.left(200)));
}

// CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QString currentTab(MainWindow &w)
{
    return w.findChild<QTabWidget *>("tabWidget")->currentWidget()->objectName();
}

// The window signed in, its page on screen; made once.
MainWindow *signedIn()
{
    if (s_window)
        return s_window.get();
    s_window = std::make_unique<MainWindow>();
    MainWindow &w = *s_window;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    QTest::keyClicks(w.findChild<QLineEdit *>("lineEditT1User"), "demo");
    QTest::keyClicks(w.findChild<QLineEdit *>("lineEditT1Passwd"), "demo");
    QTest::mouseClick(w.findChild<QPushButton *>("pushButtonT1Enter"), Qt::LeftButton);
    if (!waitFor([&] { return currentTab(w) == "tab2" && A::webLoaded(w); }, 30000))
        return nullptr;
    return &w;
}

// A class as the page starts it, joined to its messaging group; the page keeps the languages it was given.
// On failure the benchmark is marked skipped and false returned.
bool startClass(benchmark::State &state, MainWindow &w)
{
    const QString groupId = QString("bench-end-%1").arg(++s_class);
    // Made on the service first, as the page makes it.
    s_double->module<cd::MeetingApi>()->startClass("demo", groupId, "1");
    ClassStartRecord record;
    record.groupId = groupId;
    record.srcLang = "1";
    record.tarLang = "2";
    record.industryId = "18";
    record.detectLangs = "3";
    record.audioSourceType = "mic";
    record.audioSourceMicName = "VirtualMic";
    QMetaObject::invokeMethod(&w, "slot_webClassStart", Q_ARG(ClassStartRecord, record));
    QMetaObject::invokeMethod(&w, "slot_webClassStartContinue");
    auto *group = s_double->module<cd::GroupService>();
    if (!waitFor([&] { return group->members(groupId).contains("u1001"); }, 20000) || currentTab(w) != "tab3") {
        state.SkipWithError("the class did not start");
        return false;
    }
    A::webRecentlyUsedLangs(w) = A::recentlyUsedLangs(w);
    return true;
}

void BM_ClassFinish(benchmark::State &state)
{
    MainWindow *w = signedIn();
    if (!w) {
        state.SkipWithError("the window did not sign in");
        return;
    }
    std::vector<double> samples;
    std::vector<double> cpu;
    std::vector<double> toPage;
    // The first few switches back to the page pay the web view's one-off set-up (tens of ms once): they are
    // reported on their own, not among the samples.
    double warmUpMax = 0;
    for (int i = 0; i < kWarmUpRounds; ++i) {
        if (!startClass(state, *w))
            return;
        QElapsedTimer t;
        t.start();
        w->classFinish(true);
        warmUpMax = qMax(warmUpMax, t.nsecsElapsed() / 1e6);
        waitFor([&] { return currentTab(*w) == "tab2"; }, 20000);
        waitFor([] { return false; }, 20);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!startClass(state, *w))
            break;
        state.ResumeTiming();
        const double cpuStart = threadCpuMs();
        QElapsedTimer t;
        t.start();
        w->classFinish(true);
        samples.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
        // The page tab follows in the next turn of the event loop.
        state.PauseTiming();
        QElapsedTimer page;
        page.start();
        if (!waitFor([&] { return currentTab(*w) == "tab2"; }, 20000)) {
            state.SkipWithError("the page tab did not come back");
            break;
        }
        toPage.push_back(page.nsecsElapsed() / 1e6);
        state.ResumeTiming();
        state.PauseTiming();
        waitFor([] { return false; }, 20); // the teardown's requests answered
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, samples, "ms", "classFinish_");
    // The GUI thread's own CPU time: what remains when other programs on the machine take the processor.
    benchutil::reportMedianP99(state, cpu, "ms", "classFinishCpu_");
    state.counters["warmUpMax_ms"] = warmUpMax;
    // From classFinish's return to the page tab on screen (mostly the web view's show).
    benchutil::reportMedianP99(state, toPage, "ms", "thenPageTab_");
}

void BM_ConfirmToPage(benchmark::State &state)
{
    MainWindow *w = signedIn();
    if (!w) {
        state.SkipWithError("the window did not sign in");
        return;
    }
    std::vector<double> samples;
    QElapsedTimer sinceConfirm;
    ModalExec::setHook([&](QDialog *d) {
        if (qobject_cast<ClassFinishDialog *>(d)) {
            d->findChild<QPushButton *>("pushButton1")->click();
        } else if (qobject_cast<ClassFinishSaveDialog *>(d)) {
            d->findChild<QLineEdit *>("lineEdit")->setText("host@school.example.cn");
            sinceConfirm.start();
            d->findChild<QPushButton *>("pushButton1")->click();
        }
        if (d->isVisible())
            d->close();
        return int(QDialog::Accepted);
    });
    for (auto _ : state) {
        state.PauseTiming();
        if (!startClass(state, *w))
            break;
        state.ResumeTiming();
        w->showClassFinishDialog();
        if (!waitFor([&] { return currentTab(*w) == "tab2" && w->classState().groupID.isEmpty(); }, 20000)) {
            state.SkipWithError("the page tab did not come back");
            break;
        }
        samples.push_back(sinceConfirm.nsecsElapsed() / 1e6);
    }
    ModalExec::setHook(nullptr);
    benchutil::reportMedianP99(state, samples, "ms", "confirmToPage_");
}

} // namespace

BENCHMARK(BM_ClassFinish)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmToPage)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv, quietLog, false, s_double, [] { s_window.reset(); });
}
