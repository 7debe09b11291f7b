// The overlay settings dialog's own cost on the GUI thread, with 12 shown languages, the dialog on screen:
//  - BM_SetSetting/0: a record with the same languages in the same order (one colour changed, so the rows
//    are updated in place);
//  - BM_SetSetting/1: the same languages in a new order (the rows are built anew);
//  - BM_GetSetting: collecting the seven pages;
//  - BM_FontStep: the window's font button stepping every row (up and down in turn).
// Median and p99 per call in ms (median_ms, p99_ms) and, for the calls that change what shows, of the call
// with the dialog's repaint after it (frame_median_ms, frame_p99_ms), against a 16.7 ms frame; the same in
// the GUI thread's own CPU time (cpu_ columns), which leaves out what the machine's other work adds. Log lines are dropped. Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include "../benchutil.h"
#include "deskshow2settingdialog.h"
#include "subtitlebenchkit.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace deskshow2kit;
using namespace subtitlebench;

namespace {

std::unique_ptr<DeskShow2SettingDialog> makeDialog(const DeskShow2SettingInfo &setting)
{
    std::unique_ptr<DeskShow2SettingDialog> d(new DeskShow2SettingDialog(mainWindowStandIn()));
    d->setSetting(setting);
    d->show();
    QApplication::processEvents();
    return d;
}

// Times a call per iteration, and the call with the dialog's repaint after it, in wall time and in the GUI
// thread's own CPU time.
template <typename Call>
void measureCallAndFrame(benchmark::State &state, QWidget &dialog, Call call)
{
    std::vector<double> calls, frames, cpuCalls, cpuFrames;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu = benchutil::threadCpuMs();
        call();
        calls.push_back(elapsedMs(t));
        cpuCalls.push_back(benchutil::threadCpuMs() - cpu);
        dialog.repaint();
        frames.push_back(elapsedMs(t));
        cpuFrames.push_back(benchutil::threadCpuMs() - cpu);
    }
    benchutil::reportMedianP99(state, calls, "ms");
    benchutil::reportMedianP99(state, frames, "ms", "frame_");
    benchutil::reportMedianP99(state, cpuCalls, "ms", "cpu_");
    benchutil::reportMedianP99(state, cpuFrames, "ms", "cpu_frame_");
}

DeskShow2SettingInfo twelve()
{
    DeskShow2SettingInfo s = fullSettingWith(firstLangs(12), Desk2ShowLayoutLeftRightShare, 24, true);
    s.transShowSetting.isAccurateTransEnabled = true;
    return s;
}

void BM_SetSetting(benchmark::State &state)
{
    const bool newOrder = state.range(0) == 1;
    DeskShow2SettingInfo a = twelve();
    DeskShow2SettingInfo b = a;
    if (newOrder)
        std::rotate(b.langSetting.langs.begin(), b.langSetting.langs.begin() + 1, b.langSetting.langs.end());
    else
        b.langSetting.langs[5].fontColor = QColor(255, 221, 87);
    std::unique_ptr<DeskShow2SettingDialog> d = makeDialog(a);
    bool flip = false;
    measureCallAndFrame(state, *d, [&] {
        flip = !flip;
        d->setSetting(flip ? b : a);
    });
    if (d->getSetting().langSetting.langs.size() != 12)
        state.SkipWithError("the rows were lost");
}
BENCHMARK(BM_SetSetting)->Arg(0)->Arg(1)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_GetSetting(benchmark::State &state)
{
    std::unique_ptr<DeskShow2SettingDialog> d = makeDialog(twelve());
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const DeskShow2SettingInfo s = d->getSetting();
        samples.push_back(elapsedMs(t));
        benchmark::DoNotOptimize(s.langSetting.langs.size());
    }
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_GetSetting)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_FontStep(benchmark::State &state)
{
    std::unique_ptr<DeskShow2SettingDialog> d = makeDialog(twelve());
    bool up = false;
    measureCallAndFrame(state, *d, [&] {
        up = !up;
        d->stepFontSizes(up);
    });
    if (d->getSetting().langSetting.langs.first().fontSize != 24)
        state.SkipWithError("the sizes did not step back and forth");
}
BENCHMARK(BM_FontStep)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSubtitleBenchmarks(argc, argv);
}
