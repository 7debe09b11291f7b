// GUI-thread cost of the main window's own work: building the window, re-applying the form's texts after
// a language switch, restyling the class page by speech state, and refreshing the audio device lists (the
// 5 s query without, the 5 min query with the microphone probe). The lists come from the process's endpoint
// directory: the first call of the run connects it and the first probe opens the microphone, so with
// --benchmark_repetitions the first repetition holds that one-off cost and the others the steady state.
// Each call is timed on its own; the counters give the median and 99th percentile in milliseconds, against
// a 16.7 ms frame.
// Run under a display (xvfb-run) and with a sound server (the tests' private PulseAudio).
#include "../benchutil.h"
#include "common.h"
#include "config.h"
#include "mainwindow.h"
#include "mainwindowbenchmain.h"
#include "mainwindowtestaccess.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// One shown window shared by the benchmarks that act on it; it goes before the application does.
std::unique_ptr<MainWindow> s_window;

MainWindow &window()
{
    std::unique_ptr<MainWindow> &w = s_window;
    if (!w) {
        w.reset(new MainWindow);
        w->tabChange(w->findChild<QWidget *>("tab3"), true);
        w->show();
        QApplication::processEvents();
    }
    return *w;
}

// Times each call of step on its own (iteration number as argument) and reports median and p99 in ms.
template <typename Step>
void timeEach(benchmark::State &state, Step step)
{
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step(i++);
        samples.push_back(elapsedMs(t));
    }
    benchutil::reportMedianP99(state, samples, "ms");
}

void BM_Construction(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto *w = new MainWindow;
        samples.push_back(elapsedMs(t));
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_Construction)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_TranslateUi(benchmark::State &state)
{
    MainWindow &w = window();
    timeEach(state, [&](int i) {
        // Alternate the languages, as a user switching back and forth does.
        g_languageType = (i % 2) ? LanguageTypeEn : LanguageTypeZh;
        w.translateUi();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
    g_languageType = LanguageTypeZh;
}
BENCHMARK(BM_TranslateUi)->Iterations(400)->Unit(benchmark::kMillisecond);

// Between state 0 (the start button) and state 1 (transcript and live text), the switches that class
// start and speech start make; the relayout they cause is counted too.
void BM_AdjustLayoutBySpeechRunStat(benchmark::State &state)
{
    MainWindow &w = window();
    timeEach(state, [&](int i) {
        w.speechSession().state().m_speechRunStat = (i % 2) ? 1 : 0;
        w.adjustLayoutBySpeechRunStat();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
}
BENCHMARK(BM_AdjustLayoutBySpeechRunStat)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_LoadAudioInputDevices(benchmark::State &state)
{
    MainWindow &w = window();
    const bool probe = state.range(0) != 0;
    timeEach(state, [&](int) { w.loadAudioInputDevices(probe); });
    state.counters["inputs"] = double(MainWindowTestAccess::inputDevices(w).size());
}
BENCHMARK(BM_LoadAudioInputDevices)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runMainWindowBenchmarks(argc, argv, false, [] { s_window.reset(); });
}
