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

    void offsetsCountAudioPushedWhileStopped()
    {
        m_speech->setScript(QJsonArray{line(64000, 96000, "second part", "en-US", {{"de", "zweiter teil"}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, silence(1000));
        rec->stopContinuousRecognitionAsync().get();
        push(stream, tone(1000)); // counted, never recognised
        QCOMPARE(stream->position(), uint64_t(64000));
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(1000) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.offset, ticks(64000));
        QCOMPARE(fin.duration, ticks(32000));
        QCOMPARE(fin.reason, int(ResultReason::TranslatedSpeech));
        QCOMPARE(fin.translations.at("de"), std::string("zweiter teil"));
        const QJsonArray starts = m_speech->journal("start");
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts[0].toObject().value("position").toDouble(), 0.0);
        QCOMPARE(starts[1].toObject().value("position").toDouble(), 64000.0);
        QCOMPARE(m_speech->journal("stop").size(), 1);
    }

    void withoutAutoDetectTheRecognitionLanguageIsReported()
    {
        m_speech->setScript(QJsonArray{line(0, 32000, "ni hao", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        config->addTargetLanguage("zh-Hans");
        config->setProperty(PropertyId::RecognitionLanguage, "zh-CN");
        auto rec = TranslationRecognizer::fromConfig(config, Audio::AudioConfig::fromStreamInput(stream));
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(1000) + silence(200));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.language, std::string("zh-CN"));
        // A target in the spoken language carries the text itself.
        QCOMPARE(fin.translations.at("zh-Hans"), std::string("ni hao"));
        QCOMPARE(m_speech->journal("config").first().toObject().value("candidates").toArray().size(), 0);
    }

    void detectedLanguageComesFromTheCandidates_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact candidate") << "en-US" << "en-US";
        QTest::newRow("same language, other region") << "en-GB" << "en-US";
        QTest::newRow("not a candidate: the first one") << "fr-FR" << "zh-CN";
        QTest::newRow("unscripted language") << "" << "zh-CN";
    }
    void detectedLanguageComesFromTheCandidates()
    {
        QFETCH(QString, spoken);
        QFETCH(QString, expected);
        m_speech->setScript(QJsonArray{line(0, 16000, "words", spoken)});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"}, {"zh-CN", "en-US"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(600));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        QCOMPARE(QString::fromStdString(log.of("recognized").front().language), expected);
    }

    void targetsAddedAndRemovedWhileRunning()
    {
        const QJsonObject tr{{"de", "eins"}, {"fr", "un"}, {"ja", "ichi"}};
        m_speech->setScript(QJsonArray{line(0, 16000, "one", "en-US", tr),
                                       line(32000, 48000, "one", "en-US", tr),
                                       line(64000, 80000, "one", "en-US", tr)});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        rec->addTargetLanguage("fr");
        rec->addTargetLanguage("ja");
        QCOMPARE(rec->properties().getProperty(PropertyId::TargetLanguages), std::string("de,fr,ja"));
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 2, 5000);
        rec->removeTargetLanguage("de");
        QCOMPARE(rec->properties().getProperty(2000), std::string("fr,ja"));
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 3, 5000);

        const auto finals = log.of("recognized");
        using Map = std::map<std::string, std::string>;
        QCOMPARE(finals[0].translations, (Map{{"de", "eins"}}));
        QCOMPARE(finals[1].translations, (Map{{"de", "eins"}, {"fr", "un"}, {"ja", "ichi"}}));
        QCOMPARE(finals[2].translations, (Map{{"fr", "un"}, {"ja", "ichi"}}));
        QCOMPARE(finals[2].offset, ticks(64000));
        QCOMPARE(m_speech->journal("addTarget").size(), 2);
        QCOMPARE(m_speech->journal("removeTarget").first().toObject().value("language").toString(), QString("de"));
    }

    void tokenRefreshKeepsRecognitionAlive_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("refreshed") << true;
        QTest::newRow("expired") << false;
    }
    void tokenRefreshKeepsRecognitionAlive()
    {
        QFETCH(bool, refresh);
        const QString first = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-1");
        m_speech->setScript(QJsonArray{line(0, 16000, "before", "en-US", {{"de", "vorher"}}),
                                       line(32000, 48000, "after", "en-US", {{"de", "nachher"}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto config = SpeechTranslationConfig::fromAuthorizationToken(first.toStdString(), Region);
        config->addTargetLanguage("de");
        auto rec = TranslationRecognizer::fromConfig(config, AutoDetectSourceLanguageConfig::fromLanguages({"en-US"}),
                                                     Audio::AudioConfig::fromStreamInput(stream));
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);

        m_double->credentials().expire(cd::Credentials::SpeechToken, "user-1");
        QString second;
        if (refresh) {
            second = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-1");
            rec->properties().setProperty(PropertyId::AuthorizationToken, second.toStdString());
            QCOMPARE(rec->properties().getProperty(1003), second.toStdString());
        }
        push(stream, tone(500) + silence(500));
        if (refresh) {
            QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 2, 5000);
            QCOMPARE(log.of("recognized")[1].text, std::string("after"));
            QCOMPARE(log.count("canceled"), 0);
            QCOMPARE(m_speech->journal("token").last().toObject().value("token").toString(), second);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
            const auto c = log.of("canceled").front();
            QCOMPARE(c.reason, int(CancellationReason::Error));
            QCOMPARE(c.errorCode, int(CancellationErrorCode::AuthenticationFailure));
            QTRY_COMPARE_WITH_TIMEOUT(log.count("sessionStopped"), 1, 5000);
            QCOMPARE(log.count("recognized"), 1);
        }
    }

    void refusedCredentialsCancelTheStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unknown key") << "key";
        QTest::newRow("key of another region") << "region";
        QTest::newRow("unknown token") << "token";
    }
    void refusedCredentialsCancelTheStart()
    {
        QFETCH(QString, kind);
        std::shared_ptr<SpeechTranslationConfig> config;
        if (kind == "key")
            config = SpeechTranslationConfig::fromSubscription("00000000000000000000000000000000", Region);
        else if (kind == "region")
            config = SpeechTranslationConfig::fromSubscription(Key, "westus");
        else
            config = SpeechTranslationConfig::fromAuthorizationToken("not-a-token", Region);
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = TranslationRecognizer::fromConfig(config, Audio::AudioConfig::fromStreamInput(stream));
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get(); // completes; the refusal is an event
        QCOMPARE(log.count("canceled"), 1);
        QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::AuthenticationFailure));
        QCOMPARE(log.count("sessionStarted"), 0);
        push(stream, tone(200)); // no recognition: counted and dropped
        QCOMPARE(stream->position(), uint64_t(6400));
        rec->stopContinuousRecognitionAsync().get();
    }

    void injectedFailureCancels()
    {
        m_speech->setScript(QJsonArray{line(0, 64000, "never finished", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        m_speech->injectCancellation(int(CancellationErrorCode::ServiceError), "injected", 32000);
        push(stream, tone(2000));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
        const auto c = log.of("canceled").front();
        QCOMPARE(c.errorCode, int(CancellationErrorCode::ServiceError));
        QCOMPARE(c.details, std::string("injected"));
        QCOMPARE(log.count("recognized"), 0);
        for (const auto &p : log.of("recognizing"))
            QVERIFY(p.duration < ticks(32000));
    }

    void droppedConnectionCancelsAndTheNextStartReconnects()
    {
        m_speech->setScript(QJsonArray{line(32000, 48000, "again", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, silence(500));
        m_speech->dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
        const auto c = log.of("canceled").front();
        QCOMPARE(c.reason, int(CancellationReason::Error));
        QCOMPARE(c.errorCode, int(CancellationErrorCode::ConnectionFailure));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("sessionStopped"), 1, 5000);
        push(stream, silence(500)); // while no recognition runs
        rec->stopContinuousRecognitionAsync().get();
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(500) + silence(200));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        QCOMPARE(log.of("recognized").front().offset, ticks(32000));
        QCOMPARE(m_speech->journal("config").size(), 2);
    }

    void unreachableServiceCancels()
    {
        qputenv("SPEECHSDK_ENDPOINT", "ws://127.0.0.1:1/speech/v1");
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        QCOMPARE(log.count("canceled"), 1);
        QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::ConnectionFailure));
        rec->stopContinuousRecognitionAsync().get();
    }

    void writeRefusedWhileTheServiceHasNotAnswered()
    {
        m_speech->setStartDelayMs(400);
        auto stream = Audio::PushAudioInputStream::create();
        stream->setMaxBufferedBytes(32000);
        auto rec = makeRecognizer(stream);
        auto started = rec->startContinuousRecognitionAsync();
        QTRY_VERIFY_WITH_TIMEOUT(stream->isForwarding(), 2000);
        push(stream, silence(1000));
        QVERIFY_EXCEPTION_THROWN(push(stream, silence(100)), std::runtime_error);
        QCOMPARE(stream->position(), uint64_t(32000)); // the refused bytes are not in the stream
        started.get();
        QTRY_COMPARE_WITH_TIMEOUT(m_speech->audioBytes(), qint64(32000), 2000);
        push(stream, silence(100)); // accepted again once the service reads
        QCOMPARE(stream->position(), uint64_t(35200));
    }

    void closedStream()
    {
        m_speech->setScript(QJsonArray{line(0, 48000, "cut short here", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(1000));
        stream->close();
        stream->close(); // harmless
        QVERIFY_EXCEPTION_THROWN(push(stream, tone(100)), std::logic_error);
        // The utterance in progress ends with what was heard, then the end of the stream is reported.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
        QCOMPARE(log.count("recognized"), 1);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.duration, ticks(32000));
        QCOMPARE(fin.text, std::string("cut short"));
        const auto c = log.of("canceled").front();
        QCOMPARE(c.reason, int(CancellationReason::EndOfStream));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("sessionStopped"), 1, 5000);
        rec->stopContinuousRecognitionAsync().get();
        QVERIFY_EXCEPTION_THROWN(rec->startContinuousRecognitionAsync().get(), std::logic_error);
    }
};

QTEST_GUILESS_MAIN(TestSpeechSdk)
#include "tst_speechsdk.moc"
