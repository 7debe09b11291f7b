// The speech driver against the cloud double's speech service, through our speech SDK layer: every
// source, the commands, cancellations, diarisation with its PCM, and deletion with chunks still arriving.

#include "../common/environmentskip.h"
#include "speechtestkit.h"

#include "clouddouble.h"
#include "speechservice.h"
#include "speechtrans.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

// Every byte of the pushed audio tells where it came from, so a cut from the wrong place shows.
char patternAt(qint64 pos)
{
    // The value depends only on the absolute position, so pattern(pos, n) always equals the
    // matching slice of any longer pattern. The shifted terms keep bytes 256 apart from being
    // equal: such a pair differs by 13 or 14 before the mask.
    return static_cast<char>((pos * 7 + (pos >> 8) * 13 + (pos >> 16)) & 0xff);
}

// Builds count bytes of the position pattern starting at from. Tests compare audio the driver
// returns against pattern(base + offset, size), so a cut taken from the wrong place fails byte by
// byte.
QByteArray pattern(qint64 from, qint64 count)
{
    QByteArray out(static_cast<int>(count), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        out[static_cast<int>(i)] = patternAt(from + i);
    return out;
}

// Plays the main window: receives the driver's signals through queued connections made by signature,
// as the owner does, and keeps what arrived.
class Owner : public QObject
{
    Q_OBJECT
public:
    // Every s_recognizing payload in arrival order, partial and final results mixed; finals()
    // filters it.
    QList<GroupSendGroupMessageRecognizing> recognized;
    // Group ids from the same signals, one per entry in recognized, so a test can check the driver
    // tagged results with the id from setGroupId.
    QStringList recognizedGroups;
    QList<GroupSpeechDiarizationData> diarized;
    // Pairs of (reason, error code) from s_cancel. Most tests expect this list to stay empty after
    // Exit.
    QList<QPair<int, int>> cancels;
    // Counts s_updatedFromLanguages. The diarisation test checks that it reads 1 after one
    // rebuild.
    int updatedFromLanguages = 0;

    // Every link is queued, so slots run only when the test thread's event loop turns, which the
    // QTRY macros do while they poll. The command signal runs the other way, to the driver's
    // slot_setRunCmd, and it is the only path by which tests send commands.
    void attach(SpeechTrans *st)
    {
        connect(st, SIGNAL(s_cancel(int, int)), this, SLOT(slot_speechTsCancel(int, int)), Qt::QueuedConnection);
        connect(this, SIGNAL(s_speechRunCmd(int)), st, SLOT(slot_setRunCmd(int)), Qt::QueuedConnection);
        connect(st, SIGNAL(s_recognizing(QString, QVariant)), this, SLOT(slot_recognizing(QString, QVariant)),
                Qt::QueuedConnection);
        connect(st, SIGNAL(s_diarization(QString, QVariant)), this, SLOT(slot_speechDiarization(QString, QVariant)),
                Qt::QueuedConnection);
        connect(st, SIGNAL(s_updatedFromLanguages()), this, SLOT(slot_updatedFromLanguages()), Qt::QueuedConnection);
    }
    // Keeps only entries with isRecognized set, in arrival order, dropping partial hypotheses.
    QList<GroupSendGroupMessageRecognizing> finals() const
    {
        QList<GroupSendGroupMessageRecognizing> out;
        for (const auto &r : recognized)
            if (r.isRecognized)
                out << r;
        return out;
    }
    // Keeps transcribed entries whose speaker_id equals the given id. The tests expect the
    // script's "Guest-2" to arrive as id "2".
    QList<GroupSpeechDiarizationData> diarizedFinals(const QString &speaker) const
    {
        QList<GroupSpeechDiarizationData> out;
        for (const auto &d : diarized)
            if (d.isTranscribed && d.speaker_id == speaker)
                out << d;
        return out;
    }

signals:
    // Emitted by tests with a SpeechRunCmd value. Because the link is queued, commands emitted one
    // after another reach the driver in the order they were emitted.
    void s_speechRunCmd(int cmd);

public slots:
    void slot_recognizing(QString groupId, QVariant payload)
    {
        recognizedGroups << groupId;
        // value<T>() needs the payload type registered with the meta-type system. That
        // registration is not done here, so it is assumed elsewhere in the driver's code.
        recognized << payload.value<GroupSendGroupMessageRecognizing>();
    }
    void slot_speechDiarization(QString, QVariant payload) { diarized << payload.value<GroupSpeechDiarizationData>(); }
    void slot_speechTsCancel(int reason, int errorCode) { cancels << qMakePair(reason, errorCode); }
    void slot_updatedFromLanguages() { ++updatedFromLanguages; }
};

// Builds one scripted utterance for the double. begin and end are byte positions in the audio
// stream the session receives, not times; mode picks which kind of session (translation or
// transcription) speaks the line.
cd::SpeechLine line(qint64 begin, qint64 end, const QString &text, const QString &language,
                    QMap<QString, QString> translations, const QString &speaker, const QString &mode)
{
    cd::SpeechLine l;
    l.begin = begin;
    l.end = end;
    l.text = text;
    l.language = language;
    l.translations = translations;
    l.speaker = speaker;
    l.mode = mode;
    return l;
}

// Writes a 44-byte canonical WAV header before the PCM. RIFF size is 36 plus the data, the fmt
// chunk is 16 bytes, then format 1 (PCM), 1 channel, 16000 Hz, byte rate 32000, block align 2, 16
// bits. So 32000 bytes make one second, the rate the byte arithmetic in the tests assumes.
void writeWav(const QString &path, const QByteArray &pcm)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    f.write("RIFF");
    s << quint32(36 + pcm.size());
    f.write("WAVEfmt ");
    s << quint32(16) << quint16(1) << quint16(1) << quint32(16000) << quint32(32000) << quint16(2) << quint16(16);
    f.write("data");
    s << quint32(pcm.size());
    f.write(pcm);
}

} // namespace

class TestSpeechTransDouble : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase and shared by every test. Its journal is cleared in init, so
    // session lookups only see the running test's sessions.
    cd::CloudDouble *m_double = nullptr;
    cd::SpeechService *m_speech = nullptr;
    TestConfig *m_config = nullptr;
    // Runs each driver as a runnable. Its own pool lets cleanupTestCase wait for drivers still
    // running before the double is deleted.
    QThreadPool m_pool;

    // Every driver gets the same group, source pair, targets, phrase and from-languages, so
    // journal checks can compare against these literals. Queued links to the owner are made before
    // the driver is started.
    SpeechTrans *makeDriver(SpeechInputSType type, const QString &region, const QString &token, bool diarization,
                            Owner &owner)
    {
        auto *st = new SpeechTrans(type, region, token, nullptr, diarization);
        st->setGroupId("grp-1");
        // The tests expect results for en-US speech to carry srcLang "2" and file or microphone
        // results with no detection to carry "1", the ids given here.
        st->setSrcLang("1", "zh-CN", "zh-Hans", "2", "en-US", "en");
        // These three codes are what the first config entry's "targets" must list, in this order,
        // and the starting set that the target-update test diffs against.
        st->setTargetLanguages({{"de", 4}, {"en", 2}, {"ja", 3}});
        st->setPhrases({"alpha"});
        st->setFromLanguages({{"zh-CN", 1}, {"en-US", 2}});
        owner.attach(st);
        return st;
    }

    // Journal entries of one kind for the sessions of one mode (translation | transcription), oldest first.
    QList<int> sessionsOf(const QString &mode)
    {
        // Config entries are written once per session at set-up, so list order is session creation
        // order and at(1) is the session made by a rebuild.
        QList<int> out;
        for (const QJsonValue &v : m_speech->journal("config")) {
            const QJsonObject o = v.toObject();
            if (o.value("mode").toString() == mode)
                out << o.value("session").toInt();
        }
        return out;
    }
    QList<QJsonObject> entries(int session, const QString &event)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &v : m_speech->journal(event)) {
            const QJsonObject o = v.toObject();
            if (o.value("session").toInt() == session)
                out << o;
        }
        return out;
    }
    // Event names of one session in journal order, used to check that a stop was sent at exit.
    QStringList events(int session)
    {
        QStringList out;
        for (const QJsonValue &v : m_speech->journal()) {
            const QJsonObject o = v.toObject();
            if (o.value("session").toInt() == session)
                out << o.value("event").toString();
        }
        return out;
    }
    // count is 1-based: started(mode, 2) asks whether the second session of that mode has sent its
    // start. A second start on the same session, as after Run, does not raise the count of
    // sessions.
    bool started(const QString &mode, int count = 1)
    {
        const QList<int> s = sessionsOf(mode);
        return s.size() >= count && !entries(s.at(count - 1), "start").isEmpty();
    }

    static void push(SpeechTrans *st, qint64 bytes)
    {
        // Continues from the driver's own byte count, so the pushed bytes carry the pattern of
        // their cache positions and later PCM checks can name them by absolute position.
        qint64 pos = st->pcmReceivedBytes();
        const qint64 end = pos + bytes;
        while (pos < end) {
            // 640-byte pieces, 20 ms each at 32000 bytes per second, as the capture side sends
            // them. For example, 6400 bytes go in as ten calls.
            const qint64 n = qMin<qint64>(640, end - pos);
            // Called directly on the test thread, not queued, so pcmReceivedBytes has already
            // advanced when push returns.
            st->slot_pushStream(pattern(pos, n));
            pos += n;
        }
    }

    void exitAndWait(Owner &owner, QPointer<SpeechTrans> &guard)
    {
        emit owner.s_speechRunCmd(SpeechRunCmd_Exit);
        // The driver deletes itself after Exit; the QPointer turning null is the only sign the
        // test waits for.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    }

private slots:
    void initTestCase()
    {
        m_config = new TestConfig;
        m_double = new cd::CloudDouble;
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
        // Set before any driver is made so the SDK layer connects to the double's websocket base
        // instead of a real service.
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
        m_pool.setMaxThreadCount(10);
    }
    void cleanupTestCase()
    {
        // Drivers still in the pool would talk to the double, so the wait comes before the double
        // is deleted.
        m_pool.waitForDone(5000);
        delete m_double;
        delete m_config;
    }
    void init()
    {
        // Each test starts from keysource=2; rows that need other keys or options rewrite the
        // config before building their driver.
        m_config->write("keysource=2\n");
        m_speech->setRecognizer("script");
        // An empty script means sessions start but recognise nothing until a test sets lines.
        m_speech->setScript(QVector<cd::SpeechLine>{});
        m_speech->clearJournal();
    }

    void streamRecognitionWithTranslations()
    {
        // The double cannot translate into Japanese here.
        cd::SpeechLine spoken = line(32000, 96000, "hello there world", "en-US", {{"de", "hallo da welt"}}, "Guest-1",
                                     "translation");
        // With ja marked untranslatable, the result still has a ja entry but an empty one.
        spoken.untranslatable << "ja";
        m_speech->setScript({spoken});
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", false, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation"), 10000);
        // 160000 bytes run past the line's end at 96000 so the final result is reached. Offsets
        // trace as 32000 bytes becoming "10000000" and 64000 bytes of speech becoming "20000000",
        // so each 3200 bytes is 1000000 units.
        push(st, 160000);
        QTRY_VERIFY_WITH_TIMEOUT(!owner.finals().isEmpty(), 10000);

        const auto finals = owner.finals();
        QCOMPARE(finals.size(), 1);
        const auto &f = finals.first();
        QCOMPARE(f.srcContent, QString("hello there world"));
        QCOMPARE(f.srcLang, QString("2"));
        QCOMPARE(f.offset, QString("10000000"));
        QCOMPARE(f.duration, QString("20000000"));
        // One entry per wanted target; those the service did not translate are empty.
        QCOMPARE(f.translations.size(), 3);
        QCOMPARE(f.translations.value("de"), QString("hallo da welt"));
        QVERIFY(f.translations.contains("en")); // the double gives the source text for the source language
        QVERIFY(f.translations.contains("ja"));
        QCOMPARE(f.translations.value("ja"), QString(""));
        QVERIFY(!f.sessionId.isEmpty());
        QVERIFY(owner.recognizedGroups.contains("grp-1"));
        bool partial = false;
        // Partial results must also carry the full set of target keys and the same offset as the
        // final.
        for (const auto &r : owner.recognized)
            if (!r.isRecognized) {
                partial = true;
                QCOMPARE(r.offset, QString("10000000"));
                QCOMPARE(r.srcLang, QString("2"));
                QCOMPARE(r.translations.size(), 3);
            }
        QVERIFY(partial);

        // What the session told the service at set-up.
        const int session = sessionsOf("translation").first();
        const QJsonObject config = entries(session, "config").first();
        QCOMPARE(config.value("candidates").toArray().toVariantList(), (QVariantList{"zh-CN", "en-US"}));
        QCOMPARE(config.value("targets").toArray().toVariantList(), (QVariantList{"de", "en", "ja"}));
        QCOMPARE(config.value("phrases").toArray().toVariantList(), (QVariantList{"alpha"}));
        const QJsonObject props = config.value("properties").toObject();
        // Property ids and values are compared as the literals the driver must send; the test does
        // not interpret them.
        QCOMPARE(props.value("3205").toString(), QString("Continuous"));
        QCOMPARE(props.value("14101").toString(), QString("10000"));
        QCOMPARE(props.value("14102").toString(), QString("10"));

        exitAndWait(owner, guard);
        QVERIFY(owner.cancels.isEmpty());
        // Exit must end the session with a stop, not just drop the connection.
        QVERIFY(events(session).contains("stop"));
    }

    void commandsFollowTheStateTable()
    {
        const QString token = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-1");
        Owner owner;
        // A region and a token make both sessions sign in with the token, as the auth kind check
        // below confirms for the translation session.
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "eastus", token, true, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && started("transcription"), 10000);
        const int tr1 = sessionsOf("translation").first();
        const int di1 = sessionsOf("transcription").first();
        QCOMPARE(entries(tr1, "config").first().value("auth").toObject().value("kind").toString(), QString("token"));

        // Stop: both pause.
        emit owner.s_speechRunCmd(SpeechRunCmd_Stop);
        QTRY_VERIFY_WITH_TIMEOUT(!entries(tr1, "stop").isEmpty() && !entries(di1, "stop").isEmpty(), 10000);

        // New source languages while paused: both sessions are rebuilt, started and paused again at once.
        st->setFromLanguages({{"zh-CN", 1}, {"en-US", 2}, {"ja-JP", 3}});
        // Sent after Stop, so the rebuild happens while paused: the new sessions are started once
        // and stopped again, and Run below is what starts them a second time.
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateFromLanguages);
        QTRY_COMPARE_WITH_TIMEOUT(owner.updatedFromLanguages, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation", 2) && started("transcription", 2), 10000);
        const int tr2 = sessionsOf("translation").at(1);
        const int di2 = sessionsOf("transcription").at(1);
        QTRY_VERIFY_WITH_TIMEOUT(!entries(tr2, "stop").isEmpty() && !entries(di2, "stop").isEmpty(), 10000);
        QCOMPARE(entries(tr2, "config").first().value("candidates").toArray().toVariantList(),
                 (QVariantList{"zh-CN", "en-US", "ja-JP"}));
        QCOMPARE(entries(di2, "config").first().value("candidates").toArray().toVariantList(),
                 (QVariantList{"zh-CN", "en-US", "ja-JP"}));

        // Run resumes both.
        emit owner.s_speechRunCmd(SpeechRunCmd_Run);
        // Two starts on each second session: one from the rebuild, one from Run.
        QTRY_VERIFY_WITH_TIMEOUT(entries(tr2, "start").size() == 2 && entries(di2, "start").size() == 2, 10000);

        // Targets: bad entries (empty code, id 0, excluded id) are filtered, not thrown at the SDK.
        st->setTargetLanguages({{"de", 4}, {"fr", 5}, {"", 9}, {"it", 0}, {"xx", 44}});
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateTargetLanguage);
        // Removes are sorted before comparing because their order is not fixed.
        QTRY_VERIFY_WITH_TIMEOUT(entries(tr2, "removeTarget").size() == 2, 10000);
        QCOMPARE(entries(tr2, "addTarget").size(), 1);
        QCOMPARE(entries(tr2, "addTarget").first().value("language").toString(), QString("fr"));
        QStringList removed;
        for (const auto &o : entries(tr2, "removeTarget"))
            removed << o.value("language").toString();
        removed.sort();
        QCOMPARE(removed, (QStringList{"en", "ja"}));
        // Only the translation session takes target and phrase changes; the transcription session
        // must see none.
        QVERIFY(entries(di2, "addTarget").isEmpty());

        st->setPhrases({"beta", "", "gamma"});
        // The empty phrase is dropped, and the list sent is checked on the last phrases entry
        // only.
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdatePhrases);
        QTRY_VERIFY_WITH_TIMEOUT(!entries(tr2, "phrases").isEmpty()
                                     && entries(tr2, "phrases").last().value("phrases").toArray().toVariantList()
                                            == (QVariantList{"beta", "gamma"}),
                                 10000);
        QVERIFY(entries(di2, "phrases").isEmpty());

        const QString fresh = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-1");
        st->setSpeechToken(fresh);
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
        auto tokenSent = [&](int session) {
            for (const auto &o : entries(session, "token"))
                if (o.value("token").toString() == fresh)
                    return true;
            return false;
        };
        // Each session must receive the new token itself; one of them seeing it is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(tokenSent(tr2) && tokenSent(di2), 10000);

        // Still recognising after all of it.
        m_speech->setScript({line(3200, 40000, "after commands", "ja-JP", {}, "Guest-1",
                                  "translation")});
        push(st, 64000);
        QTRY_VERIFY_WITH_TIMEOUT(!owner.finals().isEmpty(), 10000);
        // The script line is ja-JP, so "3" proves the rebuilt session uses the new from-languages
        // with their ids.
        QCOMPARE(owner.finals().last().srcLang, QString("3"));

        exitAndWait(owner, guard);
        QVERIFY(owner.cancels.isEmpty());
    }

    void serviceProperties_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("segmentation"); // property 9004, "" unset
        QTest::addColumn<QString>("profanity");    // property 4002, "" unset
        QTest::newRow("defaults") << "" << "" << "";
        QTest::newRow("semantic, masked") << "segmentationStrategy=Semantic\nspeechProfanityOption=masked\n"
                                          << "Semantic" << "masked";
        QTest::newRow("raw") << "speechProfanityOption=raw\n" << "" << "raw";
        // Letter case matters: values that differ only in case leave both properties unset.
        QTest::newRow("letter case differs") << "segmentationStrategy=semantic\nspeechProfanityOption=Masked\n"
                                             << "" << "";
    }
    void serviceProperties()
    {
        QFETCH(QString, ini);
        QFETCH(QString, segmentation);
        QFETCH(QString, profanity);
        m_config->write("keysource=2\n" + ini);
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", true, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && started("transcription"), 10000);
        const QJsonObject tr = entries(sessionsOf("translation").first(), "config").first().value("properties").toObject();
        const QJsonObject di = entries(sessionsOf("transcription").first(), "config").first().value("properties").toObject();
        QCOMPARE(tr.value("9004").toString(), segmentation);
        QCOMPARE(di.value("9004").toString(), segmentation);
        QCOMPARE(tr.value("4002").toString(), profanity);
        // Only the translation session gets the profanity property, and the transcriber also gets
        // no 3001, whose value is set only when a single source language is used.
        QVERIFY(!di.contains("4002")); // the transcriber takes no profanity option
        QVERIFY(!di.contains("3001"));
        exitAndWait(owner, guard);
        QVERIFY(owner.cancels.isEmpty());
    }

    void diarizationEndpointRule_data()
    {
        QTest::addColumn<int>("keySource");
        QTest::addColumn<QString>("speechRegion");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("kind"); // the transcriber's sign-in
        // keysource 1 makes the transcriber sign in at an endpoint even without a region or token;
        // region ChinaEast2 with a token does the same whatever its letter case.
        QTest::newRow("chinaeast2 key") << 1 << "" << false << "endpoint";
        QTest::newRow("chinaeast2 token, any case") << 2 << "ChinaEast2" << true << "endpoint";
        QTest::newRow("eastus key") << 2 << "" << false << "key";
        QTest::newRow("eastus token") << 2 << "eastus" << true << "token";
    }
    void diarizationEndpointRule()
    {
        QFETCH(int, keySource);
        QFETCH(QString, speechRegion);
        QFETCH(bool, withToken);
        QFETCH(QString, kind);
        m_config->write(QString("keysource=%1\n").arg(keySource));
        const QString token = withToken ? m_double->credentials().issue(cd::Credentials::SpeechToken, "user-3") : QString();
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, speechRegion, token, true, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && started("transcription"), 10000);
        const QJsonObject config = entries(sessionsOf("transcription").first(), "config").first();
        const QJsonObject auth = config.value("auth").toObject();
        QCOMPARE(auth.value("kind").toString(), kind);
        if (kind == "endpoint") {
            // The endpoint is built from the wss scheme and the universal v2 path; only those two
            // ends are checked.
            QVERIFY(auth.value("endpoint").toString().startsWith("wss://"));
            QVERIFY(auth.value("endpoint").toString().endsWith("/stt/speech/universal/v2"));
        }
        if (withToken) {
            // Token sign-in: a token refresh reaches the transcriber too.
            const QString fresh = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-3");
            st->setSpeechToken(fresh);
            emit owner.s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
            const int di = sessionsOf("transcription").first();
            QTRY_VERIFY_WITH_TIMEOUT(!entries(di, "token").isEmpty()
                                         && entries(di, "token").last().value("token").toString() == fresh,
                                     10000);
        }
        exitAndWait(owner, guard);
        QVERIFY(owner.cancels.isEmpty());
    }

    // A whole session, set-up, token refresh and rebuild included, at every level: no line of the client
    // (the speech driver and our SDK layer) holds the subscription key or a token in clear.
    void secretsNeverReachTheLogInClear_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("diarization");
        // Four rows cover token and key sign-in with and without the transcriber, including the
        // endpoint sign-in path.
        QTest::addColumn<int>("keySource"); // 1: the chinaeast2 key, whose transcriber signs in at an endpoint
        QTest::newRow("token session with diarisation") << true << true << 2;
        QTest::newRow("key session") << false << false << 2;
        QTest::newRow("key session with diarisation") << false << true << 2;
        QTest::newRow("chinaeast2 key session with diarisation") << false << true << 1;
    }
    void secretsNeverReachTheLogInClear()
    {
        QFETCH(bool, withToken);
        QFETCH(bool, diarization);
        QFETCH(int, keySource);
        m_config->write(QString("keysource=%1\n").arg(keySource));
        // Catches lines from the client at every level, so a secret logged at debug still fails
        // the test.
        LogCatcher log("clouddouble"); // the client's own lines, whatever their level
        const QString token = withToken ? m_double->credentials().issue(cd::Credentials::SpeechToken, "user-9") : QString();
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "eastus", token, diarization, owner);
        const QString key = st->key();
        // A short key could turn up inside unrelated text by chance; at least 16 characters makes
        // the substring check below meaningful.
        QVERIFY(key.size() >= 16);
        QPointer<SpeechTrans> guard(st);
        // A failure below must not leave the driver running for the pool to wait on forever.
        auto ending = qScopeGuard([&] {
            // Runs only if the driver still exists, as after a failing QVERIFY returns early;
            // otherwise the pool would wait on it in cleanupTestCase.
            if (guard)
                emit owner.s_speechRunCmd(SpeechRunCmd_Exit);
        });
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && (!diarization || started("transcription")), 10000);

        const QString fresh = withToken ? m_double->credentials().issue(cd::Credentials::SpeechToken, "user-9")
                                        : QString("unused-fresh-token-0123456789");
        st->setSpeechToken(fresh);
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
        if (withToken) {
            const int tr = sessionsOf("translation").first();
            QTRY_VERIFY_WITH_TIMEOUT(!entries(tr, "token").isEmpty(), 10000);
            // The same token again: the driver says it is unchanged, naming both.
            const int unchanged = log.matching("token not changed").size();
            emit owner.s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
            // Counting matches before and after shows this second, identical update produced its
            // own line. The check at the end then ensures that line holds neither token in clear.
            QTRY_VERIFY_WITH_TIMEOUT(log.matching("token not changed").size() > unchanged, 10000);
        }
        st->setFromLanguages({{"zh-CN", 1}, {"en-US", 2}, {"ja-JP", 3}});
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateFromLanguages);
        // The rebuild adds the set-up of a second translation session to the checked log.
        QTRY_VERIFY_WITH_TIMEOUT(started("translation", 2), 10000);
        if (withToken) {
            m_speech->setScript({line(3200, 40000, "secret check", "ja-JP", {}, "Guest-1", "translation")});
            push(st, 64000);
            QTRY_VERIFY_WITH_TIMEOUT(!owner.finals().isEmpty(), 10000);
        }
        exitAndWait(owner, guard);

        const QStringList lines = log.lines();
        // Guards against an empty catch: a log with no lines would pass the secret check
        // trivially.
        QVERIFY(lines.size() > 20);
        // Proves the key's own line was written, so its absence in clear is not just a missing
        // line.
        QVERIFY(!log.matching(", m_key:").isEmpty()); // the key's line is there, masked
        QStringList secrets{key, fresh};
        if (withToken)
            secrets << token;
        for (const QString &line : lines)
            for (const QString &secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(secret + " in: " + line));
    }

    void keySessionSkipsTokenUpdate()
    {
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", false, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation"), 10000);
        const int tr = sessionsOf("translation").first();
        QCOMPARE(entries(tr, "config").first().value("auth").toObject().value("kind").toString(), QString("key"));
        st->setSpeechToken("ignored");
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
        // Both commands are queued in this order, so once the stop entry shows, any token entry
        // the update could cause would already be there.
        emit owner.s_speechRunCmd(SpeechRunCmd_Stop);
        QTRY_VERIFY_WITH_TIMEOUT(!entries(tr, "stop").isEmpty(), 10000);
        QVERIFY(entries(tr, "token").isEmpty());
        exitAndWait(owner, guard);
    }

    void cancellationReachesOwner()
    {
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", true, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && started("transcription"), 10000);
        // The failure fires on audio, so a short push follows to trigger it.
        m_speech->injectCancellation(7, "injected failure");
        push(st, 6400);
        QTRY_VERIFY_WITH_TIMEOUT(!owner.cancels.isEmpty(), 10000);
        // Reason 1 with the injected code 7 passed through unchanged.
        QCOMPARE(owner.cancels.first(), qMakePair(1, 7));
        // The owner answers with Exit and the driver goes away.
        exitAndWait(owner, guard);
        // Both sessions may be cancelled by the same failure; the translation session's is always handed
        // on, the diarisation session's only when nothing was reported before it.
        QVERIFY(owner.cancels.size() <= 2);
        for (const auto &c : owner.cancels)
            QCOMPARE(c, qMakePair(1, 7));
    }

    void expiredTokenCancels()
    {
        const QString token = m_double->credentials().issue(cd::Credentials::SpeechToken, "user-2");
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "eastus", token, false, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation"), 10000);
        // Expiring the token after set-up makes the next audio fail; only the reason is checked,
        // not the code.
        m_double->credentials().expire(cd::Credentials::SpeechToken, "user-2");
        push(st, 6400);
        QTRY_VERIFY_WITH_TIMEOUT(!owner.cancels.isEmpty(), 10000);
        QCOMPARE(owner.cancels.first().first, 1);
        exitAndWait(owner, guard);
    }

    void noCandidateLanguageIsReported()
    {
        Owner owner;
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
        // No from-languages are set and the source code is unknown, so set-up finds no language to
        // offer.
        st->setSrcLang("44", "xx-XX", "", "", "", "");
        owner.attach(st);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        // Both threads end at set-up; the owner hears of it once and the driver is deleted.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
        // The queued cancel may arrive after deletion, so the count is polled separately.
        QTRY_COMPARE_WITH_TIMEOUT(owner.cancels.size(), 1, 5000);
        QCOMPARE(owner.cancels.first(), qMakePair(1, int(SpeechTrans::FailureNoCandidateLanguage)));
    }

    void unknownSourceTypeIsReported()
    {
        Owner owner;
        // 7 is outside the source types the test uses, so no recognizer can be built.
        auto *st = new SpeechTrans(SpeechInputSType(7), "", "", nullptr, false);
        st->setSrcLang("1", "zh-CN", "zh-Hans", "2", "en-US", "en");
        owner.attach(st);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(owner.cancels.size(), 1, 5000);
        QCOMPARE(owner.cancels.first().second, int(SpeechTrans::FailureNoRecognizer));
    }

    void sdkFailureEndingAThreadIsReported()
    {
        // A phrase weight the service refuses makes the SDK throw during set-up.
        m_config->write("keysource=2\nspeechPhraseWeight=7\n");
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", false, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(owner.cancels.size(), 1, 5000);
        // The throw ends the thread, and the owner hears one FailureSessionException cancel, with
        // no Exit from the test.
        QCOMPARE(owner.cancels.first(), qMakePair(1, int(SpeechTrans::FailureSessionException)));
    }

    void exitWithChunksStillArriving()
    {
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", true, owner);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("translation") && started("transcription"), 10000);

        // Set in the destroyed handler through a direct connection, so it records the thread that
        // actually ran the delete.
        QThread *deletedOn = nullptr;
        connect(st, &QObject::destroyed, st, [&deletedOn] { deletedOn = QThread::currentThread(); },
                Qt::DirectConnection);

        // The capture back end: a timer on this thread that keeps sending 20 ms chunks, queued.
        QObject media;
        QTimer capture;
        int sent = 0;
        // media is the context object, so the lambda runs on the test thread. The guard check
        // before each call stops new sends once the driver is gone; events already queued to it
        // are discarded by Qt when it is deleted.
        connect(&capture, &QTimer::timeout, &media, [&] {
            for (int i = 0; i < 4; ++i) {
                if (guard.isNull())
                    return;
                QMetaObject::invokeMethod(guard.data(), "slot_pushStream", Qt::QueuedConnection,
                                          Q_ARG(QByteArray, pattern(0, 640)));
                ++sent;
            }
        });
        // A 1 ms timer with four sends per tick floods the driver's queue before Exit arrives.
        capture.start(1);
        // More than 100 chunks must be queued or sent before Exit, so deletion happens with chunks
        // still arriving.
        QTRY_VERIFY_WITH_TIMEOUT(sent > 100, 5000);
        emit owner.s_speechRunCmd(SpeechRunCmd_Exit);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
        const int atDeletion = sent;
        QTest::qWait(50);
        capture.stop();
        // No sends after deletion shows the guard check held for the 50 ms the timer kept running.
        QVERIFY(sent == atDeletion);
        // The driver must be deleted on the test thread, where queued chunks are delivered, not on
        // the pool thread.
        QCOMPARE(deletedOn, QThread::currentThread());
        QVERIFY(owner.cancels.isEmpty());
    }

    void diarizationCarriesThePushedPcm()
    {
        // Guest-2 speaks bytes [64000, 160000) of each transcriber stream (3 s).
        m_speech->setScript({line(64000, 160000, "speaker two talks", "en-US", {}, "Guest-2", "transcription")});
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_STREAM, "", "", true, owner);
        QPointer<SpeechTrans> guard(st);
        // One second of audio before the sessions exist: it is cached, but no stream has it.
        push(st, 32000);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(started("transcription"), 10000);
        const qint64 base1 = st->pcmReceivedBytes();
        QCOMPARE(base1, qint64(32000));
        push(st, 200000);
        QTRY_COMPARE_WITH_TIMEOUT(owner.diarizedFinals("2").size(), 1, 10000);
        const auto d1 = owner.diarizedFinals("2").first();
        // 64000 stream bytes make "20000000" and 96000 make "30000000", at 3200 bytes per 1000000
        // units.
        QCOMPARE(d1.offset, QString("20000000"));
        QCOMPARE(d1.duration, QString("30000000"));
        QCOMPARE(d1.speaker_id_type, 2);
        QCOMPARE(d1.srcContent, QString("speaker two talks"));
        // 0.2 s trimmed at each end: stream bytes [70400, 153600) at cache position base1.
        QCOMPARE(d1.pcmAudio.size(), 83200);
        QVERIFY(d1.pcmAudio == pattern(base1 + 70400, 83200));

        // After a rebuild the new transcriber's stream starts where the cache then stands.
        emit owner.s_speechRunCmd(SpeechRunCmd_UpdateFromLanguages);
        QTRY_VERIFY_WITH_TIMEOUT(started("transcription", 2) && started("translation", 2), 10000);
        // Read after the rebuild, so base2 covers all 232000 bytes pushed so far and the new
        // stream's byte 0 is there.
        const qint64 base2 = st->pcmReceivedBytes();
        push(st, 200000);
        QTRY_COMPARE_WITH_TIMEOUT(owner.diarizedFinals("2").size(), 2, 10000);
        const auto d2 = owner.diarizedFinals("2").at(1);
        QCOMPARE(d2.offset, QString("20000000"));
        QCOMPARE(d2.pcmAudio.size(), 83200);
        QVERIFY(d2.pcmAudio == pattern(base2 + 70400, 83200));
        // Both rebuilds counted: only the one command caused a s_updatedFromLanguages signal.
        QCOMPARE(owner.updatedFromLanguages, 1);

        exitAndWait(owner, guard);
        QVERIFY(owner.cancels.isEmpty());
    }

    void wavFileSourceUsesTheSourceLanguage()
    {
        QTemporaryDir dir;
        const QString wav = dir.path() + "/1.wav";
        // 96000 bytes is three seconds of the position pattern; the line spans bytes 16000 to
        // 64000 of it.
        writeWav(wav, pattern(0, 96000));
        m_speech->setScript({line(16000, 64000, "from the file", "", {{"en", "from the file"}}, "Guest-1",
                                  "translation")});
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_FILE, "", "", false, owner);
        // No language detection is offered for the source: results must still get its id.
        st->setFromLanguages({});
        st->setWavFilePath(wav);
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(!owner.finals().isEmpty(), 10000);
        const auto f = owner.finals().first();
        QCOMPARE(f.srcContent, QString("from the file"));
        QCOMPARE(f.srcLang, QString("1"));
        QCOMPARE(f.translations.value("en"), QString("from the file"));
        const int tr = sessionsOf("translation").first();
        const QJsonObject config = entries(tr, "config").first();
        QCOMPARE(config.value("candidates").toArray().size(), 0);
        QCOMPARE(config.value("properties").toObject().value("3001").toString(), QString("zh-CN"));
        exitAndWait(owner, guard);
    }

    void microphoneSourceUsesTheSourceLanguage()
    {
        // Skips unless a private PulseAudio is running to feed the microphone source.
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "no private PulseAudio (run through scripts/test)");
        m_speech->setScript({line(9600, 32000, "from the microphone", "", {}, "Guest-1", "translation")});
        Owner owner;
        SpeechTrans *st = makeDriver(SpeechInputSType_MIC, "", "", false, owner);
        st->setFromLanguages({});
        QPointer<SpeechTrans> guard(st);
        m_pool.start(st);
        // A longer wait than the other tests, for the microphone to deliver 32000 bytes.
        QTRY_VERIFY_WITH_TIMEOUT(!owner.finals().isEmpty(), 15000);
        QCOMPARE(owner.finals().first().srcLang, QString("1"));
        QCOMPARE(owner.finals().first().srcContent, QString("from the microphone"));
        exitAndWait(owner, guard);
    }
};

// A QCoreApplication is enough: the driver and the owner need only an event loop, no GUI.
QTEST_GUILESS_MAIN(TestSpeechTransDouble)
#include "tst_speechtrans_double.moc"
