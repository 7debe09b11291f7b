// Time to paint the leave-or-end chooser, the confirmation and the warning toast, drop shadows included,
// as a window repaint does it: QWidget::render into an image of the window's size. Reports the median
// and the 99th percentile in microseconds per paint; one frame at 60 Hz is 16.7 ms.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "common.h"
#include "confirmdialog.h"
#include "quitgroupchoise.h"
#include "toastinfodialog3.h"
#include "translation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void paintLoop(benchmark::State &state, QWidget *window)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        image.fill(Qt::transparent);
        window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        benchmark::DoNotOptimize(image.constBits());
    }
    benchutil::reportMedianP99(state, samples, "us");
}

void setLanguage(benchmark::State &state)
{
    g_languageType = state.range(0) == 2 ? LanguageTypeEn : LanguageTypeZh;
    Translation::apply(g_languageType);
    state.SetLabel(state.range(0) == 2 ? "english" : "chinese");
}


void BM_PaintQuitGroupChoise(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    QuitGroupChoise chooser(&owner);
    chooser.setAnchorRect(QRect(600, 500, 90, 32));
    chooser.showRun();
    QApplication::processEvents();
    paintLoop(state, &chooser);
}

void BM_PaintConfirmDialog(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    owner.resize(1200, 750);
    auto *dialog = new ConfirmDialog(&owner);
    dialog->setDescText(QString::fromUtf8("当前所有字幕中的历史记录将全部清空。\n确认清屏吗?"));
    dialog->setEnterText(QString::fromUtf8(" 清屏 "));
    dialog->setCancelText(QString::fromUtf8("取消"));
    dialog->show();
    QApplication::processEvents();
    paintLoop(state, dialog);
    delete dialog;
}

void BM_PaintToastInfoDialog3(benchmark::State &state)
{
    setLanguage(state);
    QWidget owner;
    owner.resize(1200, 750);
    ToastInfoDialog3 toast(&owner, 205, 255);
    toast.setText(QString::fromUtf8("最多可选择6个语种"));
    toast.show();
    QApplication::processEvents();
    paintLoop(state, &toast);
}

BENCHMARK(BM_PaintQuitGroupChoise)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PaintConfirmDialog)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PaintToastInfoDialog3)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runWidgetBenchmarks(argc, argv);
}
