// The speech session on a recording driver, a recording capture back end and a manual clock: the run-state
// table, the order and arguments of a build, reconnects and the prompt, the offset shift, the change of
// capture source, the buttons, and the three mends (the remote switch as a desired state, no restart after
// the class ended, a failed capture start handled as a cancellation).

#include "../common/audiodevice.h"
#include "sessiontestkit.h"

#include <QTest>

using namespace sessiontest;

namespace {

// Every row of the language table with a text code, as the driver's targets outside increment mode.
QString everyTableTarget(const MyLangCode &table)
{
    // Collected in a QMap keyed by text code, so the result comes out in code order whatever the
    // table's order. A code found on two rows keeps the later row's id, and rows without a text
    // code add nothing.
    QMap<QString, int> all;
    for (const LangCodeItem &item : table.getLangCodeList())
        if (!item.textCode.isEmpty())
            all[item.textCode] = item.langId;
    return mapText(all);
}

} // namespace

// Each case writes its configuration through m_config before building its Rig. It then drives the
// session only through its slots, the fake driver's signals and the manual clock, so the timed
// steps (the 1000 ms restart, the 100 ms prompt) happen when a case advances the clock.
class TstSpeechSession : public QObject
{
    Q_OBJECT

private slots:
    void stateTable_data();
    void stateTable();
    void buildOrderInStreamMode();
    void buildArguments_data();
    void buildArguments();
    void reconnectsThenPrompt();
    void recognisedTextResetsReconnectCount();
    void pauseThenCancelStopsEverything();
    void userRestart();
    void offsetsCarryOver();
    void muteReappliedAfterStarts();
    void captureVoiceReachesMicrophoneButton();
    void audioInputChange_data();
    void audioInputChange();
    void audioInputChangeRestartsStartedCapture();
    void buttons();
    void meetingSwitchIsADesiredState_data();
    void meetingSwitchIsADesiredState();
    void meetingSwitchAfterGivingUp();
    void noRestartAfterClassEnd_data();
    void noRestartAfterClassEnd();
    void failedCaptureStartIsACancellation_data();
    void failedCaptureStartIsACancellation();
    void lostCaptureDeviceIsACancellation();

private:
    TestConfig m_config;
};

// ---- the run-state table ----

void TstSpeechSession::stateTable_data()
{
    // Each row puts the session in a starting state with a given reconnect maximum and count and
    // fires one event. It then checks state, commands and counters at once and again after 1000
    // ms, a span that covers both the restart timer and the 100 ms prompt.
    QTest::addColumn<int>("before");      // 0 nothing built, 1 running, 2 paused, 3 state 0 after a session
    QTest::addColumn<QString>("event");   // toggle | cancel | confirm
    QTest::addColumn<int>("maximum");     // app/speechmaxreconnectnum
    QTest::addColumn<int>("countBefore"); // m_speechReconeectNum before the event
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("cmds"); // commands the event sent
    QTest::addColumn<bool>("mediaKept");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("stateAfter1s"); // run state once 1000 ms have passed
    QTest::addColumn<int>("prompts");      // prompts shown within that second

    // From nothing built, a toggle builds a driver straight away; the build sends no run command,
    // so the list stays empty.
    QTest::newRow("0 toggle builds") << 0 << "toggle" << 0 << 0 << 1 << QList<int>{} << true << 0 << 1 << 0;
    // Pause and resume go to the existing driver as Stop and Run commands and keep the capture
    // back end.
    QTest::newRow("1 toggle pauses") << 1 << "toggle" << 0 << 0 << 2 << QList<int>{SpeechRunCmd_Stop} << true << 0
                                     << 2 << 0;
    QTest::newRow("2 toggle resumes") << 2 << "toggle" << 0 << 0 << 1 << QList<int>{SpeechRunCmd_Run} << true << 0
                                      << 1 << 0;
    // Below the maximum, a cancellation raises the count (1 to 2 here), drops the back end and
    // rebuilds one second later without a prompt.
    QTest::newRow("1 cancel below maximum") << 1 << "cancel" << 3 << 1 << 0 << QList<int>{SpeechRunCmd_Exit} << false
                                            << 2 << 1 << 0;
    // At the maximum (3 of 3) the session gives up: the count goes back to 0, nothing is rebuilt
    // and the prompt appears within the second.
    QTest::newRow("1 cancel at maximum") << 1 << "cancel" << 3 << 3 << 0 << QList<int>{SpeechRunCmd_Exit} << false
                                         << 0 << 0 << 1;
    // With no maximum key, a count of 0 already gives up, the same as a maximum of 0.
    QTest::newRow("1 cancel, default maximum") << 1 << "cancel" << -1 << 0 << 0 << QList<int>{SpeechRunCmd_Exit}
                                               << false << 0 << 0 << 1;
    // A cancellation while paused exits the driver but leaves the count (1) as it was, and neither
    // rebuilds nor prompts.
    QTest::newRow("2 cancel") << 2 << "cancel" << 3 << 1 << 0 << QList<int>{SpeechRunCmd_Exit} << false << 1 << 0
                              << 0;
    // Once the session has given up, a further cancellation sends nothing and changes nothing.
    QTest::newRow("0 late cancel") << 3 << "cancel" << 3 << 0 << 0 << QList<int>{} << false << 0 << 0 << 0;
    // Confirming the prompt of a session that gave up builds again without sending any run
    // command.
    QTest::newRow("0 prompt confirmed") << 3 << "confirm" << 0 << 0 << 1 << QList<int>{} << true << 0 << 1 << 0;
}

void TstSpeechSession::stateTable()
{
    QFETCH(int, before);
    QFETCH(QString, event);
    QFETCH(int, maximum);
    QFETCH(int, countBefore);
    QFETCH(int, after);
    QFETCH(QList<int>, cmds);
    QFETCH(bool, mediaKept);
    QFETCH(int, countAfter);
    QFETCH(int, stateAfter1s);
    QFETCH(int, prompts);

    // A negative maximum leaves the key out, so the session's default applies.
    const QString config = QString("speechMediaSource=stream\n")
                           + (maximum >= 0 ? QString("speechmaxreconnectnum=%1\n").arg(maximum) : QString());
    // The setup for state 3 first runs with no maximum, so its cancellation gives up at once; the
    // row's own configuration is written only after that cancellation.
    m_config.write(before == 3 ? QString("speechMediaSource=stream\n") : config);
    Rig rig;
    // One click builds and a second pauses, giving states 1 and 2.
    if (before >= 1)
        rig.session.toolButtonT3B1Clicked();
    if (before == 2)
        rig.session.toolButtonT3B1Clicked();
    if (before == 3) {
        // A session that was cancelled and given up (maximum 0 then): state 0, prompt shown and answered.
        rig.session.speechTsCancel(1, 7);
        // Two seconds is past the prompt delay, so the setup ends with the prompt shown; the
        // prompt counter is then cleared so only the event's prompts are checked.
        rig.clock.advance(2000);
        QCOMPARE(rig.state.m_speechRunStat, 0);
        QCOMPARE(rig.host.prompts, 1);
        rig.host.prompts = 0;
        m_config.write(config);
    }
    rig.settle();
    // The count is set directly to place the session at a chosen point of its reconnect run.
    rig.state.m_speechReconeectNum = countBefore;
    const int builtBefore = rig.drivers.count();
    // Cleared so the comparison sees only the commands the event itself sends.
    rig.host.runCmds.clear();
    LogCatcher log;

    if (event == "toggle")
        rig.session.speechProcess();
    else if (event == "cancel")
        rig.session.speechTsCancel(1, 42);
    else
        rig.session.speechReconnect();

    QCOMPARE(rig.state.m_speechRunStat, after);
    QCOMPARE(rig.host.runCmds, cmds);
    // The stored back-end pointer and the number of live fake captures must agree: a cancellation
    // takes both away.
    QCOMPARE(rig.state.m_media != nullptr, mediaKept);
    QCOMPARE(rig.captures.alive(), mediaKept ? 1 : 0);
    QCOMPARE(rig.state.m_speechReconeectNum, countAfter);
    // Every cancellation clears the driver pointer and logs what it found: the run state before it
    // (0 for the given-up session of state 3), the reason, the error code and the count.
    if (event == "cancel") {
        QVERIFY(!rig.state.m_speechTrans);
        QCOMPARE(log.matching("slot_speechTsCancel, m_speechRunStat:" + QString::number(before == 3 ? 0 : before)
                              + ", reason:1, errorcode:42, reconnectnum:" + QString::number(countBefore))
                     .size(),
                 1);
    }
    if (event == "toggle" && before == 0)
        QCOMPARE(rig.drivers.count(), builtBefore + 1);

    // Advancing exactly 1000 ms lets the restart timer fire; a prompt, due after 100 ms, shows up
    // too.
    rig.clock.advance(1000);
    QCOMPARE(rig.state.m_speechRunStat, stateAfter1s);
    QCOMPARE(rig.host.prompts, prompts);
    // A restart after a cancellation makes a new driver rather than reusing the cancelled one.
    if (event == "cancel" && stateAfter1s == 1)
        QCOMPARE(rig.drivers.count(), builtBefore + 1); // a fresh driver, not the old one
}

// ---- building a session ----

void TstSpeechSession::buildOrderInStreamMode()
{
    // Language id 3 is listed as not detectable, so it is left out of the driver's source
    // languages below.
    m_config.write("speechMediaSource=stream\nunsupportDetectLangs=3\n");
    Rig rig;
    rig.host.user.speakerDiarizationEnabled = 1;
    rig.state.m_phrases = {"alpha", "beta"};
    rig.state.m_rawFiles = {"r0"};
    rig.host.cls.currentFromLanguages = {1, 2, 3};
    rig.host.cls.inputSoundSource = 100;
    rig.host.cls.inputDeviceId = "mic";
    rig.host.cls.outputDeviceId = "speakers";
    // The mute flag is set, yet the expected list has no mute call. The back end is muted one
    // second after starting, as muteReappliedAfterStarts shows, not during the build.
    rig.state.m_bMuted = true;
    LogCatcher log;

    rig.session.speechProcess();

    // The exact call order of a build. The driver is created and fully configured first, then the
    // capture back end is created, configured and started with the input source, input device and
    // output device set above. Only then is the driver started and the layout, style and report
    // updated. The first field of create is the type checked in buildArguments.
    const QStringList expected{"create 2|westus|stok|1",
                               "setGroupId g1",
                               "setSrcLang 1|zh-CN|zh-Hans|2|en-US|en",
                               "setTargetLanguages " + everyTableTarget(rig.host.table),
                               "setPhrases alpha,beta",
                               "setFromLanguages en-US=2,zh-CN=1", // 3 cannot be detected
                               "media create 1|1",
                               "media setRawFiles r0",
                               "media setGroupId g1",
                               "media setToken tok",
                               "media start 100|mic|speakers",
                               "radios 0",
                               "start driver",
                               "layout",
                               "style 1 1",
                               "report sync 1"};
    QCOMPARE(rig.events, expected);
    // Every table row becomes a target here, so the rig's table has one distinct non-empty text
    // code per row.
    QCOMPARE(rig.driver()->targets.size(), rig.host.table.getLangCodeList().size());
    QCOMPARE(log.matching("slot_speechProcess create new SpeechTrans, obj=").size(), 1);

    // The queued connections of the build: the driver's signals reach the session, the road and the speaker
    // attribution, the window's commands and the captured PCM reach the driver.
    rig.capture()->capture(QByteArray(640, '\0'));
    rig.host.emitSpeechRunCmd(SpeechRunCmd_UpdatePhrases);
    emit rig.driver()->s_updatedFromLanguages();
    emit rig.driver()->s_diarization("g1", QVariant());
    rig.settle();
    QCOMPARE(rig.driver()->pushedChunks, 1);
    QCOMPARE(rig.driver()->commands, QList<int>{SpeechRunCmd_UpdatePhrases});
    // The speaker-attributed result reached the speaker attribution (an empty record: dropped there).
    QCOMPARE(log.matching("slot_speechDiarization error, mstruct.srcContent.isEmpty()").size(), 1);
    // The source-language change reached the session's own handler, not just the road.
    QCOMPARE(log.matching("slot_updatedFromLanguages").size(), 1);
    QVERIFY(rig.driver()->started);
}

void TstSpeechSession::buildArguments_data()
{
    // testWav and second are what the host reports for the test button and the second target
    // language. type is the first field of the driver's create call, and targets is its target map
    // as mapText renders it.
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("testWav");
    QTest::addColumn<QVector<QString>>("speechTarLangs");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("targets");
    QTest::addColumn<bool>("wavPath");
    QTest::addColumn<bool>("media");
    QTest::addColumn<QVector<QString>>("tarLangsAfter");

    // Built from a fresh language table, which holds the same rows as the one the rig's host uses.
    const QString all = everyTableTarget(MyLangCode());
    // Outside increment mode the driver gets every language and the stored code list is left as it
    // was; without stream mode no back end is made.
    QTest::newRow("microphone, every language") << "" << false << QVector<QString>{"ja"} << 0 << 0 << all << false
                                                << false << QVector<QString>{"ja"};
    // The test button turns a microphone session into a WAV session (type 1) with a path ending in
    // 1.wav.
    QTest::newRow("WAV file from the test button") << "" << true << QVector<QString>{} << 0 << 1 << all << true
                                                   << false << QVector<QString>{};
    // In stream mode the test button still adds the WAV path, but the type stays 2 and a back end
    // is still made.
    QTest::newRow("stream keeps its type with the test button")
        << "speechMediaSource=stream\nspeechWasMediaEnable=false\n" << true << QVector<QString>{} << 0 << 2 << all
        << true << true << QVector<QString>{};
    // Increment mode with an empty code list falls back to every language and does not append the
    // second target.
    QTest::newRow("increment mode, no codes yet: every language")
        << "speechTarLangsIncrementEnable=true\n" << false << QVector<QString>{} << 4 << 0 << all << false << false
        << QVector<QString>{};
    // The codes en and ja map to 2 and 3, and second target 4 is looked up as fr. The map becomes
    // en=2,fr=4,ja=3, and fr is appended to the stored list.
    QTest::newRow("increment mode: the codes and the second target")
        << "speechTarLangsIncrementEnable=true\n" << false << QVector<QString>{"en", "ja"} << 4 << 0
        << "en=2,fr=4,ja=3" << false << false << QVector<QString>{"en", "ja", "fr"};
    // The append does not look for duplicates: the list holds fr twice, while the map, keyed by
    // code, holds it once.
    QTest::newRow("increment mode: second target appended even when present")
        << "speechTarLangsIncrementEnable=true\n" << false << QVector<QString>{"en", "fr"} << 4 << 0 << "en=2,fr=4"
        << false << false << QVector<QString>{"en", "fr", "fr"};
    // With second target 0 nothing is appended, and a code missing from the table is sent with id
    // 0.
    QTest::newRow("increment mode: a code the table lacks maps to 0")
        << "speechTarLangsIncrementEnable=true\n" << false << QVector<QString>{"en", "xx"} << 0 << 0 << "en=2,xx=0"
        << false << false << QVector<QString>{"en", "xx"};
}

void TstSpeechSession::buildArguments()
{
    QFETCH(QString, config);
    QFETCH(bool, testWav);
    QFETCH(QVector<QString>, speechTarLangs);
    QFETCH(int, second);
    QFETCH(int, type);
    QFETCH(QString, targets);
    QFETCH(bool, wavPath);
    QFETCH(bool, media);
    QFETCH(QVector<QString>, tarLangsAfter);

    m_config.write(config);
    Rig rig;
    rig.host.testWav = testWav;
    rig.host.second = second;
    rig.state.m_speechTarLangs = speechTarLangs;

    rig.session.speechProcess();

    // The create call is always the first recorded event, so its prefix shows the type chosen.
    QVERIFY(rig.events.first().startsWith(QString("create %1|").arg(type)));
    QCOMPARE(mapText(rig.driver()->targets), targets);
    QCOMPARE(rig.driver()->wavPath.isEmpty(), !wavPath);
    if (wavPath)
        QVERIFY(rig.driver()->wavPath.endsWith("/1.wav"));
    QCOMPARE(rig.state.m_media != nullptr, media);
    if (media)
        QVERIFY(!rig.capture()->was); // speechWasMediaEnable=false picks the default-microphone back end
    QCOMPARE(rig.state.m_speechTarLangs, tarLangsAfter);
    // Every row ends running, whatever the source.
    QCOMPARE(rig.state.m_speechRunStat, 1);
}

// ---- reconnects ----

void TstSpeechSession::reconnectsThenPrompt()
{
    // With a maximum of 3, the first three cancellations each restart and the fourth gives up.
    m_config.write("speechMediaSource=stream\nspeechmaxreconnectnum=3\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    // In each round the cancellation drops the back end and raises the count at once. The new
    // driver and back end come exactly at 1000 ms, not at 999.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        emit rig.driver()->s_cancel(1, 500 + attempt);
        rig.settle();
        QCOMPARE(rig.state.m_speechRunStat, 0);
        QCOMPARE(rig.state.m_speechReconeectNum, attempt);
        QCOMPARE(rig.captures.alive(), 0);
        rig.clock.advance(999);
        QCOMPARE(rig.drivers.count(), attempt); // not yet
        rig.clock.advance(1);
        QCOMPARE(rig.drivers.count(), attempt + 1);
        QCOMPARE(rig.state.m_speechRunStat, 1);
        QCOMPARE(rig.captures.alive(), 1);
    }
    QCOMPARE(rig.host.prompts, 0);
    // Cleared so only what giving up reports is checked.
    rig.host.meetingSwitches.clear();

    // The count is now 3, equal to the maximum. This cancellation therefore resets it to 0, sets
    // the style to 1 0 and schedules the prompt 100 ms later instead of a restart.
    emit rig.driver()->s_cancel(1, 504);
    rig.settle();
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.state.m_speechReconeectNum, 0);
    QVERIFY(rig.events.contains("style 1 0"));
    rig.clock.advance(99);
    QCOMPARE(rig.host.prompts, 0);
    rig.clock.advance(1);
    QCOMPARE(rig.host.prompts, 1);
    rig.clock.advance(5000);
    // Four drivers in all: the first and three restarts.
    QCOMPARE(rig.drivers.count(), 4); // nothing restarts on its own any more
    QCOMPARE(rig.host.meetingSwitches, QList<int>{0});
    // Every driver was told to exit once.
    for (const auto &d : rig.drivers.drivers)
        QCOMPARE(d->commands.count(SpeechRunCmd_Exit), 1);
}

void TstSpeechSession::recognisedTextResetsReconnectCount()
{
    // With a maximum of 1, a cancellation restarts only if recognised text has reset the count
    // since the one before.
    m_config.write("speechMediaSource=stream\nspeechmaxreconnectnum=1\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    // In each round a non-empty partial resets the count to 0, so the cancellation after it
    // restarts and leaves the count at 1. Four rounds make four restarts and five drivers, with no
    // prompt.
    for (int round = 0; round < 4; ++round) {
        emit rig.driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(1000, 500, "hi", false)));
        rig.settle();
        QCOMPARE(rig.state.m_speechReconeectNum, 0);
        emit rig.driver()->s_cancel(1, 1);
        rig.clock.advance(1000);
        QCOMPARE(rig.state.m_speechRunStat, 1);
    }
    QCOMPARE(rig.drivers.count(), 5);
    QCOMPARE(rig.host.prompts, 0);

    // An empty text is no sign of speech: the count stays, and the next cancellation gives up.
    QCOMPARE(rig.state.m_speechReconeectNum, 1);
    emit rig.driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(1000, 500, "", false)));
    rig.settle();
    QCOMPARE(rig.state.m_speechReconeectNum, 1);
    // With the count still at the maximum of 1, this cancellation gives up, and its prompt falls
    // within the second advanced next.
    emit rig.driver()->s_cancel(1, 1);
    rig.clock.advance(1000);
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.host.prompts, 1);
}

void TstSpeechSession::pauseThenCancelStopsEverything()
{
    m_config.write("speechMediaSource=stream\nspeechmaxreconnectnum=3\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    rig.session.toolButtonT3B1Clicked();
    QCOMPARE(rig.state.m_speechRunStat, 2);
    // Emptied so the recording the cancellation hands over can be counted alone.
    rig.state.m_rawFiles.clear();
    rig.host.meetingSwitches.clear();
    // The style events already recorded, so any new 1 0 style from the cancellation would show.
    const int style = rig.events.count("style 1 0");

    // A cancellation of a paused session stops it for good. Even after ten seconds there is no
    // restart, no prompt, no count change, no meeting-switch report and no style change.
    emit rig.driver()->s_cancel(2, 9);
    rig.settle();
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.state.m_rawFiles.size(), 1); // the back end's recording is kept for the next one
    rig.clock.advance(10000);
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.drivers.count(), 1);
    QCOMPARE(rig.host.prompts, 0);
    QCOMPARE(rig.state.m_speechReconeectNum, 0);
    QCOMPARE(rig.host.meetingSwitches, QList<int>{});
    QCOMPARE(rig.events.count("style 1 0"), style);
}

void TstSpeechSession::userRestart()
{
    // Without a maximum, the first cancellation gives up and prompts 100 ms later.
    m_config.write("speechMediaSource=stream\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    emit rig.driver()->s_cancel(1, 1);
    rig.clock.advance(100);
    QCOMPARE(rig.host.prompts, 1);
    LogCatcher log;

    // Confirming while in state 0 rebuilds at once, without waiting for a timer.
    rig.session.speechReconnect();
    QCOMPARE(rig.state.m_speechRunStat, 1);
    QCOMPARE(rig.drivers.count(), 2);
    QCOMPARE(log.matching("slot_speechReconnect, m_speechRunStat == 0, restarting....").size(), 1);
    // The new session carries the raw recordings of the one before.
    QVERIFY(rig.events.filter("media setRawFiles raw").size() == 1);

    // A second confirmation while speech runs changes nothing.
    rig.session.speechReconnect();
    // Still one rebuilt driver: the confirmation is only acted on in state 0.
    QCOMPARE(rig.drivers.count(), 2);
    QCOMPARE(rig.state.m_speechRunStat, 1);
}

// ---- offsets ----

void TstSpeechSession::offsetsCarryOver()
{
    // A maximum of 3 keeps every cancellation below restarting, so the shift is computed each time
    // instead of the session giving up.
    m_config.write("speechMediaSource=stream\nspeechmaxreconnectnum=3\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();

    // First session, nothing recognised: the shift stays 0.
    emit rig.driver()->s_cancel(1, 1);
    rig.clock.advance(1000);
    QCOMPARE(rig.state.m_offsetLast, 0ULL);

    // A final at 10,000,000, count 0, maximum 3: the cancellation makes the count 1.
    rig.state.m_speechReconeectNum = 0;
    emit rig.driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(10000000, 5000000, "one", true)));
    rig.settle();
    // m_offsetCurrent holds the raw offset of the latest result from the current driver, before
    // any shift.
    QCOMPARE(rig.state.m_offsetCurrent, 10000000ULL);
    emit rig.driver()->s_cancel(1, 1);
    rig.settle();
    QCOMPARE(rig.state.m_speechReconeectNum, 1);
    // With the count at 1, the cancellation sets the shift to the latest offset plus
    // 1,000,000,001: 10,000,000 + 1,000,000,001 = 1,010,000,001.
    QCOMPARE(rig.state.m_offsetLast, 1010000001ULL);
    rig.clock.advance(1000);

    // The next driver's 2,000,000.
    emit rig.driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(2000000, 3000000, "two", true)));
    rig.settle();
    // The new driver's offsets start from zero again, so the shift is added: 1,010,000,001 +
    // 2,000,000 = 1,012,000,001. That shifted value is also what the merge and the recognition
    // store receive.
    QCOMPARE(rig.state.m_offsetCurrent, 1012000001ULL);
    QCOMPARE(rig.host.merges.last().offset, 1012000001ULL);
    QCOMPARE(rig.store.recognitionStore().at(rig.store.recognitionStore().size() - 1).offset,
             QString("1012000001"));

    // New source languages: 100 s past the last offset, without the count.
    emit rig.driver()->s_updatedFromLanguages();
    rig.settle();
    // A source-language change shifts by exactly 1,000,000,000 past the current offset, with no
    // count added: 1,012,000,001 + 1,000,000,000 = 2,012,000,001.
    QCOMPARE(rig.state.m_offsetLast, 2012000001ULL);
    // Nothing received since: neither event moves it.
    emit rig.driver()->s_updatedFromLanguages();
    rig.settle();
    QCOMPARE(rig.state.m_offsetLast, 2012000001ULL);
    emit rig.driver()->s_cancel(1, 1);
    rig.settle();
    QCOMPARE(rig.state.m_offsetLast, 2012000001ULL);
    rig.clock.advance(1000);

    // 5,000,000 with count 1 after a cancellation.
    rig.state.m_offsetLast = 0;
    rig.state.m_offsetCurrent = 0;
    rig.state.m_speechReconeectNum = 0;
    emit rig.driver()->s_recognizing("g1", QVariant::fromValue(Rig::recognition(5000000, 1000, "three", false)));
    rig.settle();
    emit rig.driver()->s_cancel(1, 1);
    rig.settle();
    QCOMPARE(rig.state.m_offsetLast, 1005000001ULL);

    // Pause and resume keep the shift.
    rig.clock.advance(1000);
    // Pausing and resuming reuse the same driver, so the shift must stay as it is.
    const quint64 shift = rig.state.m_offsetLast;
    rig.session.toolButtonT3B1Clicked();
    rig.session.toolButtonT3B1Clicked();
    QCOMPARE(rig.state.m_speechRunStat, 1);
    QCOMPARE(rig.state.m_offsetLast, shift);
}

void TstSpeechSession::muteReappliedAfterStarts()
{
    m_config.write("speechMediaSource=stream\n");
    Rig rig;
    rig.state.m_bMuted = true;
    rig.session.toolButtonT3B1Clicked();
    // The mute is applied exactly 1000 ms after the start, not sooner.
    rig.clock.advance(999);
    QCOMPARE(rig.events.filter("media mute").size(), 0);
    rig.clock.advance(1);
    QCOMPARE(rig.events.filter("media mute").size(), 1);
    QVERIFY(rig.capture()->isMuted());

    rig.session.toolButtonT3B1Clicked(); // pause
    rig.state.m_bMuted = false;
    // On resume the mute is applied on the next turn of the event loop, with the flag's value at
    // that moment, here off.
    rig.session.toolButtonT3B1Clicked(); // resume: the mute follows on the next turn
    QCOMPARE(rig.events.filter("media mute").size(), 1);
    rig.settle();
    QCOMPARE(rig.events.last(), QString("media mute 0"));
}

void TstSpeechSession::captureVoiceReachesMicrophoneButton()
{
    m_config.write("speechMediaSource=stream\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    // The back end's voice signal goes straight to the microphone button as input 1. Pausing and
    // cancelling each send input 0, because the back end is stopped or gone.
    rig.capture()->sayInput(true);
    QCOMPARE(rig.events.last(), QString("input 1"));
    rig.session.toolButtonT3B1Clicked(); // pause says no input
    QCOMPARE(rig.events.filter("input").last(), QString("input 0"));
    rig.session.toolButtonT3B1Clicked();
    rig.capture()->sayInput(true);
    // A cancellation takes the back end away: no voice any more either.
    rig.session.speechTsCancel(1, 1);
    QCOMPARE(rig.events.filter("input").last(), QString("input 0"));
}

// ---- the capture source ----

void TstSpeechSession::audioInputChange_data()
{
    // deviceId and outputChecked are the user's choice, and defaultOutput is whether the real
    // output device is marked default. input, output and report are what the class info and the
    // audio report hold afterwards.
    QTest::addColumn<QString>("deviceId");
    QTest::addColumn<bool>("outputChecked");
    QTest::addColumn<bool>("defaultOutput");
    QTest::addColumn<int>("source");   // -1: nothing changes
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("report");

    // A microphone id sets source 0, clears the output and reports the device's name.
    QTest::newRow("microphone by id") << "mic2" << false << true << 0 << "mic2" << "" << "mic|Second mic";
    // An id not in the list is still stored; its reported name is Default.
    QTest::newRow("unknown microphone is Default") << "gone" << false << true << 0 << "gone" << "" << "mic|Default";
    // Computer sound alone is source 1 with the default output device, Speakers.
    QTest::newRow("computer sound") << "" << true << true << 1 << "" << "speakers" << "computer|none";
    // Microphone plus computer sound is source 100, and the report names the input device.
    QTest::newRow("both mixed") << "mic" << true << true << 100 << "mic" << "speakers" << "mixed|Virtual mic";
    // Computer sound with no default output to take is dropped: nothing changes and nothing is
    // reported.
    QTest::newRow("computer sound without a default output") << "" << true << false << -1 << "old" << "" << "";
    // With no default output, the computer-sound part is dropped and the microphone is used alone.
    QTest::newRow("microphone when no default output") << "mic" << true << false << 0 << "mic" << ""
                                                       << "mic|Virtual mic";
    // Neither a device nor computer sound is invalid: it is logged, and nothing changes.
    QTest::newRow("nothing chosen") << "" << false << true << -1 << "old" << "" << "";
}

void TstSpeechSession::audioInputChange()
{
    QFETCH(QString, deviceId);
    QFETCH(bool, outputChecked);
    QFETCH(bool, defaultOutput);
    QFETCH(int, source);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, report);

    m_config.write("");
    Rig rig;
    rig.host.inputs = {audioDevice("Default", "Default", false), audioDevice("mic", "Virtual mic", true),
                       audioDevice("mic2", "Second mic", false)};
    // The pseudo entry "Default" is skipped even when it says it is the default.
    rig.host.outputs = {audioDevice("Default", "Default", true), audioDevice("speakers", "Speakers", defaultOutput)};
    // Earlier values, so a row that changes nothing can be told apart.
    rig.host.cls.inputDeviceId = "old";
    rig.host.cls.inputSoundSource = 7;
    LogCatcher log;

    rig.session.audioInputSelectChanged(deviceId, outputChecked);

    QCOMPARE(rig.host.cls.inputDeviceId, input);
    QCOMPARE(rig.host.cls.outputDeviceId, output);
    QCOMPARE(rig.host.cls.inputSoundSource, source < 0 ? 7 : source);
    QCOMPARE(rig.host.audioReports, report.isEmpty() ? QStringList() : QStringList{report});
    // Each accepted change sends the desk exactly one input event carrying the device and the
    // output flag.
    QCOMPARE(rig.events.filter("desk input").size(), source < 0 ? 0 : 1);
    if (source >= 0)
        QCOMPARE(rig.events.filter("desk input").first(), QString("desk input %1|%2").arg(input).arg(outputChecked));
    if (deviceId.isEmpty() && !outputChecked)
        QCOMPARE(log.matching("deviceId is empty and outputDeviceChecked is false, it is invalid.").size(), 1);
    // Outside stream mode there is no back end: nothing restarts, no driver is touched.
    QCOMPARE(rig.drivers.count(), 0);
}

void TstSpeechSession::audioInputChangeRestartsStartedCapture()
{
    m_config.write("speechMediaSource=stream\n");
    Rig rig;
    rig.host.outputs = {audioDevice("speakers", "Speakers", true)};
    rig.state.m_bMuted = true;
    rig.session.toolButtonT3B1Clicked();
    // One second in, the back end has started and the mute has been applied.
    rig.clock.advance(1000);
    FakeDriver *driver = rig.driver();
    LogCatcher log;

    // Switching to computer sound while the back end runs restarts only the back end, on source 1
    // with no input and the speakers output. The driver is kept, and the mute is applied again
    // after the event loop turns.
    rig.session.audioInputSelectChanged("", true);
    QCOMPARE(rig.events.filter("media start").last(), QString("media start 1||speakers"));
    QCOMPARE(rig.capture()->starts, 2);
    QCOMPARE(log.matching("slot_audioInputSelectChanged, media is started, need restart").size(), 1);
    rig.settle();
    QCOMPARE(rig.events.last(), QString("media mute 1"));
    QCOMPARE(rig.drivers.count(), 1); // the driver keeps reading the pushed stream
    QVERIFY(driver->commands.isEmpty());

    // Paused: the back end is stopped, the choice waits for the next start.
    rig.session.toolButtonT3B1Clicked();
    // Paused, the back end is not started, so the choice is stored without a restart; the resume
    // then starts with source 0 and mic.
    rig.session.audioInputSelectChanged("mic", false);
    QCOMPARE(rig.capture()->starts, 2);
    QCOMPARE(log.matching("slot_audioInputSelectChanged, media is not started, not need restart").size(), 1);
    rig.session.toolButtonT3B1Clicked();
    QCOMPARE(rig.events.filter("media start").last(), QString("media start 0|mic|"));
}

// ---- buttons ----

void TstSpeechSession::buttons()
{
    m_config.write("");
    Rig rig;
    LogCatcher log;
    // The big button also sets the started flag and syncs the subtitles once.
    rig.session.pushButtonT3Y1StartClicked();
    QVERIFY(rig.state.m_bT3Y1Started);
    QCOMPARE(rig.state.m_speechRunStat, 1);
    QCOMPARE(rig.host.syncs, 1);

    // The big button works once per class.
    rig.session.pushButtonT3Y1StartClicked();
    QCOMPARE(rig.state.m_speechRunStat, 1);
    QCOMPARE(log.matching("on_pushButtonT3Y1Start_clicked but m_bT3Y1Started=").size(), 1);

    // The tool button pauses and syncs once more; the meeting switch reported 1 on the start and 0
    // on the pause.
    rig.session.toolButtonT3B1Clicked();
    QCOMPARE(rig.state.m_speechRunStat, 2);
    QCOMPARE(rig.host.syncs, 2);
    QCOMPARE(rig.host.meetingSwitches, (QList<int>{1, 0}));

    // Reports follow the subtitles' sync: without it only the meeting switch.
    rig.host.sync = false;
    rig.session.toolButtonT3B1Clicked();
    QCOMPARE(rig.events.last(), QString("sync"));
    QVERIFY(rig.events.contains("report 1"));

    // Any other state value does nothing.
    rig.state.m_speechRunStat = 5;
    rig.events.clear();
    // speechProcess acts only on states 0, 1 and 2; the event list stays empty.
    rig.session.speechProcess();
    QVERIFY(rig.events.isEmpty());
}

// ---- mends ----

void TstSpeechSession::meetingSwitchIsADesiredState_data()
{
    // A remote 1 means running and a remote 0 means paused. The switch moves the session to that
    // state and does nothing when it is already there. A 0 without a session builds nothing, and
    // any other value is ignored.
    QTest::addColumn<int>("before"); // 0 none, 1 running, 2 paused
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("drivers");

    QTest::newRow("1 starts a session") << 0 << 1 << 1 << 1;
    QTest::newRow("1 resumes") << 2 << 1 << 1 << 1;
    QTest::newRow("1 while running") << 1 << 1 << 1 << 1;
    QTest::newRow("0 pauses") << 1 << 0 << 2 << 1;
    QTest::newRow("0 while paused") << 2 << 0 << 2 << 1;
    QTest::newRow("0 without a session") << 0 << 0 << 0 << 0;
    QTest::newRow("other values") << 1 << 3 << 1 << 1;
}

void TstSpeechSession::meetingSwitchIsADesiredState()
{
    QFETCH(int, before);
    QFETCH(int, value);
    QFETCH(int, after);
    QFETCH(int, drivers);

    m_config.write("");
    Rig rig;
    // Zero, one or two clicks give no session, running or paused.
    for (int i = 0; i < before; ++i)
        rig.session.toolButtonT3B1Clicked();
    // Cleared so the case can see a remote 1 set it.
    if (before == 0)
        rig.state.m_bT3Y1Started = false;
    const int syncs = rig.host.syncs;

    rig.session.applyMeetingSwitch(value);

    QCOMPARE(rig.state.m_speechRunStat, after);
    QCOMPARE(rig.drivers.count(), drivers);
    // The subtitles are synced once, and only when the state actually changes.
    QCOMPARE(rig.host.syncs, syncs + (after != before ? 1 : 0));
    if (value == 1)
        QVERIFY(rig.state.m_bT3Y1Started); // a remote start counts as the host's start
}

void TstSpeechSession::meetingSwitchAfterGivingUp()
{
    // The fault: a cancellation that gives up leaves the reported switch at 1, so a remote 0 started speech
    // and a remote 1 was ignored.
    m_config.write("speechMediaSource=stream\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    emit rig.driver()->s_cancel(1, 1);
    rig.clock.advance(100);
    QCOMPARE(rig.host.prompts, 1);
    // Giving up reported 0, and the remote values below are read against that.
    QCOMPARE(rig.host.meetingSwitches, (QList<int>{1, 0}));

    // A remote 0 after giving up leaves the session stopped; a remote 1 builds a new driver and
    // reports 1.
    rig.session.applyMeetingSwitch(0);
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.drivers.count(), 1);
    rig.session.applyMeetingSwitch(1);
    QCOMPARE(rig.state.m_speechRunStat, 1);
    QCOMPARE(rig.drivers.count(), 2);
    QCOMPARE(rig.host.meetingSwitches, (QList<int>{1, 0, 1}));
}

void TstSpeechSession::noRestartAfterClassEnd_data()
{
    // A maximum of 1 leaves a restart timer pending after the cancellation; a maximum of 0 gives
    // up and leaves the prompt timer pending.
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("newClass"); // a new class starts before the timer fires
    QTest::newRow("restart timer, no class") << 1 << false;
    QTest::newRow("restart timer, next class") << 1 << true;
    QTest::newRow("prompt timer, no class") << 0 << false;
    QTest::newRow("prompt timer, next class") << 0 << true;
}

void TstSpeechSession::noRestartAfterClassEnd()
{
    QFETCH(int, maximum);
    QFETCH(bool, newClass);

    m_config.write(QString("speechMediaSource=stream\nspeechmaxreconnectnum=%1\n").arg(maximum));
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    emit rig.driver()->s_cancel(1, 1);
    rig.settle();
    QCOMPARE(rig.state.m_speechReconeectNum, maximum);

    // Class end as the window runs it: the driver and the state go, the session is told.
    rig.host.groupId.clear();
    // Class end resets the count and closes any prompt.
    rig.session.classEnded();
    QCOMPARE(rig.state.m_speechReconeectNum, 0);
    QCOMPARE(rig.host.promptCloses, 1);
    if (newClass)
        rig.host.groupId = "g2";

    // Whether or not a new group id appears, the pending timer does nothing: no driver, no prompt
    // and nothing posted to the class.
    rig.clock.advance(5000);
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.drivers.count(), 1);
    QCOMPARE(rig.host.prompts, 0);
    QCOMPARE(rig.sink.count(), 0);

    // A prompt confirmed after the class ended restarts nothing without a class.
    if (!newClass) {
        // Both reconnect slots are tried; neither builds without a class.
        rig.session.speechReconnect();
        rig.session.speechReconeect();
        QCOMPARE(rig.drivers.count(), 1);
    }
}

void TstSpeechSession::failedCaptureStartIsACancellation_data()
{
    // where picks the start that fails: the first build, a resume after a pause, or the restart
    // caused by an input change.
    QTest::addColumn<QString>("where"); // build | resume | input
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("build, restart") << "build" << 1 << true;
    QTest::newRow("build, prompt") << "build" << 0 << false;
    QTest::newRow("resume, restart") << "resume" << 1 << true;
    QTest::newRow("input change, prompt") << "input" << 0 << false;
}

void TstSpeechSession::failedCaptureStartIsACancellation()
{
    QFETCH(QString, where);
    QFETCH(int, maximum);
    QFETCH(bool, restarts);

    m_config.write(QString("speechMediaSource=stream\nspeechmaxreconnectnum=%1\n").arg(maximum));
    Rig rig;
    rig.host.outputs = {audioDevice("speakers", "Speakers", true)};
    // For a resume or an input change the back end already exists, so its next start is made to
    // fail. For a build, the failure is set on the factory for the next back end it makes.
    if (where != "build") {
        rig.session.toolButtonT3B1Clicked();
        if (where == "resume")
            rig.session.toolButtonT3B1Clicked();
        rig.capture()->startResult = 26;
    } else {
        rig.captures.nextStartResult = 26;
    }
    LogCatcher log;

    // Switching to computer sound restarts the running back end, and that start fails.
    if (where == "input")
        rig.session.audioInputSelectChanged("", true);
    else
        rig.session.toolButtonT3B1Clicked();

    // A failed start is handled as a cancellation at once: the back end and the driver pointer are
    // gone. The Exit command reaches the driver only after the event loop turns.
    QCOMPARE(log.matching("MediaBase::start failed, code:26").size(), 1);
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.captures.alive(), 0);
    QVERIFY(!rig.state.m_speechTrans);
    QCOMPARE(rig.driver()->commands, QList<int>{});
    rig.settle();
    QVERIFY(rig.driver()->commands.contains(SpeechRunCmd_Exit));
    // Later back ends start normally, so a restart can succeed.
    rig.captures.nextStartResult = 0;
    rig.clock.advance(1000);
    // With a maximum of 1 it restarts after 1000 ms and the switch reports 1; with 0 it prompts
    // and reports 0.
    QCOMPARE(rig.state.m_speechRunStat, restarts ? 1 : 0);
    QCOMPARE(rig.host.prompts, restarts ? 0 : 1);
    QCOMPARE(rig.host.meetingSwitches.last(), restarts ? 1 : 0);
}

void TstSpeechSession::lostCaptureDeviceIsACancellation()
{
    // A maximum of 1 lets a single device loss restart.
    m_config.write("speechMediaSource=stream\nspeechmaxreconnectnum=1\n");
    Rig rig;
    rig.session.toolButtonT3B1Clicked();
    LogCatcher log;
    // Losing the device is logged with source, device and code and handled as a cancellation once
    // the event loop turns. The rebuild 1000 ms later makes a second back end.
    rig.capture()->loseDevice(26);
    QCOMPARE(log.matching("captureDeviceLost, source:0, deviceId:Default, code:26").size(), 1);
    rig.settle();
    QCOMPARE(rig.state.m_speechRunStat, 0);
    QCOMPARE(rig.captures.alive(), 0);
    rig.clock.advance(1000);
    QCOMPARE(rig.state.m_speechRunStat, 1); // rebuilt on the devices there are
    QCOMPARE(rig.captures.made.size(), 2);

    // Paused, or a back end that is no longer the session's: nothing more happens.
    rig.session.toolButtonT3B1Clicked();
    // Losing the device of a paused back end leaves state 2 and keeps the back end in place.
    rig.capture()->loseDevice(26);
    rig.settle();
    QCOMPARE(rig.state.m_speechRunStat, 2);
    QCOMPARE(rig.captures.alive(), 1);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the session's timers and queued connections
// run without any widgets.
QTEST_GUILESS_MAIN(TstSpeechSession)
#include "tst_speechsession.moc"
