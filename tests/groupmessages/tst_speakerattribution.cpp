// Speaker attribution over the sentence model: speaker-attributed results and the re-attribution of recent
// sentences, when a voiceprint comparison goes out, the mapping decision, speaker updates from the class,
// the voiceprint WAV file.
#include "groupclasskit.h"
#include "voiceprintwav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// Every sentence in these tests lasts 20000000 ticks, which the trigger rows below equate with 2 s
// (so one tick is 100 ns).
constexpr quint64 kDur = 20000000;
// Places sentence n so that n sentences of 3 s come before it. For example, offsetOf(4) = 10000000
// + 4 * 30000000 = 130000000, so a 2 s sentence there leaves a 1 s gap before the next one.
quint64 offsetOf(int n)
{
    return 10000000 + quint64(n) * 30000000;
}

using Candidates = QVector<QPair<QString, double>>;

} // namespace

// Registers the candidate list so QTest data columns can hold it, both directly and inside
// QVector<Candidates>.
Q_DECLARE_METATYPE(Candidates)

class TestSpeakerAttribution : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCatcher> m_log;

    // Feeds one diarisation result to the attribution slot, wrapped in a QVariant as the slot
    // expects. It uses class "g1" unless a test passes another id to exercise the group check.
    static void diarize(GroupClass &c, const GroupSpeechDiarizationData &d, const QString &groupId = "g1")
    {
        c.attribution.slot_speechDiarization(groupId, QVariant::fromValue(d));
    }
    // Simulates the service's answer to a voiceprint comparison for the result at offsetOf(0). The
    // label and its display name "Speaker" + label match what a comparison request for that label
    // carries.
    static void reply(GroupClass &c, const Candidates &candidates, const QString &label = "1",
                      const QString &groupId = "g1")
    {
        // Both the voiceprint reply finish slot and the mapping tests expect that every sentence
        // of the label has the same key and duration. The shared key only gives this reply an
        // identity; it does not select which sentences the mapping reaches.
        c.attribution.slot_groupCompareSpeakerVoiceprint_finish(voiceprintReply(candidates), offsetOf(0), kDur, groupId,
                                                                "text", "zh-CN", label, "Speaker" + label);
    }
    // n host finals, each attributed to label by a diarisation result that ends with it.
    static void sentencesOf(GroupClass &c, const QString &label, std::initializer_list<int> ns)
    {
        // The host sentence must exist before its result arrives, because re-attribution looks for
        // recent sentences to update. The text matches, and each result ends exactly with its
        // sentence.
        for (int n : ns) {
            c.hostSentence(offsetOf(n), kDur, QString("句子%1").arg(n));
            diarize(c, diarization(offsetOf(n), kDur, label, QString("句子%1").arg(n)));
        }
    }
    // Builds a SPEAKER_UPDATED report as a class member would send it. Offset 0 means "every
    // sentence of this speaker id" in the tests below; a real offset means a single sentence.
    static void rename(GroupClass &c, quint64 offset, const QString &id, const QString &name)
    {
        // Offsets and durations go in as doubles because JSON numbers are doubles. 280000000 and
        // kDur are well below 2^53, so they survive the round trip exactly.
        const QJsonObject v{{"offset", double(offset)}, {"duration", double(kDur)},
                            {"text", "x"}, {"speakerId", id}, {"speakerName", name}};
        // The report comes in through the router as if sent by member "u9" to user "u1" of class
        // "g1", so it takes the same path as a live message.
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "SPEAKER_UPDATED", v));
    }
    // Renders sentence n as "type:id:name". Across these tests, type 0 means nothing attributed, 1
    // means mapped to an enrolled speaker, 2 means diarisation label only, and 3 means renamed.
    static QString shown(GroupClass &c, int n)
    {
        // Row lookup is by user, offset and duration, so the sentence must still carry exactly
        // kDur to be found.
        const _TransSentenceItemInfo row = c.row("u1", offsetOf(n), kDur);
        return QString("%1:%2:%3").arg(row.speaker_id_type).arg(row.speaker_id, row.speaker_name);
    }

private slots:
    // A fresh catcher per test keeps log assertions from matching lines written by an earlier
    // test.
    void init() { m_log.reset(new LogCatcher); }
    void cleanup() { m_log.reset(); }

    // ---- results and comparisons ----

    void comparisonTrigger_data()
    {
        QTest::addColumn<quint64>("duration");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("final");
        QTest::addColumn<int>("pcmBytes");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QString>("logLine");

        // The two texts straddle the minimum length. The rows show a comparison needs more than
        // six characters: six are refused, seven are accepted.
        const QString six = "一二三四五六";
        const QString seven = "一二三四五六七";
        // A 2.5 s final result with audio is still refused with six characters, and the log names
        // its offset.
        QTest::newRow("2.5 s, 6 characters") << quint64(25000000) << six << true << 80000 << false << false
                                             << "diarizationData not compare speaker voiceprint, offset: ";
        // This is the only row that should send a comparison. It is over 2 s, final, has seven
        // characters, has audio and its label is unmapped. "API" is never checked, because log
        // lines are only checked when nothing is compared.
        QTest::newRow("2.5 s, 7 characters") << quint64(25000000) << seven << true << 80000 << false << true
                                             << "API";
        // A duration of exactly 20000000 is not long enough, so the length check is strictly
        // greater than 2 s.
        QTest::newRow("exactly 2 s") << quint64(20000000) << seven << true << 80000 << false << false
                                     << "not compare speaker voiceprint";
        // Partial results (final = false) never trigger a comparison, whatever their length.
        QTest::newRow("partial") << quint64(25000000) << seven << false << 80000 << false << false
                                 << "isTranscribed:false";
        // Once a label has a mapping, its results are logged with the mapped id and name instead
        // of being compared again.
        QTest::newRow("label mapped already") << quint64(25000000) << seven << true << 80000 << true << false
                                              << "already compare speaker voiceprint, offset: 10000000, duration:25000000, "
                                                 "speaker_id:1, mapping speaker_id:E1, mapping speaker_name:Name E1";
        // Zero PCM bytes skips the comparison even when every other condition holds.
        QTest::newRow("no audio") << quint64(25000000) << seven << true << 0 << false << false
                                  << "has no pcmAudio, skip compare speaker voiceprint";
    }

    // Each row either sends exactly one comparison, or sends none and leaves its reason in the
    // log. The log is dumped on failure to show why a line did not match.
    void comparisonTrigger()
    {
        QFETCH(quint64, duration);
        QFETCH(QString, text);
        QFETCH(bool, final);
        QFETCH(int, pcmBytes);
        QFETCH(bool, mapped);
        QFETCH(bool, compared);
        QFETCH(QString, logLine);
        GroupClass c;
        // The mapping must be in place before the result arrives, because the result is checked
        // against existing mappings.
        if (mapped)
            c.mappings.insert("1", {"E1", "Name E1", "vp-E1", 0.7f});
        diarize(c, diarization(offsetOf(0), duration, "1", text, final, pcmBytes));
        QCOMPARE(c.requests.compares.size(), compared ? 1 : 0);
        if (!compared)
            QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // With offsetLast = 1000000000, the request and the store both use offset 10000000 +
    // 1000000000 = 1010000000, while the duration stays unshifted.
    void comparisonCarriesTheShiftedKeyAndTheAudio()
    {
        GroupClass c;
        c.offsetLast = 1000000000;
        diarize(c, diarization(offsetOf(0), 25000000, "3", "一二三四五六七", true, 83200));
        QCOMPARE(c.requests.compares.size(), 1);
        const RecordingSpeakerRequests::Compare &sent = c.requests.compares.at(0);
        QCOMPARE(sent.offset, offsetOf(0) + 1000000000);
        QCOMPARE(sent.duration, quint64(25000000));
        QCOMPARE(sent.text, QString("一二三四五六七"));
        QCOMPARE(sent.lang, QString("zh-CN"));
        QCOMPARE(sent.speakerId, QString("3"));
        QCOMPARE(sent.speakerName, QString("Speaker3"));
        // 83200 bytes is 2.6 s of 16 kHz 16-bit mono audio, and the request carries it whole.
        QCOMPARE(sent.pcm.size(), 83200);
        // The store keeps the result under the shifted key, without its audio.
        const auto &stored = c.store.diarizationStore();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.keyAt(0).offset, offsetOf(0) + 1000000000);
        QVERIFY(stored.at(0).pcmAudio.isEmpty());
        // Capacity 0 shows that the stored copy released its audio buffer, not just cleared it.
        // Every stored result therefore costs no PCM memory.
        QVERIFY(stored.at(0).pcmAudio.capacity() == 0);
        QCOMPARE(stored.at(0).speaker_id, QString("3"));
    }

    // Five partials at one offset, with durations growing from 13 to 17 s, leave a single stored
    // entry with no audio and send no comparison.
    void partialsAreStoredWithoutAudio()
    {
        GroupClass c;
        for (int i = 1; i <= 5; ++i)
            diarize(c, diarization(offsetOf(0), 12000000 + i * 1000000, "1", "一二三", false, 64000));
        QCOMPARE(c.store.diarizationStore().size(), 1);
        QVERIFY(c.store.diarizationStore().at(0).pcmAudio.isEmpty());
        QVERIFY(c.requests.compares.isEmpty());
    }

    void resultsOfAnotherClassOrWithoutText_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logLine");
        // In each row the result is refused at the group or text check, before anything is stored
        // or sent.
        QTest::newRow("another class") << "g1" << "g2" << "文字文字文字文字" << "slot_speechDiarization groupId error, m_groupID:g1, groupId:g2";
        QTest::newRow("no class held") << "" << "g2" << "文字文字文字文字" << "slot_speechDiarization groupId error, m_groupID:, groupId:g2";
        // An empty group id is refused even though the class holds "g1", so there is no wildcard
        // id.
        QTest::newRow("no group id") << "g1" << "" << "文字文字文字文字" << "slot_speechDiarization groupId error";
        QTest::newRow("no text") << "g1" << "g1" << "" << "slot_speechDiarization error, mstruct.srcContent.isEmpty(), offset(";
    }

    // Sentence 0 keeps type 0 with no id or name, which shows that a refused result also changes
    // no sentence.
    void resultsOfAnotherClassOrWithoutText()
    {
        QFETCH(QString, held);
        QFETCH(QString, groupId);
        QFETCH(QString, text);
        QFETCH(QString, logLine);
        GroupClass c;
        c.groupId = held;
        c.hostSentence(offsetOf(0), kDur, "句子");
        diarize(c, diarization(offsetOf(0), 25000000, "1", text, true, 80000), groupId);
        QVERIFY(c.store.diarizationStore().isEmpty());
        QVERIFY(c.requests.compares.isEmpty() && c.requests.updates.isEmpty());
        QCOMPARE(shown(c, 0), QString("0::"));
        QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // readRecord unwraps a result from a QVariant. Given any other payload, it returns a default
    // record with no id, no text and isTranscribed false, instead of failing.
    void readsTheRecordOrADefault()
    {
        const GroupSpeechDiarizationData d = diarization(5, 6, "2", "x");
        QCOMPARE(SpeakerAttribution::readRecord(QVariant::fromValue(d)).speaker_id, QString("2"));
        const GroupSpeechDiarizationData fallback = SpeakerAttribution::readRecord(QVariant("not a record"));
        QVERIFY(fallback.speaker_id.isEmpty() && fallback.srcContent.isEmpty() && !fallback.isTranscribed);
    }

    // ---- re-attribution of recent sentences ----

    void reattributionReachesTheNewestTenOfTheLastTwoMinutes()
    {
        // Sentence 13 is made with its last argument false. Together with sentence 6 being too
        // old, it stays unchanged, even though both are among the ten newest sentences (4 to 13).
        GroupClass c;
        const qint64 start = c.now;
        for (int n = 0; n < 14; ++n) {
            c.now = n == 6 ? start - 1 : start + 130000; // sentence 6 was made 130 s before the others
            c.hostSentence(offsetOf(n), kDur, QString("句子%1").arg(n), n != 13);
        }
        // The clock is now 190 s past start. Sentences made at start + 130 s are 60 s old;
        // sentence 6 is 190.001 s old, beyond the 120 s window.
        c.now = start + 130000 + 60000;
        // One result that ends before all of them: the nearest for every sentence.
        diarize(c, diarization(0, 5000000, "1", "开始"));
        QStringList updated;
        // Sentence 13 is left out of the check because its row is found differently; only
        // sentences 0 to 12 are compared here.
        for (int n = 0; n < 13; ++n)
            if (c.row("u1", offsetOf(n), kDur).speaker_id == "1")
                updated << QString::number(n);
        // Sentences 0 to 3 fall outside the ten newest, 6 is too old and 13 is excluded by its
        // flag, which leaves these eight.
        QCOMPARE(updated, QStringList({"4", "5", "7", "8", "9", "10", "11", "12"}));
        QCOMPARE(c.requests.updates.size(), 8);
        // Updates go out newest first, so sentence 12 comes first. Its speaker name is the label's
        // default display name.
        QCOMPARE(c.requests.updates.first().offset, offsetOf(12));
        QCOMPARE(c.requests.updates.first().speakerName, QString("Speaker1"));
        const GroupSendGroupMessageRecognizing *r = c.record(offsetOf(12), kDur);
        // A sentence attributed only by diarisation records type 2, plus which result did it
        // (label, offset and duration), so a repeat of that same result can be recognised.
        QCOMPARE(r->speaker_id_type, 2);
        QCOMPARE(r->diarizationSpeakerId, QString("1"));
        QCOMPARE(r->diarizationOffset, quint64(0));
        QCOMPARE(r->diarizationDuration, quint64(5000000));
        // The same result again changes nothing and sends nothing.
        diarize(c, diarization(0, 5000000, "1", "开始"));
        QCOMPARE(c.requests.updates.size(), 8);
    }

    // A rename (type 3) outranks any later diarisation result, including one under a new label and
    // one whose offset is 1 tick off.
    void renamedSentenceKeepsItsName()
    {
        GroupClass c;
        sentencesOf(c, "1", {0});
        QCOMPARE(shown(c, 0), QString("2:1:Speaker1"));
        rename(c, offsetOf(0), "7", "Ann");
        QCOMPARE(shown(c, 0), QString("3:7:Ann"));
        diarize(c, diarization(offsetOf(0), kDur, "2", "句子0"));
        diarize(c, diarization(offsetOf(0) + 1, kDur, "3", "句子0"));
        QCOMPARE(shown(c, 0), QString("3:7:Ann"));
        QVERIFY(!m_log->matching("slot_im_recvGroupReportMessage SPEAKER_UPDATED success, offset:10000000").isEmpty());
    }

    // The mapped id and name go straight onto the sentence as type 1. The single update sent to
    // the service carries the enrolled id, not the label.
    void aMappedLabelShowsItsSpeakerWithoutAskingTheService()
    {
        GroupClass c;
        c.mappings.insert("1", {"E1", "Ann", "vp-E1", 0.7f});
        c.hostSentence(offsetOf(0), kDur, "句子0");
        diarize(c, diarization(offsetOf(0), kDur, "1", "句子0"));
        QCOMPARE(shown(c, 0), QString("1:E1:Ann"));
        QCOMPARE(c.requests.updates.size(), 1);
        QCOMPARE(c.requests.updates.at(0).speakerId, QString("E1"));
    }

    // ---- the mapping decision ----

    void mapping_data()
    {
        // Each row is a sequence of comparison replies for label "1", applied in order. The
        // expected mapping is checked after the last one.
        QTest::addColumn<QVector<Candidates>>("replies");
        QTest::addColumn<QString>("mapped");
        QTest::addColumn<float>("score");
        QTest::addColumn<QString>("rule");

        using R = QVector<Candidates>;
        // A single score above 0.60 maps at once.
        QTest::newRow("single 0.61") << R{{{"E1", 0.61}}} << "E1" << 0.61f << "score > 0.60";
        // Two scores above 0.55 for the same speaker map. The recorded similarity is the higher of
        // the two, 0.58.
        QTest::newRow("0.58 then 0.57, one speaker") << R{{{"E1", 0.58}}, {{"E1", 0.57}}} << "E1" << 0.58f
                                                     << "score > 0.55 and count >= 2 with same speakerId";
        // Equal scores from different speakers never add up, so the label stays unmapped.
        QTest::newRow("0.58 from two speakers") << R{{{"E1", 0.58}}, {{"E2", 0.58}}} << "" << 0.0f << "";
        // Three scores above 0.50 for one speaker are needed at this level; two such scores (next
        // row) are not enough.
        QTest::newRow("3 x 0.52") << R{{{"E1", 0.52}}, {{"E1", 0.52}}, {{"E1", 0.52}}} << "E1" << 0.52f
                                  << "score > 0.50 and count >= 3 with same speakerId";
        QTest::newRow("2 x 0.52") << R{{{"E1", 0.52}}, {{"E1", 0.52}}} << "" << 0.0f << "";
        // The 0.60 bound is strict: exactly 0.60 does not map.
        QTest::newRow("exactly 0.60") << R{{{"E1", 0.60}}} << "" << 0.0f << "";
        // Only the best candidate of a reply counts, wherever it sits in the list.
        QTest::newRow("0.61 among others") << R{{{"E2", 0.3}, {"E1", 0.61}, {"E3", 0.5}}} << "E1" << 0.61f
                                           << "score > 0.60";
        QTest::newRow("empty list") << R{{}} << "" << 0.0f << "";
        // Here E1 has two scores above 0.55, but E2's 0.56 between them leaves the label unmapped.
        QTest::newRow("two speakers above 0.55") << R{{{"E1", 0.58}}, {{"E2", 0.56}}, {{"E1", 0.57}}} << "" << 0.0f << "";
        // E1 maps after the second reply, and the later 0.65 from E2 replaces it.
        QTest::newRow("the top beats the counts") << R{{{"E1", 0.58}}, {{"E1", 0.57}}, {{"E2", 0.65}}} << "E2"
                                                  << 0.65f << "score > 0.60";
        // Each new top score replaces the mapping only when it is higher. E2's 0.70 therefore
        // survives the later 0.65 from E3.
        QTest::newRow("highest top") << R{{{"E1", 0.62}}, {{"E2", 0.70}}, {{"E3", 0.65}}} << "E2" << 0.70f
                                     << "score > 0.60";
    }

    // Every reply is kept as a compare record, even when no mapping results. A mapping takes the
    // voiceprint id "vp-" plus the speaker id and logs which rule fired.
    void mapping()
    {
        QFETCH(QVector<Candidates>, replies);
        QFETCH(QString, mapped);
        QFETCH(float, score);
        QFETCH(QString, rule);
        GroupClass c;
        for (const Candidates &r : replies)
            reply(c, r);
        QCOMPARE(c.compares.size(), replies.size());
        const SpeakerVoiceprintMatch *m = c.attribution.findSpeakerMappingBySpeakerId("1");
        if (mapped.isEmpty()) {
            QVERIFY(!m);
            QVERIFY(c.mappings.isEmpty());
            return;
        }
        QVERIFY(m);
        QCOMPARE(m->speakerId, mapped);
        // The similarity is held as a float, so it is compared with float literals such as 0.61f,
        // not doubles.
        QCOMPARE(m->speakerSimilarity, score);
        QCOMPARE(m->speakerVoiceprintId, "vp-" + mapped);
        QVERIFY2(!m_log->matching("mapping detected, speaker_id=1, speaker_name=Speaker1, matchedSpeakerId=" + mapped)
                      .filter(", rule=" + rule)
                      .isEmpty(),
                 qPrintable(m_log->lines().join('\n')));
    }

    // The compare record keeps the highest and second-highest candidates, whatever the order of
    // the list.
    void bestAndSecond_data()
    {
        QTest::addColumn<Candidates>("list");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("second");
        QTest::newRow("best in the middle") << Candidates{{"A", 0.3}, {"B", 0.7}, {"C", 0.5}} << "B" << "C";
        QTest::newRow("best first") << Candidates{{"A", 0.7}, {"B", 0.3}, {"C", 0.5}} << "A" << "C";
        // On a tie, the earlier candidate ranks higher.
        QTest::newRow("equal scores keep the order") << Candidates{{"A", 0.5}, {"B", 0.5}} << "A" << "B";
        // With one candidate, the second slot holds an empty id instead of being missing.
        QTest::newRow("one candidate") << Candidates{{"A", 0.5}} << "A" << "";
    }

    void bestAndSecond()
    {
        QFETCH(Candidates, list);
        QFETCH(QString, best);
        QFETCH(QString, second);
        GroupClass c;
        reply(c, list);
        QCOMPARE(c.compares.size(), 1);
        const VoiceprintCompareRecord &r = c.compares.at(0);
        QCOMPARE(r.best.speakerId, best);
        QCOMPARE(r.second.speakerId, second);
        QCOMPARE(r.list.size(), list.size());
        QCOMPARE(r.groupId, QString("g1"));
        // The record stores the offset as decimal text, here "10000000".
        QCOMPARE(r.offset, QString::number(offsetOf(0)));
        QCOMPARE(r.speaker_id, QString("1"));
    }

    // A new mapping reaches the label's sentences 0 and 2, but not sentence 1, which was renamed,
    // nor sentence 3, which belongs to label "2".
    void mappingReachesTheLabelsSentences()
    {
        GroupClass c;
        sentencesOf(c, "1", {0, 1, 2});
        sentencesOf(c, "2", {3});
        rename(c, offsetOf(1), "7", "Bo");
        // The updates from the initial attribution and the rename are dropped, so only those
        // caused by the mapping are counted.
        c.requests.updates.clear();
        reply(c, {{"E1", 0.61}});
        QCOMPARE(shown(c, 0), QString("1:E1:Name E1"));
        QCOMPARE(shown(c, 1), QString("3:7:Bo"));
        QCOMPARE(shown(c, 2), QString("1:E1:Name E1"));
        QCOMPARE(shown(c, 3), QString("2:2:Speaker2"));
        // Two updates go out, one per sentence the mapping changed; the second is for sentence 2.
        QCOMPARE(c.requests.updates.size(), 2);
        QCOMPARE(c.requests.updates.at(1).offset, offsetOf(2));
        QCOMPARE(c.requests.updates.at(1).speakerId, QString("E1"));
        // Later results of the label are not compared any more.
        diarize(c, diarization(offsetOf(4), 25000000, "1", "一二三四五六七", true, 80000));
        QVERIFY(c.requests.compares.isEmpty());
        QVERIFY(!m_log->matching("already compare speaker voiceprint, offset: 130000000").isEmpty());
    }

    void failedRepliesLeaveTheMaps_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("not JSON") << QByteArray("<html>") << "GroupCompareSpeakerVoiceprintReplyUnmarshal error, data: ";
        QTest::newRow("empty (failed call)") << QByteArray() << "GroupCompareSpeakerVoiceprintReplyUnmarshal error";
        // A well-formed reply whose code is 500 is rejected even though it carries a 0.9 score.
        QTest::newRow("not ok") << voiceprintReply({{"E1", 0.9}}, 500)
                                << "slot_groupCompareSpeakerVoiceprint_finish result=false, msg=failed";
    }

    // Each failed reply is logged and adds neither a compare record nor a mapping.
    void failedRepliesLeaveTheMaps()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        GroupClass c;
        c.attribution.slot_groupCompareSpeakerVoiceprint_finish(body, offsetOf(0), kDur, "g1", "t", "zh-CN", "1", "S1");
        QVERIFY(c.compares.isEmpty() && c.mappings.isEmpty());
        QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // A reply that comes after its class ended must not map a label of the next class.
    void replyOfAnEndedClassIsDropped()
    {
        // The reply is tagged "g-old" while the class holds "g1". The group check runs before the
        // record or mapping steps, so sentence 0 keeps its label attribution.
        GroupClass c;
        sentencesOf(c, "1", {0});
        reply(c, {{"E1", 0.9}}, "1", "g-old");
        QVERIFY(c.compares.isEmpty());
        QVERIFY(c.mappings.isEmpty());
        QCOMPARE(shown(c, 0), QString("2:1:Speaker1"));
        QVERIFY(!m_log->matching("slot_groupCompareSpeakerVoiceprint_finish groupId error, ignore, m_groupID:g1, "
                                 "groupId:g-old")
                     .isEmpty());
    }

    // The reply to a speaker update is only parsed and logged; every row also checks that nothing
    // is sent in return.
    void updateSpeakerReplyIsLogged_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("ok") << QByteArray(R"({"code":200,"msg":"ok"})") << "slot_groupUpdateSpeaker_finish result=true";
        QTest::newRow("not ok") << QByteArray(R"({"code":401,"msg":"no"})")
                                << "slot_groupUpdateSpeaker_finish result=false, msg=no";
        QTest::newRow("not JSON") << QByteArray("x") << "GroupUpdateSpeakerReplyUnmarshal error, data: x";
    }

    void updateSpeakerReplyIsLogged()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        GroupClass c;
        c.attribution.slot_groupUpdateSpeaker_finish(body);
        QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
        QVERIFY(c.requests.updates.isEmpty());
    }

    // ---- speaker updates from the class ----

    void speakerUpdates_data()
    {
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QString>("logLine");
        // A single-sentence rename sets type 3 with the given id and name.
        QTest::newRow("one sentence") << offsetOf(0) << "7" << "Ann" << "3:7:Ann"
                                      << "SPEAKER_UPDATED success, offset:10000000";
        // offsetOf(9) = 280000000 matches no sentence, so the rename is logged as not found.
        QTest::newRow("unknown sentence") << offsetOf(9) << "7" << "Ann" << "2:1:Speaker1"
                                          << "SPEAKER_UPDATED findByOffsetAndDuration failed, offset:280000000";
        QTest::newRow("one sentence, no name") << offsetOf(0) << "7" << "" << "2:1:Speaker1"
                                               << "SPEAKER_UPDATED speaker_id or speaker_name is empty, offset:10000000";
        // Offset 0 renames every sentence of label "1", and the log names the offset of each
        // sentence it changed.
        QTest::newRow("every sentence of a label") << quint64(0) << "1" << "Ann" << "3:1:Ann"
                                                   << "batch SPEAKER_UPDATED success, offset=10000000";
        QTest::newRow("every sentence, no id") << quint64(0) << "" << "Ann" << "2:1:Speaker1"
                                               << "SPEAKER_UPDATED speaker_id or speaker_name is empty, offset:0";
        // An id that is neither a known label nor a mapped speaker is rejected.
        QTest::newRow("every sentence of an unknown speaker")
            << quint64(0) << "42" << "Ann" << "2:1:Speaker1" << "SPEAKER_UPDATED speaker_id_type is unknow, offset:0";
    }

    void speakerUpdates()
    {
        QFETCH(quint64, offset);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, row0);
        QFETCH(QString, logLine);
        GroupClass c;
        sentencesOf(c, "1", {0});
        // Clearing the update requests after setup isolates the rename.
        c.requests.updates.clear();
        rename(c, offset, id, name);
        QCOMPARE(shown(c, 0), row0);
        QVERIFY(c.requests.updates.isEmpty()); // the service made the rename: nothing goes back
        QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // A SPEAKER_UPDATED value that is a plain string instead of a JSON object fails to parse, is
    // logged with the receiving user, and records no rename.
    void badSpeakerUpdateValue()
    {
        GroupClass c;
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "SPEAKER_UPDATED", "speakerId=1"));
        QVERIFY(!m_log->matching("GroupUpdateSpeakerRequestMarshal2, unmarshal failed, userId:u1").isEmpty());
        QVERIFY(c.renames.isEmpty());
    }

    // A second rename of another speaker leaves the first one's sentences with their own name.
    void secondBatchRenameKeepsTheFirst()
    {
        GroupClass c;
        sentencesOf(c, "1", {0, 1});
        sentencesOf(c, "2", {2});
        // Batch renames are kept per speaker id, so naming "2" later does not overwrite the name
        // given to "1".
        rename(c, 0, "1", "Ann");
        rename(c, 0, "2", "Bob");
        QCOMPARE(shown(c, 0), QString("3:1:Ann"));
        QCOMPARE(shown(c, 1), QString("3:1:Ann"));
        QCOMPARE(shown(c, 2), QString("3:2:Bob"));
        // Later sentences of the label take its name.
        sentencesOf(c, "1", {3});
        QCOMPARE(shown(c, 3), QString("3:1:Ann"));
    }

    // Renaming a label that is mapped to an enrolled speaker reaches the sentences that show that speaker.
    void renamingAMappedLabelReachesItsSentences()
    {
        GroupClass c;
        sentencesOf(c, "1", {0, 1});
        // A 0.9 score maps label "1" to E1, and both sentences switch to type 1.
        reply(c, {{"E1", 0.9}});
        QCOMPARE(shown(c, 0), QString("1:E1:Name E1"));
        rename(c, 0, "1", "Ann");
        QCOMPARE(shown(c, 0), QString("3:E1:Ann"));
        QCOMPARE(shown(c, 1), QString("3:E1:Ann"));
        // The rename is recorded under both the label and the enrolled id it maps to, so either
        // can find it later.
        QCOMPARE(c.renames.value("1"), QString("Ann"));
        QCOMPARE(c.renames.value("E1"), QString("Ann"));
        sentencesOf(c, "1", {2});
        QCOMPARE(shown(c, 2), QString("3:E1:Ann"));
    }

    void renamingAnEnrolledSpeakerReachesItsLabel()
    {
        GroupClass c;
        sentencesOf(c, "1", {0});
        reply(c, {{"E1", 0.9}});
        // Renaming by the enrolled id also records the name under the label mapped to it. A later
        // sentence of that label therefore shows type 3 with "Ann".
        rename(c, 0, "E1", "Ann");
        QCOMPARE(shown(c, 0), QString("3:E1:Ann"));
        QCOMPARE(c.renames.value("1"), QString("Ann"));
        sentencesOf(c, "1", {1});
        QCOMPARE(shown(c, 1), QString("3:E1:Ann"));
    }

    // clear() drops compare records, mappings and renames together, and the mapping lookup then
    // finds nothing.
    void clearForgetsEverything()
    {
        GroupClass c;
        sentencesOf(c, "1", {0});
        reply(c, {{"E1", 0.9}});
        rename(c, 0, "E1", "Ann");
        QVERIFY(!c.compares.isEmpty() && !c.mappings.isEmpty() && !c.renames.isEmpty());
        c.attribution.clear();
        QVERIFY(c.compares.isEmpty() && c.mappings.isEmpty() && c.renames.isEmpty());
        QVERIFY(!c.attribution.findSpeakerMappingBySpeakerId("1"));
    }

    // ---- the voiceprint WAV file ----

    void wavOfAThreeSecondResult()
    {
        QTemporaryDir tmp;
        // 96000 bytes is 3 s of 16 kHz, 16-bit mono audio (32000 bytes per second).
        QByteArray pcm(96000, '\0');
        // Writing i * 7 gives bytes that change along the buffer, so a body that was shifted or
        // cut short would fail the final comparison.
        for (int i = 0; i < pcm.size(); ++i)
            pcm[i] = char(i * 7);
        // With test mode on, the file goes under a mediarecorder folder of the given path and is
        // named group_offset_duration.wav.
        QVERIFY(VoiceprintWav::save(true, tmp.path(), "g1", 10000000, 30000000, pcm));
        QFile f(tmp.path() + "/mediarecorder/g1_10000000_30000000.wav");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QCOMPARE(all.size(), 44 + 96000);
        const char *d = all.constData();
        auto u32 = [d](int at) { return qFromLittleEndian<quint32>(d + at); };
        auto u16 = [d](int at) { return qFromLittleEndian<quint16>(d + at); };
        QCOMPARE(all.mid(0, 4), QByteArray("RIFF"));
        // The RIFF size is 36 header bytes after this field plus the data: 36 + 96000 = 96036.
        QCOMPARE(u32(4), quint32(96036));
        QCOMPARE(all.mid(8, 8), QByteArray("WAVEfmt "));
        // The fmt chunk is 16 bytes, and format 1 means uncompressed PCM; the following field is
        // one channel.
        QCOMPARE(u32(16), quint32(16));
        QCOMPARE(u16(20), quint16(1));
        QCOMPARE(u16(22), quint16(1));
        QCOMPARE(u32(24), quint32(16000));
        // Byte rate = 16000 samples/s * 2 bytes * 1 channel = 32000, and block align = 2 bytes per
        // sample.
        QCOMPARE(u32(28), quint32(32000));
        QCOMPARE(u16(32), quint16(2));
        QCOMPARE(u16(34), quint16(16));
        QCOMPARE(all.mid(36, 4), QByteArray("data"));
        // The data chunk size equals the PCM length, and the body follows the 44-byte header
        // unchanged.
        QCOMPARE(u32(40), quint32(96000));
        QCOMPARE(all.mid(44), pcm);
        QVERIFY(!m_log->matching("saveGroupCompareSpeakerVoiceprintWav success:").isEmpty());
    }

    void wavWithoutTestModeOrAudio()
    {
        QTemporaryDir tmp;
        // Without test mode, save still returns true but writes nothing, not even the folder, and
        // logs what it skipped.
        QVERIFY(VoiceprintWav::save(false, tmp.path(), "g1", 1, 30000000, QByteArray(96000, '\1')));
        QVERIFY(!QFile::exists(tmp.path() + "/mediarecorder"));
        QVERIFY(!m_log->matching("saveGroupCompareSpeakerVoiceprintWav not save when no test mode, ignore, offset:1, "
                                 "duration:30000000, pcmAudio size:96000")
                     .isEmpty());
        // An empty buffer fails even in test mode, again without creating the folder.
        QVERIFY(!VoiceprintWav::save(true, tmp.path(), "g1", 1, 30000000, QByteArray()));
        QVERIFY(!QFile::exists(tmp.path() + "/mediarecorder"));
    }

    void wavFailuresAreLogged()
    {
        QTemporaryDir tmp;
        // The data folder is a file: the folder cannot be made.
        QFile blocker(tmp.path() + "/data");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file stands where the base folder should be, so the mediarecorder folder cannot
        // be made and save returns false.
        QVERIFY(!VoiceprintWav::save(true, tmp.path() + "/data", "g1", 1, 2, QByteArray(10, '\1')));
        QVERIFY(!m_log->matching("saveGroupCompareSpeakerVoiceprintWav create mediarecorder dir failed:").isEmpty());
        // The file's name is taken by a folder.
        QVERIFY(QDir(tmp.path()).mkpath("mediarecorder/g1_1_2.wav"));
        // A folder already sits at g1_1_2.wav, so opening the file for writing fails, and the log
        // carries the error text.
        QVERIFY(!VoiceprintWav::save(true, tmp.path(), "g1", 1, 2, QByteArray(10, '\1')));
        QVERIFY(!m_log->matching("saveGroupCompareSpeakerVoiceprintWav open wav file failed:").filter(", error:").isEmpty());
    }

    void wavNameStaysInItsFolder()
    {
        // Each '.' and '/' in the group id becomes '_', so "../../" turns into six underscores.
        // Letters, digits, '-' and '_' are kept, as "grp-7_a" shows.
        QCOMPARE(VoiceprintWav::fileName("../../etc/x", 1, 2), QString("______etc_x_1_2.wav"));
        QCOMPARE(VoiceprintWav::fileName("grp-7_a", 1, 2), QString("grp-7_a_1_2.wav"));
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath("a/b"));
        // The escaped name keeps the file inside a/b/mediarecorder. Nothing is written two levels
        // up, where an unescaped "../../x" would point.
        QVERIFY(VoiceprintWav::save(true, tmp.path() + "/a/b", "../../x", 1, 2, QByteArray(10, '\1')));
        QVERIFY(QFile::exists(tmp.path() + "/a/b/mediarecorder/______x_1_2.wav"));
        QVERIFY(!QFile::exists(tmp.path() + "/x_1_2.wav"));
    }
};

// Runs the tests without a GUI application object; the .moc include supplies the slot table that
// Q_OBJECT needs.
QTEST_GUILESS_MAIN(TestSpeakerAttribution)
#include "tst_speakerattribution.moc"
