// The double's speech service on its own wire, with a plain websocket client: what it answers to bad
// and out-of-order input, and its HTTP controls.

#include "clouddouble.h"
#include "pocketsphinxdecoder.h"
#include "speechservice.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace {
// Compact JSON text for sendTextMessage.
QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A translation config from en-US to German with key authentication; tests change single fields of
// it.
QJsonObject config(const QString &key = "e3c0b8a5d2f94716a8e3c5b0d9f2a471")
{
    return {{"type", "config"},
            {"mode", "translation"},
            {"auth", QJsonObject{{"kind", "key"}, {"key", key}, {"region", "eastasia"}}},
            {"recognitionLanguage", "en-US"},
            {"candidates", QJsonArray{}},
            {"targets", QJsonArray{"de"}}};
}

// Received frames by type, in order.
struct Client
{
    QWebSocket ws;
    // Every text frame parsed in arrival order; a frame that is not a JSON object becomes an empty
    // object with an empty type.
    QList<QJsonObject> frames;
    Client()
    {
        // Connected in the constructor so that no frame arriving after open() is missed.
        QObject::connect(&ws, &QWebSocket::textMessageReceived,
                         [this](const QString &m) { frames << QJsonDocument::fromJson(m.toUtf8()).object(); });
    }
    bool open(const QString &url)
    {
        // The spy is created before open() so the connected signal cannot be missed; the wait
        // gives up after 3000 ms.
        QSignalSpy connected(&ws, &QWebSocket::connected);
        ws.open(QUrl(url));
        return connected.wait(3000);
    }
    QStringList types() const
    {
        QStringList t;
        for (const auto &f : frames)
            t << f.value("type").toString();
        return t;
    }
};
} // namespace

// Each test function gets a fresh double from init(), so journals, audioBytes and session counts
// start from zero.
class TestSpeechService : public QObject
{
    Q_OBJECT
    std::unique_ptr<cd::CloudDouble> m_double;
    cd::SpeechService *m_speech = nullptr;

private slots:
    void init()
    {
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
    }
    // Destroying the double ends it before the next test creates another.
    void cleanup() { m_double.reset(); }

    void badAndOutOfOrderInput()
    {
        Client c;
        QVERIFY(c.open(m_double->wsBase() + "/speech/v1"));
        // Text that is not JSON is journaled as malformed.
        c.ws.sendTextMessage("{{{ not json");
        // Audio before any config is still counted in audioBytes, as the 3200 checked at the end
        // shows.
        c.ws.sendBinaryMessage(QByteArray(3200, '\1')); // audio before anything
        // A start before any config is answered with canceled, which arrives as the first frame.
        c.ws.sendTextMessage(json({{"type", "start"}, {"position", 0}})); // before config
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("canceled"), 2000);
        QCOMPARE(c.frames.first().value("errorCode").toInt(), 2); // bad request
        QVERIFY(!c.types().contains("started"));

        // After that cancellation the same connection still takes a config and a start.
        c.ws.sendTextMessage(json(config()));
        c.ws.sendTextMessage(json({{"type", "teleport"}}));
        // A negative position does not keep the session from starting.
        c.ws.sendTextMessage(json({{"type", "start"}, {"position", -50}}));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("started"), 2000);
        c.ws.sendTextMessage(json({{"type", "stop"}}));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("stopped"), 2000);
        QCOMPARE(m_speech->journal("malformed").size(), 1);
        QCOMPARE(m_speech->journal("unknown").size(), 1);
        QCOMPARE(m_speech->journal("config").size(), 1);
        // Only the 3200 bytes sent early were ever sent, so the total is theirs.
        QCOMPARE(m_speech->audioBytes(), qint64(3200));
    }

    void endpointWithoutCredentialsIsRefused()
    {
        Client c;
        QVERIFY(c.open(m_double->wsBase() + "/speech/v1"));
        QJsonObject cfg = config();
        // Endpoint authentication without a key is refused with canceled and error code 1.
        cfg["auth"] = QJsonObject{{"kind", "endpoint"}, {"endpoint", "wss://example.invalid/stt"}};
        c.ws.sendTextMessage(json(cfg));
        c.ws.sendTextMessage(json({{"type", "start"}, {"position", 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("canceled"), 2000);
        QCOMPARE(c.frames.first().value("errorCode").toInt(), 1); // authentication
    }

    // What a target gets, in the final and in each partial: the script's translation where it has one, the
    // text itself in the spoken language, a copy marked with the target's code where the script has none (as
    // for all that PocketSphinx hears), and nothing where the script says the double cannot translate.
    void translationOfEachTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("final"); // null: left out and listed as untranslated
        QTest::addColumn<bool>("markedPartials");
        QTest::newRow("scripted") << "de" << "hallo welt wie geht es" << false;
        QTest::newRow("not scripted") << "zh-Hans" << "[zh-Hans] hello world how are you" << true;
        QTest::newRow("not scripted, another code") << "fr" << "[fr] hello world how are you" << true;
        QTest::newRow("the spoken language") << "en" << "hello world how are you" << false;
        // The script gives null for "ja", which marks that target as one the double cannot
        // translate.
        QTest::newRow("cannot translate") << "ja" << QString() << false;
    }
    void translationOfEachTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, final);
        QFETCH(bool, markedPartials);
        // setScript returns the number of skipped lines, none here; the line spans 0 to 32000
        // bytes.
        QCOMPARE(m_speech->setScript(QJsonArray{QJsonObject{
                     {"begin", 0},
                     {"end", 32000},
                     {"text", "hello world how are you"},
                     {"translations", QJsonObject{{"de", "hallo welt wie geht es"}, {"ja", QJsonValue::Null}}}}}),
                 0);
        Client c;
        QVERIFY(c.open(m_double->wsBase() + "/speech/v1"));
        QJsonObject cfg = config();
        // A single target per row, so each frame carries at most that one.
        cfg["targets"] = QJsonArray{target};
        c.ws.sendTextMessage(json(cfg));
        c.ws.sendTextMessage(json({{"type", "start"}, {"position", 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("started"), 2000);
        // Eleven 3200-byte chunks are 35200 bytes, past the line's end at 32000, so the final
        // arrives.
        for (int i = 0; i < 11; ++i)
            c.ws.sendBinaryMessage(QByteArray(3200, '\0'));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("recognized"), 5000);

        int partials = 0;
        for (const QJsonObject &f : c.frames) {
            const QJsonObject translations = f.value("translations").toObject();
            const QStringList untranslated = f.value("untranslated").toVariant().toStringList();
            if (f.value("type") == "recognizing") {
                ++partials;
                // Partials carry the target exactly when the final has a translation for it.
                QCOMPARE(translations.contains(target), !final.isNull());
                if (markedPartials)
                    QCOMPARE(translations.value(target).toString(), "[" + target + "] " + f.value("text").toString());
            } else if (f.value("type") == "recognized") {
                QCOMPARE(f.value("text").toString(), QString("hello world how are you"));
                if (final.isNull()) {
                    QVERIFY(!translations.contains(target));
                    QCOMPARE(untranslated, QStringList{target});
                    QCOMPARE(f.value("reason").toInt(), 3); // recognised speech
                } else {
                    QCOMPARE(translations.value(target).toString(), final);
                    QVERIFY(untranslated.isEmpty());
                    QCOMPARE(f.value("reason").toInt(), 7); // translated speech
                }
            }
        }
        // The partials come before the final, at least three of them.
        QVERIFY(partials >= 3);
    }

    void httpControls()
    {
        httplib::Client http("127.0.0.1", m_double->httpPort());
        // One valid line, one with end before begin and one non-object: two are skipped and one
        // line is kept.
        auto res = http.Post("/_control/speech/script",
                             R"([{"begin":0,"end":3200,"text":"hi"},{"begin":9,"end":3},"x"])", "application/json");
        QVERIFY(res);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value("skipped").toInt(), 2);
        QCOMPARE(m_speech->script()->lines.size(), 1);
        res = http.Post("/_control/speech/recognizer", R"({"recognizer":"telepathy"})", "application/json");
        QVERIFY(res);
        // An unknown recogniser name is answered with 400.
        QCOMPARE(res->status, 400);
        res = http.Post("/_control/speech/recognizer", R"({"recognizer":"vad"})", "application/json");
        QCOMPARE(res->status, 200);
        QCOMPARE(m_speech->recognizer(), QString("vad"));
        // Which recogniser runs, and whether it listens for real.
        auto info = [&] {
            auto r = http.Get("/_control/speech/recognizer");
            return r && r->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object()
                                         : QJsonObject();
        };
        QCOMPARE(info().value("recognizer").toString(), QString("vad"));
        // The vad recogniser does not listen; the default true of toBool makes a missing field
        // fail.
        QCOMPARE(info().value("listens").toBool(true), false);
        QVERIFY(http.Post("/_control/speech/recognizer", R"({"recognizer":"pocketsphinx"})", "application/json"));
        QCOMPARE(info().value("recognizer").toString(), QString("pocketsphinx"));
        // PocketSphinx listens only when its model is installed, and only then reports en-US as
        // its language.
        QCOMPARE(info().value("listens").toBool(), cd::PocketSphinxDecoder::modelInstalled());
        QCOMPARE(info().value("language").toString(), QString(cd::PocketSphinxDecoder::modelInstalled() ? "en-US" : ""));
        // Back to vad before the session below is opened.
        QVERIFY(http.Post("/_control/speech/recognizer", R"({"recognizer":"vad"})", "application/json"));
        auto state = [&] {
            auto r = http.Get("/_control/speech/state");
            return r && r->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object()
                                         : QJsonObject();
        };
        // The default -1 makes a missing or unreadable state fail the check.
        const int runningBefore = state().value("runningSessions").toInt(-1);
        QVERIFY(runningBefore >= 0);

        Client c;
        QVERIFY(c.open(m_double->wsBase() + "/speech/v1"));
        c.ws.sendTextMessage(json(config()));
        c.ws.sendTextMessage(json({{"type", "start"}, {"position", 0}}));
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("started"), 2000);
        // The started session counts as one more running session.
        QCOMPARE(state().value("runningSessions").toInt(), runningBefore + 1);
        // audioBytes arrives as a JSON number, read as double, and matches the service's own
        // counter.
        QCOMPARE(qint64(state().value("audioBytes").toDouble()), m_speech->audioBytes());
        // The cancel carries error code 8 and the details, which reach both the client and the
        // journal.
        res = http.Post("/_control/speech/cancel", R"({"errorCode":8,"details":"maintenance"})", "application/json");
        QCOMPARE(res->status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(c.types().contains("canceled"), 2000);
        // A frame of its own, sent after the cancellation.
        QTRY_COMPARE_WITH_TIMEOUT(c.frames.last().value("type").toString(), QString("sessionStopped"), 2000);
        res = http.Get("/_control/speech/journal?event=canceled");
        QVERIFY(res);
        const QJsonArray j = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).array();
        // A single cancellation, since this double is fresh and this test cancelled once.
        QCOMPARE(j.size(), 1);
        QCOMPARE(j[0].toObject().value("details").toString(), QString("maintenance"));

        // The spy is set before the drop so the disconnect cannot be missed.
        QSignalSpy gone(&c.ws, &QWebSocket::disconnected);
        // Drop closes the client's websocket from the server side.
        QCOMPARE(http.Post("/_control/speech/drop", "", "application/json")->status, 200);
        QVERIFY(gone.wait(2000));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSpeechService)
#include "tst_speechservice.moc"
