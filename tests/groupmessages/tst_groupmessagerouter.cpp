// The group-message router over the sentence model: text messages (members' sentences, the service's
// translations of the host's), report keys, post-edits and deletions.
#include "groupclasskit.h"
#include "groupmessagecheck.h"

#include <QtTest>

#include <memory>

namespace {

// Offset and duration of the host's sentence in every test. The helpers default to them so that
// replies find the sentence through findByOffsetAndDuration. The expected log lines spell them out
// as "offset:10000000" and "duration:20000000", so changing either value means changing those
// strings too.
constexpr quint64 kOff = 10000000;
constexpr quint64 kDur = 20000000;

// Builds the host's ("u1") type-3 reply: source language "1" with text "今天" and one translation
// into "2". The groupId parameter lets the "otherGroup" step send a reply that names class g2. The
// offset parameter lets the "lost" step move it by one, so that no stored sentence matches.
QString mt(const QString &groupId = "g1", quint64 offset = kOff)
{
    return textContent("u1", 3, offset, kDur, "1", "今天", {{"2", "MT en"}}, groupId);
}
// Builds a type-4 reply that carries only the refined target (language "2") and an empty source
// text. It stands for a refined target that arrives before its refined source.
QString refinedTarget()
{
    return textContent("u1", 4, kOff, kDur, "1", "", {{"2", "Refined en"}});
}
// Builds a type-4 reply that carries only the refined source text and no translations. It
// completes the source half of a refined sentence.
QString refinedSource()
{
    return textContent("u1", 4, kOff, kDur, "1", "今天（精）", {});
}
// Builds a type-4 reply that carries the refined source and target together. A single one of these
// finishes the refinement in one message, and the offset parameter serves the "lostRefined" step.
QString refinedBoth(quint64 offset = kOff)
{
    return textContent("u1", 4, offset, kDur, "1", "今天（精）", {{"2", "Refined en"}});
}

} // namespace

// Each test function builds its own GroupClass, so no router, store or recorded call survives from
// one test to the next. The log catcher is the only member; init and cleanup replace it around
// every test function and every data row, so a log assertion sees only lines written during that
// row.
class TestGroupMessageRouter : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCatcher> m_log;

    // A step of a reply sequence for the host's sentence at (kOff, kDur).
    void step(GroupClass &c, const QString &s)
    {
        // Dispatches a named step of a reply sequence, so that a data row can list its steps as
        // plain strings. An unknown name is recorded as a test failure through QFAIL.
        if (s == "mt")
            c.router.slot_im_recvMessage("u1", "g1", mt());
        else if (s == "mt@5s") {
            // Moving the clock 5000 ms before the reply makes the router measure an elapsed time
            // of 5000 ms. That matches the "cost too much, elapsedTime:5000ms" row in
            // hostReplies_data.
            c.now += 5000;
            c.router.slot_im_recvMessage("u1", "g1", mt());
        } else if (s == "tgt")
            c.router.slot_im_recvMessage("u1", "g1", refinedTarget());
        else if (s == "src")
            c.router.slot_im_recvMessage("u1", "g1", refinedSource());
        else if (s == "both")
            c.router.slot_im_recvMessage("u1", "g1", refinedBoth());
        else if (s == "timeout") {
            // The clock advances by exactly the store's processing time-out before the check runs,
            // so the sentence counts as timed out. Replies that come after this step log "already
            // timeout" and merge nothing.
            c.now += SentenceStore::kProcessingTimeoutMs;
            c.store.checkSentenceProcessingTimeout();
        } else if (s == "otherGroup")
            c.router.slot_im_recvMessage("u1", "g1", mt("g2"));
        else if (s == "otherGroupRefined")
            c.router.slot_im_recvMessage("u1", "g1", textContent("u1", 4, kOff, kDur, "1", "今天（精）", {}, "g2"));
        else if (s == "lost")
            c.router.slot_im_recvMessage("u1", "g1", mt("g1", kOff + 1));
        else if (s == "lostRefined")
            c.router.slot_im_recvMessage("u1", "g1", refinedBoth(kOff + 1));
        else
            QFAIL(qPrintable("unknown step " + s));
    }

    // Collects the types of the recorded merges in the order they happened, so that a data row can
    // compare the whole sequence at once, for example {3, 101, 4}.
    static QVector<int> mergeTypes(const GroupClass &c)
    {
        QVector<int> types;
        for (const auto &m : c.actions.merges)
            types << m.type;
        return types;
    }

private slots:
    // Qt runs init before each test function and each data row, and cleanup after it, so every row
    // starts with an empty log.
    void init() { m_log.reset(new LogCatcher); }
    void cleanup() { m_log.reset(); }

    // ---- text messages ----

    void textMessages_data()
    {
        QTest::addColumn<QString>("imUser");
        QTest::addColumn<QString>("imGroup");
        // The class group placed on the recorded actions. An empty string means that no class is
        // held.
        QTest::addColumn<QString>("heldGroup");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("logLine"); // a line that must be written (empty: no "error" line at all)

        // Every member row in this table is sent by u2, while the local user stays u1.
        const QString u2 = "u2";
        // A member's sentence of type 1, 2, 3, 4 or 6 is accepted and merged with its own type,
        // and leaves one log line reporting size=1. Type 5 is the only rejected member type among
        // these rows.
        for (int type : {1, 2, 3, 4, 6}) {
            QTest::addRow("member type %d", type)
                << "u1" << "g1" << "g1"
                << textContent(u2, type, kOff, kDur, "2", "Hello", {{"1", "你好"}})
                << QStringList{QString("mergeFromOther %1 u2").arg(type)} << "slot_im_recvMessageFromOther size=1, userId=u2";
        }
        QTest::newRow("member type 5 rejected")
            << "u1" << "g1" << "g1" << textContent(u2, 5, kOff, kDur, "2", "Hello") << QStringList()
            << "slot_im_recvMessageFromOther type error, userId:u2, type:5";
        // The host's own partial and final sentences arriving back over the channel change nothing
        // and write no line containing "error". The empty logLine asks for exactly that.
        QTest::newRow("host partial ignored")
            << "u1" << "g1" << "g1" << textContent("u1", 1, kOff, kDur, "1", "你") << QStringList() << "";
        QTest::newRow("host final ignored")
            << "u1" << "g1" << "g1" << textContent("u1", 2, kOff, kDur, "1", "你好") << QStringList() << "";
        // The same type 6 that a member may send counts as a type error when it comes from the
        // host.
        QTest::newRow("host type 6")
            << "u1" << "g1" << "g1" << textContent("u1", 6, kOff, kDur, "1", "你好") << QStringList()
            << "slot_im_recvMessage type error, userId:u1, type:6";
        // The IM layer reports group g2 while class g1 is held, so the message is refused before
        // it is parsed.
        QTest::newRow("another group")
            << "u1" << "g2" << "g1" << textContent(u2, 2, kOff, kDur, "2", "Hello") << QStringList()
            << "slot_im_recvMessage groupId error, m_groupID:g1, groupId:g2, userId:u1";
        // With no class held, a message from any group (here g9) is accepted and merged.
        QTest::newRow("no class held takes any group")
            << "u1" << "g9" << "" << textContent(u2, 2, kOff, kDur, "2", "Hello") << QStringList{"mergeFromOther 2 u2"}
            << "slot_im_recvMessageFromOther size=1";
        QTest::newRow("empty user")
            << "" << "g1" << "g1" << textContent(u2, 2, kOff, kDur, "2", "Hello") << QStringList()
            << "slot_im_recvMessage userId or content is empty, groupId:g1";
        QTest::newRow("empty content") << "u1" << "g1" << "g1" << "" << QStringList()
                                       << "slot_im_recvMessage userId or content is empty, groupId:g1";
        // Truncated JSON fails to parse, and the router logs the user and group it was given.
        QTest::newRow("not JSON") << "u1" << "g1" << "g1" << "{\"userId\":" << QStringList()
                                  << "slot_im_recvMessage, unmarshal failed, userId:u1, groupId:g1";
        // An array parses as JSON but gives no user id. It therefore ends with the same log line
        // as an object that names no user (next row).
        QTest::newRow("JSON but not an object") << "u1" << "g1" << "g1" << "[1,2]" << QStringList()
                                                << "slot_im_recvMessage user_id of the sentence is empty";
        QTest::newRow("sentence of nobody") << "u1" << "g1" << "g1" << R"({"type":2,"srcContent":"x","srcLang":1})"
                                            << QStringList() << "slot_im_recvMessage user_id of the sentence is empty";
    }

    // Holds the row's group, feeds one message, then compares the recorded calls, the store and
    // the log.
    void textMessages()
    {
        QFETCH(QString, imUser);
        QFETCH(QString, imGroup);
        QFETCH(QString, heldGroup);
        QFETCH(QString, content);
        QFETCH(QStringList, calls);
        QFETCH(QString, logLine);
        GroupClass c;
        c.actions.groupId = heldGroup;
        c.router.slot_im_recvMessage(imUser, imGroup, content);
        QCOMPARE(c.actions.calls, calls);
        // The store of other members' sentences gains exactly one entry when a merge happened, and
        // none otherwise.
        QCOMPARE(c.store.fromOtherStore().size(), calls.isEmpty() ? 0 : 1);
        // An empty logLine demands that no line containing "error" appears at all. Otherwise the
        // given line must appear. Either way, a failure prints the lines involved.
        if (logLine.isEmpty())
            QVERIFY2(m_log->matching("error").isEmpty(), qPrintable(m_log->matching("error").join('\n')));
        else
            QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
        // A refused or ignored message must also leave the subtitle rows empty.
        if (calls.isEmpty())
            QVERIFY(c.rows.rows.empty());
    }

    // The row's columns follow language ids rather than source and target. text1 holds language 1
    // (here the translation "你好"), and text2 holds language 2 (here the source "Hello").
    void memberSentenceMakesItsRow()
    {
        GroupClass c;
        c.router.slot_im_recvMessage("u1", "g1", textContent("u2", 2, kOff, kDur, "2", "Hello", {{"1", "你好"}}));
        const _TransSentenceItemInfo row = c.row("u2", kOff, kDur);
        QCOMPARE(row.sentenceStat, int(TransSentenceItemStatusRecognized));
        QCOMPARE(row.text1, QString("你好"));
        QCOMPARE(row.text2, QString("Hello"));
        // A partial that comes after its final changes nothing.
        c.router.slot_im_recvMessage("u1", "g1", textContent("u2", 1, kOff, kDur - 1, "2", "Hel"));
        QCOMPARE(c.actions.calls, QStringList{"mergeFromOther 2 u2"});
        QCOMPARE(c.row("u2", kOff, kDur).text2, QString("Hello"));
    }

    // ---- the host's machine and refined translations ----

    void hostReplies_data()
    {
        // The named steps fed to step() in order.
        QTest::addColumn<QStringList>("steps");
        // The merge types expected, in order.
        QTest::addColumn<QVector<int>>("merges");
        // The row's status after the steps, compared with the 99 that hostSentence leaves.
        QTest::addColumn<int>("rowStat");
        QTest::addColumn<QString>("logLine");

        // The clock does not move between the sentence and the reply, so the logged elapsed time
        // is 0 ms. The row's status stays as hostSentence left it.
        QTest::newRow("machine") << QStringList{"mt"} << QVector<int>{3} << 99
                                 << "slot_im_recvMyOwnMTTextReply finish, elapsedTime:0ms, offset:10000000";
        // A second machine reply for a sentence that is already finished merges nothing more.
        QTest::newRow("machine twice") << QStringList{"mt", "mt"} << QVector<int>{3} << 99
                                       << "slot_im_recvMyOwnMTTextReply already finished, ignore, elapsedTime:";
        QTest::newRow("machine late") << QStringList{"mt@5s"} << QVector<int>{3} << 99
                                      << "slot_im_recvMyOwnMTTextReply finish but cost too much, elapsedTime:5000ms";
        // A refined target without its source merges as type 101 after the machine reply's 3. The
        // row's status does not change yet.
        QTest::newRow("refined target first: 101") << QStringList{"mt", "tgt"} << QVector<int>{3, 101} << 99
                                                   << "slot_im_recvMyOwnMTTextCompletionReply finish, elapsedTime:";
        // The refined source that follows merges as type 4, and only then does the row's status
        // change, to 3.
        QTest::newRow("then the source: 3") << QStringList{"mt", "tgt", "src"} << QVector<int>{3, 101, 4} << 3 << "";
        // When the source comes first, both refined halves merge as type 4. The second target is
        // logged as already finished and ignored.
        QTest::newRow("source first, then target")
            << QStringList{"mt", "src", "tgt", "tgt"} << QVector<int>{3, 4, 4} << 3
            << "slot_im_recvMyOwnMTTextCompletionReply already finished, ignore, offset:10000000";
        // A refined reply with no machine reply before it still finishes the sentence in a single
        // type-4 merge.
        QTest::newRow("refined without machine") << QStringList{"both"} << QVector<int>{4} << 3 << "";
        QTest::newRow("refined duplicate") << QStringList{"both", "both"} << QVector<int>{4} << 3
                                           << "slot_im_recvMyOwnMTTextCompletionReply already finished, ignore";
        // After the time-out, the row's status becomes 200 and the late machine reply merges
        // nothing.
        QTest::newRow("machine after the time-out") << QStringList{"timeout", "mt"} << QVector<int>{} << 200
                                                    << "slot_im_recvMyOwnMTTextReply already timeout, ignore";
        // A machine reply that came in time keeps its merge, but the refined reply after the
        // time-out is ignored.
        QTest::newRow("refined after the time-out") << QStringList{"mt", "timeout", "both"} << QVector<int>{3} << 200
                                                    << "slot_im_recvMyOwnMTTextCompletionReply already timeout, ignore";
        // Replies naming class g2 while g1 is held are refused, both the machine and the refined
        // kind.
        QTest::newRow("reply of another class") << QStringList{"otherGroup"} << QVector<int>{} << 99
                                                << "slot_im_recvMyOwnMTTextReply groupId error, elapsedTime:";
        QTest::newRow("refined reply of another class")
            << QStringList{"otherGroupRefined"} << QVector<int>{} << 99
            << "slot_im_recvMyOwnMTTextCompletionReply groupId error, m_groupID:g1, groupId:g2, offset:10000000";
        // The offset one past the sentence's (10000001) matches no stored sentence, so nothing
        // merges and the row stays as it was.
        QTest::newRow("machine for an unknown sentence")
            << QStringList{"lost"} << QVector<int>{} << 99
            << "slot_im_recvMyOwnMTTextReply findByOffsetAndDuration failed, offset:10000001";
        QTest::newRow("refined for an unknown sentence")
            << QStringList{"lostRefined"} << QVector<int>{} << 99
            << "slot_im_recvMyOwnMTTextCompletionReply findByOffsetAndDuration failed, offset:10000001";
    }

    // Every row starts from the same host sentence at (kOff, kDur), applies its steps, then
    // compares the merge sequence and the row's final status.
    void hostReplies()
    {
        QFETCH(QStringList, steps);
        QFETCH(QVector<int>, merges);
        QFETCH(int, rowStat);
        QFETCH(QString, logLine);
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天");
        // This checks the starting state first, so that a change in hostSentence shows up here
        // rather than looking like a router failure.
        QCOMPARE(c.row("u1", kOff, kDur).sentenceStat, 99);
        for (const QString &s : steps)
            step(c, s);
        QCOMPARE(mergeTypes(c), merges);
        QCOMPARE(c.row("u1", kOff, kDur).sentenceStat, rowStat);
        if (!logLine.isEmpty())
            QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // In quick mode (accurate off), the machine reply itself marks the row as machine-translated.
    // The clock moves 1200 ms first, which shows that the finished time is taken when the reply
    // arrives, not when the sentence was made.
    void machineTranslationIsStoredAndMarked()
    {
        GroupClass c;
        c.ctx.accurate = false;
        c.hostSentence(kOff, kDur, "今天");
        c.now += 1200;
        step(c, "mt");
        const GroupSendGroupMessageRecognizing *r = c.record(kOff, kDur);
        QVERIFY(r->isMTTextFinished);
        QCOMPARE(r->mtTextFinishedTime, c.now);
        const MTTextData *data = c.store.findMTTextDataByOffsetAndDuration(kOff, kDur);
        // The stored reply lists the source language first and then its one target, {1, 2}. The
        // merge names the same ids in the same order.
        QVERIFY(data && data->valid);
        QCOMPARE(data->langIds, QVector<int>({1, 2}));
        QCOMPARE(c.actions.merges.at(0).ids, QVector<int>({1, 2}));
        const _TransSentenceItemInfo row = c.row("u1", kOff, kDur);
        QCOMPARE(row.sentenceStat, int(TransSentenceItemStatusMTTexted));
        QCOMPARE(row.text2, QString("MT en"));
    }

    // A refined target that arrives alone is stored with an empty source pair for language "1"
    // appended after its translations. The source is not marked complete, yet the completion time
    // is still recorded at the reply's arrival.
    void refinedReplyWithoutSourceGetsTheSourcePair()
    {
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天");
        step(c, "tgt");
        const MTTextCompletionData *data = c.store.findMTTextCompletionDataByOffsetAndDuration(kOff, kDur);
        QVERIFY(data);
        const LangTextPairs want{{"2", "Refined en"}, {"1", ""}};
        QCOMPARE(data->transLanguages, want);
        QVERIFY(!c.record(kOff, kDur)->isMTTextCompletionSrcLangCompleted);
        QCOMPARE(c.record(kOff, kDur)->mtTextCompletionTime, c.now);
    }

    // A target's refined text that came before the refined source reaches the subtitle panes with the update
    // that completes the source (the panes show only what update 4 names).
    void refinedTargetBeforeSourceReachesThePanes()
    {
        // The host's sentence has quick translations for two languages. The refined target alone
        // goes to the panes as a partial completion. The refined source then sends a full
        // completion whose update ids include both the earlier target (2) and the source (1).
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天", true, {{"en", "Quick"}, {"ja", "Quick ja"}});
        step(c, "tgt");
        QCOMPARE(c.feed.compact.last().type, int(SendGroupMessageMTTextCompletionPart));
        step(c, "src");
        const SentenceInfo info = c.feed.compact.last();
        QCOMPARE(info.type, int(SendGroupMessageMTTextCompletion));
        // On failure, the message shows how many update ids there were.
        QVERIFY2(info.updateIds.contains(2), qPrintable(QString::number(info.updateIds.size())));
        QVERIFY(info.updateIds.contains(1));
        QCOMPARE(info.tarContentMap.value("2"), QString("Refined en"));
        QCOMPARE(info.srcContent, QString("今天（精）"));
        QVERIFY(!c.record(kOff, kDur)->isMTTextCompletionCompleted); // Japanese is still to come
        // A later refined update names its own languages only.
        c.router.slot_im_recvMessage("u1", "g1", textContent("u1", 4, kOff, kDur, "1", "", {{"3", "Refined ja"}}));
        // It merges naming only {3}, not the languages finished earlier, and it marks the whole
        // refinement complete.
        QCOMPARE(c.actions.merges.last().type, int(SendGroupMessageMTTextCompletion));
        QCOMPARE(c.actions.merges.last().ids, QVector<int>{3});
        QVERIFY(c.record(kOff, kDur)->isMTTextCompletionCompleted);
    }

    // ---- report keys ----

    void reportKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("windows"); // compact/full: e exists, s shown, F the full-screen one in use
        QTest::addColumn<QStringList>("calls");

        // MEETING_SWITCH accepts a text or a number. A text that is not a number, like "on", is
        // read as 0.
        QTest::newRow("MEETING_SWITCH 0") << "MEETING_SWITCH" << QJsonValue("0") << "es" << QStringList{"meetingSwitch 0"};
        QTest::newRow("MEETING_SWITCH 1 as a number") << "MEETING_SWITCH" << QJsonValue(1) << "es"
                                                      << QStringList{"meetingSwitch 1"};
        QTest::newRow("MEETING_SWITCH not a number") << "MEETING_SWITCH" << QJsonValue("on") << "es"
                                                     << QStringList{"meetingSwitch 0"};
        // SRT_SWITCH works the other way round: 0 pauses input (pauseInput 1) and 1 resumes it. A
        // text that is not a number is read as 0 and pauses.
        QTest::newRow("SRT_SWITCH 0 pauses") << "SRT_SWITCH" << QJsonValue("0") << "es" << QStringList{"pauseInput compact 1"};
        QTest::newRow("SRT_SWITCH 1 resumes") << "SRT_SWITCH" << QJsonValue(1) << "es" << QStringList{"pauseInput compact 0"};
        QTest::newRow("SRT_SWITCH not a number pauses") << "SRT_SWITCH" << QJsonValue("off") << "es"
                                                        << QStringList{"pauseInput compact 1"};
        // Pausing needs only an existing compact window, shown or not. CLEAN_SRT, by contrast,
        // needs it shown (see "CLEAN_SRT hidden").
        QTest::newRow("SRT_SWITCH hidden compact window") << "SRT_SWITCH" << QJsonValue("0") << "e"
                                                          << QStringList{"pauseInput compact 1"};
        QTest::newRow("SRT_SWITCH no window") << "SRT_SWITCH" << QJsonValue("0") << "" << QStringList();
        // When the full-screen window exists and is the one in use, the pause goes to it instead
        // of the compact one.
        QTest::newRow("SRT_SWITCH full screen in use") << "SRT_SWITCH" << QJsonValue("0") << "es/esF"
                                                       << QStringList{"pauseInput full 1"};
        // A full-screen window marked as in use but never made gets no call, and the compact one
        // gets none either.
        QTest::newRow("SRT_SWITCH full screen in use, not made") << "SRT_SWITCH" << QJsonValue("0") << "es/F"
                                                                 << QStringList();
        // The clear request passes its value through to a shown compact window. A hidden one gets
        // nothing.
        QTest::newRow("CLEAN_SRT shown") << "CLEAN_SRT" << QJsonValue("2") << "es" << QStringList{"cleanContent compact 2"};
        QTest::newRow("CLEAN_SRT hidden") << "CLEAN_SRT" << QJsonValue("2") << "e" << QStringList();
        QTest::newRow("CLEAN_SRT full screen") << "CLEAN_SRT" << QJsonValue(1) << "es/esF"
                                               << QStringList{"cleanContent full 1"};
        // A hot-word reload makes two calls, in this order. The value is not read.
        QTest::newRow("HOTWORDS_RELOAD") << "HOTWORDS_RELOAD" << QJsonValue("") << "es"
                                         << QStringList{"libraryOptions", "phrases"};
        // The detected-language value is passed on as the same text, "7,9".
        QTest::newRow("DETECT_LANG") << "DETECT_LANG" << QJsonValue("7,9") << "es" << QStringList{"detectLangs 7,9"};
        // Known but unused keys, and unknown ones, make no calls. They are still logged on
        // receipt, as reportKeys checks for every row.
        QTest::newRow("OPTIMIZER_SWITCH does nothing") << "OPTIMIZER_SWITCH" << QJsonValue(1) << "es" << QStringList();
        QTest::newRow("unknown key") << "SOMETHING_NEW" << QJsonValue(1) << "es" << QStringList();
        // The speaker call names the local user u1, not the sender u9.
        QTest::newRow("SPEAKER_UPDATED") << "SPEAKER_UPDATED"
                                         << QJsonValue(QJsonObject{{"offset", 0}, {"speakerId", "2"}, {"speakerName", "Ann"}})
                                         << "es" << QStringList{"speakerUpdated u1"};
    }

    // Each row sets its window flags, sends one report from u9, and compares the calls made.
    void reportKeys()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, windows);
        QFETCH(QStringList, calls);
        GroupClass c;
        // The part before '/' describes the compact window and the part after it the full-screen
        // one. QStringList::value gives an empty string when there is no second part, so "es"
        // leaves every full-screen flag false.
        const QStringList parts = windows.split('/');
        c.actions.compactExists = parts.value(0).contains('e');
        c.actions.compactShown = parts.value(0).contains('s');
        c.actions.fullExists = parts.value(1).contains('e');
        c.actions.fullShown = parts.value(1).contains('s');
        c.actions.fullDeskshow = parts.value(1).contains('F');
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", key, value));
        QCOMPARE(c.actions.calls, calls);
        // Every report, even one that changes nothing, must log its receipt with user, group,
        // sender and key.
        QVERIFY(!m_log->matching("slot_im_recvGroupReportMessage, userId=u1, groupId=g1, fromUserId:u9, key:" + key)
                     .isEmpty());
    }

    void reportSenders_data()
    {
        QTest::addColumn<QString>("imUser");
        QTest::addColumn<QString>("imGroup");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QString>("logLine");

        // A report whose sender is the local user is ignored and logged as coming from local.
        QTest::newRow("own report") << "u1" << "g1" << reportContent("u1", "MEETING_SWITCH", "1") << false
                                    << "slot_im_recvGroupReportMessage message from local, ignore, fromUserId=u1, "
                                       "m_userInfo.id=u1, key=MEETING_SWITCH";
        // An empty sender, and a missing one (next row), do not count as the local user, so the
        // switch acts.
        QTest::newRow("empty sender is not the host") << "u1" << "g1" << reportContent("", "MEETING_SWITCH", "1")
                                                      << true << "slot_im_recvGroupReportMessage MEETING_SWITCH, value=1";
        QTest::newRow("no sender") << "u1" << "g1" << reportContent(QString(), "MEETING_SWITCH", "1") << true
                                   << "slot_im_recvGroupReportMessage MEETING_SWITCH, value=1";
        // A report for group g2 while g1 is held makes no call.
        QTest::newRow("another group") << "u1" << "g2" << reportContent("u9", "MEETING_SWITCH", "1") << false
                                       << "slot_im_recvGroupReportMessage groupId error, m_groupID:g1, groupId:g2";
        QTest::newRow("empty user") << "" << "g1" << reportContent("u9", "MEETING_SWITCH", "1") << false
                                    << "slot_im_recvGroupReportMessage userId or content is empty, groupId:g1";
        QTest::newRow("empty content") << "u1" << "g1" << "" << false
                                       << "slot_im_recvGroupReportMessage userId or content is empty";
        // Text that is not JSON, and JSON without a key, both fail with the same "unmarshal
        // failed" log prefix.
        QTest::newRow("not JSON") << "u1" << "g1" << "item=MEETING_SWITCH" << false
                                  << "slot_im_recvGroupReportMessage, unmarshal failed, userId:u1, groupId:g1";
        QTest::newRow("no key") << "u1" << "g1" << R"({"user_id":"u9","value":"1"})" << false
                                << "slot_im_recvGroupReportMessage, unmarshal failed";
    }

    // MEETING_SWITCH with value "1" is the only report in these rows, so acting means exactly the
    // call "meetingSwitch 1".
    void reportSenders()
    {
        QFETCH(QString, imUser);
        QFETCH(QString, imGroup);
        QFETCH(QString, content);
        QFETCH(bool, acted);
        QFETCH(QString, logLine);
        GroupClass c;
        c.router.slot_im_recvGroupReportMessage(imUser, imGroup, content);
        QCOMPARE(c.actions.calls, acted ? QStringList{"meetingSwitch 1"} : QStringList());
        QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n')));
    }

    // Reports from the class's members are checked before anything changes: a field of the wrong type, or
    // a text over the limit, is refused with a log line; a report that names no sender is taken, but not to
    // empty the host's own source text.
    void memberReportsAreChecked_data()
    {
        QTest::addColumn<QString>("sender"); // the report's user_id; "-" for none at all
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text1"); // the host's row afterwards
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("logLine");

        // The limit is one character repeated kMaxTextLength times, and tooLong is one character
        // more. Since the log reports tooLong as 4097, and the 4096-character text passes, the
        // limit counts string characters.
        const QString limit(GroupMessageCheck::kMaxTextLength, QChar(0x8BFE));
        const QString tooLong = limit + "x";
        // Builds an UPDATE_SRT value aimed at the host's sentence, with any JSON type for its
        // content. The unsigned offset and duration are converted to double explicitly for
        // QJsonValue.
        auto edit = [](int lang, const QJsonValue &content) {
            return QJsonObject{{"offset", double(kOff)}, {"duration", double(kDur)}, {"lang", lang}, {"content", content}};
        };
        // The shared prefix of every refusal line. The reason follows it.
        const QString refused = "slot_im_recvGroupReportMessage refused, ";
        // A refused post-edit leaves the host's row as hostSentence made it, "今天" and "Quick".
        QTest::newRow("post-edit with a number for its text")
            << "u9" << "UPDATE_SRT" << QJsonValue(edit(2, 42)) << QStringList() << "今天" << "Quick"
            << refused + "content is a number, not a string, userId=u1, groupId=g1, fromUserId:u9, key:UPDATE_SRT";
        QTest::newRow("post-edit with an object for its text")
            << "u9" << "UPDATE_SRT" << QJsonValue(edit(2, QJsonObject{{"text", "x"}})) << QStringList() << "今天"
            << "Quick" << refused + "content is an object, not a string";
        // A post-edit sent as JSON text is parsed and then checked like an object. The number
        // content is refused here, and "post-edit as JSON text" below is accepted.
        QTest::newRow("post-edit as JSON text with a number for its text")
            << "u9" << "UPDATE_SRT"
            << QJsonValue(QString::fromUtf8(QJsonDocument(edit(2, 42)).toJson(QJsonDocument::Compact)))
            << QStringList() << "今天" << "Quick" << refused + "content is a number, not a string";
        // The offset must be a JSON number. A string holding the same digits is refused.
        QTest::newRow("post-edit with a text for its offset")
            << "u9" << "UPDATE_SRT"
            << QJsonValue(QJsonObject{{"offset", QString::number(kOff)}, {"duration", double(kDur)}, {"lang", 2},
                                      {"content", "Edited"}})
            << QStringList() << "今天" << "Quick" << refused + "offset is a string, not a number";
        // 4097 characters are refused, while exactly 4096 (next row) merge as type 6 and fill
        // text2.
        QTest::newRow("post-edit over the limit") << "u9" << "UPDATE_SRT" << QJsonValue(edit(2, tooLong)) << QStringList()
                                                  << "今天" << "Quick"
                                                  << refused + "content is longer than 4096 characters (4097)";
        QTest::newRow("post-edit at the limit") << "u9" << "UPDATE_SRT" << QJsonValue(edit(2, limit))
                                                << QStringList{"merge 6"} << "今天" << limit << "";
        QTest::newRow("post-edit as JSON text")
            << "u9" << "UPDATE_SRT"
            << QJsonValue(QString::fromUtf8(QJsonDocument(edit(2, "Edited")).toJson(QJsonDocument::Compact)))
            << QStringList{"merge 6"} << "今天" << "Edited" << "";
        // A report without a sender may not empty the host's source text (language 1). Emptying a
        // translation (language 2), or changing the source to other text, is accepted.
        QTest::newRow("no sender empties the host's source text")
            << "" << "UPDATE_SRT" << QJsonValue(edit(1, "")) << QStringList() << "今天" << "Quick"
            << "slot_im_recvGroupReportMessage UPDATE_SRT refused, it would empty the host's source text and names "
               "no sender, offset:10000000, duration:20000000, lang:1";
        // A single space counts as emptying the source, and a report with no user_id field at all
        // is refused the same way.
        QTest::newRow("no user_id at all, a blank source text")
            << "-" << "UPDATE_SRT" << QJsonValue(edit(1, " ")) << QStringList() << "今天" << "Quick"
            << "UPDATE_SRT refused, it would empty the host's source text";
        QTest::newRow("no sender edits the source text") << "" << "UPDATE_SRT" << QJsonValue(edit(1, "昨天"))
                                                         << QStringList{"merge 6"} << "昨天" << "Quick" << "";
        QTest::newRow("no sender empties a translation") << "" << "UPDATE_SRT" << QJsonValue(edit(2, ""))
                                                         << QStringList{"merge 6"} << "今天" << "" << "";
        // A named member may empty the source text; the rule applies only to reports without a
        // sender.
        QTest::newRow("a member empties the source text") << "u9" << "UPDATE_SRT" << QJsonValue(edit(1, ""))
                                                          << QStringList{"merge 6"} << "" << "Quick" << "";
        // Deletions are type-checked too. Their offset must be a number.
        QTest::newRow("deletion with a text for its offset")
            << "u9" << "DELETE_SRT" << QJsonValue(QJsonObject{{"offset", "1"}, {"duration", double(kDur)}})
            << QStringList() << "今天" << "Quick" << refused + "offset is a string, not a number";
        // MEETING_SWITCH takes only a text or a number. An object, an array, a boolean and null
        // are each refused with their type named.
        QTest::newRow("meeting switch as an object")
            << "u9" << "MEETING_SWITCH" << QJsonValue(QJsonObject{{"on", 0}}) << QStringList() << "今天" << "Quick"
            << refused + "value is an object, not a string or a number, userId=u1, groupId=g1, fromUserId:u9, "
                         "key:MEETING_SWITCH";
        QTest::newRow("meeting switch as an array") << "u9" << "MEETING_SWITCH" << QJsonValue(QJsonArray{0})
                                                    << QStringList() << "今天" << "Quick" << refused + "value is an array";
        QTest::newRow("meeting switch as a boolean") << "u9" << "MEETING_SWITCH" << QJsonValue(false) << QStringList()
                                                     << "今天" << "Quick" << refused + "value is a boolean";
        QTest::newRow("meeting switch as null") << "u9" << "MEETING_SWITCH" << QJsonValue(QJsonValue::Null)
                                                << QStringList() << "今天" << "Quick" << refused + "value is null";
        QTest::newRow("meeting switch as a text") << "u9" << "MEETING_SWITCH" << QJsonValue("1")
                                                  << QStringList{"meetingSwitch 1"} << "今天" << "Quick" << "";
        QTest::newRow("subtitle switch as an object") << "u9" << "SRT_SWITCH" << QJsonValue(QJsonObject{})
                                                      << QStringList() << "今天" << "Quick" << refused + "value is an object";
        QTest::newRow("clear as an object") << "u9" << "CLEAN_SRT" << QJsonValue(QJsonObject{}) << QStringList()
                                            << "今天" << "Quick" << refused + "value is an object";
        // A 5000-character DETECT_LANG value is refused and its length is logged.
        QTest::newRow("detect languages over the limit")
            << "u9" << "DETECT_LANG" << QJsonValue(QString(5000, '7')) << QStringList() << "今天" << "Quick"
            << refused + "value is longer than 4096 characters (5000)";
        // The speaker's name must be a string no longer than the limit.
        QTest::newRow("speaker with a number for its name")
            << "u9" << "SPEAKER_UPDATED"
            << QJsonValue(QJsonObject{{"offset", 0}, {"speakerId", "2"}, {"speakerName", 7}}) << QStringList()
            << "今天" << "Quick" << refused + "speakerName is a number, not a string";
        QTest::newRow("speaker name over the limit")
            << "u9" << "SPEAKER_UPDATED"
            << QJsonValue(QJsonObject{{"offset", 0}, {"speakerId", "2"}, {"speakerName", tooLong}}) << QStringList()
            << "今天" << "Quick" << refused + "speakerName is longer than 4096 characters";
        // A key whose value is never read is not type-checked, so an object passes and the reload
        // runs.
        QTest::newRow("unread value of any type") << "u9" << "HOTWORDS_RELOAD" << QJsonValue(QJsonObject{})
                                                  << QStringList{"libraryOptions", "phrases"} << "今天" << "Quick" << "";
    }

    // The host's sentence is made first, and its calls are cleared, so only the report's calls are
    // compared. A sender of "-" becomes a null string, so the report carries no user_id.
    void memberReportsAreChecked()
    {
        QFETCH(QString, sender);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, calls);
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(QString, logLine);
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天");
        QCOMPARE(c.row("u1", kOff, kDur).text2, QString("Quick"));
        c.actions.calls.clear();
        c.router.slot_im_recvGroupReportMessage("u1", "g1",
                                                reportContent(sender == "-" ? QString() : sender, key, value));
        QCOMPARE(c.actions.calls, calls);
        const _TransSentenceItemInfo row = c.row("u1", kOff, kDur);
        QCOMPARE(row.text1, text1);
        QCOMPARE(row.text2, text2);
        // With no calls, nothing may reach the post-edited store, and the row keeps the status
        // hostSentence gave it.
        if (calls.isEmpty()) {
            QVERIFY(c.store.postEditedStore().isEmpty());
            QCOMPARE(row.sentenceStat, int(TransSentenceItemStatusAccurateTransing));
        }
        if (!logLine.isEmpty())
            QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n').left(3000)));
        else
            QVERIFY2(m_log->matching("refused").isEmpty(), qPrintable(m_log->matching("refused").join('\n')));
    }

    // Another member's sentences: the same checks; the service's translations of the host's own sentences
    // are not limited in length (they follow the host's sentence).
    void memberSentencesAreChecked_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("logLine");
        const QString limit(GroupMessageCheck::kMaxTextLength, 'a');
        // 1 << 20 is 1048576 characters, the count the expected log line reports.
        const QString megabyte(1 << 20, 'b');
        QTest::newRow("a megabyte of text") << textContent("u2", 2, kOff, kDur, "2", megabyte) << QStringList()
                                            << "slot_im_recvMessage refused, srcContent is longer than 4096 characters "
                                               "(1048576), userId:u2, groupId:g1, type:2, offset:10000000";
        // The translation, not just the source, is held to the limit. One character over is
        // refused.
        QTest::newRow("a translation over the limit")
            << textContent("u2", 2, kOff, kDur, "2", "Hello", {{"1", limit + "c"}}) << QStringList()
            << "slot_im_recvMessage refused, tarContent is longer than 4096 characters";
        // A source and a translation both exactly at the limit merge as usual.
        QTest::newRow("at the limit") << textContent("u2", 2, kOff, kDur, "2", limit, {{"1", limit}})
                                      << QStringList{"mergeFromOther 2 u2"} << "";
        // Starts from a valid message's JSON and puts the number 12 in place of the source text,
        // giving a type error that the textContent helper cannot produce.
        QJsonObject numberText = QJsonDocument::fromJson(textContent("u2", 2, kOff, kDur, "2", "x").toUtf8()).object();
        numberText["srcContent"] = 12;
        QTest::newRow("a number for the text")
            << QString::fromUtf8(QJsonDocument(numberText).toJson()) << QStringList()
            << "slot_im_recvMessage refused, srcContent is a number, not a string";
        // A copy with a string source again, but with a translation whose text is an object.
        QJsonObject objectTranslation = numberText;
        objectTranslation["srcContent"] = "Hello";
        objectTranslation["transLanguages"] = QJsonArray{QJsonObject{{"tarLang", 1}, {"tarContent", QJsonObject{}}}};
        QTest::newRow("an object for a translation")
            << QString::fromUtf8(QJsonDocument(objectTranslation).toJson()) << QStringList()
            << "slot_im_recvMessage refused, tarContent is an object, not a string";
        // The host's own machine reply merges as type 3 even with a translation over the limit.
        QTest::newRow("the host's machine translation, long")
            << textContent("u1", 3, kOff, kDur, "1", "今天", {{"2", limit + "c"}}) << QStringList{"merge 3"} << "";
    }

    // For a refused row, neither the other-members store nor the row table gains anything for u2.
    void memberSentencesAreChecked()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, calls);
        QFETCH(QString, logLine);
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天");
        c.actions.calls.clear();
        c.router.slot_im_recvMessage("u1", "g1", content);
        QCOMPARE(c.actions.calls, calls);
        if (!logLine.isEmpty()) {
            QVERIFY2(!m_log->matching(logLine).isEmpty(), qPrintable(m_log->lines().join('\n').left(3000)));
            QVERIFY(c.store.fromOtherStore().isEmpty());
            QVERIFY(!c.store.hasTransSentenceItem("u2", kOff, kDur));
        }
    }

    void postEditChangesTheRow_data()
    {
        // The accurate flag decides which post-edited status the row receives.
        QTest::addColumn<bool>("accurate");
        QTest::addColumn<int>("stat");
        QTest::newRow("refined mode") << true << int(TransSentenceItemStatusPostEditedAccurate);
        QTest::newRow("quick mode") << false << int(TransSentenceItemStatusPostEdited);
    }

    // A post-edit of language 2 replaces text2 and keeps text1. It merges naming only {2} and
    // reaches the panes as a post-edited update.
    void postEditChangesTheRow()
    {
        QFETCH(bool, accurate);
        QFETCH(int, stat);
        GroupClass c;
        c.ctx.accurate = accurate;
        c.hostSentence(kOff, kDur, "今天");
        const QJsonObject edit{{"offset", double(kOff)}, {"duration", double(kDur)}, {"lang", 2},
                               {"content", "Edited"}};
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "UPDATE_SRT", edit));
        const _TransSentenceItemInfo row = c.row("u1", kOff, kDur);
        QCOMPARE(row.sentenceStat, stat);
        QCOMPARE(row.text2, QString("Edited"));
        QCOMPARE(row.text1, QString("今天"));
        QCOMPARE(c.actions.merges.last().ids, QVector<int>{2});
        QCOMPARE(c.feed.compact.last().type, int(SendGroupMessagePostEdited));
        // A value that is not a post-edit changes nothing.
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "UPDATE_SRT", "offset=1"));
        QVERIFY(!m_log->matching("GroupGroupPostEditedDataUnmarshal, unmarshal failed, userId:u1").isEmpty());
        QCOMPARE(c.actions.merges.size(), 1);
    }

    // The host's sentence carries a translation code ("xx") that the language table lacks. It is
    // logged among the language ids as 0 but left out of the update ids, so the merge names only
    // {2, 1}.
    void deletionRemovesTheRow()
    {
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天", true, {{"en", "Today"}, {"xx", "?"}});
        QVERIFY(c.store.hasTransSentenceItem("u1", kOff, kDur));
        const QJsonObject del{{"offset", double(kOff)}, {"duration", double(kDur)}};
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "DELETE_SRT", del));
        // Deletion removes both the row and the store's sentence item.
        QVERIFY(c.rows.rows.empty());
        QVERIFY(!c.store.hasTransSentenceItem("u1", kOff, kDur));
        const RecordingActions::Merge &m = c.actions.merges.last();
        QVERIFY(m.bDelete);
        QCOMPARE(m.ids, QVector<int>({2, 1})); // the translation code the table lacks names no language
        const SentenceInfo info = c.feed.compact.last();
        QCOMPARE(info.type, int(SendGroupMessagePostEdited));
        // The panes get a post-edited update whose source and translation are each a single space.
        QCOMPARE(info.srcContent, QString(" "));
        QCOMPARE(info.tarContentMap.value("2"), QString(" "));
        QVERIFY(!m_log->matching("slot_im_recvGroupReportMessage DELETE_SRT, offset:10000000, duration:20000000, "
                                 "langIds:2,0,1, updateIds:2,1")
                     .isEmpty());
    }

    // A deletion at offset 999 and duration 1 matches no sentence. The router logs a source
    // language id of -1, makes no merge, stores no post-edit and leaves the host's row as it was.
    void deletionOfAnUnknownSentence()
    {
        GroupClass c;
        c.hostSentence(kOff, kDur, "今天");
        const QJsonObject del{{"offset", 999}, {"duration", 1}};
        c.router.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "DELETE_SRT", del));
        QVERIFY(!m_log->matching("DELETE_SRT srcLangID <= 0, srcLangID=-1, offset=999, duration=1").isEmpty());
        QVERIFY(c.actions.merges.isEmpty());
        QVERIFY(c.store.postEditedStore().isEmpty());
        QCOMPARE(c.row("u1", kOff, kDur).sentenceStat, 99);
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestGroupMessageRouter)
#include "tst_groupmessagerouter.moc"
