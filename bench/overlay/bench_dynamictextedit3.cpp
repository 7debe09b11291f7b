// The subtitle text widget under load, offscreen, on a fake clock:
// - layout cost per update with 139 sentences shown: a typing tick of the newest (English and Chinese,
//   which skip the shaper, and Arabic, which is shaped), a re-show of the oldest (rewrites everything after
//   it), the idle tick, and the trim at 140;
// - paint per frame while text streams in, rendered as the window renders the pane (the pane and its
//   layout editor), at 1920 x 100 / 20 px and 1920 x 300 / 48 px, with the editor's own painting on and
//   off, in English, Chinese and Arabic, and the frames of a scroll;
// - memory over a simulated three-hour class: a Chinese source pane and an English translation pane fed
//   about 2,000 sentences with partials, quick, machine and refined translations, post-edits and
//   deletions; segment counts and RSS every half hour.
// Every sample is timed on its own; median and 99th percentile are reported as counters (microseconds).
#include "../benchutil.h"
#include "dynamictextedit3.h"
#include "fontsubstitution.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QImage>
#include <QParallelAnimationGroup>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

const QStringList kEnglish = {
    "Good morning, everyone, and welcome to today's lesson on fractions and ratios.",
    "Let us first review what we covered last time before we move on.",
    "The numerator is the number above the line, the denominator the one below it.",
    "If you multiply both by the same number, the value of the fraction stays the same.",
    "Please open your books at page twelve and look at the first exercise.",
    "Who can tell me how to add two fractions with different denominators?",
    "Exactly, we first find a common denominator, usually the smallest one.",
    "Now try the next three exercises on your own, you have ten minutes.",
};

const QStringList kChinese = {
    QString::fromUtf8("大家早上好，欢迎来到今天关于分数和比例的课程。"),
    QString::fromUtf8("我们先回顾一下上节课的内容，然后再继续。"),
    QString::fromUtf8("分子是横线上面的数，分母是横线下面的数。"),
    QString::fromUtf8("分子和分母同时乘以同一个数，分数的值不变。"),
    QString::fromUtf8("请把书翻到第十二页，看第一道练习题。"),
    QString::fromUtf8("谁能告诉我分母不同的两个分数怎么相加？"),
    QString::fromUtf8("对，先找公分母，通常是最小的那个。"),
    QString::fromUtf8("现在自己做后面三道题，给大家十分钟。"),
};

// Arabic is shaped: its letters join.
const QStringList kArabic = {
    QString::fromUtf8("صباح الخير جميعا، ومرحبا بكم في درس اليوم عن الكسور والنسب."),
    QString::fromUtf8("لنراجع أولا ما تعلمناه في المرة الماضية قبل أن نكمل."),
    QString::fromUtf8("البسط هو العدد فوق الخط، والمقام هو العدد تحته."),
    QString::fromUtf8("إذا ضربنا البسط والمقام في العدد نفسه فإن قيمة الكسر لا تتغير."),
    QString::fromUtf8("افتحوا كتبكم على الصفحة الثانية عشرة وانظروا إلى التمرين الأول."),
    QString::fromUtf8("من يستطيع أن يخبرني كيف نجمع كسرين مختلفي المقام؟"),
    QString::fromUtf8("بالضبط، نبحث أولا عن مقام مشترك، وعادة يكون أصغرها."),
    QString::fromUtf8("والآن حاولوا حل التمارين الثلاثة التالية وحدكم، لديكم عشر دقائق."),
};

double elapsedUs(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

qint64 rssBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// A pane's text widget in a translucent window, laid out at its size, driven by hand on a fake clock.
struct BenchPane
{
    QWidget window;
    DynamicTextEdit3 *edit = nullptr;
    qint64 now = 1000000;
    int langId;

    BenchPane(int lang, QSize size, int px)
        : langId(lang)
    {
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        edit = new DynamicTextEdit3(&window);
        layout->addWidget(edit);
        edit->setClock([this] { return now; });
        edit->setSingleShot([](int, std::function<void()>) {});
        window.resize(size);
        window.show();
        for (int i = 0; i < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents();
        edit->setLangId(lang);
        edit->changeTextSize(px);
        edit->resumeTypingTimer();
        edit->updateTimer()->stop(); // the benchmark runs the ticks
    }

    const QStringList &texts() const { return langId == 1 ? kChinese : langId == 13 ? kArabic : kEnglish; }

    // count finished sentences on screen, as the ticks would have left them.
    void fill(int count, quint64 firstOffset = 1)
    {
        for (int i = 0; i < count; ++i) {
            const quint64 offset = firstOffset + quint64(i);
            edit->replaceTextSeg("host", offset, 1, langId, langId, texts().at(i % texts().size()), 2, false);
            edit->textEdit_addTextSeg(edit->textMap().value(TextSegKey{"host", offset}));
        }
    }

    void finishScroll()
    {
        for (auto *group : edit->findChildren<QParallelAnimationGroup *>()) {
            if (group->state() == QAbstractAnimation::Running)
                group->setCurrentTime(group->totalDuration());
        }
    }

    // The pane as its window paints it: the widget and its children into a translucent surface (cleared
    // beforehand, as the backing store is).
    void render(QImage &image) { edit->render(&image, QPoint(), QRegion(), QWidget::DrawChildren); }
};

// The newest sentence types again and again: each restart empties it and types it from its first token.
// Appending, each restart types a new sentence after it instead, so that the text goes on to new lines
// (a sentence typed again in its place may never reach the next line).
struct Streamer
{
    BenchPane &pane;
    DynamicTextEdit3::TextSeg3 newest;
    int round = 0;
    bool append = false;

    explicit Streamer(BenchPane &p, bool appending = false)
        : pane(p)
        , append(appending)
    {
        pane.fill(138);
        pane.edit->replaceTextSeg("host", 1000, 1, p.langId, p.langId, QString(), 1, false);
        newest = pane.edit->textMap().value(TextSegKey{"host", 1000});
        pane.edit->textEdit_addTextSeg(newest);
        restart();
    }
    void restart()
    {
        if (append && round > 0) {
            newest.offset = 1000 + quint64(round);
            newest.text = pane.texts().at(round++ % pane.texts().size());
            pane.edit->processTextSegs(newest);
            return;
        }
        newest.text = QString();
        pane.edit->textEdit_replaceTextSeg(newest);
        newest.text = pane.texts().at(round++ % pane.texts().size());
        pane.edit->processTextSegs(newest);
    }
    // Brings the widget to the point where the next typing tick writes a token.
    void ready()
    {
        if (pane.edit->isScrolling())
            pane.finishScroll();
        if (!pane.edit->isTyping())
            restart();
    }
};

void BM_TypingTickNewest(benchmark::State &state)
{
    const bool visible = state.range(1) != 0;
    BenchPane pane(int(state.range(0)), QSize(1920, 100), 20);
    Streamer stream(pane);
    if (!visible)
        pane.window.hide();
    std::vector<double> us;
    for (auto _ : state) {
        stream.ready();
        const auto t0 = std::chrono::steady_clock::now();
        pane.edit->slot_typingText();
        us.push_back(elapsedUs(t0));
    }
    state.counters["shown"] = pane.edit->textEditMapKeys().size();
    state.counters["lines"] = pane.edit->getTotalLineCount();
    benchutil::reportMedianP99(state, us, "us");
}
// range(0): language (1 Chinese, 2 English, 13 Arabic); range(1): 1 with the window shown (the tick's repaint
// included).
BENCHMARK(BM_TypingTickNewest)
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({13, 1})
    ->Args({13, 0})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

void BM_ReshowOldest(benchmark::State &state)
{
    BenchPane pane(int(state.range(0)), QSize(1920, 100), 20);
    pane.fill(139);
    pane.window.hide();
    DynamicTextEdit3::TextSeg3 oldest = pane.edit->textMap().value(TextSegKey{"host", 1});
    const QString a = oldest.text;
    const QString b = a + (pane.langId == 1 ? QString::fromUtf8("了") : QString(" now"));
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        oldest.text = (i++ % 2) ? a : b;
        const auto t0 = std::chrono::steady_clock::now();
        pane.edit->processTextSegs(oldest);
        us.push_back(elapsedUs(t0));
    }
    state.counters["shown"] = pane.edit->textEditMapKeys().size();
    state.counters["chars"] = pane.edit->documentText().size();
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_ReshowOldest)->Arg(2)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_IdleTick(benchmark::State &state)
{
    BenchPane pane(2, QSize(1920, 100), 20);
    pane.fill(139);
    std::vector<double> us;
    for (auto _ : state) {
        pane.now += 50;
        const auto t0 = std::chrono::steady_clock::now();
        pane.edit->slot_updateText();
        us.push_back(elapsedUs(t0));
    }
    if (pane.edit->isTyping())
        state.SkipWithError("the idle tick took a sentence");
    state.counters["shown"] = pane.edit->textEditMapKeys().size();
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_IdleTick)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_Trim(benchmark::State &state)
{
    std::vector<double> us;
    int lines = 0;
    for (auto _ : state) {
        BenchPane pane(2, QSize(1920, 100), 20);
        pane.fill(140);
        pane.window.hide();
        lines = pane.edit->getTotalLineCount();
        const auto t0 = std::chrono::steady_clock::now();
        const bool trimmed = pane.edit->textEdit_trimTextMapIfNeeded(lines);
        us.push_back(elapsedUs(t0));
        if (!trimmed)
            state.SkipWithError("no trim");
    }
    state.counters["lines"] = lines;
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_Trim)->Iterations(40)->Unit(benchmark::kMicrosecond);

// One frame while the newest sentence streams in: a typing tick, then the pane rendered.
void BM_PaintStreaming(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool editorPaints = state.range(3) != 0;
    BenchPane pane(int(state.range(4)), size, int(state.range(2)));
    Streamer stream(pane);
    pane.window.hide(); // only our render paints
    if (editorPaints)
        pane.edit->textEdit()->viewport()->removeEventFilter(pane.edit);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> us;
    for (auto _ : state) {
        stream.ready();
        pane.edit->slot_typingText();
        pane.finishScroll();
        image.fill(Qt::transparent);
        const auto t0 = std::chrono::steady_clock::now();
        pane.render(image);
        us.push_back(elapsedUs(t0));
    }
    benchutil::reportMedianP99(state, us, "us");
    state.counters["frame_budget_us"] = 16667;
}
// width, height, pixel size, 1 when the layout editor paints too, language (1 Chinese, 2 English, 13 Arabic)
BENCHMARK(BM_PaintStreaming)
    ->Args({1920, 100, 20, 0, 2})
    ->Args({1920, 100, 20, 1, 2})
    ->Args({1920, 300, 48, 0, 2})
    ->Args({1920, 300, 48, 1, 2})
    ->Args({1920, 100, 20, 0, 1})
    ->Args({1920, 100, 20, 0, 13})
    ->Args({1920, 300, 48, 0, 13})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// The frames of a scroll, 16 ms apart, as the animation moves the text up by a line.
void BM_PaintScrollFrames(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    BenchPane pane(2, size, int(state.range(2)));
    Streamer stream(pane, true);
    pane.window.hide();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> us;
    QParallelAnimationGroup *group = nullptr;
    int t = 0;
    for (auto _ : state) {
        while (!group) {
            stream.ready();
            pane.edit->slot_typingText();
            pane.render(image); // the paint keeps the painted line count, which the scroll check reads
            for (auto *g : pane.edit->findChildren<QParallelAnimationGroup *>()) {
                if (g->state() == QAbstractAnimation::Running) {
                    group = g;
                    group->pause();
                    t = 0;
                }
            }
        }
        group->setCurrentTime(t);
        image.fill(Qt::transparent);
        const auto t0 = std::chrono::steady_clock::now();
        pane.render(image);
        us.push_back(elapsedUs(t0));
        t += 16;
        if (t >= group->duration()) {
            group->resume();
            group->setCurrentTime(group->totalDuration());
            group = nullptr;
        }
    }
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_PaintScrollFrames)->Args({1920, 100, 20})->Args({1920, 300, 48})->Iterations(1000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------------------
// Three hours of a class

struct SimPane
{
    BenchPane pane;
    qint64 nextTyping = 0;

    SimPane(int lang)
        : pane(lang, QSize(1920, 100), 20)
    {
        pane.window.hide();
    }
    // Runs the widget's timers up to the pane's clock: the 50 ms tick and the typing tick.
    void runTimers(qint64 now, bool updateTick)
    {
        DynamicTextEdit3 *e = pane.edit;
        pane.now = now;
        if (e->isScrolling())
            pane.finishScroll();
        if (e->isTyping() && now >= nextTyping) {
            e->slot_typingText();
            nextTyping = now + e->typingTimer()->interval();
        }
        if (updateTick) {
            const bool wasTyping = e->isTyping();
            e->slot_updateText();
            if (!wasTyping && e->isTyping())
                nextTyping = now + e->typingTimer()->interval();
        }
    }
    void send(const QString &user, quint64 offset, int src, const QString &text, int type, bool accurate)
    {
        pane.edit->replaceTextSeg(user, offset, 40000000, src, pane.langId, text, type, accurate);
    }
};

struct Event
{
    qint64 at;
    int pane; // 0 source, 1 translation
    QString user;
    quint64 offset;
    QString text;
    int type;
};

// range(0): one sentence in that many is deleted a minute after it was said (its text emptied).
void BM_ThreeHourClassMemory(benchmark::State &state)
{
    const int deleteEvery = int(state.range(0));
    for (auto _ : state) {
        SimPane source(1);
        SimPane translation(2);
        QImage frame(QSize(1920, 100), QImage::Format_ARGB32_Premultiplied);

        // The class's script: a sentence every 5.4 s, spoken for about 4 s with partials every 300 ms.
        std::vector<Event> events;
        const qint64 start = 1000000;
        const qint64 length = 3LL * 3600 * 1000;
        const int sentences = 2000;
        for (int k = 0; k < sentences; ++k) {
            const qint64 t0 = start + qint64(k) * length / sentences;
            const QString user = (k % 10 == 7) ? QString("guest") : QString("host");
            const quint64 offset = quint64(t0) * 10000;
            const QString zh = kChinese.at(k % kChinese.size());
            const QString en = kEnglish.at(k % kEnglish.size());
            const int parts = 12;
            for (int p = 1; p <= parts; ++p) {
                const qint64 at = t0 + p * 300;
                events.push_back({at, 0, user, offset, zh.left(zh.size() * p / (parts + 1)), 1});
                events.push_back({at + 150, 1, user, offset, en.left(en.size() * p / (parts + 1)), 1});
            }
            // One sentence in ten ends at another offset than its partials started at.
            const quint64 finalOffset = (k % 10 == 3) ? offset + 5000 : offset;
            events.push_back({t0 + 4000, 0, user, finalOffset, zh, 2});
            events.push_back({t0 + 4100, 1, user, finalOffset, en, 2});
            events.push_back({t0 + 5000, 1, user, finalOffset, en + " ", 3});
            events.push_back({t0 + 7000, 1, user, finalOffset, en, 4});
            if (k % 20 == 5) { // post-edit half a minute later
                events.push_back({t0 + 30000, 0, user, finalOffset, zh + QString::fromUtf8("（已校对）"), 6});
                events.push_back({t0 + 30000, 1, user, finalOffset, en + " (edited)", 6});
            }
            if (k % deleteEvery == deleteEvery - 1) { // deleted: an empty sentence stays in the pane
                events.push_back({t0 + 60000, 0, user, finalOffset, " ", 6});
                events.push_back({t0 + 60000, 1, user, finalOffset, " ", 6});
            }
        }
        std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at < b.at; });

        size_t next = 0;
        int half = 0;
        qint64 rss0 = 0;
        int maxShown = 0;
        int maxStored = 0;
        for (qint64 now = start; now <= start + length + 60000; now += 10) {
            while (next < events.size() && events[next].at <= now) {
                const Event &e = events[next++];
                SimPane &target = e.pane == 0 ? source : translation;
                target.send(e.user, e.offset, 1, e.text, e.type, true);
            }
            const bool updateTick = (now - start) % 50 == 0;
            source.runTimers(now, updateTick);
            translation.runTimers(now, updateTick);
            if (updateTick) // what the event loop does between ticks: finished scrolls delete themselves
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if ((now - start) % 1000 == 0) { // a frame a second keeps the paint in the run
                source.pane.render(frame);
                translation.pane.render(frame);
            }
            for (SimPane *p : {&source, &translation}) {
                maxShown = std::max(maxShown, int(p->pane.edit->textEditMapKeys().size()));
                maxStored = std::max(maxStored, int(p->pane.edit->textMapKeys().size()));
            }
            if ((now - start) % (30 * 60 * 1000) == 0 && now > start) {
                ++half;
                const qint64 rss = rssBytes();
                if (half == 1)
                    rss0 = rss;
                const std::string h = std::to_string(half * 30) + "min_";
                state.counters[h + "rss_kb"] = double(rss) / 1024;
                state.counters[h + "src_shown"] = source.pane.edit->textEditMapKeys().size();
                state.counters[h + "src_stored"] = source.pane.edit->textMapKeys().size();
                state.counters[h + "tr_shown"] = translation.pane.edit->textEditMapKeys().size();
                state.counters[h + "tr_stored"] = translation.pane.edit->textMapKeys().size();
                std::printf("1/%d deleted, %3d min: rss %8.1f KiB (%+7.1f KiB since 30 min) | source shown %3d stored %3d "
                            "deleted %d chars %5d lines %3d | translation shown %3d stored %3d deleted %d chars %5d "
                            "lines %3d\n",
                            deleteEvery, half * 30, double(rss) / 1024, double(rss - rss0) / 1024,
                            int(source.pane.edit->textEditMapKeys().size()),
                            int(source.pane.edit->textMapKeys().size()),
                            int(source.pane.edit->textDeletedMapKeys().size()),
                            int(source.pane.edit->documentText().size()), source.pane.edit->getTotalLineCount(),
                            int(translation.pane.edit->textEditMapKeys().size()),
                            int(translation.pane.edit->textMapKeys().size()),
                            int(translation.pane.edit->textDeletedMapKeys().size()),
                            int(translation.pane.edit->documentText().size()),
                            translation.pane.edit->getTotalLineCount());
                std::fflush(stdout);
            }
        }
        state.counters["animations_left"] = source.pane.edit->findChildren<QAbstractAnimation *>().size()
            + translation.pane.edit->findChildren<QAbstractAnimation *>().size();
        state.counters["max_shown"] = maxShown;
        state.counters["max_stored"] = maxStored;
        state.counters["rss_growth_kb_per_hour_after_30min"] = double(rssBytes() - rss0) / 1024 / 2.5;
    }
}
BENCHMARK(BM_ThreeHourClassMemory)->Arg(50)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    LogCatcher quiet(LogCatcher::Silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
