// The compact subtitle window's own cost on the GUI thread:
//  - BM_MultiTarText12Panes: one sentence update through slot_multiTarText (filter and 12 panes' models),
//    median and p99 per call;
//  - BM_Frame1920x253TwoPanes: one repaint of the whole 1920 x 253 window with two panes while text
//    streams in (typing and scrolling), median and p99 per frame against the 16.7 ms frame;
//  - BM_ThreeHourClass: a 3-hour class fed on a fake clock (partials, finals, translations, refined texts,
//    post-edits, two speakers, clears and pauses), the resident size at every half hour.
// Log lines are formatted as the program formats them and then dropped (writing them is bench_logline's
// business). Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "../benchutil.h"
#include "deskshow2testkit.h"
#include "subtitlebenchkit.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

using namespace deskshow2kit;
using namespace subtitlebench;

namespace {

std::unique_ptr<DeskShow2> makeWindow(const QVector<int> &langs, const QRect &geometry)
{
    std::unique_ptr<DeskShow2> w(new DeskShow2);
    w->setMainWindow(mainWindowStandIn());
    w->setSetting(settingWith(langs, 24, true));
    w->show();
    w->setPos(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    w->updateOtherSetting();
    QApplication::processEvents();
    return w;
}

void BM_MultiTarText12Panes(benchmark::State &state)
{
    QVector<int> langs;
    QMap<QString, QString> texts;
    for (int id = 1; id <= 12; ++id) {
        langs << id;
        texts.insert(QString::number(id), id == 1 ? chineseLines()[1] : englishLines()[1]);
    }
    std::unique_ptr<DeskShow2> w = makeWindow(langs, QRect(0, 0, 1920, 253));
    PaneClock clock;
    clock.attach(*w);
    std::vector<double> samples;
    qint64 offset = 1000;
    int i = 0;
    for (auto _ : state) {
        // Five partials, the final, the machine translation, then the next sentence.
        const int step = i % 7;
        if (step == 0)
            offset += 50000000;
        const int type = step < 5 ? 1 : step == 5 ? 2 : 3;
        const QVariant v = variant(sentence("host", offset, type, texts));
        QElapsedTimer t;
        t.start();
        w->slot_multiTarText(v);
        samples.push_back(elapsedMs(t));
        state.PauseTiming();
        if (++i % 7 == 0)
            tick(*w, clock, 1000, 200);
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_MultiTarText12Panes)->Iterations(3500)->Unit(benchmark::kMicrosecond);

void BM_Frame1920x253TwoPanes(benchmark::State &state)
{
    std::unique_ptr<DeskShow2> w = makeWindow({1, 2}, QRect(0, 0, 1920, 253));
    measureFrames(state, *w, 2);
    // The frames must have shown text being typed, not an idle window.
    if (!textOf(paneOf(*w, 2))->documentText().contains("class"))
        state.SkipWithError("no text was typed");
}
BENCHMARK(BM_Frame1920x253TwoPanes)->Iterations(3000)->Unit(benchmark::kMillisecond);

// Three hours of class on a fake clock, 100 ms steps: a sentence every 4 s from the host or a member
// (partials, final, machine translation, now and then a refined text or a post-edit), a clear every 20
// minutes, a short pause every 45. The window repaints once a simulated second.
void BM_ThreeHourClass(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<DeskShow2> w = makeWindow({1, 2}, QRect(0, 0, 1920, 253));
        PaneClock clock;
        clock.attach(*w);
        const qint64 stepMs = 100;
        const qint64 totalMs = qEnvironmentVariableIntValue("BENCH_MINUTES") > 0 ? qEnvironmentVariableIntValue("BENCH_MINUTES") * 60000LL : 3LL * 3600 * 1000;
        qint64 offsets[2] = {1000, 1000};
        int sentenceNo = 0;
        for (qint64 t = 0; t <= totalMs; t += stepMs) {
            if (t % 4000 == 0) {
                const int speaker = sentenceNo % 5 == 4 ? 1 : 0;
                const QString user = speaker ? "member" : "host";
                offsets[speaker] += 40000000;
                const int line = sentenceNo % chineseLines().size();
                const QString zh = chineseLines()[line] + QString::number(sentenceNo);
                const QString en = englishLines()[line] + " " + QString::number(sentenceNo);
                for (int k = 1; k <= 4; ++k)
                    w->slot_multiTarText(variant(sentence(user, offsets[speaker], 1,
                                                          {{"1", partOf(zh, 4 * k, false)}, {"2", partOf(en, 3 * k, true)}})));
                w->slot_multiTarText(variant(sentence(user, offsets[speaker], 2, {{"1", zh}, {"2", en}})));
                w->slot_multiTarText(variant(sentence(user, offsets[speaker], 3, {{"1", zh}, {"2", en}})));
                if (sentenceNo % 3 == 0)
                    w->slot_multiTarText(variant(sentence(user, offsets[speaker], 4, {{"1", zh}, {"2", en + "."}}, {2})));
                if (sentenceNo % 11 == 0)
                    w->slot_multiTarText(variant(sentence(user, offsets[speaker], 6, {{"1", zh + "!"}, {"2", en + "!"}}, {1, 2})));
                ++sentenceNo;
            }
            if (t > 0 && t % (20 * 60 * 1000) == 0)
                w->slot_deskshow2_cleanContent(1);
            if (t % (45 * 60 * 1000) == 30000)
                w->slot_deskshow2_pauseInput(1);
            if (t % (45 * 60 * 1000) == 90000)
                w->slot_deskshow2_pauseInput(0);
            // About one token every 50 ms, as the panes type.
            tick(*w, clock, stepMs, 2);
            // The scrolls run in simulated time too.
            finishScrolls(*w);
            if (t % 1000 == 0) {
                runEventLoopTurn();
                w->repaint();
            }
            if (t % (30 * 60 * 1000) == 0) {
                char name[48];
                std::snprintf(name, sizeof name, "rss_MiB_%04.1fh", t / 3600000.0);
                state.counters[name] = benchutil::statusKb("VmRSS") / 1024.0;
                // Freed heap that the allocator keeps is not held by the window: the same after handing it
                // back.
                malloc_trim(0);
                std::snprintf(name, sizeof name, "rss_trimmed_MiB_%04.1fh", t / 3600000.0);
                state.counters[name] = benchutil::statusKb("VmRSS") / 1024.0;
            }
        }
        state.counters["sentences"] = sentenceNo;
        state.counters["speakers_held"] = w->feedFilter().speakerCount();
    }
}
BENCHMARK(BM_ThreeHourClass)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runSubtitleBenchmarks(argc, argv);
}
