// The speech session and the recognition road inside the real main window, on a recording speech driver
// and capture back end, a recording request sink and a manual clock: the start button, the class view with
// a partial in the live box, pause and the subtitle windows' pause, the reconnect prompt and the user's
// restart, class end against a pending restart or an open prompt, the clear button, and the replies that
// reach the driver. Pictures of the class view with a partial and of the prompt go to build/screenshots/.

#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "dynamictextedit2.h"
#include "mainwindowtestaccess.h"
#include "modalexec.h"
#include "apicodes.h"
#include "common.h"
#include "mainwindowstyles.h"
#include "mytoolbutton.h"
#include "sessiontestkit.h"
#include "transsentencelist.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace sessiontest;

namespace {

QString shotDir()
{
    return QStringLiteral(VARNOLT_SCREENSHOT_DIR);
}

void saveShot(const QPixmap &pm, const QString &name)
{
    QVERIFY(QDir().mkpath(shotDir()));
    QVERIFY(!pm.isNull());
    QVERIFY2(pm.save(shotDir() + "/" + name + ".png"), qPrintable(name));
}

// Runs what queued connections and 0 ms single-shots have posted, layouts included.
void settle(FakeTimeSource &time)
{
    for (int i = 0; i < 3; ++i) {
        time.advance(0);
        QCoreApplication::processEvents();
    }
}

// The window with its speech parts replaced by recorders.
struct SpeechWindow
{
    SpeechWindow()
        : drivers(&events)
        , captures(&events)
    {
        w.setSpeechFactories(&drivers, &captures);
        w.setRequestSink(&sink);
    }

    // From the page into a class: host u1 speaks Chinese into English; the class view shown.
    void enterClass()
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.tabChange(control<QWidget>(w, "tab2"), true);
        UserInfo &user = MainWindowTestAccess::userInfo(w);
        user.id = "u1";
        user.accessToken = "tok";
        w.classState().groupID = "g1";
        w.classState().srcLangId = 1;
        w.classState().tarLangId = 2;
        w.classState().srcLangSpeechCode = "zh-CN";
        w.classState().tarLangSpeechCode = "en-US";
        w.classState().currentFromLanguages = {1, 2};
        w.classState().bClassStarted = true;
        const bool english = g_languageType == LanguageTypeEn;
        control<QLabel>(w, "labelT3Y1Top2")->setText(english ? "Chinese" : "中文");
        control<QLabel>(w, "labelT3Y2Top2")->setText(english ? "English" : "英语");
        w.tabChange(control<QWidget>(w, "tab3"), false);
        w.adjustLayoutBySpeechRunStat();
        w.createNonModelDialog();
    }
    SpeechRunState &state() { return w.speechSession().state(); }
    FakeDriver *driver() const { return drivers.last(); }
    void recognize(const GroupSendGroupMessageRecognizing &r)
    {
        emit driver()->s_recognizing("g1", QVariant::fromValue(r));
        settle(scope.time);
    }
    DynamicTextEdit2 *liveBox(const char *name)
    {
        QWidget *lowerPanel = control<QWidget>(w, "widget_20")->parentWidget();
        return lowerPanel->findChild<DynamicTextEdit2 *>(QString::fromLatin1(name));
    }

    QStringList events;
    FakeDriverFactory drivers;
    FakeCaptureFactory captures;
    RecordingRequestSink sink;
    FakeTimeScope scope;
    MainWindow w;
};

GroupSendGroupMessageRecognizing recognition(quint64 offset, const QString &text, bool final)
{
    GroupSendGroupMessageRecognizing r = Rig::recognition(offset, 20000000, text, final);
    r.translations = {{"en", final ? "The weather is nice today." : "The weather today"}};
    return r;
}

// Answers every modal dialog with fn and keeps what it saw.
class Answer
{
public:
    explicit Answer(std::function<void(ConfirmDialog *)> fn)
    {
        ModalExec::setHook([this, fn](QDialog *d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                qWarning() << "the dialog was not exposed";
            auto *confirm = qobject_cast<ConfirmDialog *>(d);
            ++count;
            if (confirm) {
                for (QPushButton *b : confirm->findChildren<QPushButton *>())
                    if (b->isVisible() && !b->text().isEmpty())
                        buttons << b->text();
                for (QLabel *l : confirm->findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        labels << l->text();
                fn(confirm);
            }
            const bool open = d->isVisible();
            stillOpen << open;
            if (open)
                d->close();
            return int(QDialog::Accepted);
        });
    }
    ~Answer() { ModalExec::setHook(nullptr); }

    int count = 0;
    QStringList buttons;
    QStringList labels;
    QList<bool> stillOpen; // whether the dialog was still open when the answer returned
};

void clickConfirm(ConfirmDialog *d)
{
    QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
}

} // namespace

class TstMainWindowSpeech : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<TestConfig> m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(prepareMainWindowEnvironment(m_tmp));
        m_config = std::make_unique<TestConfig>();
    }
    void cleanupTestCase() { m_config.reset(); }

    void startSpeakPause_data();
    void startSpeakPause();
    void reconnectPrompt_data();
    void reconnectPrompt();
    void classEndStopsRestartAndPrompt();
    void clearButton();
    void repliesReachTheDriver();
};

void TstMainWindowSpeech::startSpeakPause_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "1";
    QTest::newRow("en") << "2";
}

void TstMainWindowSpeech::startSpeakPause()
{
    QFETCH(QString, language);
    m_config->write("defaultLanguage=" + language + "\nspeechMediaSource=stream\n");
    SpeechWindow s;
    s.enterClass();
    MainWindow &w = s.w;
    QVERIFY(control<QWidget>(w, "widgetT3Y1Start")->isVisible());
    QVERIFY(!control<QWidget>(w, "listWidget")->isVisible());

    // The big start button builds the session.
    QTest::mouseClick(control<QPushButton>(w, "pushButtonT3Y1Start"), Qt::LeftButton);
    settle(s.scope.time);
    SpeechRunState &st = s.state();
    QCOMPARE(st.m_speechRunStat, 1);
    QVERIFY(st.m_bT3Y1Started);
    QCOMPARE(s.drivers.count(), 1);
    QVERIFY(s.events.contains("setGroupId g1"));
    QVERIFY(s.events.contains("setSrcLang 1|zh-CN|zh-Hans|2|en-US|en"));
    QVERIFY(s.events.contains("setFromLanguages en-US=2,zh-CN=1"));
    QVERIFY(s.events.contains("media start 0||"));
    QVERIFY(s.driver()->started);
    QVERIFY(!control<QWidget>(w, "widgetT3Y1Start")->isVisible());
    QVERIFY(control<QWidget>(w, "listWidget")->isVisible());
    QVERIFY(s.liveBox("textEdit_1")->isVisible());
    QVERIFY(!control<QRadioButton>(w, "radioButtonT3BTest2")->isEnabled());
    QCOMPARE(control<QToolButton>(w, "toolButtonT3B1")->styleSheet(), QString(MainWindowStyles::kCaptionActive));

    // Voice on the microphone lights its button.
    s.captures.last()->sayInput(true);
    QVERIFY(control<MyToolButton>(w, "toolButtonT3B2")->normalIconPath().contains("t3microphone_speaking"));

    // A partial reaches the live boxes and is posted to the class.
    s.recognize(recognition(10000000, "今天天气", false));
    QCOMPARE(s.liveBox("textEdit_1")->toPlainText(), QString("今天天气"));
    QCOMPARE(s.liveBox("textEdit_2")->toPlainText(), QString("The weather today"));
    QCOMPARE(s.sink.ops().count(API_Group_FindLangAndSend), 1);
    const int post = s.sink.lastIndexOf(API_Group_FindLangAndSend);
    QVERIFY(s.sink.paramText(post).contains("group_id=g1"));
    const auto posted = s.sink.calls().at(post).args.at(0).value<GroupSendGroupMessageRequest>();
    QCOMPARE(posted.srcContent, QString("今天天气"));
    QCOMPARE(posted.type, QString("1"));
    QCOMPARE(st.m_offsetCurrent, 10000000ULL);
    saveShot(w.grab(), QString("mainwindow_speech_partial_") + (language == "2" ? "en" : "zh"));

    // The final takes the live boxes' place in a row.
    s.recognize(recognition(10000000, "今天天气很好。", true));
    QVERIFY(s.liveBox("textEdit_1")->toPlainText().isEmpty());
    QCOMPARE(control<TransSentenceList>(w, "listWidget")->rowAt(0)->getItemInfo().text1, QString("今天天气很好。"));

    // Pause and resume with the start/pause button: commands, capture and the subtitle windows' pause.
    DeskShow2 *compact = MainWindowTestAccess::deskShow2(w);
    DeskShow2Full *full = MainWindowTestAccess::deskShow2Full(w);
    QVERIFY(compact && full);
    QVERIFY(!compact->isPauseInput());
    QTest::mouseClick(control<QToolButton>(w, "toolButtonT3B1"), Qt::LeftButton);
    settle(s.scope.time);
    QCOMPARE(st.m_speechRunStat, 2);
    QCOMPARE(s.driver()->commands, QList<int>{SpeechRunCmd_Stop});
    QVERIFY(!s.captures.last()->isStarted());
    QVERIFY(compact->isPauseInput() && full->isPauseInput());
    QCOMPARE(control<QToolButton>(w, "toolButtonT3B1")->styleSheet(), QString(MainWindowStyles::kCaptionNormal));
    QVERIFY(control<MyToolButton>(w, "toolButtonT3B2")->normalIconPath().contains("t3microphone_normal"));
    QTest::mouseClick(control<QToolButton>(w, "toolButtonT3B1"), Qt::LeftButton);
    settle(s.scope.time);
    QCOMPARE(st.m_speechRunStat, 1);
    QCOMPARE(s.driver()->commands, (QList<int>{SpeechRunCmd_Stop, SpeechRunCmd_Run}));
    QVERIFY(s.captures.last()->isStarted());
    QVERIFY(!compact->isPauseInput() && !full->isPauseInput());
}

void TstMainWindowSpeech::reconnectPrompt_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "1";
    QTest::newRow("en") << "2";
}

void TstMainWindowSpeech::reconnectPrompt()
{
    QFETCH(QString, language);
    m_config->write("defaultLanguage=" + language + "\nspeechMediaSource=stream\n");
    SpeechWindow s;
    s.enterClass();
    MainWindow &w = s.w;
    QTest::mouseClick(control<QPushButton>(w, "pushButtonT3Y1Start"), Qt::LeftButton);
    settle(s.scope.time);
    s.recognize(recognition(10000000, "今天天气", false));

    const QString name = QString("mainwindow_speech_reconnect_prompt_") + (language == "2" ? "en" : "zh");
    Answer answer([&](ConfirmDialog *d) {
        // The prompt over the class view, as the user sees it.
        QPixmap shot = w.grab();
        QPainter p(&shot);
        p.drawPixmap(w.mapFromGlobal(d->mapToGlobal(QPoint(0, 0))), d->grab());
        p.end();
        saveShot(shot, name);
        clickConfirm(d);
    });

    // With no automatic restart configured, the cancellation asks the user 100 ms later; the class hears
    // that speech is off.
    QCOMPARE(MainWindowTestAccess::runtimeStatus(w).meetingSwitch, 1);
    emit s.driver()->s_cancel(1, 7);
    settle(s.scope.time);
    SpeechRunState &st = s.state();
    QCOMPARE(st.m_speechRunStat, 0);
    QCOMPARE(MainWindowTestAccess::runtimeStatus(w).meetingSwitch, 0);
    QVERIFY(!st.m_media);
    QCOMPARE(answer.count, 0);
    s.scope.time.advance(100);
    QCOMPARE(answer.count, 1);
    QCOMPARE(answer.buttons, QStringList{QObject::tr("重新开始")});
    QVERIFY(answer.labels.contains(QObject::tr("语音采集已中断，请重新开始")));
    if (language == "2")
        QVERIFY(answer.labels.contains("Speech acquisition has been paused. Please restart."));

    // "Restart" builds a new session.
    settle(s.scope.time);
    QCOMPARE(st.m_speechRunStat, 1);
    QCOMPARE(MainWindowTestAccess::runtimeStatus(w).meetingSwitch, 1);
    QCOMPARE(s.drivers.count(), 2);
    QVERIFY(st.m_media);
}

void TstMainWindowSpeech::classEndStopsRestartAndPrompt()
{
    // An open prompt closes at class end; its restart cannot start speech in no class.
    m_config->write("speechMediaSource=stream\n");
    {
        SpeechWindow s;
        s.enterClass();
        QTest::mouseClick(control<QPushButton>(s.w, "pushButtonT3Y1Start"), Qt::LeftButton);
        settle(s.scope.time);
        Answer answer([&](ConfirmDialog *) {
            s.w.classState().groupID.clear();
            s.w.classFinish(true);
        });
        emit s.driver()->s_cancel(1, 7);
        s.scope.time.advance(100);
        QCOMPARE(answer.count, 1);
        QCOMPARE(answer.stillOpen, QList<bool>{false});
        s.scope.time.advance(5000);
        QCOMPARE(s.drivers.count(), 1);
        QCOMPARE(s.sink.ops().count(API_Group_FindLangAndSend), 0);
    }
    // A restart armed before class end does not fire after it, not even into the next class.
    m_config->write("speechMediaSource=stream\nspeechmaxreconnectnum=2\n");
    {
        SpeechWindow s;
        s.enterClass();
        QTest::mouseClick(control<QPushButton>(s.w, "pushButtonT3Y1Start"), Qt::LeftButton);
        settle(s.scope.time);
        emit s.driver()->s_cancel(1, 7);
        settle(s.scope.time);
        QCOMPARE(s.state().m_speechReconeectNum, 1);
        s.w.classFinish(true);
        QCOMPARE(s.state().m_speechReconeectNum, 0);
        s.w.classState().groupID = "g2";
        s.scope.time.advance(5000);
        QCOMPARE(s.drivers.count(), 1);
        QCOMPARE(s.state().m_speechRunStat, 0);
    }
}

void TstMainWindowSpeech::clearButton()
{
    m_config->write("");
    SpeechWindow s;
    s.enterClass();
    QTest::mouseClick(control<QPushButton>(s.w, "pushButtonT3Y1Start"), Qt::LeftButton);
    settle(s.scope.time);
    s.recognize(recognition(10000000, "第一句。", true));
    s.recognize(recognition(40000000, "第二", false));
    auto *list = control<TransSentenceList>(s.w, "listWidget");
    QCOMPARE(list->rowAt(0)->getItemInfo().text1, QString("第一句。"));
    QCOMPARE(s.liveBox("textEdit_1")->toPlainText(), QString("第二"));

    Answer answer([](ConfirmDialog *d) { clickConfirm(d); });
    QTest::mouseClick(control<QToolButton>(s.w, "toolButtonT3B9"), Qt::LeftButton);
    settle(s.scope.time);
    QCOMPARE(answer.count, 1);
    answer.buttons.sort();
    QStringList expected{QObject::tr(" 清屏 "), QObject::tr("取消")};
    expected.sort();
    QCOMPARE(answer.buttons, expected);
    QVERIFY(s.liveBox("textEdit_1")->toPlainText().isEmpty());
    QVERIFY(!list->rowAt(0) || list->rowAt(0)->getItemInfo().text1.isEmpty());
    QCOMPARE(s.w.sentenceStore().rowStore().size(), 0);
    QCOMPARE(s.w.sentenceStore().recognitionStore().size(), 2); // the sentences themselves stay
}

void TstMainWindowSpeech::repliesReachTheDriver()
{
    m_config->write("speechTarLangsIncrementEnable=true\n");
    SpeechWindow s;
    s.enterClass();
    s.w.speechSession().state().m_speechTarLangs = {"zh-Hans", "en"};
    QTest::mouseClick(control<QPushButton>(s.w, "pushButtonT3Y1Start"), Qt::LeftButton);
    settle(s.scope.time);

    // The audience's languages as the request hands them back: a new one changes the driver's targets.
    const QByteArray audience = "{\"code\":200,\"msg\":\"ok\",\"data\":{\"data\":[\"3\"]}}";
    QVERIFY(QMetaObject::invokeMethod(&s.w, "slot_group_findStudentTranLang_finish", Qt::QueuedConnection,
                                      Q_ARG(QByteArray, audience), Q_ARG(quint64, 0), Q_ARG(quint64, 0),
                                      Q_ARG(bool, true), Q_ARG(QString, "u")));
    settle(s.scope.time);
    QCOMPARE(s.driver()->targets, (QMap<QString, int>{{"zh-Hans", 1}, {"en", 2}, {"ja", 3}}));
    QCOMPARE(s.driver()->commands, QList<int>{SpeechRunCmd_UpdateTargetLanguage});

    // The phrase list.
    const QByteArray phrases = "{\"code\":200,\"msg\":\"ok\",\"data\":{\"list\":[{\"phrase\":\"Varnolt\"}]}}";
    QVERIFY(QMetaObject::invokeMethod(&s.w, "slot_phrase_selectByUserId_finish", Qt::QueuedConnection,
                                      Q_ARG(QByteArray, phrases)));
    settle(s.scope.time);
    QCOMPARE(s.driver()->phrases, QVector<QString>{"Varnolt"});
    QCOMPARE(s.driver()->commands.last(), int(SpeechRunCmd_UpdatePhrases));

    // A remote switch 0 pauses, 1 resumes.
    s.w.applyMeetingSwitch(0);
    QCOMPARE(s.state().m_speechRunStat, 2);
    s.w.applyMeetingSwitch(0);
    QCOMPARE(s.state().m_speechRunStat, 2);
    s.w.applyMeetingSwitch(1);
    QCOMPARE(s.state().m_speechRunStat, 1);
}

QTEST_MAIN(TstMainWindowSpeech)
#include "tst_mainwindowspeech.moc"
