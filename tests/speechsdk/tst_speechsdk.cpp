// The speech layer against the cloud double's speech service, in-process: push streams, the translation
// recogniser, the conversation transcriber, and their failures.

#include "../audio/startingservertestkit.h"
#include "../common/environmentskip.h"
#include "speechtestutil.h"

#include "clouddouble.h"
#include "speechservice.h"

#include "wavfilesource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <atomic>
#include <future>
#include <thread>

using namespace speechsdk;
using namespace speechsdk::Translation;
using speechtest::accepted;
using speechtest::EventLog;
using speechtest::push;
using speechtest::silence;
using speechtest::tone;

namespace {
const char *Key = "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
const char *Region = "eastasia";
// Offsets and durations come back in ticks, and the audio here is 16 kHz mono 16-bit, so 32000
// bytes make one second. Using 625/2 per byte keeps the arithmetic in integers: one second gives
// 32000 * 625 / 2 = 10,000,000 ticks.
constexpr uint64_t TicksPerByte2 = 625; // ticks = bytes * 625 / 2

// Converts a byte count in the pushed stream into the tick units that results report. For example,
// ticks(96000), three seconds of audio, is 30,000,000; the first test checks exactly that value.
uint64_t ticks(qint64 bytes)
{
    // The multiplication comes before the halving, so odd byte counts keep their exact value up to
    // the last division.
    return uint64_t(bytes) * TicksPerByte2 / 2;
}

// Builds one script entry for the speech double: the text to report, the spoken language and the
// translation per target. A negative begin leaves out both begin and end, so that entry carries no
// byte range. An empty speaker leaves the speaker key out.
QJsonObject line(qint64 begin, qint64 end, const QString &text, const QString &lang,
                 const QJsonObject &translations = {}, const QString &speaker = {})
{
    // A translation value of null, as in the first test, is passed through as it stands. That test
    // then expects the final result to carry no entry for that target.
    QJsonObject o{{"text", text}, {"language", lang}, {"translations", translations}};
    // The range is stored as doubles because JSON numbers are doubles. Byte positions in these
    // tests stay far below the range a double holds exactly.
    if (begin >= 0) {
        o["begin"] = double(begin);
        o["end"] = double(end);
    }
    if (!speaker.isEmpty())
        o["speaker"] = speaker;
    return o;
}
// Speech by espeak-ng as 16 kHz mono PCM; empty when espeak-ng or sox is missing.
QByteArray espeak(const QString &text)
{
    // Both tools are needed: espeak-ng writes its own WAV format, and sox resamples it to the 16
    // kHz mono 16-bit form that the rest of the file assumes. An empty result is what the callers
    // test for before skipping.
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty() || QStandardPaths::findExecutable("sox").isEmpty())
        return {};
    // The temporary directory and both files go away when this function returns; the PCM has been
    // copied out by then.
    QTemporaryDir dir;
    const QString raw = dir.filePath("raw.wav");
    const QString wav = dir.filePath("16k.wav");
    // A nonzero exit code of either tool gives an empty array, the same as a missing tool.
    if (QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "130", "-w", raw, text}) != 0)
        return {};
    if (QProcess::execute("sox", {raw, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", wav}) != 0)
        return {};
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = f.readAll();
    // The WAV header is removed through the SDK's own WAV parser, so only raw samples are
    // returned.
    const auto pcm = speechsdk::detail::WavFileSource::parse(std::vector<uint8_t>(file.begin(), file.end()));
    // The samples are copied into a QByteArray so they can be joined to the silence and tone
    // buffers, which are also QByteArrays.
    return QByteArray(reinterpret_cast<const char *>(pcm.data()), int(pcm.size()));
}

// Wraps raw PCM in a minimal 44-byte canonical WAV header declaring 16 kHz mono 16-bit PCM, for
// the tests that read audio from a file.
QByteArray wavFile(const QByteArray &pcm)
{
    QByteArray h("RIFF");
    // WAV header fields are little-endian, so each value is appended one byte at a time starting
    // with the lowest byte.
    auto le32 = [&h](quint32 v) {
        for (int i = 0; i < 4; ++i)
            h.append(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [&h](quint16 v) {
        h.append(char(v & 0xff));
        h.append(char(v >> 8));
    };
    // The RIFF chunk size counts everything after that field: the 36 remaining header bytes plus
    // the samples.
    le32(36 + pcm.size());
    h.append("WAVEfmt ");
    // A format chunk of 16 bytes, then format tag 1 (PCM) and one channel.
    le32(16);
    le16(1);
    le16(1);
    // The sample rate is 16000, and the byte rate is 16000 samples * 2 bytes = 32000, the same
    // 32000 bytes per second that ticks() is based on.
    le32(16000);
    le32(32000);
    // The block align of 2 is one 16-bit sample for one channel.
    le16(2);
    le16(16);
    h.append("data");
    // The data chunk size is the number of sample bytes, with no padding, because PCM made of
    // 16-bit samples always has an even length.
    le32(pcm.size());
    return h + pcm;
}
// A service that misbehaves: garbage between good frames, or no answer at all.
class RogueModule : public cd::Module
{
public:
    const char *name() const override { return "rogue"; }
    void install(cd::CloudDouble &d) override
    {
        // Each socket that connects to /rogue is kept so that shutdownWs can delete it. A request
        // path ending in /silent selects the variant that never answers.
        d.addWsRoute("/rogue", [this](QWebSocket *s) {
            m_sockets.push_back(s);
            const bool silent = s->requestUrl().path().endsWith("/silent");
            // The handler is tied to the socket as its context, so it is disconnected when that
            // socket is deleted.
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [s, silent](const QString &m) {
                // Only a message containing a start field triggers the burst below; every other
                // message, and everything on the silent route, goes unanswered. That is what lets
                // silentServiceTimesOut reach its answer timeout.
                if (silent || !m.contains("\"start\""))
                    return;
                // A valid started frame comes first so that the session is open before the bad
                // frames arrive. Then come, in order: text that is not JSON, a JSON array, an
                // unknown type and a recognized frame with wrongly typed fields.
                s->sendTextMessage("{\"type\":\"started\",\"sessionId\":\"r\"}");
                s->sendTextMessage("not json at all");
                s->sendTextMessage("[1,2,3]");
                s->sendTextMessage("{\"type\":\"launchMissiles\"}");
                // badFramesFromTheServiceAreIgnored expects this frame to surface as a recognized
                // result with zero offset, zero duration, empty text and no translations.
                s->sendTextMessage("{\"type\":\"recognized\",\"offset\":-40,\"duration\":\"long\",\"text\":7,"
                                   "\"translations\":[\"x\"],\"reason\":3,\"language\":\"en-US\"}");
                // The only well-formed result. Its offset of 320000 is expected back unchanged,
                // not converted, so offsets in service frames are already in ticks.
                s->sendTextMessage("{\"type\":\"recognized\",\"offset\":320000,\"duration\":3200000,\"text\":\"fine\","
                                   "\"translations\":{\"de\":\"gut\"},\"reason\":7,\"language\":\"en-US\"}");
                s->sendBinaryMessage(QByteArray("\x01\x02", 2));
                s->sendTextMessage("{\"type\":\"stopped\"}"); // an answer to nothing
            });
        });
    }
    // Deletes every socket the route has collected and empties the list, so no socket is deleted
    // twice.
    void shutdownWs() override
    {
        for (QWebSocket *s : m_sockets)
            delete s;
        m_sockets.clear();
    }

private:
    std::vector<QWebSocket *> m_sockets;
};
} // namespace

// Each test gets a fresh cloud double from init with two modules: the scripted speech service and
// the rogue service. The recogniser is pointed at the double through the SPEECHSDK_ENDPOINT
// environment variable.
class TestSpeechSdk : public QObject
{
    Q_OBJECT

    std::unique_ptr<cd::CloudDouble> m_double;
    // This is a raw view of the service, which the double owns once it is added in init. It is
    // reset in cleanup together with the double.
    cd::SpeechService *m_speech = nullptr;

    // Builds a continuous translation recogniser for a push stream with the given targets. An
    // empty candidate list builds it without language auto-detection, so that a caller can test
    // the plain recognition-language path.
    std::shared_ptr<TranslationRecognizer> makeRecognizer(std::shared_ptr<Audio::PushAudioInputStream> stream,
                                                          std::vector<std::string> targets = {"de", "ja"},
                                                          std::vector<std::string> candidates = {"zh-CN", "en-US"})
    {
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        for (const auto &t : targets)
            config->addTargetLanguage(t);
        // Property 3205 is set to Continuous for every recogniser this helper makes.
        // settingsReachTheService checks that the same setting reaches the service under the key
        // 3205.
        config->setProperty(3205, "Continuous");
        auto audio = Audio::AudioConfig::fromStreamInput(stream);
        if (candidates.empty())
            return TranslationRecognizer::fromConfig(config, audio);
        return TranslationRecognizer::fromConfig(config, AutoDetectSourceLanguageConfig::fromLanguages(candidates),
                                                 audio);
    }

private slots:
    // Every test starts from a new double using the "script" recogniser, which answers from
    // setScript entries by byte range; some tests switch it to "vad". A new double gives each test
    // an empty journal.
    void init()
    {
        cd::Options options;
        options.recognizer = "script";
        m_double = std::make_unique<cd::CloudDouble>(options);
        auto speech = std::make_unique<cd::SpeechService>();
        m_speech = speech.get();
        m_double->addModule(std::move(speech));
        m_double->addModule(std::make_unique<RogueModule>());
        QVERIFY(m_double->start());
        // The endpoint is reset here before every test. This matters because several tests point
        // it at the rogue routes or at an unreachable port and do not restore it.
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
    }

    void cleanup()
    {
        // Destroying the double shuts down its modules and drops any connection that a recogniser
        // from the previous test may still hold.
        m_double.reset();
        m_speech = nullptr;
    }

    void scriptedUtteranceGivesGrowingPartialsThenOneFinal()
    {
        // The utterance covers bytes 16000..112000 of the stream. That is exactly where the tone
        // lies below: silence(500) is 16000 bytes and tone(3000) is 96000 bytes.
        m_speech->setScript(QJsonArray{line(16000, 16000 + 96000, "hello world this is a test", "en-US",
                                            {{"de", "hallo welt das ist ein test"}, {"ja", QJsonValue::Null}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // 500 ms of silence, 3 s of tone and 1 s of trailing silence make 144000 bytes. The
        // trailing silence lets the utterance end inside the pushed audio.
        push(stream, silence(500) + tone(3000) + silence(1000));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);

        const auto partials = log.of("recognizing");
        // At least five partials are expected over three seconds. Each partial starts at the same
        // offset, grows in duration and has text that is a prefix of the final text.
        QVERIFY(partials.size() >= 5);
        uint64_t lastDuration = 0;
        size_t lastWords = 0;
        for (const auto &p : partials) {
            QCOMPARE(p.offset, ticks(16000));
            QVERIFY(p.duration > lastDuration);
            QCOMPARE(p.language, std::string("en-US"));
            QCOMPARE(p.reason, int(ResultReason::TranslatingSpeech));
            // Words are counted by splitting on spaces, so a partial never reports fewer words
            // than the one before it.
            const size_t words = QString::fromStdString(p.text).split(' ').size();
            QVERIFY(words >= lastWords);
            QVERIFY(QString("hello world this is a test").startsWith(QString::fromStdString(p.text)));
            lastDuration = p.duration;
            lastWords = words;
        }
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.offset, ticks(16000));
        QCOMPARE(fin.duration, ticks(96000));
        // A second check of the same value as a literal: ticks(96000) = 96000 * 625 / 2 =
        // 30,000,000.
        QCOMPARE(fin.duration, uint64_t(30000000));
        QCOMPARE(fin.text, std::string("hello world this is a test"));
        QCOMPARE(fin.language, std::string("en-US"));
        QCOMPARE(fin.translations.at("de"), std::string("hallo welt das ist ein test"));
        QVERIFY(!fin.translations.count("ja")); // the double cannot translate it and says so
        // One of the two targets has no translation, and the reason is RecognizedSpeech rather
        // than TranslatedSpeech; the test after this one, where the only target is translated,
        // expects TranslatedSpeech.
        QCOMPARE(fin.reason, int(ResultReason::RecognizedSpeech));
        rec->stopContinuousRecognitionAsync().get();
        // Exactly one speech start and one speech end are expected around the single utterance,
        // counted after the stop has completed.
        QCOMPARE(log.count("speechStart"), 1);
        QCOMPARE(log.count("speechEnd"), 1);
    }

    void offsetsCountAudioPushedWhileStopped()
    {
        // The utterance is scripted at bytes 64000..96000, the tone that is pushed only after the
        // restart.
        m_speech->setScript(QJsonArray{line(64000, 96000, "second part", "en-US", {{"de", "zweiter teil"}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, silence(1000));
        rec->stopContinuousRecognitionAsync().get();
        // Audio pushed while recognition is stopped still moves the stream position. The second
        // tone therefore starts at byte 64000 and not at 32000.
        push(stream, tone(1000)); // counted, never recognised
        // 1000 ms of silence plus 1000 ms of tone is 2 * 32000 = 64000 bytes.
        QCOMPARE(stream->position(), uint64_t(64000));
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(1000) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.offset, ticks(64000));
        QCOMPARE(fin.duration, ticks(32000));
        QCOMPARE(fin.reason, int(ResultReason::TranslatedSpeech));
        QCOMPARE(fin.translations.at("de"), std::string("zweiter teil"));
        // The service journals each start with the stream position it began from: 0 for the first
        // session and 64000 after the gap.
        const QJsonArray starts = m_speech->journal("start");
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts[0].toObject().value("position").toDouble(), 0.0);
        QCOMPARE(starts[1].toObject().value("position").toDouble(), 64000.0);
        QCOMPARE(m_speech->journal("stop").size(), 1);
    }

    void withoutAutoDetectTheRecognitionLanguageIsReported()
    {
        // The script says en-US, but without auto-detection the result is expected to report the
        // configured recognition language instead.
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
        // Without an auto-detect configuration, the journaled configuration carries an empty
        // candidate list.
        QCOMPARE(m_speech->journal("config").first().toObject().value("candidates").toArray().size(), 0);
    }

    void detectedLanguageComesFromTheCandidates_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("expected");
        // The rows cover an exact match, a match on language with another region, a language
        // outside the candidate list and an entry with no language. The last two fall back to the
        // first candidate, zh-CN.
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
        // A single 600 ms tone (19200 bytes) covers the scripted range 0..16000, so exactly one
        // final result arrives.
        push(stream, tone(600));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        QCOMPARE(QString::fromStdString(log.of("recognized").front().language), expected);
    }

    void targetsAddedAndRemovedWhileRunning()
    {
        const QJsonObject tr{{"de", "eins"}, {"fr", "un"}, {"ja", "ichi"}};
        // Three identical utterances, one at the start of each 32000-byte push below; each push is
        // 500 ms of tone and 500 ms of silence.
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
        // Targets are added only after the first final has arrived, so that first result carries
        // only de.
        rec->addTargetLanguage("fr");
        rec->addTargetLanguage("ja");
        // The target list property is kept in the order the targets were added, joined by commas.
        QCOMPARE(rec->properties().getProperty(PropertyId::TargetLanguages), std::string("de,fr,ja"));
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 2, 5000);
        rec->removeTargetLanguage("de");
        // Read through the numeric id 2000, the same list is expected after de is removed: fr,ja.
        QCOMPARE(rec->properties().getProperty(2000), std::string("fr,ja"));
        push(stream, tone(500) + silence(500));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 3, 5000);

        const auto finals = log.of("recognized");
        using Map = std::map<std::string, std::string>;
        QCOMPARE(finals[0].translations, (Map{{"de", "eins"}}));
        QCOMPARE(finals[1].translations, (Map{{"de", "eins"}, {"fr", "un"}, {"ja", "ichi"}}));
        QCOMPARE(finals[2].translations, (Map{{"fr", "un"}, {"ja", "ichi"}}));
        // The third utterance keeps its offset on the one running stream, 64000 bytes, although
        // the targets changed twice during the session.
        QCOMPARE(finals[2].offset, ticks(64000));
        // Each added target is journaled separately, giving two entries for fr and ja. The removal
        // is journaled with the language it took away.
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
        // The first token is issued by the double's credential store for user-1. The recogniser is
        // then built from that token rather than from a key.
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

        // Expiring the token after the first final means that the second utterance only succeeds
        // if a new token has reached the running session.
        m_double->credentials().expire(cd::Credentials::SpeechToken, "user-1");
        QString second;
        if (refresh) {
            second = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-1");
            // Setting the authorization token property on a running recogniser is expected to pass
            // it on to the service, which records it in its token journal.
            rec->properties().setProperty(PropertyId::AuthorizationToken, second.toStdString());
            // Reading through the numeric id 1003 is expected to return the token just set through
            // PropertyId::AuthorizationToken.
            QCOMPARE(rec->properties().getProperty(1003), second.toStdString());
        }
        push(stream, tone(500) + silence(500));
        if (refresh) {
            QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 2, 5000);
            QCOMPARE(log.of("recognized")[1].text, std::string("after"));
            QCOMPARE(log.count("canceled"), 0);
            QCOMPARE(m_speech->journal("token").last().toObject().value("token").toString(), second);
        } else {
            // Without a new token, the session is cancelled for authentication and then stopped.
            // The final result from before the expiry stays the only one.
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
        // Three refusals: a key the double does not know, the right key with another region, and a
        // token that was never issued.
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
        // Starting still completes normally. The cancellation has already been logged when get()
        // returns, so it is checked without waiting.
        rec->startContinuousRecognitionAsync().get(); // completes; the refusal is an event
        QCOMPARE(log.count("canceled"), 1);
        QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::AuthenticationFailure));
        QCOMPARE(log.count("sessionStarted"), 0);
        push(stream, tone(200)); // no recognition: counted and dropped
        // Audio pushed after a refused start still counts: tone(200) is 200 * 32 = 6400 bytes.
        QCOMPARE(stream->position(), uint64_t(6400));
        rec->stopContinuousRecognitionAsync().get();
    }

    void injectedFailureCancels()
    {
        // The utterance would span 64000 bytes, but the failure is injected at byte 32000, halfway
        // through.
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
        // No partial may reach the injection point: every duration stays below ticks(32000), one
        // second.
        for (const auto &p : log.of("recognizing"))
            QVERIFY(p.duration < ticks(32000));
    }

    void droppedConnectionCancelsAndTheNextStartReconnects()
    {
        // The utterance starts at byte 32000: the 500 ms pushed before the drop and the 500 ms
        // pushed while no session runs.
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
        // After a cancellation, stop is still called before start; the new start opens a new
        // connection, so a second configuration is journaled.
        rec->stopContinuousRecognitionAsync().get();
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(500) + silence(200));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        // The second session picks up the script at byte 32000, because the audio pushed while
        // disconnected still counts toward the stream position.
        QCOMPARE(log.of("recognized").front().offset, ticks(32000));
        QCOMPARE(m_speech->journal("config").size(), 2);
    }

    void unreachableServiceCancels()
    {
        // Nothing listens on port 1 of the loopback address, so the connection attempt fails. init
        // restores the endpoint before the next test.
        qputenv("SPEECHSDK_ENDPOINT", "ws://127.0.0.1:1/speech/v1");
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // Like a refused credential, the connection failure is logged before the start future
        // completes.
        QCOMPARE(log.count("canceled"), 1);
        QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::ConnectionFailure));
        rec->stopContinuousRecognitionAsync().get();
    }

    void writeRefusedWhileTheServiceHasNotAnswered()
    {
        // The service delays its answer to start by one second, so the stream forwards audio that
        // nobody reads yet.
        m_speech->setStartDelayMs(1000); // long enough to fill the buffer under load
        auto stream = Audio::PushAudioInputStream::create();
        // A limit of 32000 bytes holds exactly one second of audio, so silence(1000) fills the
        // buffer and the next 100 ms do not fit.
        stream->setMaxBufferedBytes(32000);
        auto rec = makeRecognizer(stream);
        auto started = rec->startContinuousRecognitionAsync();
        // The push below must wait until the stream forwards audio. Before that, writes would only
        // be counted, not buffered against the limit.
        QTRY_VERIFY_WITH_TIMEOUT(stream->isForwarding(), 10000);
        push(stream, silence(1000));
        QVERIFY_EXCEPTION_THROWN(push(stream, silence(100)), std::runtime_error);
        // The refused 3200 bytes leave the position at 32000, the full buffer.
        QCOMPARE(stream->position(), uint64_t(32000)); // the refused bytes are not in the stream
        started.get();
        // Once the service has answered, it reads the whole buffered second.
        QTRY_COMPARE_WITH_TIMEOUT(m_speech->audioBytes(), qint64(32000), 10000);
        // Accepted again once the service reads. The writer learns that its bytes left when its socket says
        // so, which on a loaded machine can come a moment after the service counted them.
        QElapsedTimer waited;
        waited.start();
        // Retries for up to five seconds, every 10 ms, to allow for the lag that the comment above
        // describes. accepted is used here where the write before the limit used push.
        bool ok = accepted(stream, silence(100));
        while (!ok && waited.elapsed() < 5000) {
            QTest::qWait(10);
            ok = accepted(stream, silence(100));
        }
        QVERIFY(ok);
        // The accepted 100 ms add 3200 bytes: 32000 + 3200 = 35200.
        QCOMPARE(stream->position(), uint64_t(35200));
    }

    void closedStream()
    {
        // The utterance is scripted over 48000 bytes, but only 32000 are pushed before the stream
        // is closed.
        m_speech->setScript(QJsonArray{line(0, 48000, "cut short here", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(1000));
        stream->close();
        stream->close(); // harmless
        // Writing after close is a logic error, which is distinct from the runtime error for a
        // full buffer.
        QVERIFY_EXCEPTION_THROWN(push(stream, tone(100)), std::logic_error);
        // The utterance in progress ends with what was heard, then the end of the stream is reported.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
        QCOMPARE(log.count("recognized"), 1);
        const auto fin = log.of("recognized").front();
        // The final covers only the 32000 bytes heard, and its text is expected to be the
        // shortened "cut short".
        QCOMPARE(fin.duration, ticks(32000));
        QCOMPARE(fin.text, std::string("cut short"));
        const auto c = log.of("canceled").front();
        QCOMPARE(c.reason, int(CancellationReason::EndOfStream));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("sessionStopped"), 1, 5000);
        rec->stopContinuousRecognitionAsync().get();
        // Stopping after the end of the stream is accepted, but a later start on the closed stream
        // is expected to throw.
        QVERIFY_EXCEPTION_THROWN(rec->startContinuousRecognitionAsync().get(), std::logic_error);
    }

    void espeakSpeechFollowsTheScript()
    {
        const QByteArray speech = espeak("good morning everyone");
        SKIP_UNLESS(testenv::Need::EspeakNg, !speech.isEmpty(), "espeak-ng or sox is not installed");
        // silence(250) comes first and is 8000 bytes, so the spoken words start at byte 8000. The
        // scripted range is set to the length of the synthesized audio.
        const qint64 begin = 8000;
        const qint64 end = begin + speech.size();
        m_speech->setScript(QJsonArray{line(begin, end, "good morning everyone", "en-US",
                                            {{"de", "guten morgen allerseits"}, {"fr", "bonjour à tous"}})});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de", "fr"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // The audio is pushed in 1280-byte pieces, 40 ms each, instead of the default piece size.
        push(stream, silence(250) + speech + silence(500), 1280);
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.offset, ticks(begin));
        QCOMPARE(fin.duration, ticks(end - begin));
        QCOMPARE(fin.text, std::string("good morning everyone"));
        QCOMPARE(fin.translations.at("fr"), std::string("bonjour à tous"));
        QCOMPARE(fin.reason, int(ResultReason::TranslatedSpeech));
        QVERIFY(log.count("recognizing") > 0);
        for (const auto &p : log.of("recognizing")) {
            QCOMPARE(p.offset, ticks(begin));
            // Every partial already carries both translations, not just the final result.
            QCOMPARE(p.translations.size(), size_t(2));
        }
    }

    void transcriberSpeakersOnItsOwnTimeline()
    {
        // Voice activity, not byte ranges, cuts the utterances here, so each stream is cut on its own.
        m_speech->setRecognizer("vad");
        QJsonObject first{{"text", "first speaker"}, {"speaker", "Guest-1"}, {"mode", "transcription"}};
        QJsonObject second{{"text", "second speaker"}, {"speaker", "Guest-2"}, {"mode", "transcription"}};
        m_speech->setScript(QJsonArray{first, second});

        auto translationStream = Audio::PushAudioInputStream::create();
        auto translator = makeRecognizer(translationStream, {"de"}, {"en-US"});
        EventLog tlog;
        tlog.attach(*translator);
        translator->startContinuousRecognitionAsync().get();
        // The translation stream has 32000 bytes pushed before the transcriber exists. As a
        // result, its offsets sit one second later than the transcriber's for the same audio.
        push(translationStream, silence(1000)); // before the transcriber exists

        auto diarStream = Audio::PushAudioInputStream::create();
        auto speechConfig = SpeechConfig::fromSubscription(Key, Region);
        auto transcriber = Transcription::ConversationTranscriber::fromConfig(
            speechConfig, AutoDetectSourceLanguageConfig::fromLanguages({"en-US", "zh-CN"}),
            Audio::AudioConfig::fromStreamInput(diarStream));
        EventLog dlog;
        dlog.attach(*transcriber);
        transcriber->startTranscribingAsync().get();

        // The audio is tone 1500 ms (48000 bytes), silence 1000 ms (32000 bytes), tone 1200 ms
        // (38400 bytes) and silence 1000 ms. The second utterance therefore starts at byte 48000 +
        // 32000 = 80000.
        const QByteArray audio = tone(1500) + silence(1000) + tone(1200) + silence(1000);
        push(translationStream, audio);
        push(diarStream, audio);
        QTRY_COMPARE_WITH_TIMEOUT(dlog.count("recognized"), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(tlog.count("recognized"), 2, 5000);

        const auto d = dlog.of("recognized");
        QCOMPARE(d[0].speaker, std::string("Guest-1"));
        QCOMPARE(d[0].offset, uint64_t(0));
        QCOMPARE(d[0].duration, ticks(48000));
        QCOMPARE(d[0].text, std::string("first speaker"));
        QCOMPARE(d[1].speaker, std::string("Guest-2"));
        QCOMPARE(d[1].offset, ticks(80000));
        QCOMPARE(d[1].duration, ticks(38400));
        QCOMPARE(d[1].reason, int(ResultReason::RecognizedSpeech));
        // Early partials do not know the speaker yet.
        const auto partials = dlog.of("recognizing");
        QVERIFY(!partials.empty());
        QCOMPARE(partials.front().speaker, std::string("Unknown"));
        bool sawGuest = false;
        for (const auto &p : partials) {
            // Partials shorter than one second of audio have the speaker Unknown, and at least one
            // longer partial must name a Guest-.
            if (p.duration < ticks(32000))
                QCOMPARE(p.speaker, std::string("Unknown"));
            else
                sawGuest = sawGuest || p.speaker.rfind("Guest-", 0) == 0;
        }
        QVERIFY(sawGuest);

        // The translation stream heard one more second first; it has no text for these utterances.
        const auto t = tlog.of("recognized");
        QCOMPARE(t[0].offset, ticks(32000));
        // The translation offsets are shifted by the 32000 bytes that stream received first: 32000
        // and 112000.
        QCOMPARE(t[1].offset, ticks(32000 + 80000));
        QCOMPARE(t[0].reason, int(ResultReason::NoMatch));
        // There is one configuration per connection: one for the translator and one for the
        // transcriber.
        QCOMPARE(m_speech->journal("config").size(), 2);
    }

    void settingsReachTheService()
    {
        auto stream = Audio::PushAudioInputStream::create();
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        config->addTargetLanguage("de");
        config->setProperty(3205, "Continuous");
        // Properties 14101 and 14102 are passed as opaque strings; the test only checks that they
        // arrive under the same numeric keys.
        config->setProperty(14101, "10000");
        config->setProperty(14102, "10");
        config->setProperty(PropertyId::ProfanityOption, "masked");
        auto rec = TranslationRecognizer::fromConfig(config, AutoDetectSourceLanguageConfig::fromLanguages({"en-US", "zh-CN"}),
                                                     Audio::AudioConfig::fromStreamInput(stream));
        // Phrases set before start are expected in the first configuration, together with the
        // weight 1.5.
        auto phrases = PhraseListGrammar::fromRecognizer(rec);
        phrases->addPhrase("Varnolt");
        phrases->addPhrase("diarisation");
        phrases->setWeight(1.5);
        rec->startContinuousRecognitionAsync().get();
        const QJsonObject cfg = m_speech->journal("config").first().toObject();
        const QJsonObject props = cfg.value("properties").toObject();
        QCOMPARE(props.value("3205").toString(), QString("Continuous"));
        QCOMPARE(props.value("14101").toString(), QString("10000"));
        QCOMPARE(props.value("14102").toString(), QString("10"));
        // The configuration keys properties by numeric id, so the profanity option set by name is
        // expected under 4002.
        QCOMPARE(props.value("4002").toString(), QString("masked"));
        QCOMPARE(cfg.value("candidates").toArray(), (QJsonArray{"en-US", "zh-CN"}));
        QCOMPARE(cfg.value("targets").toArray(), QJsonArray{"de"});
        QCOMPARE(cfg.value("phrases").toArray(), (QJsonArray{"Varnolt", "diarisation"}));
        QCOMPARE(cfg.value("phraseWeight").toDouble(), 1.5);
        QCOMPARE(cfg.value("auth").toObject().value("region").toString(), QString(Region));

        // While running: cleared and refilled at once.
        phrases->clear();
        phrases->addPhrase("cloud double");
        // The test waits for two phrase updates and inspects only the last. The weight set before
        // start is still 1.5 there, although clear() ran.
        QTRY_COMPARE_WITH_TIMEOUT(m_speech->journal("phrases").size(), 2, 10000);
        const QJsonObject last = m_speech->journal("phrases").last().toObject();
        QCOMPARE(last.value("phrases").toArray(), QJsonArray{"cloud double"});
        QCOMPARE(last.value("weight").toDouble(), 1.5);
        rec->stopContinuousRecognitionAsync().get();
    }

    void eventsOnTheLayersThreadAndNoneAfterRelease()
    {
        // One long utterance, 320000 bytes, produces partials for as long as the five-second tone
        // below lasts.
        m_speech->setScript(QJsonArray{line(0, 320000, "a long utterance that keeps going", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        std::atomic<int> events{0};
        std::atomic<bool> onTestThread{false};
        const auto testThread = std::this_thread::get_id();
        // The handler records whether it ever ran on the test thread. Its 5 ms sleep makes it
        // likely that a handler is still running when the recogniser is released.
        rec->recognizing.connect([&](const TranslationRecognitionEventArgs &) {
            if (std::this_thread::get_id() == testThread)
                onTestThread = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a slow handler
            ++events;
        });
        rec->startContinuousRecognitionAsync().get();
        push(stream, tone(5000));
        QTRY_VERIFY_WITH_TIMEOUT(events >= 3, 5000);
        // The release is expected to wait for a running handler. Any event counted after this
        // point would be a callback that arrived after release.
        rec.reset(); // waits for a handler in progress
        const int atRelease = events;
        // The stream is still held by the test and accepts writes after its recogniser has gone.
        push(stream, tone(1000)); // the stream outlives its recogniser; nobody reads it now
        QTest::qWait(150);
        QCOMPARE(events.load(), atRelease);
        QVERIFY(!onTestThread);
    }

    void recogniserReleasedFromItsOwnHandler()
    {
        m_speech->setScript(QJsonArray{line(0, 16000, "bye", "en-US")});
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        std::atomic<int> finals{0};
        // After rec.reset() below, holder is the only reference left. The handler resets it during
        // the first final, so the recogniser is released from inside its own callback.
        auto holder = std::make_shared<std::shared_ptr<TranslationRecognizer>>(rec);
        rec->recognized.connect([holder, &finals](const TranslationRecognitionEventArgs &) {
            ++finals;
            holder->reset(); // the last reference goes away inside the handler
        });
        rec->startContinuousRecognitionAsync().get();
        rec.reset();
        push(stream, tone(1000));
        QTRY_COMPARE_WITH_TIMEOUT(finals.load(), 1, 5000);
        // The test passes if the pointer empties without a crash or a deadlock inside the handler.
        QTRY_VERIFY_WITH_TIMEOUT(!*holder, 2000);
    }

    void wavFileInput()
    {
        // With "vad", the single script entry goes to the one tone burst, whatever its byte range.
        m_speech->setRecognizer("vad");
        m_speech->setScript(QJsonArray{QJsonObject{{"text", "from a file"}, {"language", "en-US"}}});
        QTemporaryDir dir;
        const QString path = dir.filePath("speech.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is silence 300 ms (9600 bytes), tone 800 ms (25600 bytes) and silence 600 ms.
        // That gives the expected offset ticks(9600) and duration ticks(25600).
        f.write(wavFile(silence(300) + tone(800) + silence(600)));
        f.close();
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        config->addTargetLanguage("de");
        config->setSpeechRecognitionLanguage("en-US");
        auto rec = TranslationRecognizer::fromConfig(config, Audio::AudioConfig::fromWavFileInput(path.toStdString()));
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // A file source ends by itself: after its last byte, the session is cancelled with
        // EndOfStream without any stop call.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("canceled"), 1, 5000);
        QCOMPARE(log.of("canceled").front().reason, int(CancellationReason::EndOfStream));
        QCOMPARE(log.count("recognized"), 1);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.text, std::string("from a file"));
        QCOMPARE(fin.offset, ticks(9600));
        QCOMPARE(fin.duration, ticks(25600));
        // The configuration journals the kind of audio source, here "file".
        QCOMPARE(QString(m_speech->journal("config").first().toObject().value("audioSource").toString()), QString("file"));
    }

    // A sound server that refuses the microphone's connection may only be starting (or too busy to take it
    // yet): the capture waits for it instead of failing.
    void microphoneWaitsForAServerStillStarting()
    {
        // The server is declared but not started until after the microphone open has begun on
        // another thread.
        PULSETEST_SERVER_STILL_STARTING(server);
        // The open runs asynchronously because it is expected to block until the server comes up.
        // It returns the exception text, or an empty string on success.
        auto opened = std::async(std::launch::async, []() -> std::string {
            try {
                Audio::AudioConfig::fromDefaultMicrophoneInput();
                return std::string();
            } catch (const std::runtime_error &e) {
                return e.what();
            }
        });
        QVERIFY(server.start());
        // The open has up to 30 seconds after the server starts. An empty string means it
        // succeeded instead of throwing.
        QVERIFY(opened.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
        QCOMPARE(QString::fromStdString(opened.get()), QString());
    }

    void defaultMicrophoneInput()
    {
        std::shared_ptr<Audio::AudioConfig> audio;
        try {
            audio = Audio::AudioConfig::fromDefaultMicrophoneInput();
        } catch (const std::runtime_error &e) {
            // Without a usable default microphone, the test skips instead of failing.
            SKIP_UNLESS(testenv::Need::PulseAudio, false, e.what());
        }
        m_speech->setRecognizer("vad");
        m_speech->setScript(QJsonArray{QJsonObject{{"text", "through the microphone"}}});
        auto config = SpeechTranslationConfig::fromSubscription(Key, Region);
        config->setSpeechRecognitionLanguage("en-US");
        auto rec = TranslationRecognizer::fromConfig(config, audio);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // A microphone produces samples even when silent, so the service receives at least 6400
        // bytes (200 ms) before any tone is played.
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->audioBytes() >= 6400, 10000); // a clocked source: silence flows
        QCOMPARE(m_speech->journal("config").first().toObject().value("audioSource").toString(), QString("microphone"));

        // The test PulseAudio's default source is fed by the sink "micfeed": play a tone burst into it.
        QTemporaryDir dir;
        const QString path = dir.filePath("burst.wav");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wavFile(tone(700) + silence(700)));
        f.close();
        QProcess play;
        play.start("paplay", {"-d", "micfeed", path});
        // Skips if paplay does not start within 2 s, or exits with an error within 300 ms. The
        // recogniser is stopped before the skip so that it does not keep capturing.
        if (!play.waitForStarted(2000) || (play.waitForFinished(300) && play.exitCode() != 0)) {
            rec->stopContinuousRecognitionAsync().get();
            SKIP_UNLESS(testenv::Need::PulseAudio, false, "no paplay or no sink micfeed: only the capture itself was checked");
        }
        QTRY_VERIFY_WITH_TIMEOUT(log.count("recognized") >= 1, 5000);
        QCOMPARE(log.of("recognized").front().text, std::string("through the microphone"));
        const uint64_t duration = log.of("recognized").front().duration;
        // The burst is 700 ms of tone, 22400 bytes. The accepted duration of 600 to 800 ms (19200
        // to 25600 bytes) allows for the timing of live capture.
        QVERIFY2(duration >= ticks(19200) && duration <= ticks(25600), qPrintable(QString::number(duration)));
        rec->stopContinuousRecognitionAsync().get();
        play.waitForFinished(5000);
    }

    void pocketSphinxRecognisesEnglish()
    {
#ifndef CLOUDDOUBLE_HAVE_POCKETSPHINX
        SKIP_UNLESS(testenv::Need::PocketSphinx, false, "PocketSphinx is not installed");
#else
        const QByteArray speech = espeak("hello world");
        SKIP_UNLESS(testenv::Need::EspeakNg, !speech.isEmpty(), "espeak-ng or sox is not installed");
        m_speech->setRecognizer("pocketsphinx");
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"}, {"zh-CN", "en-US"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        push(stream, silence(300) + speech + silence(800));
        // A real recogniser may split or miss words, so any final containing either word is
        // accepted.
        QTRY_VERIFY_WITH_TIMEOUT(log.count("recognized") >= 1, 10000);
        QString all;
        for (const auto &r : log.of("recognized"))
            all += QString::fromStdString(r.text) + " ";
        qInfo() << "PocketSphinx heard:" << all;
        QVERIFY2(all.contains("hello") || all.contains("world"), qPrintable(all));
        QCOMPARE(log.of("recognized").front().language, std::string("en-US"));
        // Nothing is scripted for what it hears: the target gets the text marked with its code.
        int marked = 0;
        for (const auto &r : log.of("recognized")) {
            // Empty finals are skipped. Every non-empty one must carry a de entry of the form
            // "[de] " followed by its text, and the reason TranslatedSpeech.
            if (r.text.empty())
                continue;
            QVERIFY2(r.translations.count("de"), r.text.c_str());
            QCOMPARE(r.translations.at("de"), "[de] " + r.text);
            QCOMPARE(r.reason, int(ResultReason::TranslatedSpeech));
            ++marked;
        }
        QVERIFY(marked >= 1);
#endif
    }

    void badFramesFromTheServiceAreIgnored()
    {
        // Points the recogniser at the rogue route. init sets the speech endpoint again for the
        // next test.
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/rogue").toUtf8());
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"});
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        // Two finals are expected: the malformed frame and the good one. The non-JSON text, the
        // array, the unknown type, the binary frame and the unsolicited stopped message produce no
        // events.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 2, 3000);
        const auto bad = log.of("recognized")[0];
        // The wrongly typed fields of the malformed frame all surface as empty defaults.
        QCOMPARE(bad.offset, uint64_t(0));
        QCOMPARE(bad.duration, uint64_t(0));
        QCOMPARE(bad.text, std::string());
        QVERIFY(bad.translations.empty());
        const auto good = log.of("recognized")[1];
        QCOMPARE(good.offset, uint64_t(320000));
        QCOMPARE(good.text, std::string("fine"));
        QCOMPARE(good.translations.at("de"), std::string("gut"));
        // After the bad frames, the stream still accepts audio and the session has not been
        // cancelled.
        push(stream, silence(100)); // still accepted
        QCOMPARE(log.count("canceled"), 0);
    }

    void silentServiceTimesOut()
    {
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/rogue/silent").toUtf8());
        // The answer timeout is shortened to 200 ms so the test does not wait on the default. It
        // is unset right after the start so that later tests do not inherit it.
        qputenv("SPEECHSDK_ANSWER_TIMEOUT_MS", "200");
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        EventLog log;
        log.attach(*rec);
        rec->startContinuousRecognitionAsync().get();
        qunsetenv("SPEECHSDK_ANSWER_TIMEOUT_MS");
        QCOMPARE(log.count("canceled"), 1);
        QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::ServiceTimeout));
        // After the timeout, the stream no longer forwards audio.
        QVERIFY(!stream->isForwarding());
    }

    void transcriberFromAnEndpoint_data()
    {
        QTest::addColumn<QString>("credential"); // "token", "key", or "" for none
        QTest::addColumn<bool>("accepted");
        // An endpoint needs a token or a key. With neither, the start is cancelled for
        // authentication.
        QTest::newRow("endpoint and token") << "token" << true;
        QTest::newRow("endpoint and key") << "key" << true;
        QTest::newRow("endpoint alone") << "" << false;
    }
    void transcriberFromAnEndpoint()
    {
        QFETCH(QString, credential);
        QFETCH(bool, accepted);
        m_speech->setScript(QJsonArray{line(0, 48000, "from the regional endpoint", "zh-CN", {}, "Guest-4")});
        // The endpoint is only recorded by the double, not dialled: the connection still goes
        // through SPEECHSDK_ENDPOINT. The test checks that the endpoint reaches the service in the
        // auth section of the configuration.
        const std::string endpoint = "wss://chinaeast2.stt.example/stt/speech/universal/v2";
        std::shared_ptr<SpeechConfig> config;
        if (credential == "key")
            config = SpeechConfig::fromEndpoint(endpoint, "2a4b6a47a6e46d92d99f6a9f3d3a5c82");
        else
            config = SpeechConfig::fromEndpoint(endpoint);
        if (credential == "token")
            config->setAuthorizationToken(m_double->credentials().issue(cd::Credentials::SpeechToken, "u").toStdString());
        auto stream = Audio::PushAudioInputStream::create();
        auto transcriber = Transcription::ConversationTranscriber::fromConfig(
            config, AutoDetectSourceLanguageConfig::fromLanguages({"en-US", "zh-CN"}), Audio::AudioConfig::fromStreamInput(stream));
        EventLog log;
        log.attach(*transcriber);
        transcriber->startTranscribingAsync().get();
        // The refusal is already logged when the start future completes, so nothing is pushed for
        // that row.
        if (!accepted) {
            QCOMPARE(log.count("canceled"), 1);
            QCOMPARE(log.of("canceled").front().errorCode, int(CancellationErrorCode::AuthenticationFailure));
            return;
        }
        // tone(1500) is 48000 bytes and covers the scripted range, so the final has the duration
        // ticks(48000) and carries the scripted speaker.
        push(stream, tone(1500) + silence(200));
        QTRY_COMPARE_WITH_TIMEOUT(log.count("recognized"), 1, 5000);
        const auto fin = log.of("recognized").front();
        QCOMPARE(fin.speaker, std::string("Guest-4"));
        QCOMPARE(fin.language, std::string("zh-CN"));
        QCOMPARE(fin.duration, ticks(48000));
        const QJsonObject auth = m_speech->journal("config").first().toObject().value("auth").toObject();
        QCOMPARE(auth.value("kind").toString(), QString("endpoint"));
        QCOMPARE(auth.value("endpoint").toString(), QString::fromStdString(endpoint));
        transcriber->stopTranscribingAsync().get();
    }

    void releaseWhileStartIsPending()
    {
        // A 300 ms delay keeps the start pending while the stream is already forwarding.
        m_speech->setStartDelayMs(300);
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream);
        auto started = rec->startContinuousRecognitionAsync();
        QTRY_VERIFY_WITH_TIMEOUT(stream->isForwarding(), 10000);
        // Releasing the recogniser during the pending start stops forwarding at once, and the
        // start future ends with an exception instead of staying unresolved.
        rec.reset();
        QVERIFY(!stream->isForwarding());
        QVERIFY_EXCEPTION_THROWN(started.get(), std::exception); // never left hanging
        push(stream, silence(100));
        // With nothing reading the stream any more, the 100 ms pushed afterwards are still
        // counted: 3200 bytes.
        QCOMPARE(stream->position(), uint64_t(3200 + 0));
    }

    void startStopCyclesWhileAudioFlows()
    {
        auto stream = Audio::PushAudioInputStream::create();
        auto rec = makeRecognizer(stream, {"de"});
        EventLog log;
        log.attach(*rec);
        std::atomic<bool> stop{false};
        std::atomic<int> refused{0};
        // A writer thread pushes 20 ms chunks (640 bytes) every millisecond throughout all cycles.
        // Any exception it sees is counted as a refused write.
        std::thread writer([&] {
            const QByteArray chunk = tone(20);
            while (!stop) {
                try {
                    push(stream, chunk, chunk.size());
                } catch (const std::exception &) {
                    ++refused;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Each of the 20 cycles starts, adds one target and removes the other (alternating fr and
        // ja), sets a new token and stops, all while audio flows.
        for (int i = 0; i < 20; ++i) {
            rec->startContinuousRecognitionAsync().get();
            rec->addTargetLanguage(i % 2 ? "fr" : "ja");
            rec->properties().setProperty(PropertyId::AuthorizationToken, "t" + std::to_string(i));
            rec->removeTargetLanguage(i % 2 ? "ja" : "fr");
            rec->stopContinuousRecognitionAsync().get();
        }
        stop = true;
        writer.join();
        // None of the writes may be refused, and every start and stop is matched by one journal
        // entry and one session event.
        QCOMPARE(refused.load(), 0);
        QCOMPARE(m_speech->journal("start").size(), 20);
        QCOMPARE(m_speech->journal("stop").size(), 20);
        QCOMPARE(log.count("sessionStarted"), 20);
        QCOMPARE(log.count("sessionStopped"), 20);
        QCOMPARE(log.count("canceled"), 0);
        // Every start position is where the stream stood: increasing, never beyond what was written.
        double last = -1;
        // The start positions must not decrease, and the last may not exceed the final stream
        // position. The writer moves the position forward between cycles.
        for (const QJsonValue &v : m_speech->journal("start")) {
            const double pos = v.toObject().value("position").toDouble();
            QVERIFY(pos >= last);
            last = pos;
        }
        QVERIFY(last <= double(stream->position()));
    }
};

QTEST_GUILESS_MAIN(TestSpeechSdk)
#include "tst_speechsdk.moc"
