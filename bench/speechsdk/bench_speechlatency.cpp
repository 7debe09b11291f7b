// Time from the last byte of an utterance written into a push stream to its final event: the speech
// layer against the cloud double's script recogniser on loopback.

#include "../../tests/speechsdk/speechtestutil.h"
#include "../benchutil.h"

#include "clouddouble.h"
#include "speechservice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace speechsdk;
using Clock = std::chrono::steady_clock;

static void BM_LastByteToFinal(benchmark::State &state)
{
    const qint64 gap = 3200;        // 100 ms of silence before each utterance
    const qint64 utterance = 32000; // 1 s
    // Room for far more utterances than the 500 iterations use.
    const int maxUtterances = 2000;

    cd::Options options;
    options.recognizer = "script";
    cd::CloudDouble dbl(options);
    auto speechOwned = std::make_unique<cd::SpeechService>();
    cd::SpeechService *speech = speechOwned.get();
    dbl.addModule(std::move(speechOwned));
    if (!dbl.start()) {
        state.SkipWithError("the double did not start");
        return;
    }
    // Set before the recognizer is created, which points the speech layer at the double's
    // websocket.
    qputenv("SPEECHSDK_ENDPOINT", (dbl.wsBase() + "/speech/v1").toUtf8());
    QJsonArray lines;
    for (int i = 0; i < maxUtterances; ++i) {
        // In the same units as gap and utterance: utterance i starts at i × 35200 + 3200, so i = 1
        // spans 38400 to 70400.
        const qint64 begin = i * (gap + utterance) + gap;
        lines.append(QJsonObject{{"begin", double(begin)},
                                 {"end", double(begin + utterance)},
                                 {"text", "one two three four"},
                                 {"language", "en-US"},
                                 {"translations", QJsonObject{{"de", "eins zwei drei vier"}}}});
    }
    speech->setScript(lines);

    auto stream = Audio::PushAudioInputStream::create();
    auto config = Translation::SpeechTranslationConfig::fromSubscription("e3c0b8a5d2f94716a8e3c5b0d9f2a471", "eastasia");
    config->addTargetLanguage("de");
    auto rec = Translation::TranslationRecognizer::fromConfig(
        config, AutoDetectSourceLanguageConfig::fromLanguages({"en-US", "zh-CN"}),
        Audio::AudioConfig::fromStreamInput(stream));
    std::mutex mutex;
    std::condition_variable cond;
    int finals = 0;
    Clock::time_point finalAt;
    // Called on the recognizer's thread. It records the count and time under the mutex and wakes
    // the waiting benchmark loop.
    rec->recognized.connect([&](const Translation::TranslationRecognitionEventArgs &) {
        std::lock_guard<std::mutex> lock(mutex);
        ++finals;
        finalAt = Clock::now();
        cond.notify_all();
    });
    rec->startContinuousRecognitionAsync().get();

    const QByteArray audio = speechtest::silence(100) + speechtest::tone(1000);
    std::vector<double> latencies;
    int done = 0;
    for (auto _ : state) {
        if (done >= maxUtterances) {
            state.SkipWithError("script exhausted");
            break;
        }
        // Everything but the last 640 bytes is pushed untimed, so the measured span begins at the
        // write of the final chunk.
        speechtest::push(stream, audio.left(audio.size() - 640), 3200);
        const Clock::time_point last = Clock::now();
        stream->write(reinterpret_cast<const uint8_t *>(audio.constData() + audio.size() - 640), 640);
        std::unique_lock<std::mutex> lock(mutex);
        // Comparing the final count with done, rather than using a flag, means a final that
        // arrives before the wait starts is not missed; after 5 s with no final, the run ends.
        if (!cond.wait_for(lock, std::chrono::seconds(5), [&] { return finals > done; })) {
            state.SkipWithError("no final within 5 s");
            break;
        }
        ++done;
        const double ms = std::chrono::duration<double, std::milli>(finalAt - last).count();
        latencies.push_back(ms);
        // With manual time, each iteration's reported time is this latency alone, not the pushing
        // before it.
        state.SetIterationTime(ms / 1000.0);
    }
    // The recognizer is stopped and released while the double still serves, before dbl.stop().
    rec->stopContinuousRecognitionAsync().get();
    rec.reset();
    benchutil::reportMedianP99(state, latencies, "ms");
    if (!latencies.empty())
        state.counters["max_ms"] = latencies.back(); // sorted by now
    dbl.stop();
}
BENCHMARK(BM_LastByteToFinal)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
