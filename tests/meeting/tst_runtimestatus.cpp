// The runtime status without a window: the five update rules with their suppression and log lines, the
// speaker switch reported once per class, the status reports sent one at a time in order (on a fake
// clock), and the word libraries' reply, choice and update.

#include "../common/logcatcher.h"
#include "faketimesource.h"
#include "libraryrules.h"
#include "runtimestatus.h"
#include "statusreportqueue.h"

#include <QtTest>

#include <functional>

namespace {

enum class Op { Meeting, MeetingAndSrt, Srt, Optimizer, FromLanguages };

RuntimeStatus status(int srt, int meeting, int optimizer, const QVector<int> &from)
{
    RuntimeStatus s;
    s.srtSwitch = srt;
    s.meetingSwitch = meeting;
    s.optimizerSwitch = optimizer;
    s.fromLanguages = from;
    return s;
}

bool apply(RuntimeStatus &s, Op op, int value, const QVector<int> &from)
{
    switch (op) {
    case Op::Meeting: return s.updateMeetingSwitch(value);
    case Op::MeetingAndSrt: return s.updateMeetingSwitchAndSrtSwitch(value);
    case Op::Srt: return s.updateSrtSwitch(value);
    case Op::Optimizer: return s.updateOptimizerSwitch(value);
    case Op::FromLanguages: return s.updateFromLanguages(from);
    }
    return false;
}

QByteArray options(bool ok)
{
    return ok ? QByteArray(R"({"code":200,"msg":"ok","data":{
        "availableLibraryConfig":{
            "hotWordLibraries":[{"libraryId":"7","libraryName":"H7","wordCount":3},
                                {"libraryId":"9","libraryName":"H9","wordCount":1}],
            "sensitiveLibraries":[{"libraryId":"11","libraryName":"S11"}],
            "termLibraries":[],
            "optimizeLibraries":[{"libraryId":"12","libraryName":"O12"}]},
        "selectedLibraryConfig":{"hotWordLibraries":[{"libraryId":"7"}]}}})")
              : QByteArray(R"({"code":500,"msg":"busy","data":{}})");
}

} // namespace

Q_DECLARE_METATYPE(Op)

class TstRuntimeStatus : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("value");
        QTest::addColumn<QVector<int>>("from");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QVector<int>>("after"); // srt, meeting, optimizer
        QTest::addColumn<QVector<int>>("fromAfter");
        QTest::addColumn<QString>("line");        // the log line written, empty for none
        // Before each row: srt 1, meeting 0, optimizer 1, languages 1,2.
        QTest::newRow("meeting unchanged") << Op::Meeting << 0 << QVector<int>() << false << QVector<int>{1, 0, 1}
                                           << QVector<int>{1, 2}
                                           << "updateMeetingSwitchRuntimeStatus meetingSwitch not change, meetingSwitch=0";
        QTest::newRow("meeting changed")
            << Op::Meeting << 1 << QVector<int>() << true << QVector<int>{1, 1, 1} << QVector<int>{1, 2}
            << "updateMeetingSwitchRuntimeStatus meetingSwitch change, old meetingSwitch=0, new meetingSwitch=1";
        QTest::newRow("pair always reports")
            << Op::MeetingAndSrt << 0 << QVector<int>() << true << QVector<int>{0, 0, 1} << QVector<int>{1, 2}
            << "updateMeetingSwitchAndSrtSwitchRuntimeStatus, old srtSwitch=1, old meetingSwitch=0, new switchFlag=0";
        QTest::newRow("pair on")
            << Op::MeetingAndSrt << 1 << QVector<int>() << true << QVector<int>{1, 1, 1} << QVector<int>{1, 2}
            << "updateMeetingSwitchAndSrtSwitchRuntimeStatus, old srtSwitch=1, old meetingSwitch=0, new switchFlag=1";
        QTest::newRow("subtitles unchanged") << Op::Srt << 1 << QVector<int>() << false << QVector<int>{1, 0, 1}
                                             << QVector<int>{1, 2}
                                             << "updateSrtSwitchRuntimeStatus srtSwitch not change, srtSwitch=1";
        QTest::newRow("subtitles paused")
            << Op::Srt << 0 << QVector<int>() << true << QVector<int>{0, 0, 1} << QVector<int>{1, 2}
            << "updateSrtSwitchRuntimeStatus srtSwitch change, old srtSwitch=1, new srtSwitch=0";
        QTest::newRow("refined unchanged")
            << Op::Optimizer << 1 << QVector<int>() << false << QVector<int>{1, 0, 1} << QVector<int>{1, 2}
            << "updateOptimizerSwitchRuntimeStatus optimizerSwitch not change, optimizerSwitch=1";
        QTest::newRow("refined off, no line") << Op::Optimizer << 0 << QVector<int>() << true << QVector<int>{1, 0, 0}
                                              << QVector<int>{1, 2} << "";
        QTest::newRow("languages in another order")
            << Op::FromLanguages << 0 << QVector<int>{2, 1} << false << QVector<int>{1, 0, 1} << QVector<int>{1, 2}
            << "updateFromLanguagesRuntimeStatus fromLanguages not change, fromLanguages=2,1, "
               "m_runtimeStatus.fromLanguages=1,2";
        QTest::newRow("languages changed, no line") << Op::FromLanguages << 0 << QVector<int>{1, 2, 5} << true
                                                    << QVector<int>{1, 0, 1} << QVector<int>{1, 2, 5} << "";
        QTest::newRow("a language fewer") << Op::FromLanguages << 0 << QVector<int>{1} << true << QVector<int>{1, 0, 1}
                                          << QVector<int>{1} << "";
    }
    void rules()
    {
        QFETCH(Op, op);
        QFETCH(int, value);
        QFETCH(QVector<int>, from);
        QFETCH(bool, report);
        QFETCH(QVector<int>, after);
        QFETCH(QVector<int>, fromAfter);
        QFETCH(QString, line);
        RuntimeStatus s = status(1, 0, 1, {1, 2});
        LogCatcher log;
        QCOMPARE(apply(s, op, value, from), report);
        QCOMPARE((QVector<int>{s.srtSwitch, s.meetingSwitch, s.optimizerSwitch}), after);
        QCOMPARE(s.fromLanguages, fromAfter);
        if (line.isEmpty())
            QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        else
            QCOMPARE(log.lines(), QStringList{line});
    }

    // Leaving reports speech off twice (the leave, then the class end): with subtitles not following speech
    // the second is suppressed, with subtitles following speech both go.
    void speechOffTwice()
    {
        RuntimeStatus s = status(1, 1, 0, {1});
        QVERIFY(s.updateMeetingSwitch(0));
        QVERIFY(!s.updateMeetingSwitch(0));
        s = status(1, 1, 0, {1});
        QVERIFY(s.updateMeetingSwitchAndSrtSwitch(0));
        QVERIFY(s.updateMeetingSwitchAndSrtSwitch(0));
    }

    // On at most once per class, never off: the class's flag decides, and a new class clears it.
    void speakerSwitchOnce()
    {
        bool reported = false;
        LogCatcher log;
        QVERIFY(!RuntimeStatus::takeSpeakerSwitch(false, reported));
        QVERIFY(!reported);
        QVERIFY(RuntimeStatus::takeSpeakerSwitch(true, reported));
        QVERIFY(reported);
        QVERIFY(!RuntimeStatus::takeSpeakerSwitch(true, reported));
        QVERIFY(!RuntimeStatus::takeSpeakerSwitch(false, reported));
        QVERIFY(reported);
        QCOMPARE(log.lines(),
                 (QStringList{"updateMeetingSpeakerSwitchRuntimeStatus meetingSpeakerSwitch is false, not update, "
                              "meetingSpeakerSwitch=0",
                              "updateMeetingSpeakerSwitchRuntimeStatus meetingSpeakerSwitch is true, update "
                              "meetingSpeakerSwitch=1",
                              "updateMeetingSpeakerSwitchRuntimeStatus already update meetingSpeakerSwitch, not update "
                              "again, meetingSpeakerSwitch=1",
                              "updateMeetingSpeakerSwitchRuntimeStatus meetingSpeakerSwitch is false, not update, "
                              "meetingSpeakerSwitch=0"}));
        reported = false; // the next class
        QVERIFY(RuntimeStatus::takeSpeakerSwitch(true, reported));
    }

    // One report on its way at a time; the others wait in their order for the previous one's reply.
    void reportsOneAtATimeInOrder()
    {
        FakeTimeScope time;
        QObject context;
        StatusReportQueue queue(&context);
        QStringList sent;
        for (int i = 1; i <= 3; ++i)
            queue.push([&sent, i] { sent << QString::number(i); });
        QCOMPARE(sent, QStringList{"1"});
        QVERIFY(queue.busy());
        QCOMPARE(queue.pending(), 2);
        queue.replyArrived();
        QCOMPARE(sent, (QStringList{"1", "2"}));
        queue.replyArrived();
        queue.replyArrived();
        QCOMPARE(sent, (QStringList{"1", "2", "3"}));
        QVERIFY(!queue.busy());
        // A reply with nothing on its way changes nothing; the next report goes at once.
        queue.replyArrived();
        queue.push([&sent] { sent << "4"; });
        QCOMPARE(sent, (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(time.time.pendingShots(), 0); // no reply wait set, no timer
    }

    // What must reach the service after the reports (the leave request) waits for their replies, but for
    // none of its own; with nothing on its way it goes at once.
    void afterReportsWaitsForTheReportsOnly()
    {
        FakeTimeScope time;
        QObject context;
        StatusReportQueue queue(&context);
        QStringList sent;
        queue.afterReports([&sent] { sent << "leave0"; });
        QCOMPARE(sent, QStringList{"leave0"});
        QVERIFY(!queue.busy());

        queue.push([&sent] { sent << "1"; });
        queue.push([&sent] { sent << "2"; });
        queue.afterReports([&sent] { sent << "leave"; });
        queue.push([&sent] { sent << "3"; });
        QCOMPARE(sent, (QStringList{"leave0", "1"}));
        queue.replyArrived();
        QCOMPARE(sent, (QStringList{"leave0", "1", "2"}));
        queue.replyArrived();
        // The leave and the report after it go together: the leave waits for no reply.
        QCOMPARE(sent, (QStringList{"leave0", "1", "2", "leave", "3"}));
        QVERIFY(queue.busy());
        queue.replyArrived();
        QVERIFY(!queue.busy());
        QCOMPARE(queue.pending(), 0);
    }

    // A reply that never comes holds the others only for the reply wait; its late reply is then not taken
    // for the next report's.
    void unansweredReportLetsTheNextGo()
    {
        FakeTimeScope time;
        QObject context;
        StatusReportQueue queue(&context);
        queue.setReplyWaitMs(15000);
        QStringList sent;
        for (int i = 1; i <= 3; ++i)
            queue.push([&sent, i] { sent << QString::number(i); });
        time.time.advance(14999);
        QCOMPARE(sent, QStringList{"1"});
        LogCatcher log;
        time.time.advance(1);
        QCOMPARE(sent, (QStringList{"1", "2"}));
        QCOMPARE(log.count("StatusReportQueue, no reply within 15000 ms"), 1);
        queue.replyArrived(); // the first one's, late
        QCOMPARE(sent, (QStringList{"1", "2"}));
        queue.replyArrived(); // the second one's
        QCOMPARE(sent, (QStringList{"1", "2", "3"}));
        // An answered report's timer does nothing when it fires.
        queue.replyArrived();
        time.time.advance(30000);
        QCOMPARE(sent, (QStringList{"1", "2", "3"}));
        QVERIFY(!queue.busy());
    }

    void libraryIds_data()
    {
        QTest::addColumn<QStringList>("texts"); // hot words, sensitive, terms, optimisation
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("hot words 7,9 and terms 9,12") << QStringList{"7,9", "", "9,12", ""}
                                                      << QStringList{"7", "9", "12"};
        QTest::newRow("all four, repeats once") << QStringList{"1", "2,1", "3", "2,4"}
                                                << QStringList{"1", "2", "3", "4"};
        QTest::newRow("nothing chosen") << QStringList{"", "", "", ""} << QStringList();
        QTest::newRow("an empty part is kept once") << QStringList{"7,,9", ",", "", ""} << QStringList{"7", "", "9"};
    }
    void libraryIds()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        const QVector<QString> merged = LibraryRules::mergeLibraryIds(texts[0], texts[1], texts[2], texts[3]);
        QCOMPARE(QStringList(merged.begin(), merged.end()), ids);
    }

    // A good options reply replaces the four lists; a reply that fails leaves the last good ones.
    void libraryOptionsReply()
    {
        QVector<LibraryInfo> hot{LibraryInfo()}, sensitive, terms{LibraryInfo()}, optimize;
        LogCatcher log;
        QVERIFY(LibraryRules::applyOptionsReply(options(true), hot, sensitive, terms, optimize));
        QCOMPARE(hot.size(), 2);
        QCOMPARE(hot[0].libraryId, QString("7"));
        QVERIFY(hot[0].bSelected);
        QCOMPARE(sensitive.size(), 1);
        QCOMPARE(terms.size(), 0);
        QCOMPARE(optimize.size(), 1);
        QCOMPARE(log.count("slot_GroupLibraryOptionsSelect_finish hotWords[2]:2, sensitive[1]: 1, term[0]: 0, "
                           "optimize[1]: 1"),
                 1);
        QVERIFY(!LibraryRules::applyOptionsReply("not json", hot, sensitive, terms, optimize));
        QVERIFY(!LibraryRules::applyOptionsReply(options(false), hot, sensitive, terms, optimize));
        QCOMPARE(hot.size(), 2);
        QCOMPARE(optimize.size(), 1);
        QCOMPARE(log.count("GroupLibraryOptionsSelectReplyUnmarshal failed, data=not json"), 1);
        QCOMPARE(log.count("slot_GroupLibraryOptionsSelect_finish result=false, msg=busy"), 1);
    }

    void libraryUpdateReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<QString>("line");
        QTest::newRow("ok") << QByteArray(R"({"code":200,"msg":"ok","data":{}})") << true
                            << "slot_GroupLibraryOptionsUpdate_finish success, reload library options";
        QTest::newRow("refused") << QByteArray(R"({"code":71000003,"msg":"over","data":{}})") << false
                                 << "slot_GroupLibraryOptionsUpdate_finish result=false, msg=over";
        QTest::newRow("failed call") << QByteArray() << false << "GroupLibraryOptionsUpdateReplyUnmarshal failed, data=";
    }
    void libraryUpdateReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reload);
        QFETCH(QString, line);
        LogCatcher log;
        QCOMPARE(LibraryRules::updateReplyAsksReload(body), reload);
        QCOMPARE(log.count(line), 1);
    }
};

QTEST_GUILESS_MAIN(TstRuntimeStatus)
#include "tst_runtimestatus.moc"
