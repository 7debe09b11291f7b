// The library settings: one fitting pass of a field over 40 chips (with the relayout it leads to), and
// opening a hot-word picker for the first time over 200 libraries of which 100 are chosen, 10 words each,
// until the queued unticks of the 50 past the 500-word limit have run and the field shows the rest.
// Reports the median and the 99th percentile in microseconds; one frame at 60 Hz is 16.7 ms.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The field's chip area at its size in the dialog, with 40 chips; each round is one fitting pass at a
// width that alternates, so that every pass hides or shows chips.
void BM_FitChips40(benchmark::State &state)
{
    QWidget window;
    auto *list = new MeetingSettingBtnListWidget(&window);
    for (int i = 0; i < 40; ++i)
        list->addChip(QString("L%1").arg(i), QString("Library %1").arg(i), true);
    list->setGeometry(0, 0, 488, 32);
    window.resize(520, 40);
    window.show();
    QApplication::processEvents();
    std::vector<double> samples;
    bool wide = false;
    int hidden = 0;
    for (auto _ : state) {
        wide = !wide;
        state.PauseTiming();
        list->resize(wide ? 488 : 300, 32);
        QCoreApplication::sendPostedEvents(); // the resize's own pass, not timed
        state.ResumeTiming();
        const auto start = Clock::now();
        QMetaObject::invokeMethod(list, "fitChips", Qt::DirectConnection);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        samples.push_back(since(start));
        hidden = list->hiddenCount();
    }
    state.counters["hidden_last"] = hidden;
    benchutil::reportMedianP99(state, samples, "us");
}
BENCHMARK(BM_FitChips40)->Unit(benchmark::kMicrosecond);

QVector<LibraryInfo> hotWords(int count, int chosen)
{
    QVector<LibraryInfo> list;
    for (int i = 0; i < count; ++i) {
        LibraryInfo info;
        info.libraryId = QString("H%1").arg(i, 3, 10, QChar('0'));
        info.libraryName = QString("Hot words %1").arg(i);
        info.wordCount = 10;
        // No two share a language pair: only the word limit refuses.
        info.srcLang = i % 2 ? QString() : QString::number(i + 100);
        info.bSelected = i < chosen;
        list.append(info);
    }
    return list;
}

// A dialog handed 200 hot-word libraries, 100 chosen; its hot-word field clicked for the first time:
// the picker made and filled, slid in, and the event loop run until the 50 refused rows are unticked.
void BM_OpenPicker200(benchmark::State &state)
{
    QWidget owner;
    owner.resize(1200, 750);
    owner.show();
    const QVector<LibraryInfo> hot = hotWords(200, 100);
    std::vector<double> samples;
    int ticked = 0;
    int chips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<MeetingSettingDialog>(&owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setLibraryItems(hot, {}, {}, {});
        dialog->show();
        QApplication::processEvents();
        state.ResumeTiming();
        const auto start = Clock::now();
        dialog->widgetItem6Clicked();
        MeetingSettingItemChoise *picker = dialog->picker(MeetingSettingDialog::HotWords);
        while (picker->checkedItemIds().size() > 50)
            QCoreApplication::processEvents();
        samples.push_back(since(start));
        state.PauseTiming();
        ticked = picker->checkedItemIds().size();
        QApplication::processEvents();
        chips = dialog->field(MeetingSettingDialog::HotWords)->chipList()->chips().size();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ticked"] = ticked;
    state.counters["chips"] = chips;
    benchutil::reportMedianP99(state, samples, "us");
}
BENCHMARK(BM_OpenPicker200)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
