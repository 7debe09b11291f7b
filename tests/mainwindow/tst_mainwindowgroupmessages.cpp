// The group's messages and speaker attribution inside the main window: what report keys do to the subtitle
// windows, the requests and the detected languages; another member's sentence in the real transcript list;
// a speaker-attributed result through the voiceprint request and its reply to the row's speaker, with the
// WAV file of test mode; and the speaker maps emptied with the class's stores.
#include "apicodes.h"
#include "deskshow2.h"
#include "sessiontestkit.h"
#include "deskshow2full.h"
#include "groupclasskit.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "recordingrequestsink.h"
#include "sentencestore.h"
#include "speakerattribution.h"
#include "speechsession.h"
#include "transsentencelist.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using A = MainWindowTestAccess;

namespace {
constexpr quint64 kOff = 10000000;
constexpr quint64 kDur = 30000000;
} // namespace

class TstMainWindowGroupMessages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // A class in progress: host u1 speaks Chinese into English in group g1, speech running, the class view.
    static void startClass(MainWindow &w, RecordingRequestSink &sink, bool speaking = true)
    {
        w.setRequestSink(&sink);
        w.tabChange(control<QWidget>(w, "tab2"), true);
        MainWindowTestAccess::userInfo(w).id = "u1";
        MainWindowTestAccess::userInfo(w).accessToken = "token";
        w.classState().groupID = "g1";
        w.classState().srcLangId = 1;
        w.classState().tarLangId = 2;
        w.classState().bClassStarted = true;
        if (speaking) {
            w.speechSession().state().m_speechRunStat = 1;
            w.speechSession().state().m_bT3Y1Started = true;
        }
        w.adjustTransBtnStyleSheet(true);
        w.tabChange(control<QWidget>(w, "tab3"), false);
    }

    // The test's config.ini, replaced whole.
    bool writeIni(const QByteArray &text)
    {
        QFile ini(m_tmp.filePath("config.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return ini.write(text) == text.size();
    }

    static void hostFinal(MainWindow &w, quint64 offset, const QString &text)
    {
        GroupSendGroupMessageRecognizing r = recognition("1", text, true, {{"en", "EN " + text}},
                                                         QDateTime::currentMSecsSinceEpoch(), true);
        r.offset = QString::number(offset);
        r.duration = QString::number(kDur);
        w.sentenceStore().insertOffsetAndDuration(offset, kDur, text, r);
        w.updateTransSentenceRefView(SendGroupMessageRecognized, offset, kDur);
    }

private slots:
    void initTestCase() { QVERIFY(prepareMainWindowEnvironment(m_tmp)); }

    void reportKeysReachTheWindow()
    {
        MainWindow w;
        RecordingRequestSink sink;
        startClass(w, sink);
        auto *compact = new DeskShow2();
        MainWindowTestAccess::setDeskShow2(w, compact);
        QSignalSpy pause(&w, &MainWindow::s_setDeskPauseInput);
        QSignalSpy pauseFull(&w, &MainWindow::s_setDeskPauseInputFull);
        QSignalSpy clean(&w, &MainWindow::s_setDeskCleanContent);

        // Through the messaging client's signals, queued as the wrapper's are.
        QMetaObject::invokeMethod(&w, "slot_im_recvGroupReportMessage", Qt::QueuedConnection, Q_ARG(QString, "u1"),
                                  Q_ARG(QString, "g1"), Q_ARG(QString, reportContent("u9", "SRT_SWITCH", "0")));
        QTRY_COMPARE(pause.count(), 1);
        QCOMPARE(pause.at(0).at(0).toInt(), 1);
        QCOMPARE(pauseFull.count(), 0);

        // Hidden: no clear; shown: the clear reaches it.
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "CLEAN_SRT", "1"));
        QCOMPARE(clean.count(), 0);
        compact->show();
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "CLEAN_SRT", "1"));
        QCOMPARE(clean.count(), 1);

        sink.clear();
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "HOTWORDS_RELOAD", ""));
        QCOMPARE(sink.ops(), QVector<int>({API_GroupLibraryOptionsSelect, API_Phrase_SelectPhraseByUserId}));
        QVERIFY(sink.paramText(0).contains("group_id=g1"));

        // The host's own report comes back through the group and does nothing.
        sink.clear();
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u1", "HOTWORDS_RELOAD", ""));
        QCOMPARE(sink.count(), 0);
    }

    void detectLanguagesFromTheGroup()
    {
        MainWindow w;
        RecordingRequestSink sink;
        startClass(w, sink);
        w.classState().currentFromLanguages = {1, 2};
        LogCatcher log;
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "DETECT_LANG", "3,x"));
        QVERIFY(!log.matching("slot_langch3result langids:3,x, currentFromLanguages:1,2").isEmpty());
    }

    void memberSentenceAndPostEditInTheList()
    {
        MainWindow w;
        RecordingRequestSink sink;
        startClass(w, sink);
        auto *list = control<TransSentenceList>(w, "listWidget");
        w.slot_im_recvMessage("u1", "g1", textContent("u2", 2, kOff, kDur, "2", "Hello", {{"1", "你好"}}));
        TransSentenceItem *row = w.findTransSentenceItem("u2", kOff, kDur);
        QVERIFY(row);
        QCOMPARE(list->rowAt(0), row);
        QCOMPARE(row->getItemInfo().text1, QString("你好"));
        QCOMPARE(row->getItemInfo().sentenceStat, 1);

        hostFinal(w, kOff * 5, "今天");
        TransSentenceItem *mine = w.findTransSentenceItem("u1", kOff * 5, kDur);
        QVERIFY(mine);
        QCOMPARE(mine->sentenceStat(), 99);
        const QJsonObject edit{{"offset", double(kOff * 5)}, {"duration", double(kDur)}, {"lang", 2}, {"content", "Edited"}};
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "UPDATE_SRT", edit));
        QCOMPARE(mine->getItemInfo().text2, QString("Edited"));
        QCOMPARE(mine->sentenceStat(), 5);
        const QJsonObject del{{"offset", double(kOff * 5)}, {"duration", double(kDur)}};
        w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "DELETE_SRT", del));
        QVERIFY(!w.findTransSentenceItem("u1", kOff * 5, kDur));
        QCOMPARE(list->rowAt(list->count() - 1), row);
    }

    // A "MEETING_SWITCH" says whether speech should run: the same value twice changes nothing, and a value
    // that matches what was last reported still starts speech that a cancellation stopped meanwhile.
    void meetingSwitchSaysWhetherSpeechRuns()
    {
        // One automatic restart after a cancellation, which reports nothing meanwhile.
        QVERIFY(writeIni("[app]\nspeechmaxreconnectnum=1\n"));
        FakeTimeScope scope;
        QStringList events;
        sessiontest::FakeDriverFactory drivers(&events);
        sessiontest::FakeCaptureFactory captures(&events);
        MainWindow w;
        w.setSpeechFactories(&drivers, &captures);
        RecordingRequestSink sink;
        startClass(w, sink, false);
        // What queued connections and 0 ms single-shots have posted.
        auto settle = [&] {
            for (int i = 0; i < 3; ++i) {
                scope.time.advance(0);
                QCoreApplication::processEvents();
            }
        };
        auto meetingSwitch = [&](const char *value) {
            w.slot_im_recvGroupReportMessage("u1", "g1", reportContent("u9", "MEETING_SWITCH", value));
            settle();
        };
        int &runStat = w.speechSession().state().m_speechRunStat;

        meetingSwitch("1");
        QCOMPARE(runStat, 1);
        QVERIFY(w.speechSession().state().m_bT3Y1Started);
        QCOMPARE(drivers.count(), 1);
        meetingSwitch("1");
        QCOMPARE(runStat, 1);
        meetingSwitch("0");
        QCOMPARE(runStat, 2);
        meetingSwitch("0");
        QCOMPARE(runStat, 2);
        meetingSwitch("1");
        QCOMPARE(runStat, 1);
        QCOMPARE(drivers.count(), 1); // resumed, not built again

        // The service cancels recognition; the class's switch is still on as reported, the restart waits.
        emit drivers.last()->s_cancel(1, 7);
        settle();
        QCOMPARE(runStat, 0);
        QCOMPARE(MainWindowTestAccess::runtimeStatus(w).meetingSwitch, 1);
        meetingSwitch("1");
        QCOMPARE(runStat, 1);
        QCOMPARE(drivers.count(), 2);
        // The restart that was due finds speech running and does nothing.
        scope.time.advance(SpeechSession::kReconnectDelayMs);
        QCoreApplication::processEvents();
        QCOMPARE(drivers.count(), 2);
        QCOMPARE(runStat, 1);
        QVERIFY(writeIni(""));
    }

    void voiceprintRoadToTheRowsSpeaker()
    {
        QVERIFY(writeIni("[debug]\ntest=true\n"));

        MainWindow w;
        RecordingRequestSink sink;
        startClass(w, sink);
        w.classState().lastOffsetWhenLeave = 3000000;
        hostFinal(w, kOff, "今天天气很好，我们出去走走。");
        sink.clear();

        GroupSpeechDiarizationData d = diarization(kOff, kDur, "2", "今天天气很好，我们出去走走。", true, 83200);
        QMetaObject::invokeMethod(&w, "slot_speechDiarization", Qt::QueuedConnection, Q_ARG(QString, "g1"),
                                  Q_ARG(QVariant, QVariant::fromValue(d)));
        QTRY_COMPARE(sink.count(), 2);
        // The sentence's speaker goes to the service, then the audio is compared.
        QCOMPARE(sink.ops(), QVector<int>({API_Group_UpdateSpeakerRequest, API_Group_CompareSpeakerVoiceprint}));
        QVERIFY(sink.paramText(0).contains("speaker_id=2"));
        const ServiceCall compare = sink.calls().at(1);
        const QJsonObject body = QJsonDocument::fromJson(compare.params).object();
        QCOMPARE(body.value("offset").toVariant().toString(), QString::number(kOff + 3000000));
        QCOMPARE(body.value("src_duration").toVariant().toString(), QString::number(kDur));
        QCOMPARE(QByteArray::fromBase64(body.value("voice").toString().toLatin1()).size(), 83200);
        QCOMPARE(compare.args.at(2).toString(), QString("g1"));
        TransSentenceItem *row = w.findTransSentenceItem("u1", kOff, kDur);
        QCOMPARE(row->getItemInfo().speaker_name, QString("Speaker2"));

        // Test mode keeps the compared audio.
        QFile wav(m_tmp.filePath("data") + "/Varnolt/mediarecorder/g1_" + QString::number(kOff) + "_"
                  + QString::number(kDur) + ".wav");
        QVERIFY(wav.exists());
        QCOMPARE(wav.size(), qint64(44 + 83200));

        // The reply maps the label: the row shows the enrolled speaker, who is reported.
        sink.clear();
        const QByteArray replyBody = voiceprintReply({{"E7", 0.8}, {"E8", 0.4}});
        RecordingRequestSink replies;
        replies.send(compare);
        QVERIFY(replies.feed(0, replyBody, Qt::QueuedConnection));
        QTRY_VERIFY(w.findSpeakerMappingBySpeakerId("2"));
        QCOMPARE(w.findSpeakerMappingBySpeakerId("2")->speakerId, QString("E7"));
        QCOMPARE(row->getItemInfo().speaker_id_type, 1);
        QCOMPARE(row->getItemInfo().speaker_name, QString("Name E7"));
        QCOMPARE(sink.ops(), QVector<int>{API_Group_UpdateSpeakerRequest});

        // The class's end forgets the mapping, and so does a fresh window state with the sentences.
        w.classFinish(false);
        QVERIFY(!w.findSpeakerMappingBySpeakerId("2"));
        A::speakerVoiceprintMap(w).insert("2", {"E7", "Name E7", "vp", 0.8f});
        w.initMainWindow();
        QVERIFY(!w.findSpeakerMappingBySpeakerId("2"));
        QVERIFY(w.sentenceStore().diarizationStore().isEmpty());

        QVERIFY(writeIni(""));
    }
};

QTEST_MAIN(TstMainWindowGroupMessages)
#include "tst_mainwindowgroupmessages.moc"
