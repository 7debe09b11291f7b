// The transcript list as a class fills it, offscreen at 1280 x 720 with the speaker and third column on:
// adding a row (and the trim that the 140th row brings, and the deletion of the trimmed rows a batch per
// turn of the event loop), updating the newest row from 99 to 3 with its
// size hint and scroll, and painting the whole viewport. Each reports the median and the 99th percentile
// in microseconds against a 16.7 ms frame.
#include "../benchutil.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "transsentencelist.h"

#include <QApplication>

#include <chrono>
#include <memory>

namespace {

void quietLog(QtMsgType, const QMessageLogContext &, const QString &) {}

_TransSentenceItemInfo sentence(int n, int stat)
{
    _TransSentenceItemInfo info;
    info.key = "u1";
    info.offset = quint64(n) * 30000000;
    info.duration = 20000000;
    info.langId1 = 1;
    info.langId2 = 2;
    info.langId3 = 3;
    // Sentences of one to three lines, as speech gives them.
    info.text1 = QString("这是第%1句话，会议里说的一句普通的话。").arg(n).repeated(1 + n % 3);
    info.text2 = QString("This is sentence %1, an ordinary thing said in a meeting. ").arg(n).repeated(1 + n % 3);
    info.text3 = QString("これは%1番目の文です。").arg(n).repeated(1 + n % 3);
    info.speaker_id_type = 2;
    info.speaker_name = QString("说话人%1").arg(n % 4 + 1);
    info.sentenceStat = stat;
    return info;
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

double elapsedUs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One addNewItem on a list of 100 rows: no trim.
void BM_addNewItem(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->addNewItem(sentence(next++, 99));
        const double us = elapsedUs(start);
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        state.PauseTiming();
        if (list->count() >= 120) { // stay well below the trim, at about 100 rows
            for (int i = 0; i < 20; ++i) {
                TransSentenceItem *row = list->rowAt(list->count() - 1);
                list->deleteItem(row);
            }
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    benchutil::reportMedianP99(state, samples, "us");
}

// The 140th row: the add and the trim of the oldest 70 it brings.
void BM_addNewItemWithTrim(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        fillTo(*list, 139, next);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        list->addNewItem(sentence(next++, 99));
        const double us = elapsedUs(start);
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        if (list->count() != TransSentenceList::kTrimCount)
            state.SkipWithError("no trim");
    }
    benchutil::reportMedianP99(state, samples, "us");
}

// After a trim: one turn of the event loop, deleting one batch of the rows taken out.
void BM_retiredBatch(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        if (list->retiredRowCount() == 0) {
            fillTo(*list, 139, next);
            list->addNewItem(sentence(next++, 1));
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        const double us = elapsedUs(start);
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    benchutil::reportMedianP99(state, samples, "us");
}

// The newest row's refinement arrives: 99 to 3, with its size hint and the scroll to the bottom.
void BM_updateNewestRow(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    TransSentenceItem *row = list->addNewItem(sentence(next, 99));
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        list->updateItem(row, sentence(next, 99));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        list->updateItem(row, sentence(next, 3));
        const double us = elapsedUs(start);
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    benchutil::reportMedianP99(state, samples, "us");
}

// One paint of the whole viewport full of rows.
void BM_paintViewport(benchmark::State &state)
{
    auto list = makeList();
    int next = 0;
    fillTo(*list, 100, next);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list->viewport()->repaint();
        const double us = elapsedUs(start);
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    benchutil::reportMedianP99(state, samples, "us");
}

} // namespace

BENCHMARK(BM_addNewItem)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_addNewItemWithTrim)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_retiredBatch)->UseManualTime()->Iterations(140)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_updateNewestRow)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_paintViewport)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietLog);
    QApplication app(argc, argv);
    varnoltInitResources();
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
