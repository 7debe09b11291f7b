// The speech layer against the cloud double's speech service, in-process: push streams, the translation
// recogniser, the conversation transcriber, and their failures.

#include "speechtestutil.h"

#include "clouddouble.h"
#include "speechservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace speechsdk;
using namespace speechsdk::Translation;
using speechtest::EventLog;
using speechtest::push;
using speechtest::silence;
using speechtest::tone;

namespace {
const char *Key = "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
const char *Region = "eastasia";
constexpr uint64_t TicksPerByte2 = 625; // ticks = bytes * 625 / 2

uint64_t ticks(qint64 bytes)
{
    return uint64_t(bytes) * TicksPerByte2 / 2;
}

QJsonObject line(qint64 begin, qint64 end, const QString &text, const QString &lang,
                 const QJsonObject &translations = {}, const QString &speaker = {})
{
    QJsonObject o{{"text", text}, {"language", lang}, {"translations", translations}};
    if (begin >= 0) {
        o["begin"] = double(begin);
        o["end"] = double(end);
    }
    if (!speaker.isEmpty())
        o["speaker"] = speaker;
    return o;
}
} // namespace

class TestSpeechSdk : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    cd::SpeechService *m_speech = nullptr;

    std::shared_ptr<TranslationRecognizer> makeRecognizer(std::shared_ptr<Audio::PushAudioInputStream> stream,
                                                          std::vector<std::string> targets = {"de", "ja"},
                                                          std::vector<std::string> candidates = {"zh-CN", "en-US"})
    {
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        for (const auto &t : targets)
            config->addTargetLanguage(t);
        config->setProperty(3205, "Continuous");
        auto audio = Audio::AudioConfig::fromStreamInput(stream);
        if (candidates.empty())
            return TranslationRecognizer::fromConfig(config, audio);
        return TranslationRecognizer::fromConfig(config, AutoDetectSourceLanguageConfig::fromLanguages(candidates),
                                                 audio);
    }

private slots:
    void init()
    {
        cd::Options options;
        options.recognizer = "script";
        m_double = std::make_unique<cd::CloudDouble>(options);
        auto speech = std::make_unique<cd::SpeechService>();
        m_speech = speech.get();
        m_double->addModule(std::move(speech));
        QVERIFY(m_double->start());
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
    }

    void cleanup()
    {
        m_double.reset();
        m_speech = nullptr;
    }

    void scriptedUtteranceGivesGrowingPartialsThenOneFinal()
    {
        m_speech->setScript(QJsonArray{line(16000, 16000 + 96000, "hello world this is a test", "en-US",
                                            {{"de", "hallo welt das ist ein test"}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, silence(500) + tone(3000) + silence(1000));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);

        const auto partials = log.of("recognizing");
        QVERIFY(partials.size() >= 5);
        uint64_t lastDuration = 0;
        size_t lastWords = 0;
        for (const auto &p : partials) {
            QCOMPARE(p.offset, ticks(16000));
            QVERIFY(p.duration > lastDuration);
            QCOMPARE(p.language, std::string("en-US"));
            QCOMPARE(p.reason, int(ResultReason::TranslatingSpeech));
            const size_t words = QString::fromStdString(p.text).split(' ').size();
            QVERIFY(words >= lastWords);
            QVERIFY(QString("hello world this is a test").startsWith(QString::fromStdString(p.text)));
            lastDuration = p.duration;
            lastWords = words;
        }
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.offset, ticks(16000));
        QCOMPARE(fin.duration, ticks(96000));
        QCOMPARE(fin.duration, uint64_t(30000000));
        QCOMPARE(fin.text, std::string("hello world this is a test"));
        QCOMPARE(fin.language, std::string("en-US"));
        QCOMPARE(fin.translations.at("de"), std::string("hallo welt das ist ein test"));
        QVERIFY(!fin.translations.count("ja")); // the double cannot translate it and says so
        QCOMPARE(fin.reason, int(ResultReason::RecognizedSpeech));
        rec->stopContinuousRecognitionAsync().get();
        QCOMPARE(log.count("speechStart"), 1);
        QCOMPARE(log.count("speechEnd"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSpeechSdk)
#include "tst_speechsdk.moc"
