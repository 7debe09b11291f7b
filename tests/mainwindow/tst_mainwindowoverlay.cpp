// Overlay control from the main window: the subtitle mode, the subtitle windows' answers reaching the main
// window through the queued connections it makes, the pause state following speech, and what a class end
// leaves of the compact window's feed.
#include "../common/audiodevice.h"
#include "../common/logcatcher.h"
#include "audioinputchoise.h"
#include "apicodes.h"
#include "deskshow2item.h"
#include "dynamictextedit3.h"
#include "mainwindow.h"
#include "subtitlefeed.h"
#include "mainwindowtestaccess.h"
#include "recordingrequestsink.h"
#include "groupmessagerecords.h"
#include "groupsendgroupmessagerecognizing.h"
#include "record_audio.h"
#include "record_audio_fake.h"
#include "sendgroupmessagetype.h"
#include "sentenceinfo.h"
#include "sentencestore.h"
#include "sessiontestkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;

namespace {

DeskShow2SettingInfo withLangs(DeskShow2SettingInfo s, const QVector<int> &ids)
{
    s.langSetting.langs.clear();
    for (int id : ids) {
        OneLangSettingInfo one;
        one.langId = id;
        one.langName = QString("L%1").arg(id);
        s.langSetting.langs.append(one);
    }
    return s;
}

QVariant sentence(qint64 offset, const QString &text)
{
    SentenceInfo s;
    s.userId = "host";
    s.srcLangId = "3";
    s.offset = QString::number(offset);
    s.duration = "100";
    s.type = 2;
    s.tarContentMap = {{"3", text}};
    return QVariant::fromValue(s);
}

template <typename Window>
QStringList textsOf(Window *window, int langId)
{
    for (DeskShow2Item *pane : window->paneSet().panes()) {
        if (pane->getLangId() != langId)
            continue;
        auto *edit = pane->findChild<DynamicTextEdit3 *>("textEdit_3");
        QStringList texts;
        for (const TextSegKey &key : edit->textMapKeys())
            texts << edit->textMap().value(key).text;
        return texts;
    }
    return {};
}

} // namespace

class TstMainWindowOverlay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QStringList m_speechEvents;
    sessiontest::FakeDriverFactory m_drivers{&m_speechEvents};
    sessiontest::FakeCaptureFactory m_captures{&m_speechEvents};
    std::unique_ptr<MainWindow> m_w;
    RecordingRequestSink m_sink;

    DeskShow2 *compact() { return A::deskShow2(*m_w); }
    DeskShow2Full *full() { return A::deskShow2Full(*m_w); }
    int sent(int op) const { return m_sink.ops().count(op); }
    // The target languages of the last language request.
    QString lastTarLangs() const
    {
        const QString params = m_sink.paramText(m_sink.lastIndexOf(API_Group_SetStudentTranLang));
        const QRegularExpressionMatch m = QRegularExpression("(?:^|&)tar_lang=([^&]*)").match(params);
        return m.hasMatch() ? m.captured(1) : params;
    }

private slots:
    void initTestCase() { QVERIFY(prepareMainWindowEnvironment(m_tmp)); }

    void init()
    {
        m_w = std::make_unique<MainWindow>();
        m_sink.clear();
        m_w->setRequestSink(&m_sink);
        // The pause button may start speech: on recording drivers.
        m_w->setSpeechFactories(&m_drivers, &m_captures);
        m_w->classState().groupID = "g1";
        m_w->classState().groupMemberId = "member-1";
        // Languages the built-in table knows.
        m_w->classState().srcLangId = 1;
        m_w->classState().tarLangId = 2;
        m_w->createNonModelDialog();
        QVERIFY(compact() && full());
    }
    void cleanup() { m_w.reset(); }

    // Choosing a mode hides and empties the other window and shows the chosen one emptied at its reset
    // place; the target languages go out only when the shown languages changed (in any order).
    void modeChoice_data()
    {
        QTest::addColumn<bool>("chooseFull");
        QTest::newRow("compact") << false;
        QTest::newRow("full screen") << true;
    }
    void modeChoice()
    {
        QFETCH(bool, chooseFull);
        compact()->setSetting(withLangs(compact()->getSetting(), {3, 7}));
        full()->setSetting(withLangs(full()->getSetting(), {3, 7}));
        QWidget *chosen = chooseFull ? static_cast<QWidget *>(full()) : compact();
        QWidget *other = chooseFull ? static_cast<QWidget *>(compact()) : full();
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other));
        if (chooseFull)
            full()->slot_multiTarText(sentence(100, "old"));
        else
            compact()->slot_multiTarText(sentence(100, "old"));

        m_w->slot_desk_text_result(chooseFull);
        QCOMPARE(A::fullDeskshow(*m_w), chooseFull);
        QVERIFY(!other->isVisible());
        QVERIFY(chosen->isVisible());
        const QRect screen = m_w->screen()->geometry();
        if (!chooseFull) {
            QVERIFY(textsOf(compact(), 3).isEmpty());
            QCOMPARE(compact()->geometry(), QRect(screen.x(), screen.bottom() + 1 - 253, screen.width(), 253));
        } else {
            QCOMPARE(full()->geometry(), screen);
            QVERIFY(textsOf(full(), 3).isEmpty());
        }
        QCOMPARE(m_w->classState().deskshowLangIDs, (QVector<int>{3, 7}));
        QCOMPARE(sent(API_Group_SetStudentTranLang), 1);
        QCOMPARE(sent(API_Group_FindStudentTranLang), 1);
        QCOMPARE(lastTarLangs(), QString("1,2,3,7"));

        // The same languages in another order: nothing goes out.
        m_w->classState().deskshowLangIDs = {7, 3};
        m_w->slot_desk_text_result(chooseFull);
        QCOMPARE(sent(API_Group_SetStudentTranLang), 1);
    }

    // Each window's answers reach the main window through queued connections.
    void closeAnswer_data()
    {
        QTest::addColumn<bool>("fromFull");
        QTest::newRow("compact") << false;
        QTest::newRow("full screen") << true;
    }
    void closeAnswer()
    {
        QFETCH(bool, fromFull);
        m_w->classState().deskshowLangIDs = {3, 7};
        compact()->setSetting(withLangs(compact()->getSetting(), {3}));
        compact()->slot_multiTarText(sentence(100, "shown"));
        if (fromFull)
            emit full()->s_close();
        else
            emit compact()->s_close();
        QCOMPARE(sent(API_Group_SetStudentTranLang), 0); // queued: not yet
        QTRY_COMPARE(sent(API_Group_SetStudentTranLang), 1);
        QVERIFY(m_w->classState().deskshowLangIDs.isEmpty());
        QCOMPARE(lastTarLangs(), QString("1,2"));
        QCOMPARE(sent(API_Group_FindStudentTranLang), 1);
        QVERIFY(textsOf(compact(), 3).isEmpty());
    }

    // The compact window's close button, pressed as a user does, ends in the same place.
    void closeButtonOfTheCompactWindow()
    {
        m_w->classState().deskshowLangIDs = {3};
        compact()->show();
        QVERIFY(QTest::qWaitForWindowExposed(compact()));
        QWindow *handle = compact()->windowHandle();
        QTest::mouseMove(handle, QPoint(compact()->width() / 2, 10));
        auto *close = compact()->findChild<QPushButton *>("pushButtonClose");
        QVERIFY(close->isVisible());
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, close->mapTo(compact(), close->rect().center()));
        QVERIFY(!compact()->isVisible());
        QTRY_VERIFY(m_w->classState().deskshowLangIDs.isEmpty());
        QCOMPARE(sent(API_Group_SetStudentTranLang), 1);
    }

    void settingChangedAnswer()
    {
        compact()->setSetting(withLangs(compact()->getSetting(), {3, 7}));
        emit compact()->s_settingChanged(false);
        QTRY_COMPARE(sent(API_Group_SetStudentTranLang), 1);
        QCOMPARE(m_w->classState().deskshowLangIDs, (QVector<int>{3, 7}));
        // The same languages go out again.
        emit compact()->s_settingChanged(false);
        QTRY_COMPARE(sent(API_Group_SetStudentTranLang), 2);

        // No language shown: the list empties and nothing goes out; the sync switch follows the record.
        DeskShow2SettingInfo none = withLangs(compact()->getSetting(), {});
        none.subtitleToggleSetting.bSyncPauseInput = false;
        compact()->setSetting(none);
        QVERIFY(A::syncPauseInput(*m_w));
        emit compact()->s_settingChanged(false);
        QTRY_VERIFY(!A::syncPauseInput(*m_w));
        QVERIFY(m_w->classState().deskshowLangIDs.isEmpty());
        QCOMPARE(sent(API_Group_SetStudentTranLang), 2);
        QVERIFY(!full()->getSetting().subtitleToggleSetting.bSyncPauseInput);
    }

    // With sync pause on, the overlays show whether speech runs, silently; off, the button is the
    // meeting's subtitle switch.
    void pauseAnswer_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("speechRunStat");
        QTest::addColumn<bool>("overlaysPaused");
        QTest::addColumn<QString>("logged");
        // With sync the button toggles speech: running pauses, paused resumes, none starts a session.
        QTest::newRow("sync, speech runs") << true << 1 << true
                                           << "slot_speechProcess stop SpeechTrans, m_speechRunStat == 1";
        QTest::newRow("sync, speech paused") << true << 2 << false
                                             << "slot_speechProcess run SpeechTrans, m_speechRunStat == 2";
        QTest::newRow("sync, no speech yet") << true << 0 << false
                                             << "slot_speechProcess create new SpeechTrans, obj=";
        QTest::newRow("no sync") << false << 1 << false << "updateSrtSwitchRuntimeStatus srtSwitch not change, srtSwitch=0";
    }
    void pauseAnswer()
    {
        QFETCH(bool, sync);
        QFETCH(int, speechRunStat);
        QFETCH(bool, overlaysPaused);
        QFETCH(QString, logged);
        A::syncPauseInput(*m_w) = sync;
        m_w->speechSession().state().m_speechRunStat = speechRunStat;
        QSignalSpy compactPause(compact(), &DeskShow2::s_pauseInputChanged);
        LogCatcher log;
        emit compact()->s_pauseInputChanged(true);
        QTRY_VERIFY(m_w->speechSession().state().m_bT3Y1Started);
        QCOMPARE(log.matching(logged).size(), 1);
        QCOMPARE(compact()->isPauseInput(), overlaysPaused);
        QCOMPARE(full()->isPauseInput(), overlaysPaused);
        // The overlays' own state changes do not come back.
        QCOMPARE(compactPause.size(), 1);
    }

    void audioChooserAnswers()
    {
        auto *popup = new QWidget(m_w.get(), Qt::Tool | Qt::FramelessWindowHint);
        A::setOwnedStandIns(*m_w, {nullptr, popup});
        popup->show();
        LogCatcher log;
        emit compact()->s_showAudioInputChoise(false, 10, 20, 150, 22);
        QTRY_COMPARE(log.matching("slot_deskshow2_showAudioInputChoise, isFullScreen: false QRect(10,20 150x22)").size(), 1);
        emit full()->s_hideAudioInputChoise(true);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(log.matching("slot_deskshow2_hideAudioInputChoise, isFullScreen: true").size(), 1);
    }

    // One picker for the subtitle windows and the tool bar: above everything when a subtitle window asked for
    // it (anchored where the window said), an ordinary pop-up above its arrow when the tool bar did; its
    // speaker toggle shows the transcript's speaker column and is kept for the class; a class end stops its
    // meters and turns the toggle off, and the next opening takes what the last class start recorded.
    void audioPickerForOverlayAndToolBar()
    {
        auto endpoints = std::make_shared<am::fake_endpoints>();
        const am::record_audio_factory previous = am::set_record_audio_factory(am::fake_endpoints::factory(endpoints));
        A::userInfo(*m_w).speakerDiarizationEnabled = 1;
        A::inputDevicesList(*m_w) = {audioDevice("Default", "Default", true), audioDevice("mic1", "Mic", true)};
        A::outputDevicesList(*m_w) = {audioDevice("Default", "Default", true), audioDevice("speakers", "Speakers", true)};
        m_w->classState().inputDeviceId = "mic1";
        m_w->classState().outputDeviceId.clear();
        A::speakerSwitch(*m_w) = false;
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));

        emit compact()->s_showAudioInputChoise(false, 10, 20, 150, 22);
        QTRY_VERIFY(A::audioInputChoise(*m_w));
        auto *picker = qobject_cast<AudioInputChoise *>(A::audioInputChoise(*m_w));
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(picker->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(picker->anchorRect(), QRect(10, 20, 150, 22));
        QVERIFY(picker->speakerSwitch());
        QCOMPARE(QString::fromStdString(picker->microphoneRecorder()->get_device_id()), QString("mic1"));
        QVERIFY(!A::speakerSwitchClassEnded(*m_w));
        QTest::keyClick(picker, Qt::Key_Escape);
        QVERIFY(!picker->isVisible());

        auto *arrow = control<QPushButton>(*m_w, "toolButtonT3B2C1");
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(A::audioInputChoise(*m_w), picker); // the same picker
        QVERIFY(!(picker->windowFlags() & Qt::WindowStaysOnTopHint));
        const QPoint arrowAt = arrow->mapToGlobal(QPoint(0, 0));
        QCOMPARE(picker->anchorRect(), QRect(arrowAt.x(), arrowAt.y() - picker->height() - arrow->height() + 1,
                                             arrow->width(), arrow->height()));

        QTest::mouseClick(picker->findChild<QPushButton *>("pushButtonShowSpeaker"), Qt::LeftButton);
        QTRY_VERIFY(A::showSpeakerColumn(*m_w));
        QVERIFY(m_w->classState().meetingSpeakerSwitch);
        bool stored = false;
        bool reported = false;
        m_w->loadSpeakerStatusFlag("g1", stored, reported);
        QVERIFY(stored);
        QVERIFY(reported);

        m_w->classFinish(true);
        QVERIFY(!picker->microphoneRecorder());
        QCOMPARE(endpoints->alive(), 0);
        QVERIFY(!picker->m_bShowSpeaker);
        QVERIFY(picker->findChild<QPushButton *>("pushButtonShowSpeaker")->styleSheet().contains("t36setting_off.png"));
        QVERIFY(A::speakerSwitchClassEnded(*m_w));
        A::speakerSwitch(*m_w) = true; // what the next class start recorded
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTRY_VERIFY(picker->m_bShowSpeaker);
        am::set_record_audio_factory(previous);
    }

    // The main window feeds and clears each window through its own signals; a class end forgets the
    // clear, so the next class's sentences (offsets near 0 again) show.
    void classEndForgetsTheClear_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::newRow("compact") << false;
        QTest::newRow("full screen") << true;
    }
    void classEndForgetsTheClear()
    {
        QFETCH(bool, isFull);
        compact()->setSetting(withLangs(compact()->getSetting(), {3}));
        full()->setSetting(withLangs(full()->getSetting(), {3}));
        auto texts = [&] { return isFull ? textsOf(full(), 3) : textsOf(compact(), 3); };
        auto feed = [&](qint64 offset, const QString &text) {
            if (isFull)
                emit m_w->subtitleFeed().s_setDeskMultiTarTextFull(sentence(offset, text));
            else
                emit m_w->subtitleFeed().s_setDeskMultiTarText(sentence(offset, text));
        };
        (isFull ? static_cast<QWidget *>(full()) : compact())->show();
        feed(5000000, "first class");
        QTRY_COMPARE(texts(), QStringList{"first class"});
        if (isFull)
            emit m_w->s_setDeskCleanContentFull(1);
        else
            emit m_w->s_setDeskCleanContent(1);
        QTRY_VERIFY(texts().isEmpty());
        feed(4000, "dropped");
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(texts().isEmpty());

        m_w->classFinish(true);
        QVERIFY(!compact()->isVisible());
        QVERIFY(!full()->isVisible());
        feed(4000, "next class");
        QTRY_COMPARE(texts(), QStringList{"next class"});
    }

    // A class in the window: a subtitle mode chosen, a final recognition merged as the recognition road
    // merges it, then its post-edit; both reach the chosen window's panes through the main window's feed.
    void aSentenceAndItsEditReachThePanes_data()
    {
        QTest::addColumn<bool>("isFull");
        QTest::newRow("compact") << false;
        QTest::newRow("full screen") << true;
    }
    void aSentenceAndItsEditReachThePanes()
    {
        QFETCH(bool, isFull);
        auto texts = [&](int langId) { return isFull ? textsOf(full(), langId) : textsOf(compact(), langId); };
        m_w->tabChange(control<QWidget>(*m_w, "tab2"), true);
        A::userInfo(*m_w).id = "u1";
        m_w->classState().bClassStarted = true;
        m_w->speechSession().state().m_speechRunStat = 1;
        m_w->adjustTransBtnStyleSheet(false);
        m_w->tabChange(control<QWidget>(*m_w, "tab3"), false);
        m_w->initDeskShowLangSettings(isFull);
        m_w->slot_desk_text_result(isFull);
        QWidget *chosen = isFull ? static_cast<QWidget *>(full()) : compact();
        QVERIFY(chosen->isVisible());
        QCOMPARE(isFull ? full()->paneSet().countWithLanguage() : compact()->paneSet().countWithLanguage(), 2);

        const quint64 offset = 10000000;
        const quint64 duration = 20000000;
        GroupSendGroupMessageRecognizing r;
        r.sessionId = "session-1";
        r.srcLang = "1";
        r.srcContent = QString::fromUtf8("今天天气很好。");
        r.isRecognized = true;
        r.accurateTransModeSelected = false;
        r.translations = {{"en", "The weather is fine today."}};
        r.offset = QString::number(offset);
        r.duration = QString::number(duration);
        r.tarLangIds = {2};
        m_w->sentenceStore().insertOffsetAndDuration(offset, duration, r.srcContent, r);
        m_w->updateTransSentenceRefView(SendGroupMessageRecognized, offset, duration);
        QTRY_COMPARE(texts(1), QStringList{QString::fromUtf8("今天天气很好。")});
        QCOMPARE(texts(2), QStringList{"The weather is fine today."});

        GroupPostEditedData edit;
        edit.offset = r.offset;
        edit.duration = r.duration;
        edit.contents = {{"1", QString::fromUtf8("今天天气不错。")}, {"2", "Nice weather today."}};
        m_w->sentenceStore().insertGroupPostEditedData(offset, duration, QString(), edit);
        m_w->updateTransSentenceRefView(SendGroupMessagePostEdited, offset, duration, {1, 2});
        QTRY_COMPARE(texts(1), QStringList{QString::fromUtf8("今天天气不错。")});
        QCOMPARE(texts(2), QStringList{"Nice weather today."});
    }
};

QTEST_MAIN(TstMainWindowOverlay)
#include "tst_mainwindowoverlay.moc"
