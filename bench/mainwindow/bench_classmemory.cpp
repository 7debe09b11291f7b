// Memory over a 3-hour class through the main window's own slots, on an accelerated clock: 2,000 sentences
// of the host (15 partials and a final each, 30,000 partials in all) through slot_recognizing, each final
// followed by the service's machine translation and two refined replies through slot_im_recvMessage,
// speaker-attributed results with their audio (partials included) through slot_speechDiarization, every
// long final's voiceprint comparison answered without a match, another member's sentence now and then, a
// post-edit every 50th and a deletion every 80th sentence, and the time-out check every simulated 10 s.
// Requests go to a sink that drops them; the real transcript list and live boxes take every update. The
// resident size is read every simulated 10 minutes, as the allocator leaves it and after it hands freed heap
// back (malloc_trim).
//
// Two runs, each best in a process of its own:
//   xvfb-run -a build/bin/bench_classmemory --benchmark_filter=BM_ClassMemory$
//   xvfb-run -a build/bin/bench_classmemory --benchmark_filter=BM_ClassMemoryAudioKept
// The second stores every speaker result with its audio, as the store once did.
// Counters: rss_MiB_<h>h<mm> (and trimmed_MiB_... after malloc_trim, heap_MiB_... the allocator's bytes in
// use) at each sample, growth_MiB_per_h of the resident size after the first 30 minutes, the stores' sizes,
// the audio they hold and the most rows the list held.

#include "../benchutil.h"
#include "../widgetbenchmain.h"
#include "apicodes.h"
#include "benchclasswindow.h"
#include "config.h"
#include "groupclasskit.h"
#include "groupmessagerouter.h"
#include "groupsendgroupmessagerecognizing.h"
#include "groupspeechdiarizationdata.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "mylangcode.h"
#include "requestsink.h"
#include "sentencestore.h"
#include "speakerattribution.h"
#include "speechsessionstate.h"
#include "transsentencelist.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

using A = MainWindowTestAccess;

namespace {

constexpr int kSentences = 2000;
constexpr int kPartialsPerSentence = 15;
constexpr qint64 kClassMs = 3LL * 3600 * 1000;
constexpr qint64 kStepMs = kClassMs / (kSentences * (kPartialsPerSentence + 1)); // one recognition
constexpr qint64 kSampleEveryMs = 10LL * 60 * 1000;
constexpr qint64 kTimeoutCheckEveryMs = 10000;
constexpr int kLanguages = 20; // the table; every language is a target outside increment mode
constexpr quint64 kTick = 10000; // 100-ns ticks per ms

// Counts the calls and drops them.
class DroppingSink : public RequestSink
{
public:
    void send(const ServiceCall &call) override
    {
        ++count;
        if (call.op == API_Group_CompareSpeakerVoiceprint)
            ++compares;
    }
    int count = 0;
    int compares = 0;
};

QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

long rssKb()
{
    return benchutil::statusKb("VmRSS");
}

struct ClassRun
{
    benchutil::ClassInWindow classIn;
    MainWindow *window = nullptr;
    DroppingSink sink;
    qint64 now = 1800000000000LL; // the simulated clock, ms since 1970
    const qint64 start = now;
    bool keepAudio = false;
    int maxRows = 0;

    explicit ClassRun(bool keep)
        : keepAudio(keep)
    {
        classIn.open("[app]\ndefaultLanguage=1\n[debug]\nlog=false\nweburlpreload=false\n", &sink, kLanguages);
        window = classIn.window.get();
        MainWindow &w = *window;
        w.adjustTransBtnStyleSheet(true);
        // Every part that reads the time reads the simulated clock.
        auto clock = [this] { return now; };
        w.sentenceStore().setClock(clock);
        w.groupMessageRouter().setClock(clock);
        w.speakerAttribution().setClock(clock);
        settle();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto *list = window->findChild<TransSentenceList *>("listWidget");
        maxRows = qMax(maxRows, list->count());
    }

    void recognition(int n, quint64 offset, quint64 duration, const QString &text, bool final)
    {
        GroupSendGroupMessageRecognizing r;
        r.createTime = now;
        r.sessionId = "session";
        r.srcLang = "1";
        r.srcContent = text;
        r.offset = QString::number(offset);
        r.duration = QString::number(duration);
        r.isRecognized = final;
        for (int id = 2; id <= kLanguages; ++id)
            r.translations.insert(benchutil::textCodeOf(id), QString("Sentence %1 in language %2: %3").arg(n).arg(id).arg(text.size()));
        window->slot_recognizing("g1", QVariant::fromValue(r));
    }

    void diarization(quint64 offset, quint64 duration, const QString &text, bool final)
    {
        // The driver cuts 0.2 s off each end of utterances over a second.
        const int pcmBytes = duration > 10000000 ? int((duration - 4000000) / 10000000.0 * 32000) & ~1 : 0;
        GroupSpeechDiarizationData d = ::diarization(offset, duration, "1", text, final, pcmBytes);
        d.createTime = now;
        d.speaker_name = "说话人1";
        QMetaObject::invokeMethod(window, "slot_speechDiarization", Qt::DirectConnection, Q_ARG(QString, "g1"),
                                  Q_ARG(QVariant, QVariant::fromValue(d)));
        if (keepAudio)
            window->sentenceStore().insertGroupSpeechDiarizationData(offset, duration, text, d);
    }

    void serviceReplies(int n, quint64 offset, quint64 duration, const QString &text)
    {
        QJsonArray mt;
        for (int id = 2; id <= kLanguages; ++id)
            mt.append(QJsonObject{{"tarLang", id}, {"tarContent", QString("MT %1 %2").arg(n).arg(id)}});
        const QJsonObject base{{"userId", "u1"}, {"groupId", "g1"}, {"srcLang", 1}, {"offset", double(offset)},
                               {"duration", double(duration)}};
        QJsonObject m = base;
        m.insert("type", 3);
        m.insert("srcContent", text);
        m.insert("transLanguages", mt);
        window->slot_im_recvMessage("u1", "g1", json(m));
        // Refined: the target first, then the source with the other languages.
        QJsonObject r1 = base;
        r1.insert("type", 4);
        r1.insert("srcContent", "");
        r1.insert("transLanguages", QJsonArray{QJsonObject{{"tarLang", 2}, {"tarContent", "Refined " + text}}});
        window->slot_im_recvMessage("u1", "g1", json(r1));
        QJsonObject r2 = base;
        r2.insert("type", 4);
        r2.insert("srcContent", text + "（精）");
        r2.insert("transLanguages", mt);
        window->slot_im_recvMessage("u1", "g1", json(r2));
    }

    void voiceprintReply(quint64 offset, quint64 duration, const QString &text)
    {
        const QByteArray body = json(QJsonObject{
            {"code", 200}, {"msg", "ok"},
            {"data", QJsonObject{{"list", QJsonArray{QJsonObject{{"speakerId", "E1"}, {"speakerName", "Ann"},
                                                                 {"speakerVoiceprintId", "v1"},
                                                                 {"speakerSimilarity", 0.45}},
                                                     QJsonObject{{"speakerId", "E2"}, {"speakerName", "Bo"},
                                                                 {"speakerVoiceprintId", "v2"},
                                                                 {"speakerSimilarity", 0.31}}}}}}}).toUtf8();
        QMetaObject::invokeMethod(window, "slot_groupCompareSpeakerVoiceprint_finish", Qt::DirectConnection,
                                  Q_ARG(QByteArray, body), Q_ARG(quint64, offset), Q_ARG(quint64, duration),
                                  Q_ARG(QString, "g1"), Q_ARG(QString, text), Q_ARG(QString, "zh-CN"),
                                  Q_ARG(QString, "1"), Q_ARG(QString, "说话人1"));
    }

    void report(const QString &key, const QJsonObject &value)
    {
        window->slot_im_recvGroupReportMessage("u1", "g1",
                                               json(QJsonObject{{"item", key}, {"value", value}, {"user_id", "u9"}}));
    }
};

void runClass(benchmark::State &state, bool keepAudio)
{
    for (auto _ : state) {
        ClassRun c(keepAudio);
        MainWindow &w = *c.window;
        const SentenceStore &store = w.sentenceStore();
        qint64 nextSample = c.start + kSampleEveryMs;
        qint64 nextCheck = c.start + kTimeoutCheckEveryMs;
        double rssAt30 = 0;
        double rssEnd = 0;
        auto advance = [&](qint64 ms) {
            c.now += ms;
            while (c.now >= nextCheck) {
                w.checkSentenceProcessingTimeout();
                nextCheck += kTimeoutCheckEveryMs;
            }
            while (c.now >= nextSample) {
                c.settle();
                const qint64 minutes = (nextSample - c.start) / 60000;
                const QString at = QString("%1h%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
                const double rss = rssKb() / 1024.0;
                malloc_trim(0);
                const double trimmed = rssKb() / 1024.0;
                state.counters[("rss_MiB_" + at).toStdString()] = rss;
                state.counters[("trimmed_MiB_" + at).toStdString()] = trimmed;
                state.counters[("heap_MiB_" + at).toStdString()] = mallinfo2().uordblks / 1048576.0;
                if (minutes == 30)
                    rssAt30 = rss;
                rssEnd = rss;
                nextSample += kSampleEveryMs;
            }
        };

        quint64 offset = 5000000;
        for (int n = 0; n < kSentences; ++n) {
            const QString sentence = QString("第%1句：今天我们继续讲语音识别、机器翻译和同声传译的课程内容").arg(n);
            quint64 duration = 0;
            for (int p = 1; p <= kPartialsPerSentence; ++p) {
                duration = quint64(p) * kStepMs * kTick;
                const QString partial = sentence.left(qMax(1, sentence.size() * p / (kPartialsPerSentence + 1)));
                c.recognition(n, offset, duration, partial, false);
                if (p % 3 == 0)
                    c.diarization(offset, duration, partial, false);
                advance(kStepMs);
                if (p % 5 == 0)
                    c.settle();
            }
            duration += kStepMs * kTick;
            c.diarization(offset, duration, sentence, true);
            c.recognition(n, offset, duration, sentence, true);
            c.voiceprintReply(offset, duration, sentence);
            c.serviceReplies(n, offset, duration, sentence);
            if (n % 20 == 7) {
                QJsonObject member{{"userId", "u2"}, {"groupId", "g1"}, {"srcLang", 2}, {"srcContent", "A member speaks"},
                                   {"type", 2}, {"offset", double(offset + 1000)}, {"duration", double(duration)},
                                   {"transLanguages", QJsonArray{QJsonObject{{"tarLang", 1}, {"tarContent", "成员发言"}}}}};
                w.slot_im_recvMessage("u1", "g1", json(member));
            }
            if (n % 50 == 10)
                c.report("UPDATE_SRT", QJsonObject{{"offset", double(offset)}, {"duration", double(duration)},
                                                   {"lang", 2}, {"content", "Edited " + sentence}});
            if (n % 80 == 40)
                c.report("DELETE_SRT", QJsonObject{{"offset", double(offset)}, {"duration", double(duration)}});
            advance(kStepMs);
            c.settle();
            offset += duration + 3000000; // 0.3 s of silence
        }
        advance(kSampleEveryMs - (c.now - c.start) % kSampleEveryMs);

        state.counters["growth_MiB_per_h"] = (rssEnd - rssAt30) / 2.5;
        state.counters["recognitions"] = store.recognitionStore().size();
        state.counters["diarizations"] = store.diarizationStore().size();
        state.counters["mt"] = store.mtTextStore().size();
        state.counters["refined"] = store.mtTextCompletionStore().size();
        state.counters["postedits"] = store.postEditedStore().size();
        state.counters["members"] = store.fromOtherStore().size();
        state.counters["rowstore"] = store.rowStore().size();
        state.counters["max_rows"] = c.maxRows;
        state.counters["requests"] = c.sink.count;
        state.counters["compares"] = c.sink.compares;
        qint64 audio = 0;
        for (int i = 0; i < store.diarizationStore().size(); ++i)
            audio += store.diarizationStore().at(i).pcmAudio.size();
        state.counters["stored_audio_MiB"] = audio / 1048576.0;
    }
}

void BM_ClassMemory(benchmark::State &state)
{
    runClass(state, false);
}

void BM_ClassMemoryAudioKept(benchmark::State &state)
{
    runClass(state, true);
}

} // namespace

BENCHMARK(BM_ClassMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ClassMemoryAudioKept)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return benchutil::runWidgetBenchmarks(argc, argv);
}
