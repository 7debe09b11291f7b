// GUI-thread cost of the frameless window's own work, against a 16.7 ms frame:
// - the window's paintEvent on the log-in card (rounded card, picture, rims) and on the class page (a
//   white fill), and the whole window's repaint around it (children included);
// - one mouse move of a left-border resize of the class page: the new geometry, the layout it causes and
//   the repaint, as the user sees one step of the drag;
// - one full-screen cursor poll (slot_timerMouse), with the bars staying as they are and with the bars
//   sliding (the slide's start counted, not its frames).
// Each call is timed on its own; the counters give the median and 99th percentile in milliseconds.
// Offscreen unless QT_QPA_PLATFORM says otherwise; run under xvfb-run with QT_QPA_PLATFORM=xcb for the
// X server's share.
#include "../benchutil.h"
#include "mainwindow.h"
#include "mainwindowbenchmain.h"
#include "mainwindowtestaccess.h"
#include "transsentencelist.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The window, timing its own paintEvent.
class TimedWindow : public MainWindow
{
public:
    std::vector<double> paintMs;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QElapsedTimer t;
        t.start();
        MainWindow::paintEvent(event);
        paintMs.push_back(elapsedMs(t));
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// A class page as it looks while speech runs: three columns, twenty rows.
std::unique_ptr<TimedWindow> classPage()
{
    auto w = std::make_unique<TimedWindow>();
    w->tabChange(w->findChild<QWidget *>("tab3"), true);
    w->classState().bClassStarted = true;
    w->speechSession().state().m_speechRunStat = 1;
    w->adjustLayoutBySpeechRunStat();
    for (int i = 0; i < 20; ++i) {
        _TransSentenceItemInfo info;
        info.offset = quint64(i) * 30000000;
        info.duration = 20000000;
        info.text1 = QString::fromUtf8("第%1句话，用来看一看整行的样子。").arg(i);
        info.text2 = QString("Sentence %1, to see how a whole row looks.").arg(i);
        w->findChild<TransSentenceList *>("listWidget")->addNewItem(info);
    }
    w->show();
    settle();
    return w;
}

void BM_Paint(benchmark::State &state)
{
    const bool logIn = state.range(0) == 0;
    std::unique_ptr<TimedWindow> w;
    if (logIn) {
        w = std::make_unique<TimedWindow>();
        w->show();
        settle();
    } else {
        w = classPage();
    }
    w->paintMs.clear();
    std::vector<double> whole;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w->repaint();
        whole.push_back(elapsedMs(t));
    }
    benchutil::reportMedianP99(state, w->paintMs, "ms", "paintEvent_");
    benchutil::reportMedianP99(state, whole, "ms", "repaint_");
    state.SetLabel(logIn ? "log-in card 460x485" : "class page 1200x750");
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_EdgeResizeMove(benchmark::State &state)
{
    auto w = classPage();
    w->setGeometry(100, 100, 1300, 800);
    settle();
    const QPoint press(4, 400);
    const QPoint pressGlobal = w->mapToGlobal(press);
    QMouseEvent down(QEvent::MouseButtonPress, press, pressGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &down);
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        // Back and forth over 60 pixels, as a hand moves, the last ones against the minimum width.
        const int dx = (i++ % 12) * 10 - 60;
        const QPoint global = pressGlobal + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(w.get(), &move);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w->repaint();
        samples.push_back(elapsedMs(t));
    }
    QMouseEvent up(QEvent::MouseButtonRelease, press, pressGlobal, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &up);
    benchutil::reportMedianP99(state, samples, "ms");
}
BENCHMARK(BM_EdgeResizeMove)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_TimerMouse(benchmark::State &state)
{
    const bool sliding = state.range(0) != 0;
    auto w = classPage();
    QMetaObject::invokeMethod(w->findChild<QWidget *>("toolButtonT3B7"), "click");
    settle();
    MainWindowTestAccess::mouseTimer(*w)->stop(); // called here, not by its timer
    const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
    const QPoint top = topLeft + QPoint(w->width() / 2, 20);
    const QPoint middle = topLeft + QPoint(w->width() / 2, w->height() / 2);
    QCursor::setPos(top);
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        if (sliding) {
            state.PauseTiming();
            QApplication::processEvents(); // the stopped slides go
            QCursor::setPos(i++ % 2 ? middle : top);
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(w.get(), "slot_timerMouse");
        samples.push_back(elapsedMs(t));
    }
    benchutil::reportMedianP99(state, samples, "ms");
    state.SetLabel(sliding ? "bars slide in or out" : "bars stay");
}
BENCHMARK(BM_TimerMouse)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchutil::runMainWindowBenchmarks(argc, argv, true);
}
