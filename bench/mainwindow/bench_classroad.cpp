// The road from signing in to a running class, through the real window against the double in-process:
// from the click on "登 录" to the meeting page on screen (slot_webrun), and from the page's CreateClass
// reaching the client to the class view open (slot_webClassStartContinue) and to the host joined to the
// class's messaging group on the double. Each round is a fresh window (the page preloaded before the click,
// as when a person takes a moment to type) and a fresh class; the previous class is ended on the double.
// The fixed waits on the first road are reported beside it: 1000 ms between the page's 100 % and
// slot_webrun, and the 100 ms between the preload and the personalised load when the preload was not done
// at the click (never, with the preload awaited). Run under a display (xvfb-run) with a sound server (the
// tests' private PulseAudio).
#include "../benchutil.h"
#include "benchdouble.h"
#include "clouddouble.h"
#include "config.h"
#include "groupservice.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "meetingapi.h"
#include "meetingpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using A = MainWindowTestAccess;

QElapsedTimer s_clock;
// When the window logged each milestone, in ns of s_clock (-1: not yet).
std::atomic<qint64> s_preloadDoneNs{-1};
std::atomic<qint64> s_loadedNs{-1};
std::atomic<qint64> s_webrunNs{-1};
std::atomic<qint64> s_createClassNs{-1};
std::atomic<qint64> s_classViewNs{-1};
std::atomic<qint64> s_notLoggedInLoadNs{-1};
std::atomic<qint64> s_reloadNs{-1};           // the view's reload of the personalised address
std::atomic<qint64> s_loadedAfterReloadNs{-1};

void markingLog(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    const qint64 now = s_clock.nsecsElapsed();
    static const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    if (verbose)
        fprintf(stderr, "%8.1f %s\n", now / 1e6, qPrintable(msg.left(200)));
    if (msg.startsWith("do_loadWeb but user not login"))
        s_preloadDoneNs = now;
    else if (msg.startsWith("do_loadWeb but preLoaded not finish"))
        s_notLoggedInLoadNs = now;
    else if (msg.contains("reload, m_reloadCount=") && s_reloadNs < 0)
        s_reloadNs = now;
    else if (msg.startsWith("Page loaded successfully, retryCount:")) {
        if (s_loadedNs < 0)
            s_loadedNs = now;
        if (s_reloadNs >= 0 && s_loadedAfterReloadNs < 0)
            s_loadedAfterReloadNs = now;
    }
    else if (msg.startsWith("slot_webrun") && s_webrunNs < 0)
        s_webrunNs = now;
    else if (msg.startsWith("JsFunc - CreateClass - param1:"))
        s_createClassNs = now;
    else if (msg.startsWith("slot_webClassStartContinue group started"))
        s_classViewNs = now;
}

std::unique_ptr<cd::CloudDouble> s_double;

void BM_ClassRoad(benchmark::State &state)
{
    auto *meeting = s_double->module<cd::MeetingApi>();
    auto *page = s_double->module<cd::MeetingPage>();
    auto *group = s_double->module<cd::GroupService>();
    std::vector<double> toPage, toPageLessFixed, toLoaded, toView, toJoined;
    int preloadLate = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::atomic<qint64> *mark : {&s_preloadDoneNs, &s_loadedNs, &s_webrunNs, &s_createClassNs, &s_classViewNs,
                                          &s_notLoggedInLoadNs, &s_reloadNs, &s_loadedAfterReloadNs})
            *mark = -1;
        auto w = std::make_unique<MainWindow>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()) || !waitFor([] { return s_preloadDoneNs >= 0; }, 30000)) {
            state.SkipWithError("the window or its preload did not come up");
            break;
        }
        // The last account is filled in from the per-user store; type it afresh.
        w->findChild<QLineEdit *>("lineEditT1User")->clear();
        w->findChild<QLineEdit *>("lineEditT1Passwd")->clear();
        QTest::keyClicks(w->findChild<QLineEdit *>("lineEditT1User"), "demo");
        QTest::keyClicks(w->findChild<QLineEdit *>("lineEditT1Passwd"), "demo");
        state.ResumeTiming();

        // The sign-in road to the page on screen.
        const qint64 click = s_clock.nsecsElapsed();
        QTest::mouseClick(w->findChild<QPushButton *>("pushButtonT1Enter"), Qt::LeftButton);
        if (!waitFor([] { return s_webrunNs >= 0; }, 30000)) {
            state.SkipWithError("the page did not come on screen");
            break;
        }
        toPage.push_back((s_webrunNs - click) / 1e6);
        toPageLessFixed.push_back((s_webrunNs - click) / 1e6 - 1000.0);
        toLoaded.push_back((s_loadedNs - click) / 1e6);
        if (s_notLoggedInLoadNs >= 0)
            ++preloadLate;

        // The page's class: from its CreateClass to the class view and to the host in the group. The view
        // reloads the personalised address once 200 ms after it showed; the class is started from the page
        // that stays.
        state.PauseTiming();
        if (!waitFor([] { return s_loadedAfterReloadNs >= 0; }, 30000)) {
            state.SkipWithError("the page's reload did not finish");
            break;
        }
        state.ResumeTiming();
        page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "1"}, {"tarLang", "2"},
                                     {"detectLangs", "3"}, {"audioType", "mic"}, {"micName", "VirtualMic"}});
        if (!waitFor([] { return s_classViewNs >= 0; }, 30000)) {
            state.SkipWithError("the class view did not open");
            break;
        }
        const QString groupId = w->classState().groupID;
        if (!waitFor([&] { return group->members(groupId).contains("u1001"); }, 30000)) {
            state.SkipWithError("the host did not join the group");
            break;
        }
        const qint64 joined = s_clock.nsecsElapsed();
        toView.push_back((s_classViewNs - s_createClassNs) / 1e6);
        toJoined.push_back((joined - s_createClassNs) / 1e6);

        state.PauseTiming();
        meeting->endClass(groupId);
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, toPage, "ms", "clickToPage_");
    benchutil::reportMedianP99(state, toPageLessFixed, "ms", "clickToPageLess1000_");
    benchutil::reportMedianP99(state, toLoaded, "ms", "clickToLoadFinished_");
    benchutil::reportMedianP99(state, toView, "ms", "createClassToView_");
    benchutil::reportMedianP99(state, toJoined, "ms", "createClassToJoined_");
    state.counters["preloadLateRounds"] = preloadLate;
}
BENCHMARK(BM_ClassRoad)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    s_clock.start();
    return runWindowBenchmarks(argc, argv, markingLog, true, s_double, nullptr);
}
