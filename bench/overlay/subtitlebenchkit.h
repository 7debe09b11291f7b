#pragma once

// What the subtitle windows' benchmarks share: class sentences, partial recognitions, one turn of the event
// loop as the program makes it, and the panes' ticks between two frames.

#include "../../tests/common/logcatcher.h"
#include "../benchutil.h"
#include "deskshow2testkit.h"
#include "fontsubstitution.h"
#include "initresources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace subtitlebench {

inline double elapsedMs(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Sentences of a class, varied in length, in Chinese and English.
inline const QStringList &chineseLines()
{
    static const QStringList lines = {
        QString::fromUtf8("大家好，欢迎来到今天的课程。"),
        QString::fromUtf8("我们先回顾一下上周讲到的三个重点，然后进入新的内容。"),
        QString::fromUtf8("请大家打开讲义的第十二页，看一下第一个例子。"),
        QString::fromUtf8("这个问题很好，我们稍后在讨论环节里统一回答。"),
        QString::fromUtf8("接下来我们用十分钟做一个小练习，做完以后两人一组互相检查。"),
    };
    return lines;
}

inline const QStringList &englishLines()
{
    static const QStringList lines = {
        "Hello everyone, and welcome to today's class.",
        "Let us first review the three key points from last week, then move on to new material.",
        "Please open your handouts at page twelve and look at the first example.",
        "That is a good question; we will answer it together in the discussion.",
        "Next we will spend ten minutes on a short exercise, then check each other's work in pairs.",
    };
    return lines;
}

// The first `tokens` characters (Chinese) or words (English) of a line: a partial recognition.
inline QString partOf(const QString &line, int tokens, bool words)
{
    if (!words)
        return line.left(qMax(1, tokens));
    const QStringList w = line.split(' ');
    return QStringList(w.mid(0, qMax(1, tokens))).join(' ');
}

// One turn of the event loop as the program's own loop makes it, objects deleted later included (a finished
// scroll animation deletes itself so; processEvents alone, outside exec, would keep them all).
inline void runEventLoopTurn()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the panes' tick and typing as their timers would between two frames of `ms` milliseconds.
template <typename Window>
void tick(Window &w, deskshow2kit::PaneClock &clock, qint64 ms, int typingSteps)
{
    clock.ms += ms;
    for (DeskShow2Item *pane : w.paneSet().panesWithLanguage()) {
        DynamicTextEdit3 *edit = deskshow2kit::textOf(pane);
        edit->slot_updateText();
        for (int i = 0; i < typingSteps && edit->isTyping() && !edit->isTypingPaused() && !edit->isScrolling(); ++i)
            edit->slot_typingText();
    }
}

// One frame's worth of a sentence being spoken, for a window whose language 1 is Chinese and whose other
// languages (2 up to langCount) get the English: a new partial every 6 frames (100 ms at 60 frames a
// second), the final after 12 partials; then the panes' ticks of 17 ms and a turn of the event loop (the
// scroll animations run on real time).
template <typename Window>
void streamFrame(Window &w, deskshow2kit::PaneClock &clock, int frame, qint64 &offset, int langCount)
{
    if (frame % 6 == 0) {
        const int n = frame / 6;
        const int k = n % 13;
        const int line = (n / 13) % chineseLines().size();
        if (k == 0)
            offset += 50000000;
        const bool final = k == 12;
        QMap<QString, QString> texts;
        texts.insert("1", final ? chineseLines()[line] : partOf(chineseLines()[line], 2 + 2 * k, false));
        for (int id = 2; id <= langCount; ++id)
            texts.insert(QString::number(id), final ? englishLines()[line] : partOf(englishLines()[line], 1 + k, true));
        w.slot_multiTarText(deskshow2kit::variant(deskshow2kit::sentence("host", offset, final ? 2 : 1, texts)));
    }
    tick(w, clock, 17, 1);
    runEventLoopTurn();
}

// One repaint of the whole window per iteration while a sentence is spoken (streamFrame between two frames,
// untimed); reports the median and p99 per frame in ms.
template <typename Window>
void measureFrames(benchmark::State &state, Window &w, int langCount)
{
    deskshow2kit::PaneClock clock;
    clock.attach(w);
    std::vector<double> samples;
    qint64 offset = 1000;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        streamFrame(w, clock, frame, offset, langCount);
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        w.repaint();
        samples.push_back(elapsedMs(t));
        ++frame;
    }
    benchutil::reportMedianP99(state, samples, "ms");
}

// The main window the subtitle windows are placed by: an 800 x 600 window at the screen's corner, made once.
inline QWidget *mainWindowStandIn()
{
    static QWidget *main = [] {
        auto *w = new QWidget;
        w->setGeometry(0, 0, 800, 600);
        return w;
    }();
    return main;
}

// The main() of the subtitle benchmarks: offscreen unless a platform is named, the log kept off the console
// with every line handed to onLine (when given), a data folder of their own, the program's resources and
// fonts, the service's language list.
inline int runSubtitleBenchmarks(int argc, char **argv, LogCatcher::Watcher onLine = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LogCatcher log(std::move(onLine), false);
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_DATA_HOME", tmp.filePath("data").toLocal8Bit());
    varnoltInitResources();
    platform::installFontSubstitutions();
    deskshow2kit::fillLangList();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete mainWindowStandIn();
    return 0;
}

} // namespace subtitlebench
