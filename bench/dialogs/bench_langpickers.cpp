// The language pickers with the service's list of 150 languages, shown as the user sees them:
//  - reloadLang of each picker (and of the detected-language dialog with its picker open), followed by
//    what the event loop then does for it (the old rows deleted, the new ones laid out), in milliseconds;
//  - one search keystroke in each picker's search field, typed and erased in turn: the filtering, the
//    layout it causes and a repaint of the pop-up, in milliseconds; one frame at 60 Hz is 16.7 ms.
// Reports the median and the 99th percentile of the wall time and, with the prefix cpu_, of the time the
// GUI thread itself ran (what the machine's other work adds to the wall time is left out of it).
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "common.h"
#include "detectlangsdialog.h"
#include "languagechoise.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "translation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLanguages = 150;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall and thread CPU samples of the timed part of each iteration.
struct Samples
{
    std::vector<double> wall;
    std::vector<double> cpu;
    Clock::time_point start;
    double cpuStart = 0;
    void begin()
    {
        start = Clock::now();
        cpuStart = benchutil::threadCpuMs();
    }
    void end()
    {
        wall.push_back(msSince(start));
        cpu.push_back(benchutil::threadCpuMs() - cpuStart);
    }
    void report(benchmark::State &state)
    {
        benchutil::reportMedianP99(state, wall, "ms");
        benchutil::reportMedianP99(state, cpu, "ms", "cpu_");
    }
};

// The service's list: 150 languages, each named in both interface languages; the shift changes the ids
// so that consecutive reloads carry different lists.
QVector<LanguageItemData> languages(int shift = 0)
{
    QVector<LanguageItemData> list;
    for (int i = 1; i <= kLanguages; ++i) {
        LanguageItemData item;
        item.languageId = i + shift;
        item.langNameEn = QString("Language %1 (Region %2)").arg(i).arg(i % 17);
        item.langNameZh = QString::fromUtf8("语种%1（地区%2）").arg(i).arg(i % 17);
        list << item;
    }
    return list;
}

void setLanguage(benchmark::State &state)
{
    g_languageType = state.range(0) == 2 ? LanguageTypeEn : LanguageTypeZh;
    Translation::apply(g_languageType);
    state.SetLabel(state.range(0) == 2 ? "english" : "chinese");
}

// Everything the event loop has to do after a change: deferred deletions, layout requests, updates.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

template <typename Picker>
void showPicker(Picker &picker)
{
    picker.setAnchorRect(QRect(400, 200, 175, 40));
    picker.showRun();
    settle();
}

template <typename Reloadable>
void reloadLoop(benchmark::State &state, Reloadable &target)
{
    const QVector<LanguageItemData> lists[2] = {languages(0), languages(1000)};
    Samples samples;
    int n = 0;
    for (auto _ : state) {
        samples.begin();
        target.reloadLang(lists[n++ % 2]);
        settle();
        samples.end();
    }
    samples.report(state);
}

// Each picker as its owner leaves it between openings: the owner's languages and the recent ones set.
void prepare(LanguageChoise &picker)
{
    picker.setSelectedLangs({1, 2, 3});
}
void prepare(LanguageChoise2 &picker)
{
    picker.setRecentlyUsedLangs({3, 1, 2});
}
void prepare(LanguageChoise3 &picker)
{
    picker.maxLangCount = 10;
    picker.setSelectedLangs({1, 2});
    picker.setCheckedLangs({3, 4});
}

template <typename Picker>
void BM_Reload(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    Picker picker(&owner);
    picker.loadLang(languages());
    prepare(picker);
    showPicker(picker);
    reloadLoop(state, picker);
}

// The dialog drops the chips the list lacks, rebuilds its chips and reloads its open picker.
void BM_ReloadDetectLangsDialog(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    owner.resize(1200, 750);
    g_langList = languages();
    auto *dialog = new DetectLangsDialog(&owner);
    dialog->loadLang(languages());
    dialog->setFixedLangs({1, 2});
    dialog->setExtraLangs({3, 4, 5});
    dialog->show();
    dialog->widgetDetectLangsClicked();
    settle();
    reloadLoop(state, *dialog);
    delete dialog;
    g_langList.clear();
}

// A character typed, then erased: the list narrows to the names holding "1", then shows them all again.
template <typename Picker>
void keystrokeLoop(benchmark::State &state, Picker &picker)
{
    QLineEdit *search = picker.template findChild<QLineEdit *>("lineEdit_search");
    QImage image(picker.size(), QImage::Format_ARGB32_Premultiplied);
    Samples samples;
    bool typed = false;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_1, Qt::NoModifier,
                        typed ? QString() : QString("1"));
        samples.begin();
        QApplication::sendEvent(search, &press);
        settle();
        image.fill(Qt::transparent);
        picker.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        samples.end();
        typed = !typed;
    }
    samples.report(state);
}

template <typename Picker>
void BM_SearchKeystroke(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    Picker picker(&owner);
    picker.loadLang(languages());
    showPicker(picker);
    keystrokeLoop(state, picker);
}

BENCHMARK_TEMPLATE(BM_Reload, LanguageChoise)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_TEMPLATE(BM_Reload, LanguageChoise2)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_TEMPLATE(BM_Reload, LanguageChoise3)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ReloadDetectLangsDialog)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_TEMPLATE(BM_SearchKeystroke, LanguageChoise)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_TEMPLATE(BM_SearchKeystroke, LanguageChoise2)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_TEMPLATE(BM_SearchKeystroke, LanguageChoise3)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
