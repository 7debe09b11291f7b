/*
 * Exercises the speech driver SpeechTrans without a live recogniser. The tests cover its command
 * queues; its translation and diarisation command loops, run against a FakeControl; and the result
 * handlers that turn recogniser output into s_recognizing, s_diarization, s_msg and s_cancel
 * signals. They also cover the push streams that copy captured PCM into FakePushTarget objects and
 * into the driver's PCM cache, and the threaded run() that calls the two session runners given
 * through setSessionRunners(). Before each test, init() writes an empty config.ini through the one
 * shared TestConfig and resets g_languageType, so ini settings and the speaker label language do
 * not leak between tests. The run tests start the driver on a QThreadPool and use QTRY macros,
 * which keep this thread's events flowing, to wait until a QPointer shows the driver is deleted.
 */
#include "speechtestkit.h"

#include "common.h"
#include "parseguestspeaker.h"
#include "speechtrans.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <thread>

namespace {

char patternAt(qint64 pos)
{
    // A different mix from the cache test's; pushPattern() and the expected PCM both use it, so
    // returned audio can be matched by position.
    return static_cast<char>((pos * 131 + (pos >> 7)) & 0xff);
}

// count must fit in an int.
QByteArray pattern(qint64 from, qint64 count)
{
    QByteArray out(static_cast<int>(count), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        out[static_cast<int>(i)] = patternAt(from + i);
    return out;
}

// Pushes 640-byte pieces through the public slot, continuing from pcmReceivedBytes() so the
// pattern stays continuous across calls.
void pushPattern(SpeechTrans &st, qint64 bytes)
{
    qint64 pos = st.pcmReceivedBytes();
    const qint64 end = pos + bytes;
    while (pos < end) {
        const qint64 n = qMin<qint64>(640, end - pos);
        st.slot_pushStream(pattern(pos, n));
        pos += n;
    }
}

// Builds one recogniser result with session "sess-1"; the offset and duration pass through
// unchanged, and the translations and speaker id default to empty.
SpeechResultData result(const char *lang, const char *text, quint64 offset, quint64 duration, int reason,
                        std::vector<std::pair<std::string, std::string>> translations = {}, const char *speaker = "")
{
    SpeechResultData r;
    r.sessionId = "sess-1";
    r.text = QString::fromUtf8(text);
    r.langCode = lang;
    r.offset = offset;
    r.duration = duration;
    r.reason = reason;
    r.translations = std::move(translations);
    r.speakerId = speaker;
    return r;
}

// Runs one of the driver's command loops the way a session does, on a fake recogniser.
struct LoopOutcome
{
    QStringList calls;
    int runStat = 0;
    bool cont = false;
    bool stop = false;
};

} // namespace

// Lets std::vector<std::string> be a QTest data column.
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestSpeechTrans : public QObject
{
    Q_OBJECT
private:
    // Created once in initTestCase() and deleted in cleanupTestCase(); its destructor clears the
    // config path override.
    TestConfig *m_config = nullptr;

private slots:
    void initTestCase()
    {
        m_config = new TestConfig;
    }
    void cleanupTestCase()
    {
        delete m_config;
    }
    void init()
    {
        // An [app] section with nothing in it brings back every default before each test.
        m_config->write(QString());
        // Tests that need English speaker labels set this themselves.
        g_languageType = LanguageTypeZh;
    }

    // ---- construction, key table, names ----

    void keyTable_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("key");
        // Each keysource value picks a region and a key. A missing setting gives the same pair as
        // 1, and the tested 0, 5 and -1 all share one pair.
        QTest::newRow("absent") << "" << "chinaeast2" << "2a4b6a47a6e46d92d99f6a9f3d3a5c82";
        QTest::newRow("1") << "keysource=1\n" << "chinaeast2" << "2a4b6a47a6e46d92d99f6a9f3d3a5c82";
        QTest::newRow("2") << "keysource=2\n" << "eastus" << "d07c5a9e3b2f48e1a6c904b7e5d12f8a";
        QTest::newRow("3") << "keysource=3\n" << "westus" << "92f4e6a0c1d8473b5e2a9c7f0b6d3e14";
        QTest::newRow("4") << "keysource=4\n" << "westus" << "6a1d9f3c8e0b42577c4e1a9d2f8b0c65";
        QTest::newRow("0") << "keysource=0\n" << "eastasia" << "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
        QTest::newRow("5") << "keysource=5\n" << "eastasia" << "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
        QTest::newRow("-1") << "keysource=-1\n" << "eastasia" << "e3c0b8a5d2f94716a8e3c5b0d9f2a471";
    }
    void keyTable()
    {
        QFETCH(QString, ini);
        QFETCH(QString, region);
        QFETCH(QString, key);
        m_config->write(ini);
        // The catcher is made before the driver so that the constructor's log lines are caught.
        LogCatcher log;
        SpeechTrans st(SpeechInputSType_STREAM, "eastus", "tok-abcdefghijklmnopqrstuvwxyz", nullptr, false);
        QCOMPARE(st.region(), region);
        QCOMPARE(st.key(), key);
        // Neither the key nor the token reaches the log in clear.
        const QString all = log.lines().join("\n");
        QVERIFY(!all.contains(key));
        QVERIFY(!all.contains("tok-abcdefghijklmnopqrstuvwxyz"));
        // The key's label is logged even though its value must not appear.
        QVERIFY(all.contains("m_key:"));
    }

    void configValues()
    {
        // Configured values are read when the driver is built, so the file is written first.
        m_config->write("recognizingEnable=false\nspeechProfanityOption=masked\nspeechPhraseWeight=5\n");
        SpeechTrans st(SpeechInputSType_FILE, "", "", nullptr, true);
        QCOMPARE(st.recognizingEnabled(), false);
        // The last constructor argument, not the ini file, turns diarisation on.
        QCOMPARE(st.diarizationEnabled(), true);
        QCOMPARE(st.auditName(), QString("FILE"));
        QCOMPARE(SpeechTrans::auditTypeName(0), QString("MIC"));
        QCOMPARE(SpeechTrans::auditTypeName(2), QString("STREAM"));
        // Any type past 2 gets the fallback name, spelled as shown.
        QCOMPARE(SpeechTrans::auditTypeName(3), QString("UNKOWN"));
    }

    void runCmdName_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Run";
        QTest::newRow("1") << 1 << "Stop";
        QTest::newRow("2") << 2 << "UpdateTargetLanguage";
        QTest::newRow("3") << 3 << "UpdatePhrases";
        QTest::newRow("4") << 4 << "UpdateFromLanguages";
        QTest::newRow("5") << 5 << "UpdateSpeechToken";
        QTest::newRow("6") << 6 << "Exit";
        // Names outside 0 to 6 carry the number itself.
        QTest::newRow("7") << 7 << "Unknown(7)";
        QTest::newRow("-1") << -1 << "Unknown(-1)";
    }
    void runCmdName()
    {
        QFETCH(int, cmd);
        QFETCH(QString, name);
        QCOMPARE(SpeechTrans::runCmdName(cmd), name);
    }

    void settersAndGetters()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "r", "t1", nullptr, false);
        // Each setter stores its value as given; the getters return it unchanged.
        st.setTargetLanguages({{"en", 2}, {"ja", 3}});
        st.setPhrases({"alpha", "beta"});
        st.setFromLanguages({{"en-US", 2}});
        st.setSpeechToken("t2");
        QCOMPARE(st.getTargetLanguages(), (QMap<QString, int>{{"en", 2}, {"ja", 3}}));
        QCOMPARE(st.getPhrases(), (QVector<QString>{"alpha", "beta"}));
        QCOMPARE(st.getFromLanguages(), (QMap<QString, int>{{"en-US", 2}}));
        QCOMPARE(st.getSpeechToken(), QString("t2"));
        st.setGroupId("g1");
        QCOMPARE(st.groupId(), QString("g1"));
    }

    // ---- command queues ----

    void setRunCmdRejectsOutOfRange()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        LogCatcher log;
        // Out-of-range commands are refused with one critical line each and reach neither queue.
        st.slot_setRunCmd(7);
        st.slot_setRunCmd(-1);
        QCOMPARE(st.cmdQueueSize(), 0);
        QCOMPARE(st.diarizationCmdQueueSize(), 0);
        QCOMPARE(log.linesOf(QtCriticalMsg).filter(", setRunCmd error cmd:").size(), 2);
    }

    void setRunCmdQueuesForBoth()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        LogCatcher log;
        st.slot_setRunCmd(SpeechRunCmd_Stop);
        st.slot_setRunCmd(SpeechRunCmd_UpdatePhrases);
        st.slot_setRunCmd(SpeechRunCmd_Run);
        QCOMPARE(st.cmdQueueSize(), 3);
        // Diarisation is off, yet its queue is filled: nothing reads it, which costs nothing.
        QCOMPARE(st.diarizationCmdQueueSize(), 3);
        // One "queue contents:" line is logged per accepted command, listing the whole queue after
        // the push.
        const QStringList contents = log.matching("queue contents:");
        QCOMPARE(contents.size(), 3);
        QVERIFY2(contents.last().contains("cmd[0]=Stop; cmd[1]=UpdatePhrases; cmd[2]=Run"), qPrintable(contents.last()));
        int cmd = -1, remaining = -1;
        // takeCmd(false, …) takes from the translation queue, oldest first, and reports how many
        // remain; a zero wait returns at once.
        QVERIFY(st.takeCmd(false, cmd, remaining, 0));
        QCOMPARE(cmd, 1);
        QCOMPARE(remaining, 2);
        // The diarisation queue is separate: taking from it leaves the translation queue at 2.
        QVERIFY(st.takeCmd(true, cmd, remaining, 0));
        QCOMPARE(cmd, 1);
        QCOMPARE(st.cmdQueueSize(), 2);
    }

    void takeCmdWakesOnArrival()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        // Pushes after 20 ms from another thread, so takeCmd must be woken by the push rather than
        // find the command already queued.
        std::thread sender([&st] {
            QThread::msleep(20);
            st.slot_setRunCmd(SpeechRunCmd_Stop);
        });
        int cmd = -1, remaining = 0;
        bool got = false;
        QElapsedTimer t;
        t.start();
        // Waits of 10 ms repeated for up to 2 s, so a missed wake-up fails the test instead of
        // hanging it.
        while (!got && t.elapsed() < 2000)
            got = st.takeCmd(false, cmd, remaining, 10);
        sender.join();
        QVERIFY(got);
        QCOMPARE(cmd, 1);
    }

    void diffTargetLanguages_data()
    {
        QTest::addColumn<QVector<QString>>("wanted");
        QTest::addColumn<std::vector<std::string>>("current");
        QTest::addColumn<std::vector<std::string>>("added");
        QTest::addColumn<std::vector<std::string>>("removed");
        // Languages in wanted but not current are added, and those in current but not wanted are
        // removed; codes are compared as exact strings.
        QTest::newRow("add and remove") << QVector<QString>{"en", "ja"} << std::vector<std::string>{"en", "fr"}
                                        << std::vector<std::string>{"ja"} << std::vector<std::string>{"fr"};
        QTest::newRow("equal") << QVector<QString>{"en", "ja"} << std::vector<std::string>{"ja", "en"}
                               << std::vector<std::string>{} << std::vector<std::string>{};
        QTest::newRow("empty wanted removes all") << QVector<QString>{} << std::vector<std::string>{"de", "en"}
                                                  << std::vector<std::string>{} << std::vector<std::string>{"de", "en"};
        QTest::newRow("order of wanted kept") << QVector<QString>{"zh-Hans", "de", "ar"} << std::vector<std::string>{}
                                              << std::vector<std::string>{"zh-Hans", "de", "ar"}
                                              << std::vector<std::string>{};
        QTest::newRow("case matters") << QVector<QString>{"EN"} << std::vector<std::string>{"en"}
                                      << std::vector<std::string>{"EN"} << std::vector<std::string>{"en"};
    }
    void diffTargetLanguages()
    {
        QFETCH(QVector<QString>, wanted);
        QFETCH(std::vector<std::string>, current);
        QFETCH(std::vector<std::string>, added);
        QFETCH(std::vector<std::string>, removed);
        std::vector<std::string> a, r;
        SpeechTrans::diffTargetLanguages(wanted, current, a, r);
        // Only the removals are sorted here; the additions must keep the wanted order.
        std::sort(r.begin(), r.end());
        QVERIFY(a == added);
        QVERIFY(r == removed);
        // Codes are joined with a bare comma, the form ctl.targets uses below.
        QCOMPARE(SpeechTrans::joinLanguages({"en", "ja"}), QString("en,ja"));
    }

    void candidateSourceLanguages_data()
    {
        QTest::addColumn<QString>("srcId");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("tarId");
        QTest::addColumn<QString>("tar");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("expected");
        // The source comes first, then the target, then the detection map's keys in QMap order;
        // the empty key and the second en-US are dropped.
        QTest::newRow("source, target, detection") << "1" << "zh-CN" << "2" << "en-US" << QStringList{"ja-JP", "en-US", ""}
                                                   << QStringList{"zh-CN", "en-US", "ja-JP"};
        // Ids 44, 57 and 92 keep a language out of the list, and an empty target adds nothing.
        QTest::newRow("excluded source, no target") << "44" << "xx-XX" << "" << "" << QStringList{} << QStringList{};
        QTest::newRow("excluded source and target") << "57" << "a-A" << "92" << "b-B" << QStringList{"c-C"}
                                                    << QStringList{"c-C"};
        QTest::newRow("non-numeric id is not excluded") << "abc" << "de-DE" << "" << "" << QStringList{}
                                                        << QStringList{"de-DE"};
    }
    void candidateSourceLanguages()
    {
        QFETCH(QString, srcId);
        QFETCH(QString, src);
        QFETCH(QString, tarId);
        QFETCH(QString, tar);
        QFETCH(QStringList, from);
        QFETCH(QStringList, expected);
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        st.setSrcLang(srcId, src, "", tarId, tar, "");
        QMap<QString, int> map;
        // The map entries get ids from 100 upward, none of which keeps a language out.
        int id = 100;
        for (const QString &f : from)
            map.insert(f, id++);
        QStringList got;
        for (const std::string &c : st.candidateSourceLanguages(map))
            got << QString::fromStdString(c);
        QCOMPARE(got, expected);
    }

    // ---- the translation session's state table ----

    void translationLoop_data()
    {
        QTest::addColumn<bool>("startStopped");
        QTest::addColumn<QList<int>>("cmds");
        QTest::addColumn<bool>("useToken");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("runStat");
        QTest::addColumn<bool>("cont");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("updatedSignals");
        QTest::addColumn<int>("leftInQueue");

        // runStat ends at 6 in every row. A loop that ends while running calls stop on the
        // recogniser; one that ends paused calls nothing.
        QTest::newRow("run while running") << false << QList<int>{0, 6} << false << QStringList{"stop"} << 6 << false << false << 0 << 0;
        QTest::newRow("stop while running") << false << QList<int>{1, 6} << false << QStringList{"stop"} << 6 << false << false << 0 << 0;
        QTest::newRow("run while stopped") << true << QList<int>{0, 6} << false << QStringList{"start", "stop"} << 6 << false << false << 0 << 0;
        QTest::newRow("stop while stopped") << true << QList<int>{1, 6} << false << QStringList{} << 6 << false << false << 0 << 0;
        // The phrases are replaced by a clear and then one add per non-empty phrase; Run then
        // starts the recogniser again.
        QTest::newRow("stop, phrases, run") << false << QList<int>{1, 3, 0, 6} << false
                                            << QStringList{"stop", "clear", "phrase=alpha", "phrase=beta", "start", "stop"}
                                            << 6 << false << false << 0 << 0;
        QTest::newRow("exit while paused") << true << QList<int>{6} << false << QStringList{} << 6 << false << false << 0 << 0;
        // The loop returns at Exit and leaves the commands after it queued.
        QTest::newRow("commands after exit stay queued") << false << QList<int>{6, 1, 0} << false << QStringList{"stop"} << 6 << false << false << 0 << 2;
        // UpdateFromLanguages ends the loop with cont set and one s_updatedFromLanguages signal.
        // stop reports whether the recogniser was paused, and the command after it stays queued.
        QTest::newRow("rebuild while running") << false << QList<int>{4, 1} << false << QStringList{"stop"} << 6 << true << false << 1 << 1;
        QTest::newRow("rebuild while paused") << true << QList<int>{4} << false << QStringList{} << 6 << true << true << 1 << 0;
        // Current "en,fr" against wanted en and ja: ja is added and fr removed, while the entries
        // with an empty code or ids 0, 44 and -1 are dropped.
        QTest::newRow("targets: add, remove, skip bad entries") << false << QList<int>{2, 6} << false
                                                                << QStringList{"add=ja", "remove=fr", "stop"} << 6 << false << false << 0 << 0;
        // With useToken true the fresh token replaces "stale"; with false, the key-login case, the
        // command is skipped.
        QTest::newRow("token changed") << false << QList<int>{5, 6} << true << QStringList{"token=fresh", "stop"} << 6 << false << false << 0 << 0;
        QTest::newRow("token skipped with key") << false << QList<int>{5, 6} << false << QStringList{"stop"} << 6 << false << false << 0 << 0;
    }
    void translationLoop()
    {
        QFETCH(bool, startStopped);
        QFETCH(QList<int>, cmds);
        QFETCH(bool, useToken);
        QFETCH(QStringList, calls);
        QFETCH(int, runStat);
        QFETCH(bool, cont);
        QFETCH(bool, stop);
        QFETCH(int, updatedSignals);
        QFETCH(int, leftInQueue);

        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        // The empty phrase must never reach the recogniser.
        st.setPhrases({"alpha", "", "beta"});
        // Wanted: en and ja; the empty code, the id 0 and the excluded id 44 must never reach the SDK.
        st.setTargetLanguages({{"en", 2}, {"ja", 3}, {"", 5}, {"de", 0}, {"xx", 44}, {"ko", -1}});
        st.setSpeechToken("fresh");
        QSignalSpy updated(&st, &SpeechTrans::s_updatedFromLanguages);
        for (int c : cmds)
            st.slot_setRunCmd(c);

        FakeControl ctl;
        ctl.targets = "en,fr";
        ctl.token = "stale";
        // The loop takes the running state as input and writes the final state back into it.
        int rs = startStopped ? SpeechRunCmd_Stop : SpeechRunCmd_Run;
        bool c = false, s = false;
        st.runTranslationCommandLoop(ctl, useToken, rs, c, s);
        QCOMPARE(ctl.calls(), calls);
        QCOMPARE(rs, runStat);
        QCOMPARE(c, cont);
        QCOMPARE(s, stop);
        QCOMPARE(updated.size(), updatedSignals);
        QCOMPARE(st.cmdQueueSize(), leftInQueue);
    }

    void translationLoopTokenUnchanged()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        st.setSpeechToken("same");
        st.slot_setRunCmd(SpeechRunCmd_UpdateSpeechToken);
        st.slot_setRunCmd(SpeechRunCmd_UpdateTargetLanguage);
        st.slot_setRunCmd(SpeechRunCmd_Exit);
        FakeControl ctl;
        ctl.token = "same";
        ctl.targets = "en";
        st.setTargetLanguages({{"en", 2}});
        LogCatcher log;
        int rs = SpeechRunCmd_Stop;
        bool c = false, s = false;
        st.runTranslationCommandLoop(ctl, true, rs, c, s);
        // An equal token is not set again, and an equal target list calls neither add nor remove.
        QCOMPARE(ctl.calls(), QStringList());
        QCOMPARE(log.matching("token not changed").size(), 1);
        // Unchanged targets: only the starting and the finish line.
        QCOMPARE(log.matching("] UpdateTargetLanguage, runStat").size(), 2);
        QCOMPARE(log.matching("recognizer UpdateTargetLanguage, curMapTarLang").size(), 0);
        // One "loop run" line is logged per command taken, three here.
        QCOMPARE(log.matching("loop run, curRunCmd[").size(), 3);
    }

    void diarizationLoop_data()
    {
        QTest::addColumn<bool>("startStopped");
        QTest::addColumn<QList<int>>("cmds");
        QTest::addColumn<bool>("useToken");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("cont");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("leftInQueue");
        // The diarisation loop handles Run, Stop, token, rebuild and Exit, but ignores target and
        // phrase commands.
        QTest::newRow("stop, run, exit") << false << QList<int>{1, 0, 6} << false << QStringList{"stop", "start", "stop"} << false << false << 0;
        QTest::newRow("targets and phrases ignored") << false << QList<int>{2, 3, 6} << false << QStringList{"stop"} << false << false << 0;
        QTest::newRow("rebuild while running") << false << QList<int>{4, 0} << false << QStringList{"stop"} << true << false << 1;
        QTest::newRow("rebuild while paused") << true << QList<int>{4} << false << QStringList{} << true << true << 0;
        // Exit while paused ends the loop and leaves the Run behind it queued.
        QTest::newRow("exit while paused") << true << QList<int>{6, 0} << false << QStringList{} << false << false << 1;
        QTest::newRow("token changed") << true << QList<int>{5, 6} << true << QStringList{"token=fresh"} << false << false << 0;
        QTest::newRow("token with key") << true << QList<int>{5, 6} << false << QStringList{} << false << false << 0;
    }
    void diarizationLoop()
    {
        QFETCH(bool, startStopped);
        QFETCH(QList<int>, cmds);
        QFETCH(bool, useToken);
        QFETCH(QStringList, calls);
        QFETCH(bool, cont);
        QFETCH(bool, stop);
        QFETCH(int, leftInQueue);
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, true);
        st.setSpeechToken("fresh");
        QSignalSpy updated(&st, &SpeechTrans::s_updatedFromLanguages);
        for (int c : cmds)
            st.slot_setRunCmd(c);
        FakeControl ctl;
        ctl.token = "stale";
        int rs = startStopped ? SpeechRunCmd_Stop : SpeechRunCmd_Run;
        bool c = false, s = false;
        st.runDiarizationCommandLoop(ctl, useToken, rs, c, s);
        QCOMPARE(ctl.calls(), calls);
        QCOMPARE(c, cont);
        QCOMPARE(s, stop);
        // The rebuild signal comes only from the translation loop, never from this one.
        QCOMPARE(updated.size(), 0);
        QCOMPARE(st.diarizationCmdQueueSize(), leftInQueue);
    }

    // ---- recognition results ----

    void partialFillsMissingTargets()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        st.setTargetLanguages({{"de", 4}, {"en", 2}, {"ja", 3}});
        QSignalSpy rec(&st, &SpeechTrans::s_recognizing);
        QSignalSpy msg(&st, &SpeechTrans::s_msg);
        LogCatcher log;
        // The context gives the group id and the detection map that the handlers use to turn a
        // language code into its id.
        SpeechTrans::TranslationHandlerContext ctx;
        ctx.groupId = "g7";
        ctx.fromLanguages = {{"zh-CN", 1}, {"en-US", 2}};
        st.onRecognizing(result("zh-CN", "你好", 12345678, 9000000, 8, {{"en", "hello"}, {"ja", "konnichiwa"}, {"fr", "salut"}}), ctx);
        QCOMPARE(rec.size(), 1);
        QCOMPARE(rec.at(0).at(0).toString(), QString("g7"));
        const auto r = rec.at(0).at(1).value<GroupSendGroupMessageRecognizing>();
        // zh-CN maps to id 1 through ctx.fromLanguages.
        QCOMPARE(r.srcLang, QString("1"));
        QCOMPARE(r.srcContent, QString::fromUtf8("你好"));
        // The offset and duration pass through as decimal text.
        QCOMPARE(r.offset, QString("12345678"));
        QCOMPARE(r.duration, QString("9000000"));
        QCOMPARE(r.sessionId, QString("sess-1"));
        QCOMPARE(r.isRecognized, false);
        QVERIFY(r.createTime > 0);
        // One entry per wanted target (de empty), and the unwanted fr stays.
        QCOMPARE(r.translations, (QMap<QString, QString>{{"de", ""}, {"en", "hello"}, {"fr", "salut"}, {"ja", "konnichiwa"}}));
        // Filling in missing targets logs one warning for the result.
        QCOMPARE(log.linesOf(QtWarningMsg).filter("fill Translating[STREAM] into").size(), 1);
        // Three s_msg lines per partial result: text, offset and duration.
        QCOMPARE(msg.size(), 3);
        QCOMPARE(msg.at(0).at(0).toString(), QString::fromUtf8("RECOGNIZING: Text=你好"));
        QCOMPARE(msg.at(1).at(0).toString(), QString("RECOGNIZING: Offset=12345678"));
        QCOMPARE(msg.at(2).at(0).toString(), QString("RECOGNIZING: Duration=9000000"));
        // Untouched fields keep their defaults.
        QCOMPARE(r.speaker_id_type, 0);
        QVERIFY(r.tarLangIds.isEmpty());
    }

    void resultRules_data()
    {
        QTest::addColumn<int>("sType");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("logged"); // a line that must be there

        // Reasons as the row names use them: 7 translated, 0 no match, 3 recognised without a
        // translation, 8 partial.
        QTest::newRow("final, translated") << 2 << "" << true << "en-US" << 7 << 1 << "2" << "Recognized[STREAM], lang [en-US]";
        QTest::newRow("final, no match, still emitted") << 2 << "" << true << "en-US" << 0 << 1 << "2" << "NOMATCH[STREAM]";
        QTest::newRow("final, not translated") << 2 << "" << true << "en-US" << 3 << 1 << "2" << "RECOGNIZED[STREAM]: Text=";
        // fr-FR is not in the map and is neither the source nor the target, so the result is
        // dropped with a log line.
        QTest::newRow("final, unknown language") << 2 << "" << true << "fr-FR" << 7 << 0 << "" << "Recognized[STREAM] not found langID for lang:";
        // The source language is a candidate whatever the map says: its results are kept.
        QTest::newRow("final, source language left out of the map") << 2 << "" << true << "zh-CN" << 7 << 1 << "1" << "Recognized[STREAM], lang [zh-CN]";
        QTest::newRow("partial, source language left out of the map") << 2 << "" << false << "zh-CN" << 8 << 1 << "1" << "Recognizing[STREAM], lang [zh-CN]";
        QTest::newRow("partial, unknown language") << 2 << "" << false << "" << 8 << 0 << "" << "Recognizing[STREAM] not found langID";
        // recognizingEnable=false stops partial results from being sent but still logs them; final
        // results are still sent.
        QTest::newRow("partial, partials off") << 2 << "recognizingEnable=false\n" << false << "en-US" << 8 << 0 << "" << "Recognizing[STREAM], lang [en-US]";
        QTest::newRow("final, partials off") << 2 << "recognizingEnable=false\n" << true << "en-US" << 7 << 1 << "2" << "Recognized[STREAM]";
        // Without language detection the result is in the source language, whatever code it carries.
        QTest::newRow("microphone, no detection") << 0 << "" << true << "zh-CN" << 7 << 1 << "1" << "Recognized[MIC]";
        QTest::newRow("file, no detection, partial") << 1 << "" << false << "" << 8 << 1 << "1" << "Recognizing[FILE]";
    }
    void resultRules()
    {
        QFETCH(int, sType);
        QFETCH(QString, ini);
        QFETCH(bool, isFinal);
        QFETCH(QString, lang);
        QFETCH(int, reason);
        QFETCH(int, emitted);
        QFETCH(QString, srcLang);
        QFETCH(QString, logged);
        m_config->write(ini);
        SpeechTrans st(SpeechInputSType(sType), "", "", nullptr, false);
        // Source zh-CN with id 1 and target en-US with id 2.
        st.setSrcLang("1", "zh-CN", "zh-Hans", "2", "en-US", "en");
        st.setTargetLanguages({{"en", 2}});
        QSignalSpy rec(&st, &SpeechTrans::s_recognizing);
        LogCatcher log;
        // A map without the source code: with detection a zh-CN result would be dropped.
        const auto ctx = st.translationHandlerContext({{"en-US", 2}});
        const SpeechResultData r = result(lang.toUtf8().constData(), "text", 10, 20, reason, {{"en", "x"}});
        if (isFinal)
            st.onRecognized(r, ctx);
        else
            st.onRecognizing(r, ctx);
        QCOMPARE(rec.size(), emitted);
        if (emitted) {
            const auto rr = rec.at(0).at(1).value<GroupSendGroupMessageRecognizing>();
            QCOMPARE(rr.srcLang, srcLang);
            QCOMPARE(rr.isRecognized, isFinal);
        }
        // Each row also names a log line that must appear; on failure the whole log is printed.
        QVERIFY2(!log.matching(logged).isEmpty(), qPrintable(log.lines().join("\n")));
    }

    void canceledIsHandedOn_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("extraLines");
        // An error cancellation logs the error code, the details and a hint line; end of stream
        // logs none of them.
        QTest::newRow("error") << 1 << 3;
        QTest::newRow("end of stream") << 2 << 0;
    }
    void canceledIsHandedOn()
    {
        QFETCH(int, reason);
        QFETCH(int, extraLines);
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        QSignalSpy cancel(&st, &SpeechTrans::s_cancel);
        LogCatcher log;
        // Both the reason and the error code are passed on in s_cancel.
        st.onCanceled(reason, 4, "bad token", 0, "s");
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(cancel.at(0).at(0).toInt(), reason);
        QCOMPARE(cancel.at(0).at(1).toInt(), 4);
        QCOMPARE(log.matching("Canceled ErrorCode[STREAM]").size() + log.matching("Canceled ErrorDetails[STREAM]").size()
                     + log.matching("Did you update the subscription info?").size(),
                 extraLines);
        // A later local failure is not reported a second time.
        st.reportFailure(SpeechTrans::FailureSessionException, "x");
        QCOMPARE(cancel.size(), 1);
    }

    // ---- diarisation ----

    void parseGuestSpeaker_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("languageType");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("label");
        // Accepted only as an exact "Guest-" followed by a positive number with no leading zero
        // and nothing after it. The label follows g_languageType: 1 gives the Chinese label and 2
        // the English one.
        QTest::newRow("Guest-3 zh") << "Guest-3" << 1 << true << "3" << QString::fromUtf8("说话人3");
        QTest::newRow("Guest-12 en") << "Guest-12" << 2 << true << "12" << "Speaker12";
        // On refusal both outputs keep what they held.
        QTest::newRow("Guest-0") << "Guest-0" << 1 << false << "keep" << "keep";
        QTest::newRow("Guest-03") << "Guest-03" << 1 << false << "keep" << "keep";
        QTest::newRow("guest-3") << "guest-3" << 1 << false << "keep" << "keep";
        QTest::newRow("Guest-3a") << "Guest-3a" << 1 << false << "keep" << "keep";
        QTest::newRow("Guest-3 and a line feed") << "Guest-3\n" << 1 << false << "keep" << "keep";
        QTest::newRow("Unknown") << "Unknown" << 1 << false << "keep" << "keep";
        QTest::newRow("empty") << "" << 1 << false << "keep" << "keep";
    }
    void parseGuestSpeaker()
    {
        QFETCH(QString, id);
        QFETCH(int, languageType);
        QFETCH(bool, ok);
        QFETCH(QString, number);
        QFETCH(QString, label);
        g_languageType = languageType;
        QString n = "keep", l = "keep";
        QCOMPARE(::parseGuestSpeaker(id.toStdString(), n, l), ok);
        QCOMPARE(n, number);
        QCOMPARE(l, label);
    }

    void diarizationRules_data()
    {
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<quint64>("offset");
        QTest::addColumn<quint64>("duration");
        QTest::addColumn<quint64>("base");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<qint64>("pcmStart"); // cache byte of the PCM's first byte; -1 none
        QTest::addColumn<int>("pcmBytes");
        QTest::addColumn<int>("criticals");

        // Offsets and durations here are in 100 ns units (the row name puts 5 s at 50000000). The
        // expected PCM leaves 200 ms off each end at 32 bytes per ms: 5.2 s is byte 166400, and
        // 2.6 s is 83200 bytes.
        QTest::newRow("Guest-2, 3 s at 5 s") << true << 3 << "Guest-2" << quint64(50000000) << quint64(30000000) << quint64(0)
                                             << true << qint64(166400) << 83200 << 0;
        // A result of exactly 1 s gets no PCM.
        QTest::newRow("exactly 1 s: no PCM") << true << 3 << "Guest-1" << quint64(0) << quint64(10000000) << quint64(0)
                                             << true << qint64(-1) << 0 << 0;
        // 1.000001 s: the cut runs from 200000 to 800001 µs, frames 3200 to 12801 once the end is
        // rounded up, so it starts at byte 6400 and is 19202 bytes long.
        QTest::newRow("just over 1 s") << true << 3 << "Guest-1" << quint64(0) << quint64(10000010) << quint64(0)
                                       << true << qint64(6400) << 19202 << 0;
        // A base of 64000 bytes (2 s) moves the expected start by the same number of bytes.
        QTest::newRow("stream began 2 s late") << true << 3 << "Guest-2" << quint64(50000000) << quint64(30000000)
                                               << quint64(64000) << true << qint64(166400 + 64000) << 83200 << 0;
        // Partial results are sent whatever the reason, never with PCM.
        QTest::newRow("partial, any reason") << false << 99 << "Guest-4" << quint64(0) << quint64(5000000) << quint64(0)
                                             << true << qint64(-1) << 0 << 0;
        // Speakers that are not Guest-n are dropped: Unknown and empty ones quietly, Guest-01 with
        // a critical line.
        QTest::newRow("Unknown speaker") << true << 3 << "Unknown" << quint64(0) << quint64(20000000) << quint64(0)
                                         << false << qint64(-1) << 0 << 0;
        QTest::newRow("empty speaker") << false << 3 << "" << quint64(0) << quint64(20000000) << quint64(0)
                                       << false << qint64(-1) << 0 << 0;
        QTest::newRow("Guest-01") << true << 3 << "Guest-01" << quint64(0) << quint64(20000000) << quint64(0)
                                  << false << qint64(-1) << 0 << 1;
        // Final results are sent only with reason 3.
        QTest::newRow("final, no match") << true << 0 << "Guest-1" << quint64(0) << quint64(20000000) << quint64(0)
                                         << false << qint64(-1) << 0 << 0;
        QTest::newRow("final, other reason") << true << 7 << "Guest-1" << quint64(0) << quint64(20000000) << quint64(0)
                                             << false << qint64(-1) << 0 << 0;
        // 90 s is past the 12 s pushed: the result is still sent without PCM, and the failed cut
        // logs one critical line.
        QTest::newRow("audio not cached yet") << true << 3 << "Guest-1" << quint64(900000000) << quint64(20000000)
                                              << quint64(0) << true << qint64(-1) << 0 << 1;
    }
    void diarizationRules()
    {
        QFETCH(bool, isFinal);
        QFETCH(int, reason);
        QFETCH(QString, speaker);
        QFETCH(quint64, offset);
        QFETCH(quint64, duration);
        QFETCH(quint64, base);
        QFETCH(bool, emitted);
        QFETCH(qint64, pcmStart);
        QFETCH(int, pcmBytes);
        QFETCH(int, criticals);
        // English labels, so speaker_name is "Speaker" plus the number.
        g_languageType = LanguageTypeEn;
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, true);
        pushPattern(st, 32000 * 12); // 12 s of audio
        QSignalSpy dia(&st, &SpeechTrans::s_diarization);
        LogCatcher log;
        SpeechTrans::DiarizationHandlerContext ctx;
        ctx.groupId = "g9";
        // Where this stream started in the cache; the PCM cut is shifted by it.
        ctx.streamBaseByte = base;
        const SpeechResultData r = result("en-US", "words", offset, duration, reason, {}, speaker.toUtf8().constData());
        if (isFinal)
            st.onTranscribed(r, ctx);
        else
            st.onTranscribing(r, ctx);
        QCOMPARE(dia.size(), emitted ? 1 : 0);
        QCOMPARE(log.linesOf(QtCriticalMsg).size(), criticals);
        if (!emitted)
            return;
        QCOMPARE(dia.at(0).at(0).toString(), QString("g9"));
        const auto d = dia.at(0).at(1).value<GroupSpeechDiarizationData>();
        QCOMPARE(d.isTranscribed, isFinal);
        // speaker_id_type is 2 on these results, and the id is the number after "Guest-".
        QCOMPARE(d.speaker_id_type, 2);
        QCOMPARE("Guest-" + d.speaker_id, speaker);
        QCOMPARE(d.speaker_name, "Speaker" + d.speaker_id);
        QCOMPARE(d.offset, QString::number(offset));
        QCOMPARE(d.duration, QString::number(duration));
        QCOMPARE(d.lang, QString("en-US"));
        QCOMPARE(d.srcContent, QString("words"));
        if (pcmStart < 0) {
            QVERIFY(d.pcmAudio.isEmpty());
        } else {
            QCOMPARE(d.pcmAudio.size(), pcmBytes);
            QVERIFY(d.pcmAudio == pattern(pcmStart, pcmBytes));
        }
    }

    void diarizationCancelIsReported()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, true);
        QSignalSpy cancel(&st, &SpeechTrans::s_cancel);
        // Only the first cancellation is reported; the second call emits nothing.
        st.onDiarizationCanceled(1, 7, "gone");
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(cancel.at(0).at(1).toInt(), 7);
        st.onDiarizationCanceled(1, 7, "gone");
        QCOMPARE(cancel.size(), 1);

        // Not while the session winds down on purpose, nor after the owner asked for exit.
        SpeechTrans st2(SpeechInputSType_STREAM, "", "", nullptr, true);
        QSignalSpy cancel2(&st2, &SpeechTrans::s_cancel);
        // An Exit already queued keeps this cancellation from being reported.
        st2.slot_setRunCmd(SpeechRunCmd_Exit);
        st2.onDiarizationCanceled(2, 0, "");
        QCOMPARE(cancel2.size(), 0);
    }

    // ---- push streams ----

    void pushWritesEveryStreamAndCaches()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, true);
        auto a = std::make_shared<FakePushTarget>();
        auto b = std::make_shared<FakePushTarget>();
        quint64 baseA = 99, baseB = 99;
        // The third argument receives the count of bytes that had arrived when the stream opened:
        // 0 for a and 1000 for b.
        st.installPushStream(false, [&] { return a; }, &baseA);
        st.slot_pushStream(QByteArray(1000, 'x'));
        st.installPushStream(true, [&] { return b; }, &baseB);
        st.slot_pushStream(QByteArray(300, 'y'));
        // An empty push writes to no stream.
        st.slot_pushStream(QByteArray());
        QCOMPARE(baseA, quint64(0));
        QCOMPARE(baseB, quint64(1000));
        QCOMPARE(a->writes, (QList<int>{1000, 300}));
        QCOMPARE(b->writes, (QList<int>{300}));
        // The 1300 bytes are cached as one 1280-byte chunk plus 20 pending.
        QCOMPARE(st.pcmChunkCount(), 1);
        QCOMPARE(st.pcmReceivedBytes(), qint64(1300));
        st.closePushStream(false);
        QVERIFY(a->closed);
        QVERIFY(!st.hasPushStream());
        QVERIFY(st.hasDiarizationPushStream());
        // Closed: writes go only to the cache and the other stream.
        st.slot_pushStream(QByteArray(100, 'z'));
        QCOMPARE(a->writes.size(), 2);
        QCOMPARE(b->writes, (QList<int>{300, 100}));
    }

    void refusedWriteIsCaughtAndReported()
    {
        SpeechTrans st(SpeechInputSType_STREAM, "", "", nullptr, false);
        auto a = std::make_shared<FakePushTarget>();
        st.installPushStream(false, [&] { return a; });
        QSignalSpy cancel(&st, &SpeechTrans::s_cancel);
        LogCatcher log;
        // refuse makes write() throw.
        a->refuse = true;
        st.slot_pushStream(QByteArray(640, 'x'));
        st.slot_pushStream(QByteArray(640, 'x'));
        // The throw is handled inside slot_pushStream: it is reported once with reason 1 and
        // FailurePushStreamWrite, and the stream is dropped, so the second push neither writes nor
        // reports again.
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(cancel.at(0).at(0).toInt(), 1);
        QCOMPARE(cancel.at(0).at(1).toInt(), int(SpeechTrans::FailurePushStreamWrite));
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("push stream write failed").size(), 1);
        QVERIFY(!st.hasPushStream());
        // The audio is still cached.
        QCOMPARE(st.pcmChunkCount(), 1);
    }

    void cutThroughTheDriverLogsOnFailure()
    {
        SpeechTrans st(SpeechInputSType_MIC, "", "", nullptr, false);
        LogCatcher log;
        // An empty cache and a negative offset each give empty audio and one critical line tagged
        // with the object.
        QVERIFY(st.getPcmAudioByTimeRange(0, 1000).isEmpty());
        QVERIFY(st.getPcmAudioByTimeRange(-5, 1000).isEmpty());
        const QStringList c = log.linesOf(QtCriticalMsg);
        QCOMPARE(c.size(), 2);
        QVERIFY2(c.at(0).startsWith("obj= SpeechTrans(0x"), qPrintable(c.at(0)));
        QVERIFY(c.at(0).contains(", getPcmAudioByTimeRange failed: PCM chunk cache is empty"));
        QVERIFY(c.at(1).contains(", getPcmAudioByTimeRange failed: offsetUs is negative"));
        pushPattern(st, 3200);
        // 3200 bytes (100 ms) make two whole chunks; 1000 µs starting at 1000 µs is bytes 32 to
        // 64.
        QCOMPARE(st.getPcmAudioByTimeRange(1000, 1000), pattern(32, 32));
    }

    // ---- run, failures and deletion ----

    void sessionExceptionIsReportedAsCancellation()
    {
        // Created on the heap because the driver is deleted after run(); the QPointer shows when.
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
        QPointer<SpeechTrans> guard(st);
        QSignalSpy cancel(st, &SpeechTrans::s_cancel);
        std::atomic<int> diarizationCalls{0};
        // The translation runner throws. The exception is logged and reported once as a
        // cancellation, while the diarisation runner stays in its loop.
        st->setSessionRunners([](SpeechTrans &, bool &, bool &) { throw std::runtime_error("connection dropped"); },
                              [&](SpeechTrans &s, bool &c, bool &stop) {
                                  ++diarizationCalls;
                                  FakeControl ctl;
                                  int rs = 0;
                                  // rs 0 starts the loop running, and it keeps taking commands
                                  // until Exit.
                                  s.runDiarizationCommandLoop(ctl, false, rs, c, stop);
                              });
        LogCatcher log;
        QThreadPool pool;
        pool.start(st);
        QTRY_COMPARE_WITH_TIMEOUT(cancel.size(), 1, 5000);
        QCOMPARE(cancel.at(0).at(0).toInt(), 1);
        QCOMPARE(cancel.at(0).at(1).toInt(), int(SpeechTrans::FailureSessionException));
        QVERIFY(!log.linesOf(QtCriticalMsg).filter(", translation thread: connection dropped").isEmpty());
        // The owner answers with Exit; the other thread ends and the driver goes away on this thread.
        st->slot_setRunCmd(SpeechRunCmd_Exit);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(cancel.size(), 1);
        // The diarisation runner was entered once; the failed translation session did not start it
        // again.
        QCOMPARE(diarizationCalls.load(), 1);
    }

    void earlyEndsAreReported_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("no candidate language") << int(SpeechTrans::FailureNoCandidateLanguage);
        QTest::newRow("no recogniser") << int(SpeechTrans::FailureNoRecognizer);
    }
    void earlyEndsAreReported()
    {
        QFETCH(int, code);
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, false);
        QPointer<SpeechTrans> guard(st);
        QSignalSpy cancel(st, &SpeechTrans::s_cancel);
        // The runner reports its failure and returns without asking to continue, so run() ends,
        // the driver is deleted and exactly one cancellation carries the code.
        st->setSessionRunners([code](SpeechTrans &s, bool &, bool &) { s.reportFailure(code, "set-up"); }, nullptr);
        QThreadPool pool;
        pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(cancel.size(), 1);
        QCOMPARE(cancel.at(0).at(1).toInt(), code);
    }

    void runWaitsForBothThreadsAndDeletesSafely()
    {
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
        QPointer<SpeechTrans> guard(st);
        QSignalSpy cancel(st, &SpeechTrans::s_cancel);
        auto stream = std::make_shared<FakePushTarget>();
        auto dstream = std::make_shared<FakePushTarget>();
        std::atomic<bool> releaseDiarization{false};
        std::atomic<bool> diarizationDone{false};
        st->setSessionRunners(
            [stream](SpeechTrans &s, bool &c, bool &stop) {
                FakeControl ctl;
                ctl.startContinuous();
                s.installPushStream(false, [&] { return stream; });
                int rs = 0;
                s.runTranslationCommandLoop(ctl, false, rs, c, stop);
                s.closePushStream(false);
            },
            [&, dstream](SpeechTrans &s, bool &c, bool &stop) {
                FakeControl ctl;
                ctl.startContinuous();
                s.installPushStream(true, [&] { return dstream; });
                int rs = 0;
                s.runDiarizationCommandLoop(ctl, false, rs, c, stop);
                // Exit taken; hold the thread to show that run() waits for it.
                while (!releaseDiarization)
                    QThread::msleep(2);
                s.closePushStream(true);
                diarizationDone = true;
            });

        // A capture back end stand-in on this thread, connected queued as the owner does.
        QObject media;
        // st is the context object, so Qt removes this connection when the driver is destroyed,
        // and later name changes do not call into it.
        QObject::connect(&media, &QObject::objectNameChanged, st,
                         [st](const QString &) { st->slot_pushStream(QByteArray(640, 'p')); }, Qt::QueuedConnection);
        // The real queued slot path: a string-based invoke, as the main window's connection delivers it.
        auto pushQueued = [&] {
            // Looks the slot up by name at delivery, as a string-based connection does.
            QMetaObject::invokeMethod(guard.data(), "slot_pushStream", Qt::QueuedConnection,
                                      Q_ARG(QByteArray, QByteArray(640, 'q')));
        };

        // Deleted on its own thread, never on the pool's worker while this thread may be inside its slots.
        std::atomic<QThread *> deletedOn{nullptr};
        // Direct, so the recorded thread is the one running the destruction.
        connect(st, &QObject::destroyed, st, [&deletedOn] { deletedOn = QThread::currentThread(); },
                Qt::DirectConnection);

        QThreadPool pool;
        pool.start(st);
        // Both streams are installed from the pool thread, so the test waits for them before
        // pushing.
        QTRY_VERIFY_WITH_TIMEOUT(st->hasPushStream() && st->hasDiarizationPushStream(), 5000);
        for (int i = 0; i < 50; ++i)
            pushQueued();
        // Delivers the 50 queued calls on this thread; every one reaches the translation stream.
        QCoreApplication::processEvents();
        QCOMPARE(stream->writes.size(), 50);

        st->slot_setRunCmd(SpeechRunCmd_Exit);
        // The translation stream closes once its loop has taken Exit.
        QTRY_VERIFY_WITH_TIMEOUT(!st->hasPushStream(), 5000);
        // The translation session has ended, the diarisation thread still runs: no deletion yet.
        for (int i = 0; i < 20; ++i) {
            pushQueued();
            media.setObjectName(QString::number(i));
        }
        QCoreApplication::processEvents();
        QTest::qWait(30);
        // Still alive: run() has not returned while the diarisation thread is held.
        QVERIFY(!guard.isNull());
        QVERIFY(!diarizationDone);

        // Chunks queued right before the driver goes: they must be dropped with it, never delivered late.
        releaseDiarization = true;
        QTRY_VERIFY_WITH_TIMEOUT(diarizationDone.load(), 5000);
        // Keeps queueing until the driver is gone; Qt discards calls still posted to an object
        // when it is deleted.
        for (int i = 0; i < 200; ++i) {
            if (guard.isNull())
                break;
            pushQueued();
            media.setObjectName(QString("late%1").arg(i));
            QThread::usleep(200);
        }
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        pool.waitForDone(2000);
        for (int i = 0; i < 20; ++i)
            media.setObjectName(QString("after%1").arg(i));
        QCoreApplication::processEvents();
        // A normal shutdown reports no cancellation, and both streams end closed.
        QCOMPARE(cancel.size(), 0);
        QVERIFY(stream->closed);
        QVERIFY(dstream->closed);
        // The driver was destroyed on this thread, not on the pool's worker.
        QCOMPARE(deletedOn.load(), QThread::currentThread());
    }

    void diarizationDisabledRunsTranslationOnly()
    {
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, false);
        QPointer<SpeechTrans> guard(st);
        std::atomic<int> diarizationCalls{0};
        st->setSessionRunners(
            [](SpeechTrans &s, bool &c, bool &stop) {
                FakeControl ctl;
                int rs = 0;
                s.runTranslationCommandLoop(ctl, false, rs, c, stop);
            },
            [&](SpeechTrans &, bool &, bool &) { ++diarizationCalls; });
        LogCatcher log;
        QThreadPool pool;
        pool.start(st);
        st->slot_setRunCmd(SpeechRunCmd_Exit);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        // With diarisation off, the diarisation runner is never called, and run() logs that it
        // skipped it.
        QCOMPARE(diarizationCalls.load(), 0);
        QCOMPARE(log.matching("speaker diarization disabled, skip recognizeSpeechDiarization.").size(), 1);
        QCOMPARE(log.matching("SpeechTrans::run end.").size(), 1);
    }

    void emptySourceBecomesZhCn()
    {
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, false);
        QPointer<SpeechTrans> guard(st);
        QString seen;
        // With no setSrcLang() call, the runner sees zh-CN as the source.
        st->setSessionRunners([&seen](SpeechTrans &s, bool &, bool &) { seen = s.srcLang(); }, nullptr);
        QThreadPool pool;
        pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(seen, QString("zh-CN"));
    }

    // A session that asks to continue is called again with the paused state it handed over.
    void rebuildCallsTheSessionAgain()
    {
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, false);
        QPointer<SpeechTrans> guard(st);
        QList<bool> stopAtEntry;
        st->setSessionRunners(
            [&stopAtEntry](SpeechTrans &s, bool &c, bool &stop) {
                stopAtEntry << stop;
                FakeControl ctl;
                int rs = 0;
                // A paused hand-over: clear the flag and restart the loop paused (rs 1).
                if (stop) {
                    stop = false;
                    rs = 1;
                }
                s.runTranslationCommandLoop(ctl, false, rs, c, stop);
            },
            nullptr);
        // Stop pauses; UpdateFromLanguages ends the first call with cont and stop set; the second
        // call then takes Exit.
        st->slot_setRunCmd(SpeechRunCmd_Stop);
        st->slot_setRunCmd(SpeechRunCmd_UpdateFromLanguages);
        st->slot_setRunCmd(SpeechRunCmd_Exit);
        QThreadPool pool;
        pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
        QCOMPARE(stopAtEntry, (QList<bool>{false, true}));
    }
};

// A QCoreApplication without a GUI, because the queued calls and signal spies need its event loop.
QTEST_GUILESS_MAIN(TestSpeechTrans)
#include "tst_speechtrans.moc"
