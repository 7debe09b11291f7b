// The merge rules on recording sinks: both status machines, the overlay feed, the live text, a whole
// sentence's life replayed step by step, and updates after speech stopped.

#include "transcriptfakes.h"

#include <QTest>

#include <memory>

namespace {

// Tests the merger that turns stored recognitions, machine translations, refined replies,
// post-edits and members' messages into transcript rows, live text boxes and overlay feed entries.
// The Class fixture pairs a store and a merger with fake sinks that record their calls. Each
// helper first writes a record into the store and then calls updateTransSentenceRefView with the
// matching message type; the merger is given only the offset, duration and language ids, so it
// must find the record in the store. Table-driven tests expand transition tables into one data row
// per update type, start status and flag combination, and replay tests take one sentence through
// its whole life. A LogCatcher that is made fresh for each test lets failures be checked by their
// log lines.
const quint64 kOff = 10000000;
// kOff and kDur key the host's main sentence. Partials at kOff with shorter durations (8000000,
// 15000000) use other keys, yet the replay expects the recognition store to keep a single entry
// whose duration grows to kDur.
const quint64 kDur = 21000000;
// stat() returns this when there is no row, and the tables use it as the "no row" start status. It
// cannot be confused with a real status, and a default row's status is -1.
const int kNoRow = -100;

// One class on recording sinks, with the writers of the recognition road and the group messages.
struct Class : ClassFixture<FakeRows, FakeLiveText, FakeFeed>
{
    // Maps each translation's text code to a language id through the context and skips codes with
    // no positive id. The order follows the QMap's sorted keys, so {"en", "zh-Hans"} gives {2, 1}
    // here, which is the updateIds the replay expects on the feed.
    QVector<int> langIdsOf(const QMap<QString, QString> &translations) const
    {
        QVector<int> ids;
        for (auto it = translations.cbegin(); it != translations.cend(); ++it)
            if (ctx.getLangIdByTextCode(it.key()) > 0)
                ids << ctx.getLangIdByTextCode(it.key());
        return ids;
    }

    // A recognition as the recognition road hands it over: stored, then merged.
    void recognize(quint64 o, quint64 d, const QString &text, const QMap<QString, QString> &translations, bool final,
                   const QString &speakerId = QString(), const QString &speakerName = QString())
    {
        // Source language "1", the fixture clock and the record's refined flag (taken from the
        // context) are fixed here; the speaker fields are then overwritten so a final can carry a
        // speaker into its row.
        GroupSendGroupMessageRecognizing r = recognition("1", text, final, translations, now, ctx.accurate);
        r.tarLangIds = langIdsOf(translations);
        r.speaker_id = speakerId;
        r.speaker_name = speakerName;
        // The record is stored before the merge because the merger looks it up by offset and
        // duration. A partial and its final share kOff, and the replay checks that the store still
        // holds one entry after the final arrives.
        store.insertOffsetAndDuration(o, d, text, r);
        merger.updateTransSentenceRefView(final ? SendGroupMessageRecognized : SendGroupMessageRecognizing, o, d,
                                          r.tarLangIds);
    }

    // The service's machine translation of the host's sentence.
    void machineTranslation(int lang, const QString &text)
    {
        // Always targets kOff/kDur, so a recognition at that key must already exist for the
        // dereference below.
        MTTextData mt;
        mt.valid = true;
        mt.srcLang = "1";
        mt.transLanguages = {{QString::number(lang), text}};
        mt.langIds = {lang};
        store.insertMTTextData(kOff, kDur, text, mt);
        // The merge runs before the record is marked finished. The finished flag and time are
        // written back afterwards so that later steps see a completed machine translation.
        merger.updateTransSentenceRefView(SendGroupMessageMTText, kOff, kDur, mt.langIds);
        GroupSendGroupMessageRecognizing r = *store.findByOffsetAndDuration(kOff, kDur);
        r.isMTTextFinished = true;
        r.mtTextFinishedTime = now;
        store.updateOffsetAndDuration(kOff, kDur, r);
    }

    // A refined reply: its pairs, and the refined source text when it has one.
    SendGroupMessageType refinedTranslation(const LangTextPairs &pairs, const QString &source)
    {
        // Builds a refined reply from target pairs plus an optional refined source, merges it, and
        // returns the message type it chose so the replay can check which path was taken.
        MTTextCompletionData d;
        d.valid = true;
        d.srcLang = "1";
        d.optimizeContent = source;
        d.transLanguages = pairs;
        // hasSource records whether a pair already covers language 1, so the source is not added
        // twice.
        bool hasSource = false;
        for (const auto &p : pairs) {
            d.langIds << p.first.toInt();
            hasSource = hasSource || p.first == "1";
        }
        // A non-empty source puts language 1 first. In replay step 6, ({}, "今天天气非常好。") gives
        // langIds {1}, which is the feed's updateIds there.
        if (!source.isEmpty())
            d.langIds.prepend(1);
        // Without a language-1 pair, the source is appended as one even when it is empty. Step 5
        // therefore stores {"2", …} plus {"1", ""}, while its langIds stay {2}.
        if (!hasSource)
            d.transLanguages.append({"1", source});
        store.updateMTTextCompletionData(kOff, kDur, source, d);
        GroupSendGroupMessageRecognizing r = *store.findByOffsetAndDuration(kOff, kDur);
        // Both completion flags are read back from the store after the update, because the store
        // decides when a reply is complete.
        r.isMTTextCompletionCompleted = store.isMTTextCompletionDataCompleted(kOff, kDur);
        r.isMTTextCompletionSrcLangCompleted = store.isMTTextCompletionSrcLangDataCompleted(kOff, kDur);
        // The source language decides the type. Targets alone give the partial completion (step
        // 5), and the refined source gives the full completion (step 6).
        const SendGroupMessageType type = r.isMTTextCompletionSrcLangCompleted ? SendGroupMessageMTTextCompletion
                                                                               : SendGroupMessageMTTextCompletionPart;
        merger.updateTransSentenceRefView(type, kOff, kDur, d.langIds);
        r.mtTextCompletionTime = now;
        store.updateOffsetAndDuration(kOff, kDur, r);
        return type;
    }

    // Post-edits the host's main sentence; ids come from the pairs' languages in the given order,
    // and deletion is passed straight to the merger.
    void postEdit(const LangTextPairs &pairs, bool deletion)
    {
        GroupPostEditedData e;
        e.offset = QString::number(kOff);
        e.duration = QString::number(kDur);
        e.contents = pairs;
        QVector<int> ids;
        for (const auto &p : pairs)
            ids << p.first.toInt();
        store.updateGroupPostEditedData(kOff, kDur, "edit", e);
        merger.updateTransSentenceRefView(SendGroupMessagePostEdited, kOff, kDur, ids, deletion);
    }

    // Returns a default row (status -1, empty texts) when the store has no such row. The fake's
    // result is ignored, so callers check for absence through stat().
    _TransSentenceItemInfo row(const QString &userId, quint64 o, quint64 d) const
    {
        _TransSentenceItemInfo info;
        if (store.hasTransSentenceItem(userId, o, d))
            rows.rowInfo({o, d, userId}, info);
        return info;
    }
    // Needs both the store and the fake sink to know the row; otherwise it returns kNoRow, which
    // keeps a missing row apart from a default one.
    int stat(const QString &userId = "u1", quint64 o = kOff, quint64 d = kDur) const
    {
        _TransSentenceItemInfo info;
        if (!store.hasTransSentenceItem(userId, o, d) || !rows.rowInfo({o, d, userId}, info))
            return kNoRow;
        return info.sentenceStat;
    }
};

using Texts = QMap<QString, QString>;

// Checks the four fields that every feed check in the replays needs: user, message type, updated
// language ids and target texts.
void checkSentence(const SentenceInfo &info, const QString &userId, int type, const QVector<int> &ids, const Texts &map)
{
    QCOMPARE(info.userId, userId);
    QCOMPARE(info.type, type);
    QCOMPARE(info.updateIds, ids);
    QCOMPARE(info.tarContentMap, map);
}

// A cell of a transition table: "-" nothing happens to the row, "R" the update is rejected, "K" the status is
// kept, "N x" a new row at x, "x" the row moves to x; "a?p:q" (or "m?", "c?") picks by a flag.
int cellStat(QString cell, bool flag)
{
    // Dropping "N " makes new-row cells parse like moves. For example, "N a?99:1" with the flag on
    // becomes "a?99:1", whose first alternative gives 99.
    cell.remove("N ");
    const int q = cell.indexOf('?');
    // The letter before '?' is not read here; memberTransitions chooses the flag from it before
    // calling.
    if (q >= 0) {
        const QStringList alt = cell.mid(q + 1).split(':');
        return (flag ? alt[0] : alt[1]).toInt();
    }
    // "-", "R" and "K" would all parse as 0, so both tests handle those cells before calling this.
    return cell.toInt();
}

// One update type with its outcome cell for each of five start columns; several start statuses can
// share one column through the starts list.
struct TransitionLine
{
    int type;
    const char *cells[5]; // by start column
};

// One test row per update, start status and combination of the flags (flag i is bit i of "flags").
// starts pairs each start status with its column in the table.
template <size_t N>
void addTransitionRows(const TransitionLine (&table)[N], const QVector<QPair<int, int>> &starts,
                       const QStringList &flagNames)
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("cell");
    for (const TransitionLine &line : table) {
        for (const auto &start : starts) {
            // Each flag doubles the rows: 1 << 1 gives 2 per start for the host table and 1 << 2
            // gives 4 for the member table, so the host gets 9 × 8 × 2 = 144 rows and members 5 ×
            // 7 × 4 = 140.
            for (int flags = 0; flags < (1 << flagNames.size()); ++flags) {
                // Names such as "update 2 on no row, refined on" spell out every input, so a
                // failing row can be read from its tag.
                QString name = QString("update %1 on %2").arg(line.type).arg(
                    start.first == kNoRow ? QString("no row") : QString::number(start.first));
                for (int i = 0; i < flagNames.size(); ++i)
                    name += QString(", %1 %2").arg(flagNames[i], (flags >> i) & 1 ? "on" : "off");
                // The cell is taken from the start's column, so statuses 3, 5, 6 and 200 all read
                // column 4.
                QTest::newRow(qPrintable(name)) << line.type << start.first << flags << QString(line.cells[start.second]);
            }
        }
    }
}

} // namespace

// The eleven test functions each build their own fixture. Shared state is only the log catcher,
// which is replaced around every run.
class TestTranscriptMerger : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCatcher> m_log;

private slots:
    // QtTest calls init and cleanup around each data row as well, so log counts never include
    // lines from an earlier row.
    void init() { m_log.reset(new LogCatcher); }
    void cleanup() { m_log.reset(); }

    // Pins the default values of the feed record and the row record that the merge relies on, then
    // checks the feed record's metatype registration.
    void recordsStartEmpty()
    {
        const SentenceInfo info;
        QCOMPARE(info.createTimeMs, qint64(0));
        QCOMPARE(info.type, 0);
        QVERIFY(info.isAccurateTrans);
        QVERIFY(info.updateIds.isEmpty() && info.tarContentMap.isEmpty() && info.userId.isEmpty());
        const _TransSentenceItemInfo row;
        QCOMPARE(row.sentenceStat, -1);
        QCOMPARE(QVector<int>({row.langId1, row.langId2, row.langId3, row.speaker_id_type}), QVector<int>(4, 0));
        QCOMPARE(row.offset + row.duration, quint64(0));
        QVERIFY(row.key.isEmpty() && row.text1.isEmpty() && row.speaker_name.isEmpty());

        // The merge registers the record under its name, so it crosses queued connections.
        Class c;
        // A lookup by name finds only types registered under that name; an unregistered name gives
        // UnknownType.
        const int id = QMetaType::type("SentenceInfo");
        QVERIFY(id != QMetaType::UnknownType);
        QCOMPARE(id, qMetaTypeId<SentenceInfo>());
        SentenceInfo sent;
        sent.tarContentMap.insert("2", "Hello");
        // Round-trips a record through QVariant to show that the registered type keeps its target
        // map.
        const QVariant v = QVariant::fromValue(sent);
        QCOMPARE(v.userType(), id);
        QCOMPARE(v.value<SentenceInfo>().tarContentMap, sent.tarContentMap);
    }

    // ---- the host's status machine ----

    void hostTransitions_data()
    {
        // Columns: no row, 1, 99, 2, then 3, 5, 6 and 200 alike; the flag is the sentence's refined mode. A
        // refined time-out leaves a refined or post-edited row as it is.
        const TransitionLine table[] = {
            {1, {"-", "R", "R", "R", "R"}},
            {2, {"N a?99:1", "a?99:1", "a?99:1", "R", "R"}},
            {3, {"-", "a?99:2", "a?99:2", "a?99:2", "R"}},
            {4, {"-", "3", "3", "3", "3"}},
            {5, {"-", "K", "K", "K", "K"}},
            {6, {"-", "a?5:6", "a?5:6", "a?5:6", "a?5:6"}},
            {200, {"-", "200", "200", "200", "K"}},
            {100, {"-", "-", "-", "-", "-"}},
            {101, {"-", "-", "-", "-", "-"}},
        };
        // Start statuses 3, 5, 6 and 200 share column 4; kNoRow uses column 0.
        addTransitionRows(table, {{kNoRow, 0}, {1, 1}, {99, 2}, {2, 3}, {3, 4}, {5, 4}, {6, 4}, {200, 4}},
                          {"refined"});
    }

    void hostTransitions()
    {
        QFETCH(int, type);
        QFETCH(int, start);
        QFETCH(int, flags);
        QFETCH(QString, cell);
        // Bit 0 is the sentence's refined mode. Unlike the member test, it goes into the record
        // rather than the context.
        const bool accurate = flags & 1;

        Class c;
        GroupSendGroupMessageRecognizing r = recognition("1", "源", true, {{"en", "quick"}}, c.now, accurate);
        // The speaker fields are set on the record so the test can check which updates copy them
        // into the row.
        r.speaker_id_type = 2;
        r.speaker_id = "7";
        r.speaker_name = "Guest 7";
        c.store.insertOffsetAndDuration(kOff, kDur, "源", r);
        // A seeded row makes the fake and the store agree that a row exists at the start status.
        if (start != kNoRow)
            c.rows.seed(c.store, "u1", kOff, kDur, start);
        c.merger.updateTransSentenceRefView(SendGroupMessageType(type), kOff, kDur, {2});

        // Taken before any check, so an update that made no call gives an empty string.
        const QString call = c.rows.calls.isEmpty() ? QString() : c.rows.calls.last();
        // Both "-" and "R" leave the status where it was and make no row call; only a rejection
        // also logs.
        if (cell == "-" || cell == "R") {
            QCOMPARE(c.stat(), start);
            QVERIFY2(c.rows.calls.isEmpty(), qPrintable(c.rows.calls.join(';')));
            if (cell == "R")
                QCOMPARE(m_log->matching("updateTransSentenceRefView failed, sentenceStat").size(), 1);
            if (type == SendGroupMessageRecognizing && cell == "R") {
                // A partial that meets its final touches nothing at all.
                QVERIFY(c.live.calls.isEmpty());
                QVERIFY(c.feed.compact.isEmpty());
            }
            return;
        }
        // For example, type 2 on start 1 with the refined flag on parses "a?99:1" to 99, and the
        // call must then read "update 99". A "K" cell expects the start status unchanged but still
        // one update call.
        const int expected = cell == "K" ? start : cellStat(cell, accurate);
        QCOMPARE(c.stat(), expected);
        QCOMPARE(c.rows.calls.size(), 1);
        QCOMPARE(call, QString("%1 %2").arg(cell.startsWith("N ") ? "add" : "update").arg(expected));
        const _TransSentenceItemInfo info = c.row("u1", kOff, kDur);
        QCOMPARE(info.text1, QString("源"));
        QCOMPARE(info.text2, QString("quick"));
        // Only language 2 is translated, so the third column stays 0.
        QCOMPARE(info.langId3, 0);
        // Only finals and speaker changes carry the record's speaker into the row.
        const bool speakerSet = type == SendGroupMessageRecognized || type == SendGroupMessageSpeakerChanged;
        QCOMPARE(info.speaker_id, speakerSet ? QString("7") : QString());
        // A row added by a final gets the speaker id but keeps type 0, as in the replay's step 3;
        // only seeded rows take the record's type 2.
        QCOMPARE(info.speaker_id_type, speakerSet && start != kNoRow ? 2 : 0);
    }

    // ---- another member's status machine ----

    void memberTransitions_data()
    {
        // Columns: no row, 1, 99, 2, then 3, 5 and 6 alike; the flags are the class's refined mode (m) and
        // whether the sentence has its source text (c).
        const TransitionLine table[] = {
            {1, {"-", "R", "R", "R", "R"}},
            {2, {"N 1", "1", "1", "R", "R"}},
            {3, {"N 2", "2", "R", "2", "R"}},
            {4, {"N 3", "c?3:2", "c?3:2", "c?3:2", "c?3:2"}},
            {6, {"N 3", "m?5:6", "m?5:6", "m?5:6", "m?5:6"}},
        };
        // Members have no time-out status, so the starts stop at 6.
        addTransitionRows(table, {{kNoRow, 0}, {1, 1}, {99, 2}, {2, 3}, {3, 4}, {5, 4}, {6, 4}},
                          {"refined class", "complete"});
    }

    void memberTransitions()
    {
        QFETCH(int, type);
        QFETCH(int, start);
        QFETCH(int, flags);
        QFETCH(QString, cell);
        // Bit 0 is the class's refined mode, set on the context; bit 1 decides whether the
        // member's message carries its source text.
        const bool classRefined = flags & 1;
        const bool complete = flags & 2;

        Class c;
        c.ctx.accurate = classRefined;
        // The member speaks language 2 ("Hello" or nothing) with a language-1 translation, keyed
        // at 50/20 under u2.
        c.store.updateGroupSendGroupMessageFromOther(
            memberMessage("u2", type, 50, 20, "2", complete ? "Hello" : "", {{"1", "你好"}}));
        if (start != kNoRow)
            c.rows.seed(c.store, "u2", 50, 20, start);
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageType(type), "u2", 50, 20);

        if (cell == "-" || cell == "R") {
            QCOMPARE(c.stat("u2", 50, 20), start);
            QVERIFY2(c.rows.calls.isEmpty(), qPrintable(c.rows.calls.join(';')));
            if (cell == "R")
                QCOMPARE(m_log->matching("updateTransSentenceRefViewFromOther failed, sentenceStat").size(), 1);
            return;
        }
        // Cells starting "m?" use the class mode; all others use the source flag, which plain
        // numbers ignore. For example, type 4 on start 1 without the source gives 2.
        const bool flag = cell.startsWith("m?") ? classRefined : complete;
        const int expected = cellStat(cell, flag);
        QCOMPARE(c.stat("u2", 50, 20), expected);
        QCOMPARE(c.rows.calls.size(), 1);
        QCOMPARE(c.rows.calls.last(), QString("%1 %2").arg(cell.startsWith("N ") ? "add" : "update").arg(expected));
        const _TransSentenceItemInfo info = c.row("u2", 50, 20);
        QCOMPARE(info.text1, QString("你好"));
        // The second column holds the member's own source text only when the message carried one.
        QCOMPARE(info.text2, complete ? QString("Hello") : QString());
        QVERIFY(info.speaker_id.isEmpty());
        // Types 3, 4 and 6 on a missing row still add a row, but they also log that the item was
        // not found; a final adds silently.
        if (start == kNoRow && type != SendGroupMessageRecognized)
            QCOMPARE(m_log->matching("updateTransSentenceRefViewFromOther failed, sentenceItem not found, userId:u2")
                         .size(),
                     1);
    }

    // ---- after speech stopped ----

    // A cancellation leaves the session at 0 while replies for sentences already spoken keep coming: they
    // must still reach their rows, or the rows would wait at 99 for good. New recognitions stay out.
    void speechStoppedGatesOnlyRecognitions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("deletion");
        // Empty rowCall means the row sinks receive nothing; "fed" is the number of compact feed
        // entries expected.
        QTest::addColumn<QString>("rowCall"); // empty: the row is left alone
        QTest::addColumn<int>("fed");
        // Type 101 on the first sentence reaches the feed only; it makes no row call.
        QTest::newRow("partial") << 1 << false << "" << 0;
        QTest::newRow("final") << 2 << false << "" << 0;
        QTest::newRow("machine translation") << 3 << false << "update 99" << 0;
        QTest::newRow("refined complete") << 4 << false << "update 3" << 1;
        QTest::newRow("speaker") << 5 << false << "update 99" << 0;
        QTest::newRow("post-edit") << 6 << false << "update 5" << 1;
        QTest::newRow("deletion") << 6 << true << "delete" << 1;
        QTest::newRow("refined time-out") << 200 << false << "update 200" << 0;
        QTest::newRow("refined, source not yet") << 101 << false << "" << 1;
    }

    void speechStoppedGatesOnlyRecognitions()
    {
        QFETCH(int, type);
        QFETCH(bool, deletion);
        QFETCH(QString, rowCall);
        QFETCH(int, fed);

        Class c;
        c.recognize(kOff, kDur, "源", {{"en", "quick"}}, true);
        QCOMPARE(c.stat(), 99);
        // A partial of the next utterance is in flight when the session stops, so the partial case
        // below updates that key.
        c.recognize(kOff + kDur, 5000000, "下一", {{"en", "next"}}, false);
        // The sinks are cleared after setting run status 0, so the checks see only the update
        // under test.
        c.ctx.runStat = 0;
        c.rows.calls.clear();
        c.live.calls.clear();
        c.feed.compact.clear();

        const quint64 duration = type == SendGroupMessageRecognizing ? 5000000 : kDur;
        const quint64 offset = type == SendGroupMessageRecognizing ? kOff + kDur : kOff;
        // This final gets no row, and the log check below shows it was turned away by the stopped
        // session.
        if (type == SendGroupMessageRecognized) {
            // The final of the utterance whose partial was on its way when the session ended.
            c.store.insertOffsetAndDuration(kOff + kDur, kDur, "下一句", recognition("1", "下一句", true));
            c.merger.updateTransSentenceRefView(SendGroupMessageRecognized, kOff + kDur, kDur);
            QCOMPARE(c.stat("u1", kOff + kDur, kDur), kNoRow);
        } else {
            c.merger.updateTransSentenceRefView(SendGroupMessageType(type), offset, duration, {2}, deletion);
        }
        QCOMPARE(c.rows.calls.join(';'), rowCall);
        // Only refined completions, post-edits, deletions and the partial refined reply reach the
        // feed. The machine translation and the speaker update do not, which matches the refined
        // class in the replay.
        QCOMPARE(c.feed.compact.size(), fed);
        if (type == SendGroupMessageRecognizing || type == SendGroupMessageRecognized) {
            QVERIFY(c.live.calls.isEmpty());
            // The expected log text is matched exactly as written, including its double space.
            QCOMPARE(m_log->matching("updateTransSentenceRefView failed,  m_speechRunStat == 0, offset=").size(), 1);
        }
        if (deletion) {
            // A deletion empties both the store's rows and the fake sink.
            QCOMPARE(c.store.rowStore().size(), 0);
            QVERIFY(c.rows.rows.empty());
        }
    }

    // ---- the overlay feed and the columns ----

    void feedGoesToVisibleWindowsOnly_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("full");
        QTest::newRow("none") << false << false;
        QTest::newRow("compact") << true << false;
        QTest::newRow("full") << false << true;
        QTest::newRow("both") << true << true;
    }

    void feedGoesToVisibleWindowsOnly()
    {
        QFETCH(bool, compact);
        QFETCH(bool, full);
        Class c;
        // Each window's visibility decides on its own whether it gets entries.
        c.feed.compactVisible = compact;
        c.feed.fullVisible = full;
        // One host final and one member final, so each visible window receives exactly two
        // entries.
        c.recognize(kOff, kDur, "源", {{"en", "quick"}}, true);
        c.store.updateGroupSendGroupMessageFromOther(memberMessage("u2", 2, 50, 20, "2", "Hello", {{"1", "你好"}}));
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageRecognized, "u2", 50, 20);
        QCOMPARE(c.feed.compact.size(), compact ? 2 : 0);
        QCOMPARE(c.feed.full.size(), full ? 2 : 0);
        if (compact && full) {
            // Both windows receive the same content in the same order, and the second entry is the
            // member's.
            QCOMPARE(c.feed.compact.at(0).tarContentMap, c.feed.full.at(0).tarContentMap);
            QCOMPARE(c.feed.compact.at(1).userId, QString("u2"));
        }
    }

    void thirdColumnFollowsTheSecondTarget()
    {
        Class c;
        // Making language 3 the second target is what fills the third column and the third live
        // box.
        c.ctx.second = 3;
        c.recognize(kOff, 5000000, "今天", {{"en", "Today"}, {"ja", "今日"}, {"zh-Hans", ""}}, false);
        // Box index 2 shows the second target's partial text, "今日".
        QCOMPARE(c.live.box[2], QString("今日"));
        c.recognize(kOff, kDur, "今天很好", {{"en", "Fine"}, {"ja", "いい"}, {"zh-Hans", ""}}, true);
        const _TransSentenceItemInfo info = c.row("u1", kOff, kDur);
        // The final puts language 3 in the third column, and the feed carries it under the key
        // "3".
        QCOMPARE(info.langId3, 3);
        QCOMPARE(info.text3, QString("いい"));
        QCOMPARE(c.feed.compact.last().tarContentMap.value("3"), QString("いい"));

        // Another member speaking the second target language: the source text stays out of column 3.
        c.store.updateGroupSendGroupMessageFromOther(
            memberMessage("u2", 2, 50, 20, "3", "こんにちは", {{"1", "你好"}, {"3", "やあ"}, {"3", "どうも"}}));
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageRecognized, "u2", 50, 20);
        QCOMPARE(c.row("u2", 50, 20).text3, QString("どうも")); // a later pair replaces
        QCOMPARE(c.row("u2", 50, 20).text1, QString("你好"));
        // The member's source language is 3, so column 2 has nothing, and the source "こんにちは" is
        // not used for column 3 either.
        QVERIFY(c.row("u2", 50, 20).text2.isEmpty());
    }

    void updatesEndEarly_data()
    {
        QTest::addColumn<int>("tar");
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logLine");
        // Each row must stop before any sink is touched and log exactly one line. tar 0 leaves no
        // target language, and "zz" resolves to source id 0.
        QTest::newRow("no target language yet") << 0 << "1" << "源" << "getLangContentByOffsetAndDuration failed, ids:0";
        QTest::newRow("bad source language") << 2 << "zz" << "源" << "updateTransSentenceRefView srcLangID <= 0, srcLangID=0";
        QTest::newRow("empty sentence") << 2 << "3" << "源" << "updateTransSentenceRefView ignored empty sentence, type:2";
    }

    void updatesEndEarly()
    {
        QFETCH(int, tar);
        QFETCH(QString, srcLang);
        QFETCH(QString, text);
        QFETCH(QString, logLine);
        Class c;
        // The context's target language is the only thing that changes besides the record's source
        // language and text.
        c.ctx.tar = tar;
        c.store.insertOffsetAndDuration(kOff, kDur, text, recognition(srcLang, text, true));
        c.merger.updateTransSentenceRefView(SendGroupMessageRecognized, kOff, kDur);
        QVERIFY(c.rows.calls.isEmpty());
        QVERIFY(c.live.calls.isEmpty());
        QVERIFY(c.feed.compact.isEmpty());
        QCOMPARE(m_log->matching(logLine).size(), 1);
    }

    void memberUpdatesWaitForTheHost()
    {
        Class c;
        // Until the host has started, member updates are dropped with a log line and nothing
        // reaches the rows or the feed.
        c.ctx.started = false;
        c.store.updateGroupSendGroupMessageFromOther(memberMessage("u2", 2, 50, 20, "2", "Hello", {{"1", "你好"}}));
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageRecognized, "u2", 50, 20);
        QVERIFY(c.rows.calls.isEmpty());
        QVERIFY(c.feed.compact.isEmpty());
        QCOMPARE(m_log->matching("updateTransSentenceRefViewFromOther failed, m_bT3Y1Started == false").size(), 1);
        c.ctx.started = true;
        // Once started, u3 has no stored message, so the update fails with a log line naming its
        // type and user.
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageRecognized, "u3", 50, 20);
        QCOMPARE(m_log->matching("updateTransSentenceRefViewFromOther failed, type=2, userId=u3").size(), 1);
    }

    // ---- a sentence's whole life ----

    void replayRefinedClass()
    {
        Class c;
        // Each numbered step asserts the state of every sink before the next message arrives, so
        // the steps must stay in this order.
        const Texts none;

        // 1. The first partial.
        c.recognize(kOff, 8000000, "今天", {{"en", "Today"}, {"zh-Hans", ""}}, false);
        QCOMPARE(c.live.box[0], QString("今天"));
        QCOMPARE(c.live.box[1], QString("Today"));
        // For each box: a clear, a segment call, then the text added with its offset and duration;
        // box 1 is the source and box 2 is English.
        QCOMPARE(c.live.calls, QStringList({"clear 1", "segs 1", "add 1 10000000 8000000 今天 0", "clear 2", "segs 2",
                                            "add 2 10000000 8000000 Today 0"}));
        QCOMPARE(c.feed.compact.size(), 1);
        // A partial enters the feed as type 1 with both languages, while the row sinks stay
        // untouched until the final.
        checkSentence(c.feed.compact[0], "u1", 1, {2, 1}, Texts{{"1", "今天"}, {"2", "Today"}});
        QCOMPARE(c.feed.compact[0].srcContent, QString("今天"));
        QCOMPARE(c.feed.compact[0].offset, QString("10000000"));
        QCOMPARE(c.feed.compact[0].duration, QString("8000000"));
        QCOMPARE(c.feed.compact[0].createTimeMs, c.now);
        QVERIFY(c.feed.compact[0].isAccurateTrans);
        QVERIFY(c.rows.calls.isEmpty());
        QVERIFY(c.feed.full.isEmpty());

        // 2. The utterance grows: still one entry, the boxes rewritten.
        c.live.calls.clear();
        c.recognize(kOff, 15000000, "今天天气", {{"en", "Today's weather"}, {"zh-Hans", ""}}, false);
        QCOMPARE(c.store.recognitionStore().size(), 1);
        QCOMPARE(c.store.recognitionStore().keyAt(0).duration, quint64(15000000));
        QCOMPARE(c.live.box[0], QString("今天天气"));
        QCOMPARE(c.live.box[1], QString("Today's weather"));
        // The grown partial repeats the same six-call pattern with new text.
        QCOMPARE(c.live.calls.size(), 6);
        QCOMPARE(c.feed.compact.size(), 2);
        checkSentence(c.feed.compact[1], "u1", 1, {2, 1}, Texts{{"1", "今天天气"}, {"2", "Today's weather"}});

        // 3. The final: the boxes are emptied and the row waits for its refinement.
        c.live.calls.clear();
        c.recognize(kOff, kDur, "今天天气很好。", {{"en", "The weather is nice today."}, {"zh-Hans", ""}}, true, "1",
                    "说话人1");
        QCOMPARE(c.store.recognitionStore().size(), 1);
        QCOMPARE(c.store.recognitionStore().keyAt(0).duration, kDur);
        // The final clears both boxes and adds nothing to them; its text goes to the row instead.
        QCOMPARE(c.live.calls, QStringList({"clear 1", "segs 1", "clear 2", "segs 2"}));
        QVERIFY(c.live.box[0].isEmpty() && c.live.box[1].isEmpty());
        // In a refined class a final adds its row at 99, where it waits for the refined reply.
        QCOMPARE(c.rows.calls, QStringList({"add 99"}));
        QCOMPARE(c.store.rowStore().size(), 1);
        _TransSentenceItemInfo row = c.row("u1", kOff, kDur);
        QCOMPARE(row.key, QString("u1"));
        QCOMPARE(row.offset, kOff);
        QCOMPARE(row.duration, kDur);
        QCOMPARE(row.sentenceStat, 99);
        QCOMPARE(QVector<int>({row.langId1, row.langId2, row.langId3}), QVector<int>({1, 2, 0}));
        QCOMPARE(row.text1, QString("今天天气很好。"));
        QCOMPARE(row.text2, QString("The weather is nice today."));
        QCOMPARE(row.speaker_id, QString("1"));
        QCOMPARE(row.speaker_name, QString("说话人1"));
        // recognize never sets the speaker type, so the new row keeps 0 even though it has a
        // speaker id and name.
        QCOMPARE(row.speaker_id_type, 0);
        QCOMPARE(c.feed.compact.size(), 3);
        checkSentence(c.feed.compact[2], "u1", 2, {2, 1},
                      Texts{{"1", "今天天气很好。"}, {"2", "The weather is nice today."}});

        // 4. The machine translation: the row still waits, and refined classes do not show it.
        c.machineTranslation(2, "Today the weather is very good.");
        row = c.row("u1", kOff, kDur);
        QCOMPARE(row.sentenceStat, 99);
        QCOMPARE(row.text2, QString("Today the weather is very good."));
        QCOMPARE(c.rows.calls.last(), QString("update 99"));
        // The machine translation rewrites the row's English column but adds no feed entry in a
        // refined class.
        QCOMPARE(c.feed.compact.size(), 3);

        // 5. A refined target without the refined source: the row waits on, the subtitles take it.
        QCOMPARE(c.refinedTranslation({{"2", "The weather is lovely today."}}, QString()),
                 SendGroupMessageMTTextCompletionPart);
        // The partial refined reply adds no row call: the two calls are still the add and the
        // machine-translation update.
        QCOMPARE(c.rows.calls.size(), 2);
        QCOMPARE(c.row("u1", kOff, kDur).text2, QString("Today the weather is very good."));
        QCOMPARE(c.feed.compact.size(), 4);
        // The subtitles show the refined English as type 101 with ids {2}, while the row keeps the
        // machine translation.
        checkSentence(c.feed.compact[3], "u1", 101, {2},
                      Texts{{"1", "今天天气很好。"}, {"2", "The weather is lovely today."}});

        // 6. The refined source completes it.
        QCOMPARE(c.refinedTranslation({}, "今天天气非常好。"), SendGroupMessageMTTextCompletion);
        QVERIFY(c.store.findByOffsetAndDuration(kOff, kDur)->isMTTextCompletionCompleted);
        row = c.row("u1", kOff, kDur);
        // The refined source moves the row from 99 to 3 and replaces both columns.
        QCOMPARE(row.sentenceStat, 3);
        QCOMPARE(row.text1, QString("今天天气非常好。"));
        QCOMPARE(row.text2, QString("The weather is lovely today."));
        QCOMPARE(c.feed.compact.size(), 5);
        checkSentence(c.feed.compact[4], "u1", 4, {1},
                      Texts{{"1", "今天天气非常好。"}, {"2", "The weather is lovely today."}});
        QCOMPARE(c.feed.compact[4].srcContent, QString("今天天气非常好。"));

        // 7. A post-edit of the English text.
        c.postEdit({{"2", "It is a lovely day."}}, false);
        row = c.row("u1", kOff, kDur);
        // A post-edit moves the row to 5 and feeds type 6 with only the edited language's id.
        QCOMPARE(row.sentenceStat, 5);
        QCOMPARE(row.text2, QString("It is a lovely day."));
        QCOMPARE(c.feed.compact.size(), 6);
        checkSentence(c.feed.compact[5], "u1", 6, {2}, Texts{{"1", "今天天气非常好。"}, {"2", "It is a lovely day."}});

        // 8. A speaker update names the speaker.
        GroupSendGroupMessageRecognizing r = *c.store.findByOffsetAndDuration(kOff, kDur);
        r.speaker_id_type = 3;
        r.speaker_id = "s-42";
        r.speaker_name = "讲师A";
        c.store.updateOffsetAndDuration(kOff, kDur, r);
        c.merger.updateTransSentenceRefView(SendGroupMessageSpeakerChanged, kOff, kDur);
        row = c.row("u1", kOff, kDur);
        // The speaker update keeps status 5 and adds no feed entry.
        QCOMPARE(row.sentenceStat, 5);
        QCOMPARE(row.speaker_id, QString("s-42"));
        QCOMPARE(row.speaker_name, QString("讲师A"));
        QCOMPARE(row.speaker_id_type, 3);
        QCOMPARE(c.feed.compact.size(), 6);

        // 9. The sentence is deleted: every text a single space, the row gone.
        QVector<int> langs;
        // The target languages {2, 1} are the ones the deletion post-edit covers.
        QVERIFY(c.store.getTarLangsByOffsetAndDuration(kOff, kDur, langs));
        QCOMPARE(langs, QVector<int>({2, 1}));
        c.postEdit({{"2", " "}, {"1", " "}}, true);
        QCOMPARE(c.rows.calls.last(), QString("delete"));
        QVERIFY(c.rows.rows.empty());
        QCOMPARE(c.store.rowStore().size(), 0);
        QVERIFY(!c.store.hasTransSentenceItem("u1", kOff, kDur));
        // Removal is logged with the count removed and the number of rows left.
        QCOMPARE(m_log->matching("Removed 1 sentence items from map, remaining size:0").size(), 1);
        QCOMPARE(c.feed.compact.size(), 7);
        checkSentence(c.feed.compact[6], "u1", 6, {2, 1}, Texts{{"1", " "}, {"2", " "}});
        // Deleting the row leaves the recognition record in the store.
        QCOMPARE(c.store.recognitionStore().size(), 1); // the sentence itself stays known
    }

    void replayQuickClass()
    {
        Class c;
        // A quick class: the final lands at 1, and the machine translation moves the row to 2.
        c.ctx.accurate = false;
        c.recognize(kOff, 8000000, "今天", {{"en", "Today"}, {"zh-Hans", ""}}, false);
        c.recognize(kOff, 15000000, "今天天气", {{"en", "Today's weather"}, {"zh-Hans", ""}}, false);
        c.recognize(kOff, kDur, "今天天气很好。", {{"en", "The weather is nice today."}, {"zh-Hans", ""}}, true, "1",
                    "说话人1");
        QCOMPARE(c.stat(), 1);
        QVERIFY(!c.feed.compact.last().isAccurateTrans);
        c.machineTranslation(2, "Today the weather is very good.");
        QCOMPARE(c.stat(), 2);
        QCOMPARE(c.row("u1", kOff, kDur).text2, QString("Today the weather is very good."));
        // In a quick class the machine translation is shown on the feed as type 3, after the two
        // partials and the final.
        QCOMPARE(c.feed.compact.size(), 4);
        checkSentence(c.feed.compact[3], "u1", 3, {2},
                      Texts{{"1", "今天天气很好。"}, {"2", "Today the weather is very good."}});
    }

    void replayWithoutReplies()
    {
        Class c;
        c.recognize(kOff, kDur, "今天天气很好。", {{"en", "The weather is nice today."}, {"zh-Hans", ""}}, true);
        const qint64 created = c.now;
        // 29999 ms after creation the row still waits at 99; at 30000 ms the store's check times
        // it out to 200.
        c.now = created + 29999;
        c.store.checkSentenceProcessingTimeout();
        QCOMPARE(c.stat(), 99);
        c.now = created + 30000;
        c.store.checkSentenceProcessingTimeout();
        QCOMPARE(c.stat(), 200);
        QVERIFY(c.store.findByOffsetAndDuration(kOff, kDur)->isTimeout);
        // The time-out is one update on the row that the final added.
        QCOMPARE(c.rows.calls, QStringList({"add 99", "update 200"}));
        QCOMPARE(c.feed.compact.size(), 1); // time-outs are not shown on the subtitles
    }

    void replayMemberFinal()
    {
        Class c;
        QVERIFY(c.store.updateGroupSendGroupMessageFromOther(
            memberMessage("u2", 2, 50000000, 20000000, "2", "Hello", {{"1", "你好"}})));
        c.merger.updateTransSentenceRefViewFromOther(SendGroupMessageRecognized, "u2", 50000000, 20000000);
        const _TransSentenceItemInfo row = c.row("u2", 50000000, 20000000);
        QCOMPARE(row.key, QString("u2"));
        QCOMPARE(row.sentenceStat, 1);
        QCOMPARE(row.text1, QString("你好"));
        QCOMPARE(row.text2, QString("Hello"));
        QCOMPARE(QVector<int>({row.langId1, row.langId2, row.langId3}), QVector<int>({1, 2, 0}));
        QCOMPARE(c.live.calls, QStringList({"clear 1", "segs 1", "clear 2", "segs 2"}));
        QCOMPARE(c.feed.compact.size(), 1);
        // A member's entry lists ids {1, 2} but carries only the translation in its map. Its
        // source text is not in srcContent, the source language id is given as "2", and the
        // creation time is 0.
        checkSentence(c.feed.compact[0], "u2", 2, {1, 2}, Texts{{"1", "你好"}});
        QCOMPARE(c.feed.compact[0].createTimeMs, qint64(0));
        QVERIFY(c.feed.compact[0].srcContent.isEmpty());
        QCOMPARE(c.feed.compact[0].srcLangId, QString("2"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the test class, with
// Q_OBJECT, is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTranscriptMerger)
#include "tst_transcriptmerger.moc"
