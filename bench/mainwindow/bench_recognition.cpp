// GUI-thread cost of one recognition of the host late in a long class: slot_recognizing through the
// sentence store, the merge rules, the real transcript list and live text boxes, and the request built and
// handed to a sink (which keeps only the last one). Before the timing 10,000 sentences (two partials and a
// final each) have gone through the same road, so the list is at its trimmed size and the stores at their
// caps. The language table holds 100 languages and, as outside increment mode, every one is a target: each
// recognition carries 100 quick translations. Partials and finals are timed apart; the log goes to the
// rotating file at the production level. Run under a display:
//   xvfb-run -a build/bin/bench_recognition
// Counters: median_us and p99_us per recognition (target p99 <= 5 ms, a third of a 16.7 ms frame).
//
// BM_RecognitionHugePartial: a recogniser that never ends its sentence, 100,000 characters in a partial
// (and in its translation), with the compact subtitle window showing both languages. Timed: slot_recognizing
// (store, live boxes, request) and the queued hand-over of the sentence to the subtitle panes. Between
// partials the event loop runs 60 ms (the panes type, the windows paint); tick_median_us and tick_p99_us
// are the longest single turn of it per partial. cpu_median_us and cpu_p99_us: the GUI thread's CPU time
// for the timed part. Target p99 inside a 16.7 ms frame.

#include "../benchutil.h"
#include "benchclasswindow.h"
#include "groupsendgroupmessagerecognizing.h"
#include "initresources.h"
#include "fontsubstitution.h"
#include "logfile.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "requestsink.h"
#include "sentencestore.h"
#include "speechsessionstate.h"
#include "transsentencelist.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using A = MainWindowTestAccess;

namespace {

constexpr int kWarmSentences = 10000;
constexpr int kLanguages = 100;
constexpr quint64 kSpacing = 30000000; // 3 s between sentence starts

// A turn of the window's event loop. Outside a running loop processEvents leaves what deleteLater asked for
// pending (rows and replies would pile up and slow every later sentence); the window's loop would run it.
void eventLoopTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes every call; keeps the last so the request is really built and handed on.
class KeepLastSink : public RequestSink
{
public:
    void send(const ServiceCall &call) override
    {
        ++count;
        last = call;
    }
    int count = 0;
    ServiceCall last;
};

struct ClassWindow
{
    benchutil::ClassInWindow classIn;
    MainWindow *window = nullptr;
    KeepLastSink sink;
    int next = 0;

    ClassWindow()
    {
        classIn.open("[app]\ndefaultLanguage=1\n[debug]\nlog=true\nweburlpreload=false\n", &sink, kLanguages, [] {
            setLogLevel(1);
            installOutputMessage();
        });
        window = classIn.window.get();

        // BENCH_WARM_SENTENCES shortens the warm-up for profiling runs (the caps are reached after 1,000).
        const int warm = qEnvironmentVariableIsSet("BENCH_WARM_SENTENCES")
                             ? qEnvironmentVariableIntValue("BENCH_WARM_SENTENCES")
                             : kWarmSentences;
        for (int i = 0; i < warm; ++i) {
            sentence(false, 1);
            sentence(false, 2);
            sentence(true, 3);
            ++next;
            if (i % 20 == 0)
                eventLoopTurn();
        }
        eventLoopTurn();
    }
    ~ClassWindow()
    {
        classIn.window.reset();
        qInstallMessageHandler(nullptr);
    }

    void sentence(bool final, int stage) { window->slot_recognizing("g1", recognition(final, stage)); }

    // Stage 1 and 2 are partials of the current sentence, 3 its final; each a little longer. Built as the
    // driver builds it, on its own thread: not part of the window's cost.
    QVariant recognition(bool final, int stage) const
    {
        GroupSendGroupMessageRecognizing r;
        r.createTime = 1800000000000LL + next;
        r.sessionId = "session";
        r.srcLang = "1";
        const QString base = QString("第%1句话，今天我们讲语音识别和同声传译").arg(next);
        r.srcContent = base.left(6 * stage + 4) + (final ? "。" : "");
        r.offset = QString::number(quint64(next) * kSpacing);
        r.duration = QString::number(quint64(stage) * 8000000);
        r.isRecognized = final;
        for (int id = 1; id <= kLanguages; ++id)
            r.translations.insert(benchutil::textCodeOf(id), QString("Sentence %1 in language %2, stage %3").arg(next).arg(id).arg(stage));
        return QVariant::fromValue(r);
    }
};

constexpr int kHugeChars = 100000;

// CPU time of the calling thread: on a loaded machine the wall time of a step also holds the time other
// processes had the core.
double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// A partial of kHugeChars characters: a running text of words, the source in Chinese, its translation in
// English; each stage a little longer than the one before.
QVariant hugePartial(int next, int stage)
{
    static const QString zh = [] {
        QString t;
        while (t.size() < kHugeChars + 200)
            t += QStringLiteral("今天我们讲语音识别和同声传译，");
        return t;
    }();
    static const QString en = [] {
        QString t;
        while (t.size() < kHugeChars + 200)
            t += QStringLiteral("today we talk about speech recognition and interpreting, ");
        return t;
    }();
    GroupSendGroupMessageRecognizing r;
    r.createTime = 1900000000000LL + next;
    r.sessionId = "session";
    r.srcLang = "1";
    r.srcContent = zh.left(kHugeChars - 100 + stage);
    r.offset = QString::number(quint64(next) * kSpacing);
    r.duration = QString::number(quint64(stage) * 1000000);
    r.isRecognized = false;
    r.translations.insert(benchutil::textCodeOf(2), en.left(kHugeChars - 100 + stage));
    return QVariant::fromValue(r);
}

std::unique_ptr<ClassWindow> s_class;

ClassWindow &classWindow()
{
    if (!s_class)
        s_class = std::make_unique<ClassWindow>();
    return *s_class;
}

// One sentence per iteration: its two partials and its final, each timed on its own; the list's deferred
// work runs between sentences, as the event loop would run it.
void timeSentences(benchmark::State &state, bool finals)
{
    ClassWindow &c = classWindow();
    const auto *list = c.window->findChild<TransSentenceList *>("listWidget");
    const SentenceStore &store = c.window->sentenceStore();
    if (store.recognitionStore().size() != SentenceStore::kMaxEntries || list->count() > 140) {
        state.SkipWithError("the class did not reach its caps");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        for (int stage = 1; stage <= 3; ++stage) {
            const bool final = stage == 3;
            const QVariant payload = c.recognition(final, stage);
            QElapsedTimer t;
            t.start();
            c.window->slot_recognizing("g1", payload);
            const double us = t.nsecsElapsed() / 1000.0;
            if (final == finals) {
                samples.push_back(us);
                state.SetIterationTime(us / 1e6);
            }
        }
        ++c.next;
        eventLoopTurn();
    }
    benchutil::reportMedianP99(state, samples, "us");
    state.counters["rows"] = list->count();
    // Rows in the list and kept for reuse: a count that grows with the class is a leak.
    state.counters["row_widgets"] = list->viewport()->findChildren<TransSentenceItem *>(QString(), Qt::FindDirectChildrenOnly).size();
    state.counters["stored"] = store.recognitionStore().size();
    state.counters["requests"] = c.sink.count;
}

void BM_RecognitionHugePartial(benchmark::State &state)
{
    ClassWindow &c = classWindow();
    MainWindow &w = *c.window;
    // The compact subtitle window with a pane for each of the class's languages.
    w.createNonModelDialog();
    w.initDeskShowLangSettings(false);
    w.slot_desk_text_result(false);
    eventLoopTurn();
    std::vector<double> samples;
    std::vector<double> cpu;
    std::vector<double> ticks;
    int stage = 0;
    for (auto _ : state) {
        const QVariant payload = hugePartial(c.next, ++stage);
        const double cpuBefore = threadCpuUs();
        QElapsedTimer t;
        t.start();
        w.slot_recognizing("g1", payload);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        const double us = t.nsecsElapsed() / 1000.0;
        cpu.push_back(threadCpuUs() - cpuBefore);
        samples.push_back(us);
        state.SetIterationTime(us / 1e6);
        // The panes' own typing ticks run between partials, as they would between the recogniser's events;
        // the longest of those turns is the other stall a partial can cause.
        QElapsedTimer between;
        between.start();
        double longest = 0;
        while (between.elapsed() < 60) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1000.0);
        }
        ticks.push_back(longest);
    }
    ++c.next;
    benchutil::reportMedianP99(state, samples, "us");
    benchutil::reportMedianP99(state, cpu, "us", "cpu_");
    benchutil::reportMedianP99(state, ticks, "us", "tick_");
}

void BM_RecognitionPartial(benchmark::State &state)
{
    timeSentences(state, false);
}

void BM_RecognitionFinal(benchmark::State &state)
{
    timeSentences(state, true);
}

} // namespace

BENCHMARK(BM_RecognitionPartial)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecognitionFinal)->Iterations(500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecognitionHugePartial)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    varnoltInitResources();
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_class.reset();
    return 0;
}
