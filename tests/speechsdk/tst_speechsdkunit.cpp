// The speech layer's pieces that need no service: argument checks, WAV parsing, frame parsing, push
// stream positions, properties and the event dispatcher.

#include <speechsdk.h>

#include "eventdispatcher.h"
#include "wavfilesource.h"
#include "wireevent.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <stdexcept>

using namespace speechsdk;

// Registers std::function<void()> with Qt's metatype system so a test data column can hold one
// callable per row for QFETCH to retrieve.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {
// Builds a WAV file in memory, little-endian: a RIFF header, WAVE, an optional LIST chunk, a
// 16-byte fmt chunk, then a data chunk header declaring dataSize followed by actualData bytes of
// value 7. The two sizes are separate so a row can declare more or less data than is present; e.g.
// wav(1, 1, 16000, 16, 3200, 3200) gives 44 header bytes plus 3200 data bytes.
std::vector<uint8_t> wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize,
                         size_t actualData, bool listChunk = false)
{
    std::vector<uint8_t> f;
    // Appends exactly the four tag characters, with no terminator.
    auto s = [&f](const char *t) { f.insert(f.end(), t, t + 4); };
    // Writes v low byte first: 16000 (0x3E80) becomes 80 3E 00 00.
    auto le32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(uint8_t(v >> (8 * i)));
    };
    auto le16 = [&f](uint16_t v) {
        f.push_back(uint8_t(v));
        f.push_back(uint8_t(v >> 8));
    };
    s("RIFF");
    // The RIFF size is left zero, and the plain row still expects success, so the parser must not
    // depend on this field.
    le32(0);
    s("WAVE");
    if (listChunk) {
        s("LIST");
        // Four bytes follow a declared size of 3, because an odd-sized chunk body is followed by
        // one pad byte; the parser has to skip 4 bytes, not 3, to land on "fmt ".
        le32(3); // odd size: padded to 4
        f.insert(f.end(), {'a', 'b', 'c', 0});
    }
    s("fmt ");
    le32(16);
    le16(tag);
    le16(channels);
    le32(rate);
    // Byte rate is rate * channels * bits / 8, e.g. 16000 * 1 * 16 / 8 = 32000; the next line's
    // block align is 1 * 16 / 8 = 2.
    le32(rate * channels * bits / 8);
    le16(uint16_t(channels * bits / 8));
    le16(bits);
    s("data");
    le32(dataSize);
    // Only the count of sample bytes matters to the tests, not their value.
    f.insert(f.end(), actualData, uint8_t(7));
    return f;
}
} // namespace

// Data-driven Qt tests: each name_data slot adds rows and the slot of the same name without _data
// runs once per row, reading the columns with QFETCH.
class TestSpeechSdkUnit : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a call with the standard exception family it is expected to throw, named by
    // the catch clause that should stop it.
    void failuresRaiseStandardExceptions_data()
    {
        QTest::addColumn<std::function<void()>>("call");
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty key") << std::function<void()>([] { SpeechConfig::fromSubscription("", "eastus"); })
                                   << "invalid_argument";
        QTest::newRow("empty region") << std::function<void()>([] { Translation::SpeechTranslationConfig::fromSubscription("k", ""); })
                                      << "invalid_argument";
        QTest::newRow("empty token") << std::function<void()>([] { SpeechConfig::fromAuthorizationToken("", "eastus"); })
                                     << "invalid_argument";
        QTest::newRow("empty endpoint") << std::function<void()>([] { SpeechConfig::fromEndpoint(""); })
                                        << "invalid_argument";
        QTest::newRow("empty target") << std::function<void()>([] {
            Translation::SpeechTranslationConfig::fromSubscription("k", "r")->addTargetLanguage("");
        }) << "invalid_argument";
        QTest::newRow("no candidate") << std::function<void()>([] { AutoDetectSourceLanguageConfig::fromLanguages({}); })
                                      << "invalid_argument";
        QTest::newRow("unknown source language") << std::function<void()>([] {
            AutoDetectSourceLanguageConfig::fromLanguages({"en-US", "english"});
        }) << "invalid_argument";
        QTest::newRow("44.1 kHz stream") << std::function<void()>([] { Audio::AudioStreamFormat::getWaveFormatPCM(44100); })
                                         << "invalid_argument";
        QTest::newRow("stereo stream") << std::function<void()>([] { Audio::AudioStreamFormat::getWaveFormatPCM(16000, 16, 2); })
                                       << "invalid_argument";
        QTest::newRow("missing WAV file") << std::function<void()>([] {
            Audio::AudioConfig::fromWavFileInput("/nonexistent/speech.wav");
        }) << "runtime_error";
        QTest::newRow("null stream") << std::function<void()>([] { Audio::AudioConfig::fromStreamInput(nullptr); })
                                     << "invalid_argument";
        QTest::newRow("unknown recognition language") << std::function<void()>([] {
            auto c = Translation::SpeechTranslationConfig::fromSubscription("k", "r");
            c->setSpeechRecognitionLanguage("en_US!");
            Translation::TranslationRecognizer::fromConfig(
                c, Audio::AudioConfig::fromStreamInput(Audio::PushAudioInputStream::create()));
        }) << "invalid_argument";
        // Two recognizers are built from one AudioConfig; the second fromConfig is expected to
        // throw logic_error, as one input stream may feed only one recognizer.
        QTest::newRow("stream read twice") << std::function<void()>([] {
            auto c = Translation::SpeechTranslationConfig::fromSubscription("k", "r");
            auto audio = Audio::AudioConfig::fromStreamInput(Audio::PushAudioInputStream::create());
            auto a = Translation::TranslationRecognizer::fromConfig(c, audio);
            auto b = Translation::TranslationRecognizer::fromConfig(c, audio);
        }) << "logic_error";
        // A weight of 2.5 is expected to be refused as out of range.
        QTest::newRow("phrase weight above 2") << std::function<void()>([] {
            auto r = Translation::TranslationRecognizer::fromConfig(
                Translation::SpeechTranslationConfig::fromSubscription("k", "r"),
                Audio::AudioConfig::fromStreamInput(Audio::PushAudioInputStream::create()));
            PhraseListGrammar::fromRecognizer(r)->setWeight(2.5);
        }) << "invalid_argument";
        QTest::newRow("empty phrase") << std::function<void()>([] {
            auto r = Translation::TranslationRecognizer::fromConfig(
                Translation::SpeechTranslationConfig::fromSubscription("k", "r"),
                Audio::AudioConfig::fromStreamInput(Audio::PushAudioInputStream::create()));
            PhraseListGrammar::fromRecognizer(r)->addPhrase("");
        }) << "invalid_argument";
        // A null data pointer with a nonzero length is expected to be refused before anything is
        // read.
        QTest::newRow("null data") << std::function<void()>([] { Audio::PushAudioInputStream::create()->write(nullptr, 4); })
                                   << "invalid_argument";
        QTest::newRow("write after close") << std::function<void()>([] {
            auto s = Audio::PushAudioInputStream::create();
            s->close();
            const uint8_t b[2] = {0, 0};
            s->write(b, 2);
        }) << "logic_error";
    }
    // Runs the row's call and names the first matching catch clause; a call that throws nothing
    // leaves "nothing", which matches no row, so it fails.
    void failuresRaiseStandardExceptions()
    {
        QFETCH(std::function<void()>, call);
        QFETCH(QString, kind);
        QString caught = "nothing";
        try {
            call();
        } catch (const std::invalid_argument &) {
            caught = "invalid_argument";
        } catch (const std::logic_error &) {
            caught = "logic_error";
        } catch (const std::runtime_error &) {
            caught = "runtime_error";
        }
        QCOMPARE(caught, kind);
    }

    // Rows give raw file bytes and the expected PCM byte count, or -1 where the parser must throw.
    void wavParsing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("pcmBytes"); // -1: rejected
        // Copies the vector's bytes into a QByteArray so the data column can store it.
        auto qa = [](const std::vector<uint8_t> &v) { return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size())); };
        QTest::newRow("plain") << qa(wav(1, 1, 16000, 16, 3200, 3200)) << 3200;
        QTest::newRow("extensible tag") << qa(wav(0xFFFE, 1, 16000, 16, 320, 320)) << 320;
        QTest::newRow("chunk before format, odd size") << qa(wav(1, 1, 16000, 16, 320, 320, true)) << 320;
        // A data size of 0 is expected to mean "read to the end", giving all 640 bytes that
        // follow.
        QTest::newRow("size left open by a streaming writer") << qa(wav(1, 1, 16000, 16, 0, 640)) << 640;
        // 100000 is declared but 641 bytes are present: the result is expected to be clamped to
        // the file and cut to whole 2-byte samples, 641 -> 640.
        QTest::newRow("size larger than the file") << qa(wav(1, 1, 16000, 16, 100000, 641)) << 640;
        // Only mono, 16 kHz, 16-bit integer PCM (tag 1 or 0xFFFE) is expected to pass; this row
        // and the next three each change one of those.
        QTest::newRow("stereo") << qa(wav(1, 2, 16000, 16, 320, 320)) << -1;
        QTest::newRow("44.1 kHz") << qa(wav(1, 1, 44100, 16, 320, 320)) << -1;
        QTest::newRow("8-bit") << qa(wav(1, 1, 16000, 8, 320, 320)) << -1;
        QTest::newRow("float") << qa(wav(3, 1, 16000, 16, 320, 320)) << -1;
        QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVE", 12) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        // The fmt body runs from byte 20 to 36, so keeping 30 bytes ends the file inside the
        // format chunk.
        QTest::newRow("truncated header") << qa(wav(1, 1, 16000, 16, 320, 320)).left(30) << -1;
    }
    // Any std::exception counts as a rejection; a row expecting a size fails if parsing throws,
    // and a row expecting -1 fails if it parses, since a size is never negative.
    void wavParsing()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, pcmBytes);
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        try {
            const auto pcm = detail::WavFileSource::parse(bytes);
            QCOMPARE(int(pcm.size()), pcmBytes);
        } catch (const std::exception &) {
            QCOMPARE(pcmBytes, -1);
        }
    }

    // Rows mark the expected edges of a tag: two- and three-letter primary subtags pass, and one
    // letter, '_', a trailing '-', a nine-character subtag or leading digits fail.
    void languageTags_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ok");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("en-US") << "en-US" << true;
        QTest::newRow("zh-Hans-CN") << "zh-Hans-CN" << true;
        QTest::newRow("yue") << "yue" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one letter") << "e" << false;
        QTest::newRow("underscore") << "en_US" << false;
        QTest::newRow("trailing dash") << "en-" << false;
        QTest::newRow("long subtag") << "en-abcdefghi" << false;
        QTest::newRow("digits first") << "12-US" << false;
    }
    void languageTags()
    {
        QFETCH(QString, code);
        QFETCH(bool, ok);
        QCOMPARE(AutoDetectSourceLanguageConfig::isLanguageTag(code.toStdString()), ok);
    }

    // Rows give a JSON frame, whether parsing should succeed and the offset expected on success.
    void serviceFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qulonglong>("offset");
        QTest::newRow("final") << QByteArray("{\"type\":\"recognized\",\"offset\":5000000,\"duration\":10,\"text\":\"hi\",\"translations\":{\"de\":\"hallo\",\"x\":5}}")
                               << true << 5000000ull;
        // A negative, out-of-range or non-numeric offset is expected to leave the frame accepted
        // with offset 0, rather than rejecting it; the next two rows cover the other cases.
        QTest::newRow("negative offset") << QByteArray("{\"type\":\"recognizing\",\"offset\":-5}") << true << 0ull;
        QTest::newRow("huge offset") << QByteArray("{\"type\":\"recognizing\",\"offset\":1e300}") << true << 0ull;
        QTest::newRow("offset as text") << QByteArray("{\"type\":\"recognizing\",\"offset\":\"12\"}") << true << 0ull;
        // A well-formed frame with an unknown type is expected to fail.
        QTest::newRow("unknown type") << QByteArray("{\"type\":\"surprise\"}") << false << 0ull;
        QTest::newRow("array") << QByteArray("[1,2]") << false << 0ull;
        QTest::newRow("truncated") << QByteArray("{\"type\":\"recognized\",\"text\":\"h") << false << 0ull;
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe", 3) << false << 0ull;
    }
    // On success checks the offset and that the non-string translation "x":5 was dropped; on
    // failure the error text must not be empty.
    void serviceFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, ok);
        QFETCH(qulonglong, offset);
        detail::WireEvent e;
        std::string error;
        QCOMPARE(detail::parseWireEvent(frame.toStdString(), e, error), ok);
        if (ok) {
            QCOMPARE(qulonglong(e.offset), offset);
            for (const auto &kv : e.translations)
                QVERIFY(kv.first != "x"); // a translation that is not text is dropped
        } else {
            QVERIFY(!error.empty());
        }
    }

    // A push stream with nothing forwarding still counts every byte written: 1000 + 300 + 0 =
    // 1300. A second close is expected to be harmless and to leave the count unchanged.
    void streamCountsWhatNobodyReads()
    {
        auto s = Audio::PushAudioInputStream::create();
        const uint8_t b[1000] = {};
        s->write(b, 1000);
        s->write(b, 300);
        s->write(b, 0);
        QCOMPARE(s->position(), uint64_t(1300));
        QVERIFY(!s->isForwarding());
        s->close();
        s->close();
        QVERIFY(s->isClosed());
        QCOMPARE(s->position(), uint64_t(1300));
    }

    // Properties and token set on the config are expected to show through the recognizer's
    // properties, while later changes made on the recognizer stay on the recognizer.
    void recogniserPropertiesAndTargets()
    {
        auto c = Translation::SpeechTranslationConfig::fromAuthorizationToken("tok-1", "eastus");
        c->addTargetLanguage("de");
        // Adding "de" a second time is expected to keep a single entry, hence "de,fr" below.
        c->addTargetLanguage("de");
        c->addTargetLanguage("fr");
        c->setProperty(3205, "Continuous");
        auto r = Translation::TranslationRecognizer::fromConfig(
            c, Audio::AudioConfig::fromStreamInput(Audio::PushAudioInputStream::create()));
        QCOMPARE(r->properties().getProperty(3205), std::string("Continuous"));
        QCOMPARE(r->properties().getProperty(1003), std::string("tok-1"));
        QCOMPARE(r->properties().getProperty(PropertyId::TargetLanguages), std::string("de,fr"));
        // Writing property 2000 is expected not to stick: its value is derived from the target
        // list.
        r->properties().setProperty(2000, "xx"); // a view: it stays what the targets are
        QCOMPARE(r->properties().getProperty(2000), std::string("de,fr"));
        r->addTargetLanguage("ja");
        r->removeTargetLanguage("de");
        // Removing a target that was never added is expected to change nothing.
        r->removeTargetLanguage("nl");
        QCOMPARE(r->targetLanguages(), (std::vector<std::string>{"fr", "ja"}));
        r->setAuthorizationToken("tok-2");
        QCOMPARE(r->authorizationToken(), std::string("tok-2"));
        QCOMPARE(c->authorizationToken(), std::string("tok-1")); // the config is not touched
        // An unset property is expected to return the default passed in.
        QCOMPARE(r->properties().getProperty(9004, "unset"), std::string("unset"));
        // Stopping what never started completes at once.
        r->stopContinuousRecognitionAsync().get();
    }

    // One hundred items posted from one thread are expected to run in posting order; the mutex
    // guards seen because the items run on the dispatcher's own thread.
    void dispatcherKeepsOrderAndStopsCleanly()
    {
        std::vector<int> seen;
        std::mutex m;
        {
            detail::EventDispatcher d;
            for (int i = 0; i < 100; ++i)
                d.post([i, &seen, &m] {
                    std::lock_guard<std::mutex> lock(m);
                    seen.push_back(i);
                });
            QTRY_COMPARE_WITH_TIMEOUT(int(seen.size()), 100, 2000);
        }
        for (int i = 0; i < 100; ++i)
            QCOMPARE(seen[size_t(i)], i);

        // Shut down from inside its own item: no deadlock, nothing after.
        std::atomic<int> after{0};
        std::atomic<bool> done{false};
        // The item holds a shared_ptr to its own dispatcher, so the object stays alive while
        // shutdown runs from inside the dispatcher thread.
        auto d = std::make_shared<detail::EventDispatcher>();
        d->post([d, &done] {
            d->shutdown();
            done = true;
        });
        // Posted before the first item runs shutdown, this item is expected never to run.
        d->post([&after] { ++after; });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 2000);
        // The wait after dropping the test's reference gives any item still queued time to run
        // before after is checked.
        d.reset();
        QTest::qWait(20);
        QCOMPARE(after.load(), 0);
    }

    // A handler that throws (a refused write in a result handler) is logged; the thread goes on with the
    // next event instead of ending the program.
    void dispatcherSurvivesAThrowingHandler()
    {
        // ignoreMessage has to be registered before the warning is emitted. A std::exception's
        // what() appears in the log line, while the thrown int has no text, so its line ends right
        // after "failed".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("an event handler failed: push stream: write refused"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("an event handler failed$"));
        std::atomic<int> after{0};
        detail::EventDispatcher d;
        d.post([] { throw std::runtime_error("push stream: write refused"); });
        d.post([] { throw 42; });
        d.post([&after] { ++after; });
        // after reaching 1 shows the third item still ran once both earlier handlers had thrown.
        QTRY_COMPARE_WITH_TIMEOUT(after.load(), 1, 5000);
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSpeechSdkUnit)
#include "tst_speechsdkunit.moc"
