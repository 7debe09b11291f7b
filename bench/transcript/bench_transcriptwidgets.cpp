// The transcript list as a class fills it, offscreen at 1280 x 720 with the speaker and third column on:
// adding a row (dressing a spare row, as a long class does, or building one, as its first 140 sentences
// do), the trim that the 140th row brings, the turn of the event loop after a trim (which lays out and
// paints the list), the turns after a clear (which delete the rows beyond the spares a batch at a time),
// updating the newest row from 99 to 3 with its size hint and scroll, and
// painting the whole viewport. Each reports the median and the 99th percentile in microseconds against a
// 16.7 ms frame.
#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "transcriptrows.h"
#include "transsentencelist.h"

#include <QApplication>

#include <chrono>
#include <memory>

namespace {


// Rows of one to three lines at 1280 px.
_TransSentenceItemInfo sentence(int n, int stat)
{
    return sampleRow(n, stat, 1 + (n % 3) * 5);
}

std::unique_ptr<TransSentenceList> makeList()
{
    auto list = std::make_unique<TransSentenceList>();
    list->setStyleSheet("font: 57 16px;\nborder:none;");
    list->resize(1280, 720);
    list->showSpeaker(true);
    list->showLangCh2(true);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

void fillTo(TransSentenceList &list, int rows, int &next)
{
    while (list.count() < rows || list.fillSentenceItem())
        list.addNewItem(sentence(next++, 1));
    QCoreApplication::processEvents();
}

// Runs prepare untimed and measure timed in each iteration; reports the median and p99 of measure.
template <typename Prepare, typename Measure>
void timedLoop(benchmark::State &state, Prepare prepare, Measure measure)
{
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        measure();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    benchutil::reportMedianP99(state, samples, "us");
}

// One addNewItem on a list of about 100 rows: no trim. The row deleted before each add is kept as a spare
// and dressed for the new sentence.
void BM_addNewItem(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    timedLoop(
        state,
        [&] {
            // Stay well below the trim.
            while (list->count() > 100) {
                TransSentenceItem *row = list->rowAt(list->count() - 1);
                list->deleteItem(row);
            }
            QCoreApplication::processEvents();
        },
        [&] { list->addNewItem(sentence(next++, 99)); });
}

// One addNewItem on a list of 100 to 138 rows that has no spare row: a row is built.
void BM_addNewItemBuilt(benchmark::State &state)
{
    std::unique_ptr<TransSentenceList> list;
    int next = 0;
    timedLoop(
        state,
        [&] {
            if (!list || list->count() >= TransSentenceList::kTrimAt - 1) {
                list = makeList();
                fillTo(*list, 100, next);
            }
            if (list->spareRowCount() != 0)
                state.SkipWithError("a spare row");
            QCoreApplication::processEvents();
        },
        [&] { list->addNewItem(sentence(next++, 99)); });
}

// The 140th row: the add and the trim of the oldest 70 it brings.
void BM_addNewItemWithTrim(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    timedLoop(
        state, [&] { fillTo(*list, 139, next); },
        [&] {
            list->addNewItem(sentence(next++, 99));
            if (list->count() != TransSentenceList::kTrimCount)
                state.SkipWithError("no trim");
        });
}

// The turn of the event loop after a trim: the list is laid out and painted; the trimmed rows wait as spares.
void BM_turnAfterTrim(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    timedLoop(
        state,
        [&] {
            fillTo(*list, 139, next);
            list->addNewItem(sentence(next++, 1));
            if (list->count() != TransSentenceList::kTrimCount)
                state.SkipWithError("no trim");
        },
        [&] { QCoreApplication::processEvents(); });
}

// After clearing a full list: one turn of the event loop, deleting one batch of the rows beyond the spares;
// the first turn also lays out and paints the list.
void BM_retiredBatch(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    timedLoop(
        state,
        [&] {
            if (list->retiredRowCount() == 0) {
                fillTo(*list, 139, next);
                list->clearAll();
            }
        },
        [&] { QCoreApplication::processEvents(); });
}

// The newest row's refinement arrives: 99 to 3, with its size hint and the scroll to the bottom.
void BM_updateNewestRow(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    TransSentenceItem *row = list->addNewItem(sentence(next, 99));
    timedLoop(
        state,
        [&] {
            list->updateItem(row, sentence(next, 99));
            QCoreApplication::processEvents();
        },
        [&] { list->updateItem(row, sentence(next, 3)); });
}

// One paint of the whole viewport full of rows.
void BM_paintViewport(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    timedLoop(state, [] {}, [&] { list->viewport()->repaint(); });
}

} // namespace

BENCHMARK(BM_addNewItem)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_addNewItemBuilt)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_addNewItemWithTrim)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_turnAfterTrim)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_retiredBatch)->UseManualTime()->Iterations(140)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_updateNewestRow)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paintViewport)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
