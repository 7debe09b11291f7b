// The sentence store on its own: which text wins, the merges, completeness, the speaker match, the bound,
// the time-out check, one entry per utterance, and the removal of rows.

#include "transcriptfakes.h"

#include <QTest>

namespace {

// The sentence key shared by most cases. Times are in units of 100 ns (the speaker table takes
// 10,000,000 as one second), so this sentence starts at 1 s and lasts 2.1 s.
const quint64 kOff = 10000000;
const quint64 kDur = 21000000;

using Pairs = LangTextPairs;

// A machine-translation record with source language "1"; passing valid false hands the store a
// record it must not use.
MTTextData mtText(const Pairs &pairs, bool valid = true)
{
    MTTextData d;
    d.valid = valid;
    d.srcLang = "1";
    d.transLanguages = pairs;
    return d;
}

// A refined reply: optimizeContent is the refined source text, the pairs are refined targets, and
// ids is the list the reply names.
MTTextCompletionData refined(const QString &srcLang, const QString &optimize, const Pairs &pairs,
                             const QVector<int> &ids = {})
{
    MTTextCompletionData d;
    d.valid = true;
    d.srcLang = srcLang;
    d.optimizeContent = optimize;
    d.transLanguages = pairs;
    d.langIds = ids;
    return d;
}

// A post-edit record whose offset and duration strings spell kOff and kDur.
GroupPostEditedData postEdit(const Pairs &pairs)
{
    GroupPostEditedData d;
    d.offset = QString::number(kOff);
    d.duration = QString::number(kDur);
    d.contents = pairs;
    return d;
}

// A speaker result; final false makes it a partial, which the store treats as replaceable.
GroupSpeechDiarizationData diarization(const QString &speaker, bool final = true)
{
    GroupSpeechDiarizationData d;
    d.srcContent = "text";
    d.isTranscribed = final;
    d.speaker_id = speaker;
    d.speaker_name = "Guest " + speaker;
    return d;
}

} // namespace


// Each slot builds its own store over m_ctx, so context changes made by one slot must not reach
// the next.
class TestSentenceStore : public QObject
{
    Q_OBJECT

    FakeContext m_ctx;

private slots:
    // Resets host, languages, mode and subtitle languages to their defaults before every slot.
    void init() { m_ctx = FakeContext(); }

    // ---- best text ----

    void bestText_data()
    {
        // Text precedence for one language, lowest first: the recognition's source text or quick
        // translation, then the machine translation, then the refined reply, then the post-edit.
        // The recognition below has the quick text "quick" for en (id 2) and an empty one for ja
        // (id 3); an empty quick text leaves the caller's string as it was, yet still reports
        // success.
        QTest::addColumn<int>("langID");
        QTest::addColumn<Pairs>("mt");
        QTest::addColumn<bool>("mtValid");
        QTest::addColumn<QString>("optimize");
        QTest::addColumn<Pairs>("refinedPairs");
        QTest::addColumn<Pairs>("edits");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("content");

        const Pairs none;
        QTest::newRow("source text") << 1 << none << true << "" << none << none << true << "今天天气很好。";
        QTest::newRow("quick translation") << 2 << none << true << "" << none << none << true << "quick";
        QTest::newRow("empty quick keeps what the caller had") << 3 << none << true << "" << none << none << true
                                                               << "caller";
        QTest::newRow("machine beats quick") << 2 << Pairs{{"2", "machine"}} << true << "" << none << none << true
                                             << "machine";
        // "<no value>" and empty machine texts count as absent, as does a record marked not valid.
        QTest::newRow("<no value> falls back to quick") << 2 << Pairs{{"2", "<no value>"}} << true << "" << none
                                                        << none << true << "quick";
        QTest::newRow("empty machine falls back to quick") << 2 << Pairs{{"2", ""}} << true << "" << none << none
                                                           << true << "quick";
        QTest::newRow("machine record not valid") << 2 << Pairs{{"2", "machine"}} << false << "" << none << none
                                                  << true << "quick";
        QTest::newRow("refined beats machine") << 2 << Pairs{{"2", "machine"}} << true << "" << Pairs{{"2", "refined"}}
                                               << none << true << "refined";
        // A refined "<no value>" is absent too, so the machine text below it shows through.
        QTest::newRow("refined <no value> keeps machine") << 2 << Pairs{{"2", "machine"}} << true << ""
                                                          << Pairs{{"2", "<no value>"}} << none << true << "machine";
        // For the source language the refined optimizeContent is used and a refined pair for
        // language 1 is not; with no optimizeContent the recognised source stays.
        QTest::newRow("refined source") << 1 << none << true << "今天天气非常好。" << Pairs{{"1", "pair ignored"}}
                                        << none << true << "今天天气非常好。";
        QTest::newRow("refined source not yet") << 1 << none << true << "" << Pairs{{"1", "pair ignored"}} << none
                                                << true << "今天天气很好。";
        QTest::newRow("post-edit beats refined") << 2 << Pairs{{"2", "machine"}} << true << ""
                                                 << Pairs{{"2", "refined"}} << Pairs{{"2", "edited"}} << true
                                                 << "edited";
        // A post-edit wins even when its text is a single space or empty, so an edit can blank a
        // language; an edit of another language leaves this one alone.
        QTest::newRow("post-edit single space wins") << 1 << none << true << "优化" << none << Pairs{{"1", " "}}
                                                     << true << " ";
        QTest::newRow("post-edit empty wins") << 2 << none << true << "" << none << Pairs{{"2", ""}} << true << "";
        QTest::newRow("post-edit of another language") << 2 << none << true << "" << none << Pairs{{"3", "x"}}
                                                       << true << "quick";
        // Ids of 0 or below fail at once with a log line, and the caller's string stays.
        QTest::newRow("language 0") << 0 << none << true << "" << none << none << false << "caller";
        QTest::newRow("negative language") << -1 << none << true << "" << none << none << false << "caller";
    }

    void bestText()
    {
        QFETCH(int, langID);
        QFETCH(Pairs, mt);
        QFETCH(bool, mtValid);
        QFETCH(QString, optimize);
        QFETCH(Pairs, refinedPairs);
        QFETCH(Pairs, edits);
        QFETCH(bool, ok);
        QFETCH(QString, content);

        // Only the levels a row fills are stored, so each row layers its texts over the same
        // recognition.
        LogCatcher log;
        SentenceStore store(m_ctx);
        store.insertOffsetAndDuration(kOff, kDur, "t",
                                      recognition("1", "今天天气很好。", true, {{"en", "quick"}, {"ja", ""}}));
        if (!mt.isEmpty())
            store.insertMTTextData(kOff, kDur, "t", mtText(mt, mtValid));
        if (!optimize.isEmpty() || !refinedPairs.isEmpty())
            store.insertMTTextCompletionData(kOff, kDur, "t", refined("1", optimize, refinedPairs));
        if (!edits.isEmpty())
            store.insertGroupPostEditedData(kOff, kDur, "t", postEdit(edits));

        QString text = "caller";
        QCOMPARE(store.getLangContentByOffsetAndDuration(langID, kOff, kDur, text), ok);
        QCOMPARE(text, content);
        if (!ok)
            QCOMPARE(log.matching("getLangContentByOffsetAndDuration failed, langID <= 0, langID:").size(), 1);
    }

    void bestTextOfUnknownSentence()
    {
        LogCatcher log;
        SentenceStore store(m_ctx);
        store.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "a", true));
        // Keys are offset and duration together: a duration one larger is a different, unknown
        // sentence, and the lookup fails without touching the string.
        QString text = "caller";
        // Same offset, other duration: another sentence.
        QVERIFY(!store.getLangContentByOffsetAndDuration(1, kOff, kDur + 1, text));
        QCOMPARE(text, QString("caller"));
        QCOMPARE(log.matching("getLangContentByOffsetAndDuration findByOffsetAndDuration failed, langID:1").size(), 1);
    }

    // ---- upserts ----

    void refinedUpsert_data()
    {
        // A held reply is stored, then a second one is merged into it. Target pairs merge per
        // language: a new language is appended, a known one is replaced even by empty text. The
        // source language and optimized text are taken from the new reply only when the held one
        // has none, so the first source text stays.
        QTest::addColumn<QString>("heldSrc");
        QTest::addColumn<QString>("heldOptimize");
        QTest::addColumn<Pairs>("heldPairs");
        QTest::addColumn<QString>("newSrc");
        QTest::addColumn<QString>("newOptimize");
        QTest::addColumn<Pairs>("newPairs");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("optimize");
        QTest::addColumn<Pairs>("pairs");

        QTest::newRow("new language appended")
            << "1" << "源" << Pairs{{"1", "源"}, {"2", "en"}} << "1" << "" << Pairs{{"3", "ja"}} << "1" << "源"
            << Pairs{{"1", "源"}, {"2", "en"}, {"3", "ja"}};
        QTest::newRow("same language replaced in place")
            << "1" << "源" << Pairs{{"2", "en"}, {"3", "ja"}} << "1" << "" << Pairs{{"2", "en2"}} << "1" << "源"
            << Pairs{{"2", "en2"}, {"3", "ja"}};
        QTest::newRow("same language replaced even by empty")
            << "1" << "源" << Pairs{{"2", "en"}} << "1" << "" << Pairs{{"2", ""}} << "1" << "源" << Pairs{{"2", ""}};
        QTest::newRow("reply without source keeps the refined source")
            << "1" << "源" << Pairs{} << "" << "" << Pairs{{"2", "en"}} << "1" << "源" << Pairs{{"2", "en"}};
        QTest::newRow("a later source does not replace the first")
            << "1" << "源" << Pairs{} << "1" << "另一个" << Pairs{} << "1" << "源" << Pairs{};
        QTest::newRow("the first source fills an empty one")
            << "" << "" << Pairs{{"2", "en"}} << "1" << "源" << Pairs{{"1", "源"}} << "1" << "源"
            << Pairs{{"2", "en"}, {"1", "源"}};
    }

    void refinedUpsert()
    {
        QFETCH(QString, heldSrc);
        QFETCH(QString, heldOptimize);
        QFETCH(Pairs, heldPairs);
        QFETCH(QString, newSrc);
        QFETCH(QString, newOptimize);
        QFETCH(Pairs, newPairs);
        QFETCH(QString, src);
        QFETCH(QString, optimize);
        QFETCH(Pairs, pairs);

        LogCatcher log;
        SentenceStore store(m_ctx);
        // Ids {1} and then {7, 8}: the merge keeps a single entry, and its id list is the later
        // reply's, whole.
        store.updateMTTextCompletionData(kOff, kDur, "t", refined(heldSrc, heldOptimize, heldPairs, {1}));
        QCOMPARE(store.mtTextCompletionStore().size(), 1);
        store.updateMTTextCompletionData(kOff, kDur, "t", refined(newSrc, newOptimize, newPairs, {7, 8}));
        QCOMPARE(store.mtTextCompletionStore().size(), 1);
        const MTTextCompletionData *held = store.findMTTextCompletionDataByOffsetAndDuration(kOff, kDur);
        QVERIFY(held);
        QCOMPARE(held->srcLang, src);
        QCOMPARE(held->optimizeContent, optimize);
        QCOMPARE(held->transLanguages, pairs);
        QCOMPARE(held->langIds, QVector<int>({7, 8})); // the newest reply's list
    }

    void postEditUpsert()
    {
        LogCatcher log;
        SentenceStore store(m_ctx);
        // Language 2 becomes empty, 1 is kept and 3 is appended; the merged record's offset string
        // is the newer "0010000000", a different string for the same number as kOff.
        store.updateGroupPostEditedData(kOff, kDur, "t", postEdit({{"2", "edited"}, {"1", "源"}}));
        GroupPostEditedData again = postEdit({{"2", ""}, {"3", "ja"}});
        again.offset = "0010000000"; // the newer record's texts are kept
        store.updateGroupPostEditedData(kOff, kDur, "t", again);
        QCOMPARE(store.postEditedStore().size(), 1);
        const GroupPostEditedData *held = store.findGroupPostEditedDataByOffsetAndDuration(kOff, kDur);
        QVERIFY(held);
        QCOMPARE(held->contents, Pairs({{"2", ""}, {"1", "源"}, {"3", "ja"}}));
        QCOMPARE(held->offset, QString("0010000000"));
    }

    void memberUpsert_data()
    {
        // The held message is type 2 from language "2", saying "Hello", with 你好 for language 1;
        // each row merges one later message into it. A pair with empty text for a language already
        // held keeps the held text, a new language is appended even when empty, and an empty
        // source keeps the held source.
        QTest::addColumn<int>("newType");
        QTest::addColumn<QString>("newSrcLang");
        QTest::addColumn<QString>("newSrc");
        QTest::addColumn<Pairs>("newPairs");
        QTest::addColumn<QString>("src");
        QTest::addColumn<Pairs>("pairs");

        QTest::newRow("empty text of a known language keeps the earlier")
            << 3 << "" << "" << Pairs{{"1", ""}, {"3", "ja"}} << "Hello" << Pairs{{"1", "你好"}, {"3", "ja"}};
        QTest::newRow("new language appended even when empty")
            << 3 << "" << "" << Pairs{{"4", ""}} << "Hello" << Pairs{{"1", "你好"}, {"4", ""}};
        QTest::newRow("text replaced") << 4 << "2" << "Hello there" << Pairs{{"1", "你好啊"}} << "Hello there"
                                       << Pairs{{"1", "你好啊"}};
        QTest::newRow("empty source keeps the earlier") << 6 << "2" << "" << Pairs{} << "Hello" << Pairs{{"1", "你好"}};
    }

    void memberUpsert()
    {
        QFETCH(int, newType);
        QFETCH(QString, newSrcLang);
        QFETCH(QString, newSrc);
        QFETCH(Pairs, newPairs);
        QFETCH(QString, src);
        QFETCH(Pairs, pairs);

        LogCatcher log;
        SentenceStore store(m_ctx);
        // The later message's updateIds, {42}, replace the held list outright; the source language
        // stays "2" even when the later message sends none.
        QVERIFY(store.updateGroupSendGroupMessageFromOther(memberMessage("u2", 2, 5, 7, "2", "Hello", {{"1", "你好"}})));
        GroupSendGroupMessageRequest next = memberMessage("u2", newType, 5, 7, newSrcLang, newSrc, newPairs);
        next.updateIds = {42};
        QVERIFY(store.updateGroupSendGroupMessageFromOther(next));
        QCOMPARE(store.fromOtherStore().size(), 1);
        const GroupSendGroupMessageRequest *held = store.findGroupMessageFromOtherByOffsetAndDuration("u2", 5, 7);
        QVERIFY(held);
        QCOMPARE(held->srcLang, QString("2"));
        QCOMPARE(held->srcContent, src);
        QCOMPARE(held->transLanguages, pairs);
        QCOMPARE(held->updateIds, QVector<int>({42}));
        QCOMPARE(held->type, QString("2")); // the type stays as first stored
    }

    void memberInsertTakesTheClassMode()
    {
        LogCatcher log;
        // The translation mode is taken from the context at insert time: flipping ctx.accurate
        // between the two inserts marks the two entries differently.
        SentenceStore store(m_ctx);
        m_ctx.accurate = false;
        store.insertGroupSendGroupMessageFromOther(memberMessage("u2", 2, 5, 7, "2", "Hello"));
        m_ctx.accurate = true;
        store.insertGroupSendGroupMessageFromOther(memberMessage("u3", 2, 5, 7, "2", "Hi"));
        QVERIFY(!store.findGroupMessageFromOtherByOffsetAndDuration("u2", 5, 7)->accurateTransModeSelected);
        QVERIFY(store.findGroupMessageFromOtherByOffsetAndDuration("u3", 5, 7)->accurateTransModeSelected);
        QVERIFY(!store.findGroupMessageFromOtherByOffsetAndDuration("u4", 5, 7));
        // The line reports the store size (2 after the second insert), the type, and the ids, here
        // the single 2 that the helper adds for the source language.
        QCOMPARE(log.matching("insertGroupSendGroupMessageFromOther, size:2, type=2, updateIds=2, offset=5, "
                              "duration=7")
                     .size(),
                 1);
    }

    // ---- completeness ----

    void refinedCompleteness_data()
    {
        // The recognition gives languages 1, 2 and 3 (the source plus quick en and ja). Full
        // completeness needs refined source text and a pair for each of 2 and 3, in any order and
        // even with empty text; a pair for 1 is not required, as the last row shows. Source
        // completeness needs only the refined source text.
        QTest::addColumn<bool>("haveRefined");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("optimize");
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("srcComplete");

        QTest::newRow("no refined reply") << false << "" << "" << Pairs{} << false << false;
        QTest::newRow("targets but no source text") << true << "1" << "" << Pairs{{"2", "en"}, {"3", "ja"}} << false
                                                    << false;
        QTest::newRow("source only") << true << "1" << "源" << Pairs{{"1", "源"}} << false << true;
        QTest::newRow("one target missing") << true << "1" << "源" << Pairs{{"1", "源"}, {"2", "en"}} << false << true;
        QTest::newRow("every language") << true << "1" << "源" << Pairs{{"1", "源"}, {"3", "ja"}, {"2", "en"}} << true
                                        << true;
        QTest::newRow("empty target text still counts") << true << "1" << "源" << Pairs{{"2", ""}, {"3", ""}} << true
                                                        << true;
    }

    void refinedCompleteness()
    {
        QFETCH(bool, haveRefined);
        QFETCH(QString, src);
        QFETCH(QString, optimize);
        QFETCH(Pairs, pairs);
        QFETCH(bool, complete);
        QFETCH(bool, srcComplete);

        LogCatcher log;
        SentenceStore store(m_ctx);
        store.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "源", true, {{"en", "e"}, {"ja", "j"}}));
        if (haveRefined)
            store.insertMTTextCompletionData(kOff, kDur, "t", refined(src, optimize, pairs));
        QCOMPARE(store.isMTTextCompletionDataCompleted(kOff, kDur), complete);
        QCOMPARE(store.isMTTextCompletionSrcLangDataCompleted(kOff, kDur), srcComplete);
        // Two different log lines: one when the sentence is held but has no refined reply, one
        // when the sentence itself is unknown.
        if (!haveRefined)
            QCOMPARE(log.matching("isMTTextCompletionDataCompleted findMTTextCompletionDataByOffsetAndDuration "
                                  "failed, offset:")
                         .size(),
                     1);
        // Nothing is complete for a sentence the store does not hold.
        QVERIFY(!store.isMTTextCompletionDataCompleted(kOff, kDur + 1));
        QVERIFY(!store.isMTTextCompletionSrcLangDataCompleted(kOff, kDur + 1));
        QCOMPARE(log.matching("isMTTextCompletionDataCompleted findByOffsetAndDuration failed, offset:").size(), 1);
    }

    void memberCompleteness_data()
    {
        // Both the source language and its text must be present; the translation pair is the same
        // in every row and does not decide the result.
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("complete");
        QTest::newRow("source language and text") << "2" << "Hello" << true;
        QTest::newRow("no source text") << "2" << "" << false;
        QTest::newRow("no source language") << "" << "Hello" << false;
    }

    void memberCompleteness()
    {
        QFETCH(QString, srcLang);
        QFETCH(QString, src);
        QFETCH(bool, complete);
        LogCatcher log;
        SentenceStore store(m_ctx);
        store.insertGroupSendGroupMessageFromOther(memberMessage("u2", 4, 5, 7, srcLang, src, {{"1", "你好"}}));
        QCOMPARE(store.isGroupSendGroupMessageFromOtherCompleted("u2", 5, 7), complete);
        // A user with no message at this key is never complete, and the miss is logged.
        QVERIFY(!store.isGroupSendGroupMessageFromOtherCompleted("u3", 5, 7));
        QCOMPARE(log.matching("isGroupSendGroupMessageFromOtherCompleted failed, userId:u3").size(), 1);
    }

    // ---- speaker-attributed results ----

    void diarizationMatch_data()
    {
        // The sentence runs from 100 s to 120 s. Entries are (offset, duration, speaker) in insertion order.
        QTest::addColumn<QVector<quint64>>("entries");
        // The expected speaker is the entry's index in insertion order, or "" for no match. An
        // entry matches when it ends no later than 0.5 s after the sentence ends at 120 s; of
        // several, the one ending latest wins, and on equal ends the earlier inserted. In "of two
        // earlier the later" the ends are 111 s and 118 s, so index 1; reversed, the 118 s entry
        // is index 0.
        QTest::addColumn<QString>("speaker");
        const quint64 s = 10000000; // 1 s
        QTest::newRow("ending 0.4 s after matches") << QVector<quint64>{110 * s, 10 * s + 4 * s / 10} << "0";
        QTest::newRow("ending 0.6 s after does not") << QVector<quint64>{110 * s, 10 * s + 6 * s / 10} << "";
        QTest::newRow("ending exactly 0.5 s after matches") << QVector<quint64>{110 * s, 10 * s + 5 * s / 10} << "0";
        QTest::newRow("of two earlier the later") << QVector<quint64>{100 * s, 11 * s, 90 * s, 28 * s} << "1";
        QTest::newRow("of two earlier the later, in either order") << QVector<quint64>{90 * s, 28 * s, 100 * s, 11 * s}
                                                                   << "0";
        QTest::newRow("equal ends: the earlier entry") << QVector<quint64>{100 * s, 18 * s, 110 * s, 8 * s} << "0";
        // An entry ending at 1 s still matches a sentence at 100 s: there is no limit on how far
        // before it an entry may end.
        QTest::newRow("no lower bound") << QVector<quint64>{0, s} << "0";
        QTest::newRow("empty store") << QVector<quint64>{} << "";
    }

    void diarizationMatch()
    {
        QFETCH(QVector<quint64>, entries);
        QFETCH(QString, speaker);
        LogCatcher log;
        SentenceStore store(m_ctx);
        for (int i = 0; i + 1 < entries.size(); i += 2)
            store.insertGroupSpeechDiarizationData(entries[i], entries[i + 1], "t", diarization(QString::number(i / 2)));
        const GroupSpeechDiarizationData *d =
            store.findDiarizationDataByOffsetAndDuration(1000000000ULL, 200000000ULL);
        QCOMPARE(d ? d->speaker_id : QString(), speaker);
    }

    // ---- the bound ----

    void thousandFirstDropsTheOldest_data()
    {
        // Every store is bounded at 1,000 entries and drops its oldest when one more arrives.
        QTest::addColumn<QString>("store");
        for (const char *name : {"recognition", "machine", "refined", "post-edit", "diarization", "member", "row"})
            QTest::newRow(name) << name;
    }

    void thousandFirstDropsTheOldest()
    {
        QFETCH(QString, store);
        LogCatcher log;
        SentenceStore s(m_ctx);
        FakeRows rows;
        // Offsets are 10 s apart, so each insert is a new sentence rather than a partial of the
        // one before; rows go in through the fake list's seed.
        auto insert = [&](quint64 i) {
            const quint64 off = i * 100000000ULL;
            if (store == "recognition")
                s.insertOffsetAndDuration(off, 5, "t", recognition("1", "a", true));
            else if (store == "machine")
                s.insertMTTextData(off, 5, "t", mtText({{"2", "m"}}));
            else if (store == "refined")
                s.insertMTTextCompletionData(off, 5, "t", refined("1", "r", {}));
            else if (store == "post-edit")
                s.insertGroupPostEditedData(off, 5, "t", postEdit({{"2", "e"}}));
            else if (store == "diarization")
                s.insertGroupSpeechDiarizationData(off, 5, "t", diarization("1"));
            else if (store == "member")
                s.insertGroupSendGroupMessageFromOther(memberMessage("u2", 2, off, 5, "2", "x"));
            else
                rows.seed(s, "u1", off, 5, 1);
        };
        auto sizeOf = [&] {
            if (store == "recognition")
                return s.recognitionStore().size();
            if (store == "machine")
                return s.mtTextStore().size();
            if (store == "refined")
                return s.mtTextCompletionStore().size();
            if (store == "post-edit")
                return s.postEditedStore().size();
            if (store == "diarization")
                return s.diarizationStore().size();
            if (store == "member")
                return s.fromOtherStore().size();
            return s.rowStore().size();
        };
        auto firstOffset = [&] {
            if (store == "recognition")
                return s.recognitionStore().keyAt(0).offset;
            if (store == "machine")
                return s.mtTextStore().keyAt(0).offset;
            if (store == "refined")
                return s.mtTextCompletionStore().keyAt(0).offset;
            if (store == "post-edit")
                return s.postEditedStore().keyAt(0).offset;
            if (store == "diarization")
                return s.diarizationStore().keyAt(0).offset;
            if (store == "member")
                return s.fromOtherStore().keyAt(0).offset;
            return s.rowStore().keyAt(0).offset;
        };
        for (quint64 i = 0; i < 1000; ++i)
            insert(i);
        QCOMPARE(sizeOf(), 1000);
        QCOMPARE(firstOffset(), quint64(0));
        // The 1,001st insert drops offset 0, which leaves the second insert, at 10 s, first.
        insert(1000);
        QCOMPARE(sizeOf(), 1000);
        QCOMPARE(firstOffset(), quint64(100000000));
    }

    void existingKeyReplacesInPlace()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // Equal offsets, other durations: other sentences.
        s.insertMTTextData(0, 5, "t", mtText({{"2", "m"}}));
        s.insertMTTextData(0, 6, "t", mtText({{"2", "other"}}));
        QCOMPARE(s.mtTextStore().size(), 2);
        QCOMPARE(s.findMTTextDataByOffsetAndDuration(0, 5)->transLanguages.at(0).second, QString("m"));
        for (quint64 i = 1; i < 999; ++i)
            s.insertMTTextData(i, 5, "t", mtText({{"2", "m"}}));
        QCOMPARE(s.mtTextStore().size(), 1000);
        s.insertMTTextData(0, 5, "t", mtText({{"2", "again"}}));
        QCOMPARE(s.mtTextStore().size(), 1000);
        QCOMPARE(s.mtTextStore().keyAt(0).offset, quint64(0));
        QCOMPARE(s.findMTTextDataByOffsetAndDuration(0, 5)->transLanguages.at(0).second, QString("again"));
        QCOMPARE(log.matching("insertMTTextData, size:").size(), 1000); // a replacement writes no line
    }

    // ---- one entry per utterance ----

    void partialsOfOneUtteranceShareAnEntry()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // Partials of 0.8 s and 1.5 s at one offset share an entry: the newer one replaces the
        // older under its own key, so the 0.8 s key no longer finds anything.
        QVERIFY(s.insertOffsetAndDuration(kOff, 8000000, "今天", recognition("1", "今天", false)));
        QVERIFY(s.insertOffsetAndDuration(kOff, 15000000, "今天天气", recognition("1", "今天天气", false)));
        QCOMPARE(s.recognitionStore().size(), 1);
        QVERIFY(!s.findByOffsetAndDuration(kOff, 8000000));
        QCOMPARE(s.findByOffsetAndDuration(kOff, 15000000)->srcContent, QString("今天天气"));

        // The next utterance keeps its own entry; the final takes its partial's place under its own key.
        QVERIFY(s.insertOffsetAndDuration(kOff + kDur, 5000000, "明天", recognition("1", "明天", false)));
        // The final takes its partial's first position under the final's own key, while the next
        // utterance at kOff + kDur stays the second entry.
        QVERIFY(s.insertOffsetAndDuration(kOff, kDur, "今天天气很好。", recognition("1", "今天天气很好。", true)));
        QCOMPARE(s.recognitionStore().size(), 2);
        QCOMPARE(s.recognitionStore().keyAt(0).offset, kOff);
        QCOMPARE(s.recognitionStore().keyAt(0).duration, kDur);
        QVERIFY(s.recognitionStore().at(0).isRecognized);

        // A late partial of a finished utterance is dropped with a line, and the final stays.
        QVERIFY(!s.insertOffsetAndDuration(kOff, 20000000, "今天天气很", recognition("1", "今天天气很", false)));
        QVERIFY(!s.insertOffsetAndDuration(kOff, kDur, "今天天气很", recognition("1", "今天天气很", false)));
        QCOMPARE(s.recognitionStore().size(), 2);
        QCOMPARE(s.findByOffsetAndDuration(kOff, kDur)->srcContent, QString("今天天气很好。"));
        QVERIFY(s.findByOffsetAndDuration(kOff, kDur)->isRecognized);
        QCOMPARE(log.matching("insertOffsetAndDuration ignored partial after its final, offset:10000000").size(), 2);
    }

    // Ten minutes of speech with a dozen partials per sentence: every sentence still shown can be found by
    // its replies.
    void theBoundHoldsSentencesNotPartials()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // 300 sentences of twelve partials and a final each make 3,900 inserts; held one per
        // offset they stay at 300, under the 1,000 bound, so the first sentence is still found
        // with its source language 1.
        const int sentences = 300;
        for (int i = 0; i < sentences; ++i) {
            const quint64 off = quint64(i) * 30000000ULL;
            for (int p = 1; p <= 12; ++p)
                s.insertOffsetAndDuration(off, quint64(p) * 1000000ULL, "p", recognition("1", "p", false));
            s.insertOffsetAndDuration(off, 20000000ULL, "f", recognition("1", "f", true));
        }
        QCOMPARE(s.recognitionStore().size(), sentences);
        QVERIFY(s.findByOffsetAndDuration(0, 20000000ULL));
        QCOMPARE(s.getSrcLangIDByOffsetAndDuration(0, 20000000ULL), 1);
    }

    void memberPartialsShareAnEntryPerUserAndOffset()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // Member partials share an entry per user and offset: u2 and u3, both at 50, are separate,
        // while u2's duration 20 replaces its duration 10 whole.
        QVERIFY(s.updateGroupSendGroupMessageFromOther(memberMessage("u2", 1, 50, 10, "2", "He", {{"1", "他"}})));
        QVERIFY(s.updateGroupSendGroupMessageFromOther(memberMessage("u3", 1, 50, 12, "2", "Yo")));
        QVERIFY(s.updateGroupSendGroupMessageFromOther(memberMessage("u2", 1, 50, 20, "2", "Hello")));
        QCOMPARE(s.fromOtherStore().size(), 2);
        const GroupSendGroupMessageRequest *partial = s.findGroupMessageFromOtherByOffsetAndDuration("u2", 50, 20);
        QVERIFY(partial);
        // The newer partial replaces the older one whole, stale translations included.
        QVERIFY(partial->transLanguages.isEmpty());

        // A type-2 message for the same user and offset is the final: it replaces the partial in
        // first position under duration 30.
        QVERIFY(s.updateGroupSendGroupMessageFromOther(memberMessage("u2", 2, 50, 30, "2", "Hello.", {{"1", "你好。"}})));
        QCOMPARE(s.fromOtherStore().size(), 2);
        QCOMPARE(s.fromOtherStore().keyAt(0).duration, quint64(30));
        QVERIFY(!s.findGroupMessageFromOtherByOffsetAndDuration("u2", 50, 20));
        QCOMPARE(s.findGroupMessageFromOtherByOffsetAndDuration("u2", 50, 30)->type, QString("2"));

        // A type-1 message after the final is refused and logged.
        QVERIFY(!s.updateGroupSendGroupMessageFromOther(memberMessage("u2", 1, 50, 25, "2", "Hell")));
        QCOMPARE(log.matching("updateGroupSendGroupMessageFromOther ignored partial after its final, userId:u2").size(),
                 1);
        // u3's partial is another utterance and still there.
        QVERIFY(s.findGroupMessageFromOtherByOffsetAndDuration("u3", 50, 12));
        // Replies for the final merge as before.
        QVERIFY(s.updateGroupSendGroupMessageFromOther(memberMessage("u2", 3, 50, 30, "", "", {{"3", "こんにちは"}})));
        QCOMPARE(s.findGroupMessageFromOtherByOffsetAndDuration("u2", 50, 30)->transLanguages.size(), 2);
    }

    void diarizationPartialsShareAnEntryPerOffset()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // Speaker partials share an entry per offset; the final with duration 30 replaces it with
        // speaker 2, and a later partial at that offset is refused, so speaker 2 stays.
        QVERIFY(s.insertGroupSpeechDiarizationData(100, 10, "t", diarization("1", false)));
        QVERIFY(s.insertGroupSpeechDiarizationData(100, 20, "t", diarization("1", false)));
        QCOMPARE(s.diarizationStore().size(), 1);
        QVERIFY(s.insertGroupSpeechDiarizationData(100, 30, "t", diarization("2", true)));
        QCOMPARE(s.diarizationStore().size(), 1);
        QCOMPARE(s.diarizationStore().keyAt(0).duration, quint64(30));
        QVERIFY(!s.insertGroupSpeechDiarizationData(100, 35, "t", diarization("1", false)));
        QCOMPARE(s.diarizationStore().size(), 1);
        QCOMPARE(s.diarizationStore().at(0).speaker_id, QString("2"));
    }

    // ---- the overlay record ----

    void hostSentenceInfo()
    {
        LogCatcher log;
        // Context languages are source 1, target 2, second target 3 and subtitle 5; 9 is dropped
        // by getAllLangIds because the table does not know it.
        m_ctx.second = 3;
        m_ctx.deskshowLangIds = {5, 9}; // 9 is not in the table
        SentenceStore s(m_ctx);
        // Created at 1234 ms with accurate mode off; the quick texts are en for id 2, an unknown
        // code xx, and an empty zh-Hans for id 1. The machine text covers id 3.
        auto rec = recognition("1", "源", true, {{"en", "quick"}, {"xx", "unknown"}, {"zh-Hans", ""}}, 1234, false);
        s.insertOffsetAndDuration(kOff, kDur, "t", rec);
        s.insertMTTextData(kOff, kDur, "t", mtText({{"3", "機械"}}));
        SentenceInfo info;
        info.updateIds = {7};
        QVERIFY(s.getSentenceInfoByOffsetAndDuration(kOff, kDur, SendGroupMessageRecognized, info));
        QCOMPARE(info.createTimeMs, qint64(1234));
        QCOMPARE(info.userId, QString("u1"));
        QCOMPARE(info.sessionId, QString("session-1"));
        QCOMPARE(info.srcContent, QString("源"));
        QCOMPARE(info.srcLangId, QString("1"));
        QCOMPARE(info.offset, QString("10000000"));
        QCOMPARE(info.duration, QString("21000000"));
        QCOMPARE(info.type, int(SendGroupMessageRecognized));
        QVERIFY(!info.isAccurateTrans);
        QCOMPARE(info.updateIds, QVector<int>({7})); // left to the caller
        // Every class language has an entry: from the quick translations, then the rest of the class's.
        const QMap<QString, QString> expected{{"1", "源"}, {"2", "quick"}, {"3", "機械"}, {"5", ""}};
        // Language 1 shows the source text although its quick text was empty; 2 shows the quick
        // text, 3 the machine text, and 5, with no text anywhere, gets an empty entry. The unknown
        // code gives no entry and one log line.
        QCOMPARE(info.tarContentMap, expected);
        QCOMPARE(log.matching("getSentenceInfoByOffsetAndDuration getLangIdByYCode failed, lang:xx").size(), 1);

        SentenceInfo missing;
        QVERIFY(!s.getSentenceInfoByOffsetAndDuration(kOff, kDur + 1, SendGroupMessageRecognized, missing));
        // A record whose source language reads 0 cannot be built.
        s.insertOffsetAndDuration(kOff + 1, kDur, "t", recognition("x", "bad", true));
        QVERIFY(!s.getSentenceInfoByOffsetAndDuration(kOff + 1, kDur, SendGroupMessageRecognized, missing));
        QCOMPARE(log.matching("getSentenceInfoByOffsetAndDuration getLangContentByOffsetAndDuration failed, "
                              "langID:0")
                     .size(),
                 1);
    }

    void memberSentenceInfo()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        // Language 1 is paired twice; the later text, 您好, is the one kept in the map.
        s.insertGroupSendGroupMessageFromOther(
            memberMessage("u2", 2, 50, 20, "2", "Hello", {{"1", "你好"}, {"3", "やあ"}, {"1", "您好"}}));
        SentenceInfo info;
        QVERIFY(s.getSentenceInfoByOffsetAndDurationFromOther("u2", 50, 20, SendGroupMessageMTText, info));
        QCOMPARE(info.createTimeMs, qint64(0));
        QCOMPARE(info.userId, QString("u2"));
        QCOMPARE(info.sessionId, QString("member-session"));
        QCOMPARE(info.srcLangId, QString("2"));
        // The sender's source language is kept but its text is not carried into the record; the
        // mode is the context's at insert time, accurate.
        QVERIFY(info.srcContent.isEmpty());
        QCOMPARE(info.type, int(SendGroupMessageMTText));
        QVERIFY(info.isAccurateTrans);
        const QMap<QString, QString> expected{{"1", "您好"}, {"3", "やあ"}};
        QCOMPARE(info.tarContentMap, expected);
        QVERIFY(!s.getSentenceInfoByOffsetAndDurationFromOther("u3", 50, 20, SendGroupMessageMTText, info));
    }

    void targetLanguagesAndSource()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        s.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "源", true, {{"ja", ""}, {"en", ""}, {"xx", ""}}));
        QVector<int> langs{9};
        QVERIFY(s.getTarLangsByOffsetAndDuration(kOff, kDur, langs));
        // The caller's 9 stays first; the codes follow in sorted order, en (2), then ja (3), then
        // xx, which the table does not know and which gives 0.
        QCOMPARE(langs, QVector<int>({9, 2, 3, 0})); // appended in code order, unknown as 0
        QCOMPARE(s.getSrcLangIDByOffsetAndDuration(kOff, kDur), 1);
        // An unknown key gives -1 as the source id and false for the target list, each with a log
        // line.
        QCOMPARE(s.getSrcLangIDByOffsetAndDuration(kOff, 1), -1);
        QVERIFY(!s.getTarLangsByOffsetAndDuration(kOff, 1, langs));
        QCOMPARE(log.matching("getSrcLangIDByOffsetAndDuration findByOffsetAndDuration failed, offset:").size(), 1);
        QCOMPARE(log.matching("getTarLangsByOffsetAndDuration findByOffsetAndDuration failed, offset:").size(), 1);
    }

    void updateOfAnUnknownSentenceChangesNothing()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        s.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "a", true));
        // An update finds only an exact key; a duration one larger matches nothing, so the held
        // text stays "a".
        QVERIFY(!s.updateOffsetAndDuration(kOff, kDur + 1, recognition("1", "b", true)));
        QCOMPARE(s.recognitionStore().size(), 1);
        QCOMPARE(s.recognitionStore().at(0).srcContent, QString("a"));
        QCOMPARE(log.matching("updateOffsetAndDuration not found, offset:10000000, duration:21000001").size(), 1);
    }

    // ---- the time-out check ----

    void timeout_data()
    {
        // Elapsed is now minus the creation time, in ms; update is the view-update type the check
        // must report, or 0 for none. In accurate mode a final that is neither complete nor
        // already timed out is marked at 30,000 ms and reported with 200, even after its machine
        // translation; at 29,999 ms, as a partial, or when complete, nothing happens. In quick
        // mode sources 44, 57, 92 and 98 are marked at 30 s and reported with 100 only while no
        // machine translation has arrived; source 2 is not marked even at 60 s.
        QTest::addColumn<bool>("final");
        QTest::addColumn<bool>("accurate");
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("mtFinished");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("alreadyTimedOut");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("update"); // 0 none

        QTest::newRow("refined final at 30 s") << true << true << "1" << qint64(30000) << false << false << false
                                               << true << 200;
        QTest::newRow("refined final after its machine translation") << true << true << "1" << qint64(45000) << true
                                                                     << false << false << true << 200;
        QTest::newRow("refined final at 29.999 s") << true << true << "1" << qint64(29999) << false << false << false
                                                   << false << 0;
        QTest::newRow("refined partial") << false << true << "1" << qint64(60000) << false << false << false << false
                                         << 0;
        QTest::newRow("refined complete") << true << true << "1" << qint64(60000) << true << true << false << false
                                          << 0;
        // A sentence already marked stays marked and is not reported a second time.
        QTest::newRow("already timed out") << true << true << "1" << qint64(60000) << false << false << true << true
                                           << 0;
        for (const char *lang : {"44", "57", "92", "98"})
            QTest::newRow(qPrintable(QString("quick, source %1, no machine translation").arg(lang)))
                << true << false << lang << qint64(30000) << false << false << false << true << 100;
        QTest::newRow("quick, source 57, machine translation arrived")
            << true << false << "57" << qint64(30000) << true << false << false << true << 0;
        QTest::newRow("quick, source 2") << true << false << "2" << qint64(60000) << false << false << false << false
                                         << 0;
        // The wall clock stepped back by five seconds after the sentence arrived: nothing has elapsed.
        QTest::newRow("clock stepped back") << true << true << "1" << qint64(-5000) << false << false << false << false
                                            << 0;
        // A negative elapsed time counts as none, in either mode.
        QTest::newRow("clock stepped back, source 57") << true << false << "57" << qint64(-3600000) << false << false
                                                       << false << false << 0;
    }

    void timeout()
    {
        QFETCH(bool, final);
        QFETCH(bool, accurate);
        QFETCH(QString, srcLang);
        QFETCH(qint64, elapsed);
        QFETCH(bool, mtFinished);
        QFETCH(bool, completed);
        QFETCH(bool, alreadyTimedOut);
        QFETCH(bool, marked);
        QFETCH(int, update);

        LogCatcher log;
        SentenceStore s(m_ctx);
        const qint64 created = 1700000000000;
        qint64 now = created + elapsed;
        // The clock returns the test's own now, captured by reference, so the test can move time
        // after the insert.
        s.setClock([&now] { return now; });
        QVector<int> updates;
        // Records each reported type and checks that it names this sentence's key.
        s.setViewUpdate([&](SendGroupMessageType type, quint64 o, quint64 d) {
            QCOMPARE(o, kOff);
            QCOMPARE(d, kDur);
            updates << type;
        });
        auto rec = recognition(srcLang, "text", final, {{"en", "e"}}, created, accurate);
        rec.isMTTextFinished = mtFinished;
        rec.isMTTextCompletionCompleted = completed;
        rec.isTimeout = alreadyTimedOut;
        if (alreadyTimedOut)
            rec.timeoutTime = 42;
        s.insertOffsetAndDuration(kOff, kDur, "t", rec);
        s.checkSentenceProcessingTimeout();

        const GroupSendGroupMessageRecognizing *held = s.findByOffsetAndDuration(kOff, kDur);
        QCOMPARE(held->isTimeout, marked);
        QCOMPARE(updates, update ? QVector<int>{update} : QVector<int>{});
        // A newly marked sentence records the clock's time as its time-out.
        if (marked && !alreadyTimedOut)
            QCOMPARE(held->timeoutTime, now);
        if (update)
            QCOMPARE(log.matching(QString("checkSentenceProcessingTimeout, accurateTransModeSelected[%1], sentence %2 "
                                          "timeout[%3], isMTTextFinished:")
                                      .arg(accurate ? "true" : "false", update == 200 ? "mtCompletion" : "mtText")
                                      .arg(elapsed))
                         .size(),
                     1);

        // A later heartbeat reports a marked sentence no more.
        if (marked) {
            // Sixty seconds later the check runs again and must report nothing new: a marked
            // sentence is reported once.
            now += 60000;
            s.checkSentenceProcessingTimeout();
            QCOMPARE(updates.size(), update ? 1 : 0);
        }
    }

    // ---- rows and clearing ----

    void removedRowsLeaveTheRowStore()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        FakeRows rows;
        const UserSentenceKey a = rows.seed(s, "u1", 1, 1, 1);
        const UserSentenceKey b = rows.seed(s, "u2", 2, 1, 1);
        const UserSentenceKey c = rows.seed(s, "u1", 3, 1, 1);
        const UserSentenceKey stranger{7, 1, "u1"};
        // Three keys are given, one of them never stored: two are removed, and the log reports the
        // given count, 3. A key matches only with its user, so u2's sentence stays while u1's at 1
        // is gone.
        s.slot_sentenceItemsRemoved({c, stranger, a});
        QCOMPARE(s.rowStore().size(), 1);
        QCOMPARE(s.rowStore().keyAt(0), b);
        QVERIFY(s.hasTransSentenceItem("u2", 2, 1));
        QVERIFY(!s.hasTransSentenceItem("u1", 1, 1));
        QVERIFY(!s.hasTransSentenceItem("u2", 1, 1));
        QCOMPARE(log.matching("Removed 2 sentence items from map, remaining size:1, items size: 3").size(), 1);
    }

    // The next class's offsets start at 0 again: nothing of the last class may show in its sentences.
    void clearingForgetsEveryStorePostEditsIncluded()
    {
        LogCatcher log;
        SentenceStore s(m_ctx);
        FakeRows rows;
        s.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "旧句子", true, {{"en", "old"}}));
        s.insertMTTextData(kOff, kDur, "t", mtText({{"2", "old machine"}}));
        s.insertMTTextCompletionData(kOff, kDur, "t", refined("1", "旧", {{"2", "old refined"}}));
        // Single spaces for languages 1 and 2: as bestText shows, such a post-edit wins over every
        // other text, so if it survived clearing it would blank the next class's sentence at this
        // key.
        s.insertGroupPostEditedData(kOff, kDur, "t", postEdit({{"2", " "}, {"1", " "}})); // a deletion
        s.insertGroupSpeechDiarizationData(kOff, kDur, "t", diarization("1"));
        s.insertGroupSendGroupMessageFromOther(memberMessage("u2", 2, kOff, kDur, "2", "x"));
        rows.seed(s, "u1", kOff, kDur, 1);

        // Empties only the row store; the recognitions stay.
        s.clearTransSentenceItems();
        QCOMPARE(s.rowStore().size(), 0);
        QCOMPARE(s.recognitionStore().size(), 1);

        rows.seed(s, "u1", kOff, kDur, 1);
        // Empties all seven stores.
        s.clear();
        QCOMPARE(s.recognitionStore().size(), 0);
        QCOMPARE(s.mtTextStore().size(), 0);
        QCOMPARE(s.mtTextCompletionStore().size(), 0);
        QCOMPARE(s.postEditedStore().size(), 0);
        QCOMPARE(s.diarizationStore().size(), 0);
        QCOMPARE(s.fromOtherStore().size(), 0);
        QCOMPARE(s.rowStore().size(), 0);

        s.insertOffsetAndDuration(kOff, kDur, "t", recognition("1", "新句子", true, {{"en", "new"}}));
        QString text1;
        QString text2;
        // The new class's sentence at the same key shows its own texts and none of the old ones.
        QVERIFY(s.getLangContentByOffsetAndDuration(1, kOff, kDur, text1));
        QVERIFY(s.getLangContentByOffsetAndDuration(2, kOff, kDur, text2));
        QCOMPARE(text1, QString("新句子"));
        QCOMPARE(text2, QString("new"));
    }
};

// QTEST_GUILESS_MAIN: the store needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestSentenceStore)
#include "tst_sentencestore.moc"
