// The GUI thread's cost of the sentence model:
// - one recognition (a partial, or a final) stored and merged on light sinks, after 1,000, 5,000 or 10,000
//   sentences have gone through a class of 100 languages: every sentence came as three partials and a
//   final with 100 quick translations, got its machine translation and its refined translation, every
//   tenth a post-edit; another member speaks every fifth sentence; the transcript list trims itself as the
//   real one does (70 rows off at 140);
// - the time-out check the heartbeat runs over full stores, when nothing is due and when one final is.
// Each operation is timed on its own; median and 99th percentile are reported as counters (microseconds).

#include "../benchutil.h"
#include "transcriptfakes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const int kLanguages = 100;
const quint64 kSentenceTicks = 30000000; // 3 s per sentence

// The transcript list as far as the store sees it: rows come and go, 70 at a time once 140 are shown.
class TrimmingRows : public TranscriptRowSink
{
public:
    SentenceStore *store = nullptr;
    QVector<UserSentenceKey> order; // oldest first
    QHash<UserSentenceKey, _TransSentenceItemInfo> rows;

    void addRow(const _TransSentenceItemInfo &info) override
    {
        const UserSentenceKey key{info.offset, info.duration, info.key};
        order.append(key);
        rows.insert(key, info);
        if (rows.size() >= 140) {
            const QList<UserSentenceKey> old = order.mid(0, 70).toList();
            store->slot_sentenceItemsRemoved(old);
            for (const UserSentenceKey &k : old)
                rows.remove(k);
            order.remove(0, 70);
        }
    }
    void updateRow(const UserSentenceKey &key, const _TransSentenceItemInfo &info) override
    {
        if (rows.contains(key))
            rows[key] = info;
    }
    void removeRow(const UserSentenceKey &key) override
    {
        store->slot_sentenceItemsRemoved({key});
        rows.remove(key);
        order.removeAll(key);
    }
    bool rowInfo(const UserSentenceKey &key, _TransSentenceItemInfo &info) const override
    {
        const auto it = rows.constFind(key);
        if (it == rows.constEnd())
            return false;
        info = it.value();
        return true;
    }
    QVector<UserSentenceKey> rowKeys() const override { return order; }
};

class CountingLiveText : public LiveTextSink
{
public:
    int calls = 0;
    void clear(int) override { ++calls; }
    void clearTextSegs(int) override { ++calls; }
    void addTextSeg(int, quint64, quint64, const QString &text, bool) override
    {
        benchmark::DoNotOptimize(text.constData());
        ++calls;
    }
};

class CountingFeed : public OverlayFeedSink
{
public:
    int sent = 0;
    bool isDeskShowVisible() const override { return true; }
    bool isDeskShowFullVisible() const override { return false; }
    void setDeskMultiTarText(const QVariant &sentence) override
    {
        benchmark::DoNotOptimize(sentence.constData());
        ++sent;
    }
    void setDeskMultiTarTextFull(const QVariant &) override {}
};

struct BenchClass : ClassFixture<TrimmingRows, CountingLiveText, CountingFeed>
{
    QStringList codes;
    quint64 nextOffset = 0;
    int sentences = 0;

    BenchClass()
    {
        ctx.codes.clear();
        for (int id = 1; id <= kLanguages; ++id) {
            const QString code = id == 1 ? QString("zh-Hans") : id == 2 ? QString("en") : QString("x%1").arg(id);
            ctx.codes.insert(code, id);
            codes << code;
        }
        ctx.second = 3;
        ctx.deskshowLangIds = {4, 5, 6};
    }

    QMap<QString, QString> translations(int sentence, int words) const
    {
        QMap<QString, QString> t;
        for (const QString &code : codes)
            t.insert(code, code == "zh-Hans" ? QString() : QString("%1 s%2 w%3").arg(code).arg(sentence).arg(words));
        return t;
    }

    // One recognition through the road's store and merge: the operation measured.
    void recognize(quint64 offset, quint64 duration, bool final, int words)
    {
        GroupSendGroupMessageRecognizing r =
            recognition("1", QString("句子%1 词%2").arg(sentences).arg(words), final, translations(sentences, words),
                        now, ctx.accurate);
        for (auto it = r.translations.cbegin(); it != r.translations.cend(); ++it)
            r.tarLangIds << ctx.getLangIdByTextCode(it.key());
        if (store.insertOffsetAndDuration(offset, duration, r.srcContent, r))
            merger.updateTransSentenceRefView(final ? SendGroupMessageRecognized : SendGroupMessageRecognizing, offset,
                                              duration, r.tarLangIds);
    }

    // The replies that follow a final.
    void replies(quint64 offset, quint64 duration)
    {
        MTTextData mt;
        mt.valid = true;
        mt.srcLang = "1";
        for (int id = 2; id <= kLanguages; ++id)
            mt.transLanguages.append({QString::number(id), QString("mt %1").arg(id)});
        store.insertMTTextData(offset, duration, "mt", mt);
        merger.updateTransSentenceRefView(SendGroupMessageMTText, offset, duration);
        MTTextCompletionData refined;
        refined.valid = true;
        refined.srcLang = "1";
        refined.optimizeContent = "优化";
        refined.transLanguages = mt.transLanguages;
        refined.transLanguages.append(qMakePair(QString("1"), QString("优化")));
        store.updateMTTextCompletionData(offset, duration, "refined", refined);
        GroupSendGroupMessageRecognizing r = *store.findByOffsetAndDuration(offset, duration);
        r.isMTTextFinished = true;
        r.isMTTextCompletionCompleted = store.isMTTextCompletionDataCompleted(offset, duration);
        store.updateOffsetAndDuration(offset, duration, r);
        merger.updateTransSentenceRefView(SendGroupMessageMTTextCompletion, offset, duration);
        if (sentences % 10 == 0) {
            GroupPostEditedData e;
            e.contents = {{"2", "edited"}};
            store.updateGroupPostEditedData(offset, duration, "edit", e);
            merger.updateTransSentenceRefView(SendGroupMessagePostEdited, offset, duration, {2});
        }
    }

    void memberSentence()
    {
        LangTextPairs pairs;
        for (int id = 1; id <= kLanguages; ++id)
            if (id != 2)
                pairs.append({QString::number(id), QString("m %1").arg(id)});
        const quint64 offset = nextOffset + 1000;
        for (int type : {1, 2, 3}) {
            store.updateGroupSendGroupMessageFromOther(
                memberMessage("u2", type, offset, type == 1 ? 10000000 : 20000000, "2", "member", pairs));
            merger.updateTransSentenceRefViewFromOther(SendGroupMessageType(type), "u2", offset,
                                                       type == 1 ? 10000000 : 20000000);
        }
    }

    // A whole sentence: three partials, the final, its replies; now and then another member's sentence.
    void sentence()
    {
        const quint64 offset = nextOffset;
        for (int p = 1; p <= 3; ++p)
            recognize(offset, quint64(p) * 5000000, false, p);
        recognize(offset, 20000000, true, 4);
        replies(offset, 20000000);
        if (sentences % 5 == 0)
            memberSentence();
        nextOffset += kSentenceTicks;
        now += 3000;
        ++sentences;
    }
};

double elapsedUs(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Argument 0: sentences before measuring; argument 1: 0 a partial, 1 a final.
void BM_recognition(benchmark::State &state)
{
    auto c = std::make_unique<BenchClass>();
    for (int i = 0; i < state.range(0); ++i)
        c->sentence();
    const bool final = state.range(1) != 0;
    std::vector<double> us;
    int words = 0;
    for (auto _ : state) {
        // Each measured recognition is a fresh utterance's partial, or the final of the partial before it.
        const quint64 offset = c->nextOffset;
        c->recognize(offset, 5000000, false, ++words);
        const auto t0 = std::chrono::steady_clock::now();
        if (final)
            c->recognize(offset, 20000000, true, ++words);
        else
            c->recognize(offset, 10000000, false, ++words);
        us.push_back(elapsedUs(t0));
        c->nextOffset += kSentenceTicks;
        c->now += 1000;
        ++c->sentences;
    }
    state.counters["recognitions_stored"] = c->store.recognitionStore().size();
    state.counters["rows_known"] = c->store.rowStore().size();
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_recognition)
    ->ArgsProduct({{1000, 5000, 10000}, {0, 1}})
    ->ArgNames({"sentences", "final"})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// Argument 0: 0 nothing is due, 1 one final is due at each check.
void BM_timeoutCheck(benchmark::State &state)
{
    auto c = std::make_unique<BenchClass>();
    // Full stores of refined finals whose refinement is still open, the worst the check walks.
    for (int i = 0; i < 1000; ++i) {
        c->recognize(c->nextOffset, 20000000, true, 1);
        c->nextOffset += kSentenceTicks;
        c->now += 10;
    }
    for (int i = 0; i < 1000; ++i) {
        c->store.insertMTTextData(quint64(i) * kSentenceTicks, 20000000, "mt", MTTextData());
        c->store.insertGroupSpeechDiarizationData(quint64(i) * kSentenceTicks, 20000000, "d", GroupSpeechDiarizationData());
    }
    const bool due = state.range(0) != 0;
    const qint64 firstCreated = c->store.recognitionStore().at(0).createTime;
    int dueIndex = 0;
    std::vector<double> us;
    for (auto _ : state) {
        c->now = due ? firstCreated + SentenceStore::kProcessingTimeoutMs + 10 * dueIndex++ : firstCreated;
        const auto t0 = std::chrono::steady_clock::now();
        c->store.checkSentenceProcessingTimeout();
        us.push_back(elapsedUs(t0));
    }
    benchutil::reportMedianP99(state, us, "us");
}
BENCHMARK(BM_timeoutCheck)->Arg(0)->Arg(1)->ArgName("due")->Iterations(900)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LogCatcher quiet(LogCatcher::Silent);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
