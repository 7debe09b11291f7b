// The full-screen subtitle window's own cost on the GUI thread, at 1920 x 1080:
//  - BM_FullFrameFourPanes/<layout>: one repaint of the whole window with four panes of 24, 32, 40 and 48
//    pixels while text streams in (typing and scrolling), median and p99 per frame against the 16.7 ms
//    frame; the argument is the layout (1 horizontal, 2 vertical, 3 left-right, 4 left-right shared);
//  - BM_LayoutSwitch2To4: the vertical layout switched to the shared one with 12 languages on screen, until
//    the layout's deferred refresh of the panes has run and the window has painted once;
//  - BM_OkReorder12: the settings dialog's OK with the 12 shown languages in a new order, from the click to
//    the window's queued handling, the deferred refresh and one paint.
// The last two are a click's answer (a user notices 100 ms). Log lines are formatted and dropped. Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "../benchutil.h"
#include "deskshow2settingdialog.h"
#include "deskshow2testkit.h"
#include "subtitlebenchkit.h"

#include <QApplication>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace deskshow2kit;
using namespace subtitlebench;

namespace {

// Counts the panes' refreshes after a placement (the layouts' deferred work) and drops every line.
QAtomicInt s_refreshes;

void countingLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("refreshTextEdit")))
        s_refreshes.fetchAndAddRelaxed(1);
}

const QRect kScreen(0, 0, 1920, 1080);

std::unique_ptr<DeskShow2Full> makeWindow(const DeskShow2SettingInfo &setting)
{
    std::unique_ptr<DeskShow2Full> w(new DeskShow2Full);
    w->setMainWindow(mainWindowStandIn());
    w->setSetting(setting);
    w->show();
    // The window as it covers a 1920 x 1080 screen (the offscreen screen is smaller).
    w->setGeometry(kScreen);
    QApplication::processEvents();
    return w;
}

// Two sentences typed out in every shown language, so that a placement moves panes with text.
void fillPanes(DeskShow2Full &w, PaneClock &clock, int count)
{
    for (int k = 0; k < 2; ++k) {
        QMap<QString, QString> texts;
        for (int id = 1; id <= count; ++id)
            texts.insert(QString::number(id), id == 1 ? chineseLines()[k] : englishLines()[k]);
        w.slot_multiTarText(variant(sentence("host", 1000 + 50000000LL * k, 2, texts)));
    }
    clock.settle(w);
}

// Runs the event loop until the panes' deferred refresh has run for `panes` panes (bounded).
void untilRefreshed(int before, int panes)
{
    for (int i = 0; i < 1000 && s_refreshes.loadRelaxed() < before + panes; ++i)
        QApplication::processEvents();
}

void BM_FullFrameFourPanes(benchmark::State &state)
{
    const auto layout = static_cast<Desk2ShowLayoutType>(state.range(0));
    DeskShow2SettingInfo s = fullSettingWith({1, 2, 3, 4}, layout, 24, true);
    for (int i = 0; i < 4; ++i)
        s.langSetting.langs[i].fontSize = 24 + 8 * i;
    std::unique_ptr<DeskShow2Full> w = makeWindow(s);
    measureFrames(state, *w, 4);
    if (!textOf(paneOf(*w, 4))->documentText().contains("class") || w->geometry() != kScreen)
        state.SkipWithError("no text was typed on a full screen");
}
BENCHMARK(BM_FullFrameFourPanes)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_LayoutSwitch2To4(benchmark::State &state)
{
    std::unique_ptr<DeskShow2Full> w = makeWindow(fullSettingWith(firstLangs(12), Desk2ShowLayoutVertical, 24, true));
    PaneClock clock;
    clock.attach(*w);
    fillPanes(*w, clock, 12);
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        w->slot_showModeChoise(Desk2ShowLayoutVertical, QString());
        untilRefreshed(s_refreshes.loadRelaxed(), 6);
        w->repaint();
        const int before = s_refreshes.loadRelaxed();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        w->slot_showModeChoise(Desk2ShowLayoutLeftRightShare, QString());
        untilRefreshed(before, 12);
        w->repaint();
        samples.push_back(elapsedMs(t));
    }
    if (w->shownLayoutType() != Desk2ShowLayoutLeftRightShare || textsOf(paneOf(*w, 12)).isEmpty())
        state.SkipWithError("the shared layout does not show the texts");
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_LayoutSwitch2To4)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_OkReorder12(benchmark::State &state)
{
    std::unique_ptr<DeskShow2Full> w =
        makeWindow(fullSettingWith(firstLangs(12), Desk2ShowLayoutLeftRightShare, 24, true));
    PaneClock clock;
    clock.attach(*w);
    fillPanes(*w, clock, 12);
    DeskShow2SettingDialog *dialog = w->settingDialog();
    QPushButton *ok = settingDialogButton(dialog, "pushButton1");
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        // The pages hold the shown languages turned by one: each keeps its pane and text.
        DeskShow2SettingInfo pages = w->getSetting();
        std::rotate(pages.langSetting.langs.begin(), pages.langSetting.langs.begin() + 1, pages.langSetting.langs.end());
        w->showSettingDialog();
        dialog->setSetting(pages);
        QApplication::processEvents();
        const int before = s_refreshes.loadRelaxed();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        ok->click();
        untilRefreshed(before, 12);
        w->repaint();
        samples.push_back(elapsedMs(t));
        state.PauseTiming();
        if (w->getSetting().langSetting.langs.first().langId != pages.langSetting.langs.first().langId)
            state.SkipWithError("OK was not applied");
        state.ResumeTiming();
    }
    for (DeskShow2Item *pane : w->paneSet().leadingPanesWithLanguage()) {
        if (textsOf(pane).isEmpty())
            state.SkipWithError("a reorder lost a pane's text");
    }
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_OkReorder12)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runSubtitleBenchmarks(argc, argv, countingLog);
}
