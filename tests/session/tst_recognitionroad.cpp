// The recognition road over a real sentence store and the request builders on a recording sink: its gates
// in order, the previous-sentence and stale rules, the speaker of a final, the record posted with the
// class's source and target, and the two replies that feed the speech driver (the audience's languages and
// the phrase list).

#include "sessiontestkit.h"

#include "apicodes.h"
#include "common.h"

#include <QTest>

#include <algorithm>

using namespace sessiontest;

namespace {

// One second in the units the recognitions carry for offset and duration: 12 s lasting 3 s appears
// in the stale-gate log as lastOffset(120000000), lastDuration(30000000).
const quint64 kSecond = 10000000ULL;

// Builds a success reply body (code 200) for the audience-language request, with each id quoted as
// a string inside data.data. For example, {"4","7"} gives "data":["4","7"].
QByteArray audienceReply(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << "\"" + id + "\"";
    return QString("{\"code\":200,\"msg\":\"ok\",\"data\":{\"data\":[%1]}}").arg(quoted.join(',')).toUtf8();
}

// Unpacks the first argument of the sink's call at index as the posted sentence request. The index
// must be below sink.count().
GroupSendGroupMessageRequest postedAt(const RecordingRequestSink &sink, int index)
{
    return sink.calls().at(index).args.at(0).value<GroupSendGroupMessageRequest>();
}

} // namespace

// Each case builds its own Rig, so a case's store, sink, host records and event list start empty.
class TstRecognitionRoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gates_data();
    void gates();
    void previousSentenceOfAnEqualKey();
    void postedRecordAndArguments();
    void postsKeepTheirOrder();
    void partialAfterItsFinalGoesNowhere();
    void notARecordIsDropped();
    void speaker_data();
    void speaker();
    void audienceLanguages_data();
    void audienceLanguages();
    void audienceReplyChangesTargetsOnce();
    void phraseList_data();
    void phraseList();

private:
    // Written in init and again by a case before it builds its Rig, so options such as
    // speechTarLangsIncrementEnable hold only where a case sets them.
    TestConfig m_config;
    // The global language type before the case. Cases change g_languageType to pick the
    // speaker-name wording, so cleanup puts it back.
    int m_languageType = 1;
};

// An empty config turns every optional behaviour off unless the case writes its own line before
// constructing the Rig.
void TstRecognitionRoad::init()
{
    m_config.write("");
    m_languageType = g_languageType;
}

// Restores the global so a later case that does not set it sees the value from before this one.
void TstRecognitionRoad::cleanup()
{
    g_languageType = m_languageType;
}

// ---- the gates ----

void TstRecognitionRoad::gates_data()
{
    // The class id and the driver's group id are compared by the road. An empty class id turns the
    // comparison off, as the third row shows.
    QTest::addColumn<QString>("classId");  // m_groupID
    QTest::addColumn<QString>("groupId");  // the driver's
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("final");
    QTest::addColumn<bool>("previousLater"); // a sentence at 12 s lasting 3 s came first
    // passes means the recognition is stored, posted and merged exactly once more than before.
    // countReset means the reconnect count set to 2 below ends at 0.
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("countReset");
    // A fragment that at least one caught log line must contain.
    QTest::addColumn<QString>("log");

    // A partial of the class passes every gate and resets the reconnect count.
    QTest::newRow("first recognition") << "g1" << "g1" << "hello" << true << false << false << true << true
                                       << "slot_recognizing recv new Message, recognized(false)";
    // A driver of another class is turned away before the count is reset.
    QTest::newRow("another class") << "g1" << "g9" << "hello" << true << true << false << false << false
                                   << "slot_recognizing groupId error, m_groupID:g1, groupId:g9, Recognized(true)";
    QTest::newRow("no class id: not checked") << "" << "g9" << "hello" << true << true << false << true << true
                                              << "slot_recognizing recv new Message";
    // Empty text is also turned away before the reset. The next rows reset the count even when
    // they drop, so the reset follows the class and text checks.
    QTest::newRow("empty text") << "g1" << "g1" << "" << true << true << false << false << false
                                << "slot_recognizing error, srcContent.isEmpty(), recognized(true)";
    // Not started: dropped after the reset.
    QTest::newRow("not started") << "g1" << "g1" << "hello" << false << true << false << false << true
                                 << "slot_recognizing error, m_bT3Y1Started == false, recognized(true)";
    // A 12 s sentence lasting 3 s came first, and the new one at 10 s for 1 s lies before it. The
    // partial is dropped with the stale log, while the final in the next row is kept and posted.
    QTest::newRow("stale partial dropped") << "g1" << "g1" << "hello" << true << false << true << false << true
                                           << ") < lastOffset(120000000), lastDuration(30000000), text(hello)";
    QTest::newRow("stale final kept") << "g1" << "g1" << "hello" << true << true << true << true << true
                                      << ") < lastOffset(120000000), lastDuration(30000000), text(hello)";
}

// Runs one gate row and compares the store size, post count and merge count against values taken
// just before the recognition under test.
void TstRecognitionRoad::gates()
{
    QFETCH(QString, classId);
    QFETCH(QString, groupId);
    QFETCH(QString, text);
    QFETCH(bool, started);
    QFETCH(bool, final);
    QFETCH(bool, previousLater);
    QFETCH(bool, passes);
    QFETCH(bool, countReset);
    QFETCH(QString, log);

    Rig rig;
    rig.host.groupId = classId;
    // Started is forced on for the earlier sentence so it passes and becomes the previous
    // sentence. It is sent under classId so the class gate lets it through.
    rig.state.m_bT3Y1Started = true;
    if (previousLater)
        rig.recognize(Rig::recognition(12 * kSecond, 3 * kSecond, "earlier", true), classId);
    const int stored = rig.store.recognitionStore().size();
    const int posted = rig.sink.count();
    const int merged = rig.host.merges.size();
    rig.state.m_bT3Y1Started = started;
    // A nonzero count and a dummy current offset make the reset and the offset update visible.
    rig.state.m_speechReconeectNum = 2;
    rig.state.m_offsetCurrent = 7;
    LogCatcher catcher;

    // At 10 s for 1 s: both ends before the earlier sentence's.
    rig.recognize(Rig::recognition(10 * kSecond, kSecond, text, final), groupId);

    QCOMPARE(rig.state.m_offsetCurrent, 10 * kSecond); // also when dropped
    // On failure, prints every caught line so the missing fragment can be seen.
    QVERIFY2(!catcher.matching(log).isEmpty(), qPrintable(catcher.lines().join('\n')));
    QCOMPARE(rig.store.recognitionStore().size(), stored + (passes ? 1 : 0));
    QCOMPARE(rig.sink.count(), posted + (passes ? 1 : 0));
    QCOMPARE(rig.host.merges.size(), merged + (passes ? 1 : 0));
    QCOMPARE(rig.state.m_speechReconeectNum, countReset ? 0 : 2);
    // A passing recognition ends in the request that asks for the audience's languages and sends
    // the sentence.
    if (passes)
        QCOMPARE(rig.sink.calls().last().op, API_Group_FindLangAndSend);
}

// Checks that the stale comparison uses the entry stored before the recognition's own key, and the
// newest entry when the key is new.
void TstRecognitionRoad::previousSentenceOfAnEqualKey()
{
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    rig.recognize(Rig::recognition(20 * kSecond, kSecond, "later", true));
    // Five seconds lies before 20 s, but a final is still kept, so the store now holds 20 s then 5
    // s.
    rig.recognize(Rig::recognition(5 * kSecond, kSecond, "earlier", true)); // stale final, kept
    LogCatcher log;

    // The same key again is compared with the entry stored before it (at 20 s), not with itself.
    rig.recognize(Rig::recognition(5 * kSecond, kSecond, "earlier", true));
    QCOMPARE(log.matching(") < lastOffset(200000000), lastDuration(10000000)").size(), 1);
    // All three finals were posted, including the repeat compared against the 20 s entry.
    QCOMPARE(rig.sink.count(), 3);

    // The first entry's key has no previous sentence: never stale.
    log.clear();
    rig.recognize(Rig::recognition(20 * kSecond, kSecond, "later", true));
    QCOMPARE(log.matching("slot_recognizing offset error").size(), 0);

    // A new key is compared with the newest entry (5 s lasting 1 s): 4 s is before it.
    rig.recognize(Rig::recognition(4 * kSecond, kSecond / 2, "new", false));
    // The partial at 4 s is stale against the 5 s entry and dropped. The count stays at 4 because
    // the repeat at 20 s was posted.
    QCOMPARE(log.matching(") < lastOffset(50000000), lastDuration(10000000)").size(), 1);
    QCOMPARE(rig.sink.count(), 4);
}

// ---- what is stored, merged and posted ----

void TstRecognitionRoad::postedRecordAndArguments()
{
    // The Chinese language type gives the default speaker name 说话人1 checked below.
    g_languageType = LanguageTypeZh;
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    // A running offset of 100 s is added to the recognition's own offset: 100 s + 2 s gives o =
    // 1020000000.
    rig.state.m_offsetLast = 1000000000ULL;
    // Accurate mode is recorded on the stored sentence only. The posted request's accurate fields
    // stay empty and false.
    rig.host.accurate = true;
    rig.host.src = 1;
    rig.host.tar = 4;

    rig.recognize(Rig::recognition(2 * kSecond, 3 * kSecond, "bonjour", true, "4"));

    const quint64 o = 1000000000ULL + 2 * kSecond;
    QCOMPARE(rig.sink.count(), 1);
    const ServiceCall &call = rig.sink.calls().first();
    QCOMPARE(call.op, API_Group_FindLangAndSend);
    QVERIFY(call.params.contains("access_token=tok"));
    QVERIFY(call.params.contains("group_id=g1"));
    // The reply is routed by these signal and slot signatures, so renaming either slot breaks the
    // connection.
    QCOMPARE(call.finishSignal, QByteArray("groupFindStudentTranLangFinish(QByteArray,qulonglong,qulonglong,bool,QString)"));
    QCOMPARE(call.replySlot, QByteArray("slot_group_findStudentTranLang_finish(QByteArray,quint64,quint64,bool,QString)"));
    // The request, then the class's source and target ids as strings (1 and 4 here).
    QCOMPARE(call.args.size(), 3);
    QCOMPARE(call.args.at(1).toString(), QString("1"));
    QCOMPARE(call.args.at(2).toString(), QString("4"));

    const GroupSendGroupMessageRequest req = postedAt(rig.sink, 0);
    QCOMPARE(req.userId, QString("u1"));
    QCOMPARE(req.accessToken, QString("tok"));
    QCOMPARE(req.groupId, QString("g1"));
    QCOMPARE(req.srcLang, QString("4"));
    QCOMPARE(req.srcContent, QString("bonjour"));
    // Type 2 marks a final, and type 1 a partial, as postsKeepTheirOrder shows.
    QCOMPARE(req.type, QString("2"));
    QCOMPARE(req.srcOffset, QString::number(o));
    QCOMPARE(req.offset, QString::number(o));
    QCOMPARE(req.duration, QString::number(3 * kSecond));
    QCOMPARE(req.sessionId, QString("s1"));
    // The timestamp comes from the recognition's createTime, not from the store's clock.
    QCOMPARE(req.timestamp, QString("1800000000123"));
    QCOMPARE(req.speakerId, QString("1"));
    QCOMPARE(req.speakerName, QString("说话人1"));
    // Translations in key order, those the table cannot name left out.
    const LangTextPairs pairs{{"2", "bonjour (en)"}, {"3", "bonjour (ja)"}};
    QCOMPARE(req.transLanguages, pairs);
    QVERIFY(req.textId.isEmpty());
    QVERIFY(req.accurateTransMode.isEmpty());
    QVERIFY(!req.accurateTransModeSelected);

    // Stored with the shifted offset, the class's mode and the ids of its translations; merged as a final.
    const GroupSendGroupMessageRecognizing *stored = rig.store.findByOffsetAndDuration(o, 3 * kSecond);
    QVERIFY(stored);
    QCOMPARE(stored->offset, QString::number(o));
    QVERIFY(stored->accurateTransModeSelected);
    QCOMPARE(stored->tarLangIds, (QVector<int>{2, 3}));
    QCOMPARE(rig.host.merges.size(), 1);
    QCOMPARE(rig.host.merges.first().type, int(SendGroupMessageRecognized));
    QCOMPARE(rig.host.merges.first().offset, o);
    QCOMPARE(rig.host.merges.first().ids, (QVector<int>{2, 3}));
}

// Posts follow arrival order. Growing partials of one utterance and its final all go out, while
// the store folds them into one entry.
void TstRecognitionRoad::postsKeepTheirOrder()
{
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    rig.recognize(Rig::recognition(kSecond, kSecond / 2, "one", false));
    rig.recognize(Rig::recognition(kSecond, kSecond, "one two", false));
    rig.recognize(Rig::recognition(kSecond, kSecond * 2, "one two three", true));
    rig.recognize(Rig::recognition(4 * kSecond, kSecond, "four", false));
    QStringList posted;
    for (int i = 0; i < rig.sink.count(); ++i)
        posted << postedAt(rig.sink, i).type + ":" + postedAt(rig.sink, i).srcContent;
    QCOMPARE(posted, (QStringList{"1:one", "1:one two", "2:one two three", "1:four"}));
    // The store keeps one entry per utterance.
    QCOMPARE(rig.store.recognitionStore().size(), 2);
}

void TstRecognitionRoad::partialAfterItsFinalGoesNowhere()
{
    // A partial that arrives after its utterance's final would take the class's sentence back to a
    // partial: the store drops it, and so does the road.
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    rig.recognize(Rig::recognition(kSecond, kSecond, "done", true));
    // A shorter partial at the final's offset arrives after it.
    rig.recognize(Rig::recognition(kSecond, kSecond / 2, "do", false));
    QCOMPARE(rig.sink.count(), 1);
    QCOMPARE(rig.host.merges.size(), 1);
    // The stored sentence keeps the final's text.
    QCOMPARE(rig.store.findByOffsetAndDuration(kSecond, kSecond)->srcContent, QString("done"));
}

// A QVariant without a record reads as a record with empty text, so the empty-text gate drops it.
void TstRecognitionRoad::notARecordIsDropped()
{
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    LogCatcher log;
    rig.road.recognizing("g1", QVariant(QString("not a record")));
    QCOMPARE(log.matching("slot_recognizing error, srcContent.isEmpty()").size(), 1);
    QCOMPARE(rig.sink.count(), 0);
}

// ---- the speaker of a final ----

void TstRecognitionRoad::speaker_data()
{
    QTest::addColumn<int>("languageType");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("diarization"); // none | near | far
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<bool>("renamed");
    // Expected speaker_id_type. The rows show 0 for none, 1 for a voiceprint match, 2 for a
    // diarisation label and 3 for a rename.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("diarizationId");

    // Without diarisation results a final gets speaker 1, named by the language type: 1 gives
    // 说话人1, 2 gives Speaker1.
    QTest::newRow("no attribution, Chinese") << 1 << true << "none" << false << false << 0 << "1" << "说话人1"
                                             << "1";
    QTest::newRow("no attribution, English") << 2 << true << "none" << false << false << 0 << "1" << "Speaker1"
                                             << "1";
    QTest::newRow("partial: no speaker") << 2 << false << "none" << false << false << 0 << "" << "" << "";
    QTest::newRow("diarisation label") << 1 << true << "near" << false << false << 2 << "7" << "Guest-7" << "7";
    // A voiceprint mapping replaces id and name, while the diarisation id stays 7.
    QTest::newRow("voiceprint match") << 1 << true << "near" << true << false << 1 << "p9" << "Alice" << "7";
    QTest::newRow("renamed label") << 1 << true << "near" << false << true << 3 << "7" << "Bob" << "7";
    // The rename's name wins over the match's, and the id stays the match's.
    QTest::newRow("matched and renamed") << 1 << true << "near" << true << true << 3 << "p9" << "Bob" << "7";
    // Results exist but none near this sentence: the speaker fields stay empty, and the sentence
    // is still stored and posted.
    QTest::newRow("results, none near: record kept") << 1 << true << "far" << false << false << 0 << "" << ""
                                                     << "";
}

void TstRecognitionRoad::speaker()
{
    QFETCH(int, languageType);
    QFETCH(bool, final);
    QFETCH(QString, diarization);
    QFETCH(bool, mapped);
    QFETCH(bool, renamed);
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, diarizationId);

    // Set before the Rig is built and the sentence is named.
    g_languageType = languageType;
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    // The sentence ends at 13 s; a result ending up to 0.5 s later still belongs to it.
    if (diarization == "near")
        rig.store.insertGroupSpeechDiarizationData(10 * kSecond, 3 * kSecond + kSecond / 2, "text",
                                                   diarized(10 * kSecond, 3 * kSecond + kSecond / 2, "7"));
    else if (diarization == "far")
        rig.store.insertGroupSpeechDiarizationData(30 * kSecond, kSecond, "text", diarized(30 * kSecond, kSecond, "8"));
    // Mappings and renames are keyed by the diarisation speaker id.
    if (mapped)
        rig.host.mappings.insert("7", SpeakerVoiceprintMatch{"p9", "Alice", "v1", 0.7f});
    if (renamed)
        rig.host.renames.insert("7", "Bob");

    rig.recognize(Rig::recognition(10 * kSecond, 3 * kSecond, "hello", final));

    const GroupSendGroupMessageRecognizing *r = rig.store.findByOffsetAndDuration(10 * kSecond, 3 * kSecond);
    QVERIFY(r);
    QCOMPARE(r->speaker_id_type, type);
    QCOMPARE(r->speaker_id, id);
    QCOMPARE(r->speaker_name, name);
    QCOMPARE(r->diarizationSpeakerId, diarizationId);
    // The near result's own label, offset and duration are copied onto the sentence.
    if (diarization == "near") {
        QCOMPARE(r->diarizationSpeakerName, QString("Guest-7"));
        QCOMPARE(r->diarizationOffset, 10 * kSecond);
        QCOMPARE(r->diarizationDuration, 3 * kSecond + kSecond / 2);
    }
    // The posted request carries the same speaker as the stored sentence.
    QCOMPARE(postedAt(rig.sink, 0).speakerId, id);
    QCOMPARE(postedAt(rig.sink, 0).speakerName, name);
}

// ---- the audience's languages ----

void TstRecognitionRoad::audienceLanguages_data()
{
    QTest::addColumn<bool>("increment");
    // Whether a speech session was started, so that a driver exists to receive the update command.
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QByteArray>("reply");
    // When set, the reply is tied to the sentence at 1 s lasting 1 s.
    QTest::addColumn<bool>("ofSentence"); // the reply of a stored sentence spoken in Japanese (3)
    QTest::addColumn<QVector<QString>>("tarLangsAfter");
    QTest::addColumn<QList<int>>("cmds");
    QTest::addColumn<QString>("log");

    const QVector<QString> before{"zh-Hans", "en"};
    // With the option off the reply is only logged, and the target list is untouched.
    QTest::newRow("option off: only logs") << false << true << audienceReply({"4", "7"}) << false << before
                                           << QList<int>{} << "result=success, reply.data.size()=2";
    // Ids whose codes are new are appended after the existing ones in reply order, here fr and ko.
    // One update command follows.
    QTest::newRow("new languages") << true << true << audienceReply({"4", "7", "0", "2"}) << false
                                   << QVector<QString>{"zh-Hans", "en", "fr", "ko"}
                                   << QList<int>{SpeechRunCmd_UpdateTargetLanguage}
                                   << "update speech target langs, langcodes[0]:zh-Hans,en,fr,ko";
    // 999 has no code in the local table, so it is logged and skipped, while 4 still adds fr.
    QTest::newRow("unknown id is logged and left out")
        << true << true << audienceReply({"999", "4"}) << false << QVector<QString>{"zh-Hans", "en", "fr"}
        << QList<int>{SpeechRunCmd_UpdateTargetLanguage} << "lang not exist in local, id:999";
    // Id 2 is already present as en, so nothing changes and no command is sent.
    QTest::newRow("no change") << true << true << audienceReply({"2"}) << false << before << QList<int>{}
                               << "langcodes[1]:zh-Hans,en";
    // The list grows, but no command goes out because no driver exists.
    QTest::newRow("without a driver: remembered only") << true << false << audienceReply({"4"}) << false
                                                       << QVector<QString>{"zh-Hans", "en", "fr"} << QList<int>{}
                                                       << "langcodes[1]:zh-Hans,en,fr";
    // The stored sentence's Japanese comes after fr even though 3 precedes 4 in the reply.
    QTest::newRow("the sentence's language comes last") << true << true << audienceReply({"3", "4"}) << true
                                                        << QVector<QString>{"zh-Hans", "en", "fr", "ja"}
                                                        << QList<int>{SpeechRunCmd_UpdateTargetLanguage}
                                                        << "langcodes[0]:zh-Hans,en,fr,ja";
    // A body that does not parse leaves the list unchanged. The log carries the url.
    QTest::newRow("not JSON") << true << true << QByteArray("<html>") << false << before << QList<int>{}
                              << "GroupStudentTranLangReplyUnmarshal error, url=";
    // A non-200 code is logged and changes nothing.
    QTest::newRow("not ok") << true << true << QByteArray("{\"code\":500,\"msg\":\"busy\",\"data\":{\"data\":[]}}")
                            << false << before << QList<int>{}
                            << "slot_group_findStudentTranLang_finish result=false, isRecognized:";
}

void TstRecognitionRoad::audienceLanguages()
{
    QFETCH(bool, increment);
    QFETCH(bool, driver);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ofSentence);
    QFETCH(QVector<QString>, tarLangsAfter);
    QFETCH(QList<int>, cmds);
    QFETCH(QString, log);

    // Written before the Rig is built, which is where the option takes effect.
    m_config.write(increment ? "speechTarLangsIncrementEnable=true\n" : "");
    Rig rig;
    rig.state.m_bT3Y1Started = true;
    rig.state.m_speechTarLangs = {"zh-Hans", "en"};
    if (driver)
        rig.session.speechProcess();
    if (ofSentence)
        rig.recognize(Rig::recognition(kSecond, kSecond, "こんにちは", true, "3"));
    // Drops the commands of starting the session, so only the reply's commands are compared.
    rig.host.runCmds.clear();
    LogCatcher catcher;

    // The url carries an access token, and the last check asserts that this value reaches no log
    // line.
    rig.road.findStudentTranLangFinish(reply, ofSentence ? kSecond : 0, ofSentence ? kSecond : 0, true,
                                       "http://h/v1/group/findStudentTranToLang?access_token=secret&group_id=g1");

    QCOMPARE(rig.state.m_speechTarLangs, tarLangsAfter);
    QCOMPARE(rig.host.runCmds, cmds);
    // The driver's targets are a QMap, so its keys come out sorted. They are compared against the
    // sorted expected list.
    if (!cmds.isEmpty())
        QCOMPARE(listText(rig.driver()->targets.keys().toVector()),
                 listText([&] {
                     QVector<QString> sorted = tarLangsAfter;
                     std::sort(sorted.begin(), sorted.end());
                     return sorted;
                 }()));
    QVERIFY2(!catcher.matching(log).isEmpty(), qPrintable(catcher.lines().join('\n')));
    QVERIFY(catcher.matching("secret").isEmpty());
}

void TstRecognitionRoad::audienceReplyChangesTargetsOnce()
{
    m_config.write("speechTarLangsIncrementEnable=true\n");
    Rig rig;
    rig.state.m_speechTarLangs = {"zh-Hans", "en"};
    rig.session.speechProcess();
    rig.host.runCmds.clear();
    const QByteArray reply = audienceReply({"4"});
    // The same reply twice, once for a partial and once for a final, adds fr once and sends a
    // single update command.
    rig.road.findStudentTranLangFinish(reply, 0, 0, false, QString());
    rig.road.findStudentTranLangFinish(reply, 0, 0, true, QString());
    QCOMPARE(rig.host.runCmds, QList<int>{SpeechRunCmd_UpdateTargetLanguage});
    // Each code maps to its language id: zh-Hans 1, en 2, fr 4.
    QCOMPARE(rig.driver()->targets, (QMap<QString, int>{{"zh-Hans", 1}, {"en", 2}, {"fr", 4}}));
    // The next session is built with them.
    rig.host.runCmds.clear();
    // Marks the run stopped so speechProcess builds a fresh driver.
    rig.state.m_speechRunStat = 0;
    rig.session.speechProcess();
    QCOMPARE(rig.driver()->targets, (QMap<QString, int>{{"zh-Hans", 1}, {"en", 2}, {"fr", 4}}));
}

// ---- the phrase list ----

void TstRecognitionRoad::phraseList_data()
{
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVector<QString>>("phrases");
    QTest::addColumn<QString>("log");

    // Three entries: one with an empty phrase, which is dropped, and one carrying a srcLang, whose
    // phrase is still taken.
    const QByteArray good = "{\"code\":200,\"msg\":\"ok\",\"data\":{\"list\":[{\"phrase\":\"Varnolt\"},{\"phrase\":\"\"},"
                            "{\"phrase\":\"Zembrin\",\"srcLang\":\"1\"}]}}";
    QTest::newRow("during speech") << true << good << QVector<QString>{"Varnolt", "Zembrin"}
                                   << "update speech phrases, phrases=[2]:Varnolt,Zembrin";
    QTest::newRow("before speech") << false << good << QVector<QString>{"Varnolt", "Zembrin"}
                                   << "slot_phrase_selectByUserId_finish data: ";
    // An empty reply keeps the current list but still pushes it to the driver.
    QTest::newRow("failed reply still pushes the list")
        << true << QByteArray() << QVector<QString>{"old"} << "update speech phrases, phrases=[1]:old";
    // Code 401 keeps the list and logs the reply's msg. An UpdatePhrases command still goes to the
    // driver.
    QTest::newRow("not ok") << true << QByteArray("{\"code\":401,\"msg\":\"no\"}") << QVector<QString>{"old"}
                            << "slot_phrase_selectByUserId_finish result=false, msg=no";
}

void TstRecognitionRoad::phraseList()
{
    QFETCH(bool, driver);
    QFETCH(QByteArray, reply);
    QFETCH(QVector<QString>, phrases);
    QFETCH(QString, log);

    Rig rig;
    rig.state.m_phrases = {"old"};
    if (driver)
        rig.session.speechProcess();
    rig.host.runCmds.clear();
    LogCatcher catcher;

    // The reply replaces the session state's phrase list. With a driver present, an UpdatePhrases
    // command is emitted and the driver receives the list.
    rig.road.phraseSelectByUserIdFinish(reply);

    QCOMPARE(rig.state.m_phrases, phrases);
    QCOMPARE(rig.host.runCmds, driver ? QList<int>{SpeechRunCmd_UpdatePhrases} : QList<int>{});
    if (driver)
        QCOMPARE(rig.driver()->phrases, phrases);
    QVERIFY2(!catcher.matching(log).isEmpty(), qPrintable(catcher.lines().join('\n')));
}

// Builds the test runner on a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstRecognitionRoad)
#include "tst_recognitionroad.moc"
