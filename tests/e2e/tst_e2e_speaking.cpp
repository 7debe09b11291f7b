// Speaking in a class, end to end: the real window against the double (voice-activity recogniser with
// scripted text and translations, messaging group, meeting API), stream mode on the private PulseAudio,
// the refined-translation account. Signed in and a class started from the page, the start button pressed,
// espeak-ng sentences played into the virtual microphone grow as partials in the live box; each final
// makes a row waiting for its refinement; the double's held refined replies, once released, turn the rows
// refined; the speaker of a long sentence is matched by voiceprint; another member's post-edit and deletion
// reach the rows, a malformed edit and a meeting switch that is no number are refused; the class's meeting
// switch pauses and resumes speech. A picture of each step and the client's log go to build/screenshots/.
// In a second class the host picks the compact subtitle overlay with the desktop-subtitle button: each
// spoken sentence and another member's edit of it reach the overlay's panes, and picking the mode again
// empties the overlay and places it where the host last put it.

#include "../common/environmentskip.h"
#include "../common/rawhttp.h"
#include "apicodes.h"
#include "clouddouble.h"
#include "desksettingdialog.h"
#include "deskshow2.h"
#include "deskshow2item.h"
#include "dynamictextedit3.h"
#include "dynamictextedit2.h"
#include "groupservice.h"
#include "initresources.h"
#include "loadingwidget.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "classwindowfixture.h"
#include "meetingtestkit.h"
#include "modalexec.h"
#include "pagetestkit.h"
#include "speechservice.h"
#include "transsentencelist.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;

namespace {

const char *const kLines[] = {"good morning everyone and welcome to the first lesson",
                              "today we talk about the weather", "and now we go on after the pause"};

QString translated(const QString &line)
{
    return QStringLiteral("译文：") + line;
}

} // namespace

class TstE2eSpeaking : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    QTemporaryDir m_sounds;
    cd::SpeechService *m_speech = nullptr;
    QVector<QPair<QString, QByteArray>> m_savedLogs; // each client log saved so far: file and text
    QString m_groupId;
    int m_shot = 0;

    template <typename T>
    T *child(const char *name) { return control<T>(*m_w, name); }

    void screenshot(const QString &name)
    {
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        const QString file = QString("%1/speaking_%2_%3.png").arg(VARNOLT_SCREENSHOT_DIR).arg(++m_shot).arg(name);
        QVERIFY(m_w->grab().save(file));
    }

    DynamicTextEdit2 *liveBox(const char *name)
    {
        QWidget *lowerPanel = child<QWidget>("widget_20")->parentWidget();
        return lowerPanel->findChild<DynamicTextEdit2 *>(QString::fromLatin1(name));
    }

    // espeak-ng speech as a WAV file.
    QString speech(int n)
    {
        const QString path = m_sounds.filePath(QString("line%1.wav").arg(n));
        if (!QFile::exists(path)
            && QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "150", "-w", path, kLines[n]}) != 0)
            return QString();
        return path;
    }
    void say(int n)
    {
        const QString wav = speech(n);
        QVERIFY(!wav.isEmpty());
        QVERIFY(QProcess::startDetached("paplay", {"-d", "micfeed", wav}));
    }

    // The host's rows, oldest first.
    QList<TransSentenceItem *> hostRows()
    {
        QList<TransSentenceItem *> rows;
        auto *list = child<TransSentenceList>("listWidget");
        for (int i = 0; i < list->count(); ++i) {
            TransSentenceItem *row = list->rowAt(i);
            if (row && row->getItemInfo().key == A::userInfo(*m_w).id && row->getItemInfo().sentenceStat > 0)
                rows << row;
        }
        return rows;
    }
    TransSentenceItem *rowSaying(int n)
    {
        for (TransSentenceItem *row : hostRows())
            if (row->getItemInfo().text1 == kLines[n])
                return row;
        return nullptr;
    }

    // A report from another member of the class, through the double's messaging group.
    void report(const QString &key, const QJsonValue &value)
    {
        httplib::Client control("127.0.0.1", m_double->httpPort());
        const QJsonObject content{{"item", key}, {"value", value}, {"user_id", "u-editor"}};
        const QJsonObject body{{"groupId", m_groupId}, {"sender", "u-editor"}, {"content", content}};
        auto r = control.Post("/_control/im/report", QJsonDocument(body).toJson().toStdString(), "application/json");
        QVERIFY(r && r->status == 200);
    }
    // The speech script from line first on: a new recognition session starts reading it from its top.
    void scriptFrom(int first)
    {
        QVector<cd::SpeechLine> lines;
        for (int n = first; n < 3; ++n) {
            cd::SpeechLine l;
            l.text = kLines[n];
            l.translations = {{"zh-Hans", translated(kLines[n])}};
            lines << l;
        }
        m_speech->setScript(lines);
    }
    void controlPost(const char *path, const QJsonObject &body)
    {
        httplib::Client http("127.0.0.1", m_double->httpPort());
        auto r = http.Post(path, QJsonDocument(body).toJson().toStdString(), "application/json");
        QVERIFY(r && r->status == 200);
    }

    // A translucent window (the overlay, the mode dialog's shadow) on a backdrop, as it shows over a slide.
    void overlayScreenshot(const QString &name, QWidget *window = nullptr)
    {
        if (!window)
            window = A::deskShow2(*m_w);
        QImage picture(window->size(), QImage::Format_ARGB32);
        picture.fill(QColor(40, 44, 52));
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window->grab());
        painter.end();
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        const QString file = QString("%1/overlay_%2.png").arg(VARNOLT_SCREENSHOT_DIR, name);
        QVERIFY(picture.save(file));
    }

    // The overlay's pane of a language.
    DynamicTextEdit3 *overlayPane(int langId)
    {
        for (DeskShow2Item *pane : A::deskShow2(*m_w)->paneSet().panes())
            if (pane->getLangId() == langId && pane->isVisible())
                return pane->findChild<DynamicTextEdit3 *>();
        return nullptr;
    }
    // The text a pane holds for the sentence spoken at offset; empty when it has none.
    QString paneText(int langId, quint64 offset)
    {
        DynamicTextEdit3 *pane = overlayPane(langId);
        if (!pane)
            return QString();
        for (const DynamicTextEdit3::TextSeg3 &seg : pane->textMap())
            if (seg.offset == offset)
                return seg.text;
        return QString();
    }

    // The host picks the compact overlay: the desktop-subtitle button, then OK on the mode dialog with the
    // overlay's tile selected.
    void pickCompactOverlay()
    {
        QTest::mouseClick(child<QWidget>("toolButtonT3B4"), Qt::LeftButton);
        DeskSettingDialog *modes = m_w->findChild<DeskSettingDialog *>();
        QVERIFY(modes);
        QTRY_VERIFY_WITH_TIMEOUT(modes->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(modes));
        auto *compactTile = modes->findChild<QWidget *>("widget_5");
        QTest::mouseClick(compactTile, Qt::LeftButton, Qt::NoModifier, QPoint(compactTile->width() / 2, 12));
        QVERIFY(!modes->isFullSelected());
        overlayScreenshot("mode_dialog", modes);
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(A::deskShow2(*m_w)->isVisible(), 5000);
        QVERIFY(!modes->isVisible());
    }

    // The overlay's default place: the whole width of the main window's screen, 253 pixels high at its
    // bottom.
    QRect overlayHome()
    {
        const QRect screen = m_w->screen()->geometry();
        return QRect(screen.x(), screen.bottom() + 1 - 253, screen.width(), 253);
    }

    // The client's log of the test function beside its pictures, one file per function; what was written
    // is kept to check at the end that no later function replaced it.
    void saveLog()
    {
        if (!m_log)
            return;
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        const QString path =
            QString("%1/speaking_client_%2.log").arg(VARNOLT_SCREENSHOT_DIR, QTest::currentTestFunction());
        const QByteArray text = m_log->lines().join('\n').toUtf8();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size(), qPrintable(path));
        m_savedLogs.append({path, text});
    }

    void startClassFromThePage()
    {
        QTest::keyClicks(child<QLineEdit>("lineEditT1User"), "demo");
        QTest::keyClicks(child<QLineEdit>("lineEditT1Passwd"), "demo");
        QTest::mouseClick(child<QPushButton>("pushButtonT1Enter"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(A::webLoaded(*m_w), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pageBridgeUp(*m_page), 30000);
        m_page->postAction(QJsonObject{{"action", "createAndStart"}, {"srcLang", "2"}, {"tarLang", "1"},
                                       {"audioType", "mic"}, {"micName", "VirtualMic"}});
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab3"), 30000);
        m_groupId = m_w->classState().groupID;
        QVERIFY(!m_groupId.isEmpty());
        // In the class's group, with the class's languages given to the service.
        QTRY_COMPARE_WITH_TIMEOUT(m_double->module<cd::GroupService>()->members(m_groupId), QStringList{"u1001"},
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_sink.lastIndexOf(API_Group_SetStudentTranLang) >= 0, 20000);
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers() && testenv::hasPrograms({"paplay"}),
                    "needs the private PulseAudio of scripts/test and paplay");
        SKIP_UNLESS(testenv::Need::EspeakNg, testenv::hasPrograms({"espeak-ng"}), "needs espeak-ng");
        QVERIFY(m_sounds.isValid());
        for (int n = 0; n < 3; ++n)
            QVERIFY(!speech(n).isEmpty());
        varnoltInitResources();
    }

    // Each test function's log is still on disk as it was written.
    void cleanupTestCase()
    {
        for (const auto &[path, text] : m_savedLogs) {
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            QVERIFY2(f.readAll() == text, qPrintable(path + " was replaced by a later test function's log"));
        }
    }

    void init()
    {
        m_log = std::make_unique<LogCatcher>();
        // The page's configuration with speech in stream mode, captured through the sound server.
        m_streamSpeech = true;
        setUpCaseDouble();
        if (QTest::currentTestFailed())
            return;
        m_speech = m_double->module<cd::SpeechService>();
        QVERIFY(m_speech);
        m_speech->setRecognizer("vad");
        scriptFrom(0);
        setUpCaseWindow(QSize(1280, 800));
    }

    void cleanup()
    {
        saveLog();
        tearDownCase();
        m_log.reset();
    }

    void speakingInAClass()
    {
        QElapsedTimer clock;
        clock.start();
        startClassFromThePage();
        screenshot("class_view");

        // The refined replies wait on the double until the test lets them go.
        controlPost("/_control/im/refined", {{"hold", true}});

        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        // The driver streams the microphone to the service.
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1 && m_speech->audioBytes() > 32000, 20000);

        // Every text the live box shows while the first sentence is spoken.
        DynamicTextEdit2 *live1 = liveBox("textEdit_1");
        QStringList partials;
        connect(live1, &QTextEdit::textChanged, this, [&] {
            const QString t = live1->toPlainText().trimmed();
            if (!t.isEmpty() && (partials.isEmpty() || partials.last() != t))
                partials << t;
        });
        say(0);
        QTRY_VERIFY_WITH_TIMEOUT(partials.size() >= 2, 20000);
        screenshot("partial");
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(0), 20000);
        disconnect(live1, nullptr, this, nullptr);
        // The partials grew word by word towards the sentence.
        for (int i = 0; i < partials.size(); ++i) {
            QVERIFY2(QString(kLines[0]).startsWith(partials.at(i)), qPrintable(partials.at(i)));
            if (i > 0)
                QVERIFY(partials.at(i).size() > partials.at(i - 1).size());
        }
        QVERIFY(live1->toPlainText().trimmed().isEmpty()); // the row took over

        say(1);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(1), 20000);
        for (int n : {0, 1}) {
            TransSentenceItem *row = rowSaying(n);
            const _TransSentenceItemInfo info = row->getItemInfo();
            QCOMPARE(info.sentenceStat, int(TransSentenceItemStatusAccurateTransing));
            QCOMPARE(info.text2, translated(kLines[n]));
            QVERIFY(row->loadingWidget()->isVisible());
        }
        screenshot("awaiting_refinement");

        // The refinements arrive: both rows refined, the spinners gone.
        QTRY_COMPARE_WITH_TIMEOUT(m_double->module<cd::GroupService>()->heldRefinedCount(), 2, 10000);
        controlPost("/_control/im/refined", {{"hold", false}});
        for (int n : {0, 1}) {
            QTRY_COMPARE_WITH_TIMEOUT(rowSaying(n)->getItemInfo().sentenceStat,
                                      int(TransSentenceItemStatusMTTextCompleted), 10000);
            QVERIFY(rowSaying(n)->getItemInfo().text2.endsWith("(refined)"));
            QVERIFY(!rowSaying(n)->loadingWidget()->isVisible());
        }
        screenshot("refined");

        // The speaker attributed to the first sentence was compared by voiceprint and matched an enrolled
        // speaker of the double's fixtures.
        QTRY_COMPARE_WITH_TIMEOUT(rowSaying(0)->getItemInfo().speaker_id_type, 1, 10000);
        QVERIFY(!rowSaying(0)->getItemInfo().speaker_name.isEmpty());
        QVERIFY(!m_api->journal("/v1/group/voiceprintCompare").empty());

        // Another member corrects the first sentence's translation.
        const _TransSentenceItemInfo first = rowSaying(0)->getItemInfo();
        report("UPDATE_SRT", QJsonObject{{"offset", double(first.offset)}, {"duration", double(first.duration)},
                                         {"lang", 1}, {"content", "大家早上好，欢迎来上第一课"}});
        QTRY_COMPARE_WITH_TIMEOUT(rowSaying(0)->getItemInfo().text2, QString("大家早上好，欢迎来上第一课"), 10000);
        QCOMPARE(rowSaying(0)->getItemInfo().sentenceStat, int(TransSentenceItemStatusPostEditedAccurate));
        screenshot("post_edited");
        // A malformed edit (a number for its text) is refused: the row keeps the corrected translation.
        report("UPDATE_SRT", QJsonObject{{"offset", double(first.offset)}, {"duration", double(first.duration)},
                                         {"lang", 1}, {"content", 42}});
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_log->matching("slot_im_recvGroupReportMessage refused, content is a number, not a string").isEmpty(),
            10000);
        QCOMPARE(rowSaying(0)->getItemInfo().text2, QString("大家早上好，欢迎来上第一课"));

        // ... and deletes the second sentence.
        const _TransSentenceItemInfo second = rowSaying(1)->getItemInfo();
        report("DELETE_SRT", QJsonObject{{"offset", double(second.offset)}, {"duration", double(second.duration)}});
        QTRY_VERIFY_WITH_TIMEOUT(!rowSaying(1), 10000);
        QVERIFY(!m_w->findTransSentenceItem(A::userInfo(*m_w).id, second.offset, second.duration));
        QCOMPARE(hostRows().size(), 1);
        screenshot("deleted");

        // A meeting switch that is no switch at all (an object) leaves speech running.
        report("MEETING_SWITCH", QJsonObject{{"on", false}});
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_log->matching("slot_im_recvGroupReportMessage refused, value is an object").isEmpty(), 10000);
        QCOMPARE(m_w->speechSession().state().m_speechRunStat, 1);

        // The class's meeting switch pauses speech and starts it again.
        report("MEETING_SWITCH", "0");
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 2, 10000);
        screenshot("paused");
        report("MEETING_SWITCH", "1");
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        say(2);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(2), 20000);
        screenshot("resumed");

        // The double saw partials and finals posted to the class. The posts go out on their own lane and may
        // reach the double after the row shows (a sentence's partials can all give way to its final).
        QTRY_VERIFY_WITH_TIMEOUT(postedMessageTypes().contains(1) && postedMessageTypes().contains(2), 20000);
        QSet<int> types;
        for (const cd::MeetingRequest &r : m_api->journal("/v1/group/sendMsg")) {
            QCOMPARE(r.json.value("group_id").toString(), m_groupId);
            types.insert(r.json.value("type").toInt());
        }
        QCOMPARE(types, (QSet<int>{1, 2}));
        qInfo() << "speakingInAClass took" << clock.elapsed() << "ms";
        QVERIFY2(clock.elapsed() < 120000, qPrintable(QString::number(clock.elapsed())));
    }

    // The speech service's connection drops as a network failure would (the double closes the session's
    // websocket, asked as a tool asks it: a POST without a body): the client reconnects after a second and
    // the speech road goes on, its sentences 100 s further on the class's time line. With the configured one
    // automatic reconnect, a second drop before anything is recognised again asks the host, whose "重新开始"
    // starts speech once more.
    void droppedSpeechConnectionReconnects()
    {
        startClassFromThePage();
        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1 && m_speech->audioBytes() > 32000, 20000);
        say(0);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(0), 20000);
        const quint64 firstOffset = rowSaying(0)->getItemInfo().offset;
        const int configs = m_speech->journal("config").size();

        const RawReply dropped = bodylessPost(quint16(m_double->httpPort()), "/_control/speech/drop");
        QCOMPARE(dropped.status, 200);
        // The recognition's connection and the speaker transcription's.
        QVERIFY2(QJsonDocument::fromJson(dropped.body).object().value("dropped").toInt() >= 1, dropped.body.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("slot_speechTsCancel, m_speechRunStat:1").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_log->matching("slot_speechReconeect, m_speechRunStat:0").isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->journal("config").size() > configs, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1, 10000);
        screenshot("reconnected");
        // The speech road goes on (the new session's recognition starts with the next line).
        scriptFrom(1);
        say(1);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(1), 20000);
        QVERIFY(rowSaying(1)->getItemInfo().offset > firstOffset + 1000000000ULL);
        QVERIFY(rowSaying(0));

        // Two drops with nothing recognised between them: the first reconnects, the second asks.
        meetingtest::DialogHook hook([this](QDialog *d) {
            overlayScreenshot("speech_interrupted_prompt", d);
            auto *restart = d->findChild<QPushButton *>("pushButton1");
            if (restart && restart->isVisible())
                QTest::mouseClick(restart, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        const int reconnects = m_log->matching("slot_speechReconeect, m_speechRunStat:0").size();
        QCOMPARE(bodylessPost(quint16(m_double->httpPort()), "/_control/speech/drop").status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(m_log->matching("slot_speechReconeect, m_speechRunStat:0").size() > reconnects,
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1, 10000);
        QCOMPARE(hook.seen.size(), 0);
        QCOMPARE(bodylessPost(quint16(m_double->httpPort()), "/_control/speech/drop").status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(hook.seen.size(), 1, 10000);
        QVERIFY2(hook.seen.first().labels.contains("语音采集已中断，请重新开始"),
                 qPrintable(hook.seen.first().labels.join('|')));
        QCOMPARE(hook.seen.first().visibleButtons, QStringList{"重新开始"});
        // Restarted by the host: speech runs again and is heard.
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1, 10000);
        scriptFrom(2);
        say(2);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(2), 20000);
        screenshot("restarted_after_prompt");
    }

    void subtitlesInTheCompactOverlay()
    {
        QElapsedTimer clock;
        clock.start();
        startClassFromThePage();
        DeskShow2 *overlay = A::deskShow2(*m_w);
        QVERIFY(overlay && !overlay->isVisible());
        pickCompactOverlay();
        QTRY_COMPARE_WITH_TIMEOUT(overlay->geometry(), overlayHome(), 5000);
        // One pane for the spoken language (English, 2) and one for the class's target (Chinese, 1).
        QVERIFY(overlayPane(2) && overlayPane(1));
        QCOMPARE(overlay->paneSet().countWithLanguage(), 2);

        QTest::mouseClick(child<QPushButton>("pushButtonT3Y1Start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_speech->runningSessions() >= 1, 20000);

        // A sentence reaches both panes: what was said, and its translation.
        say(0);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(0), 20000);
        const quint64 offset0 = rowSaying(0)->getItemInfo().offset;
        QTRY_COMPARE_WITH_TIMEOUT(paneText(2, offset0), QString(kLines[0]), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(paneText(1, offset0).startsWith(translated(kLines[0])), 10000);

        // The host sends the overlay to the top of the screen with its tool bar; picking the mode again
        // empties it and places it anew, where the host last put it.
        QWindow *handle = overlay->windowHandle();
        QTest::mouseMove(handle, QPoint(overlay->width() / 2,
                                        (DeskShow2::kToolBarBandTop + DeskShow2::kToolBarBandBottom) / 2));
        auto *topButton = overlay->findChild<QPushButton *>("pushButtonTopup");
        QTRY_VERIFY_WITH_TIMEOUT(topButton->isVisible(), 5000);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, topButton->mapTo(overlay, topButton->rect().center()));
        const QRect top = overlayHome().translated(0, -overlayHome().y() + m_w->screen()->geometry().y());
        QTRY_COMPARE_WITH_TIMEOUT(overlay->geometry(), top, 5000);
        const int placed = m_log->matching("pos_init x:").size();
        pickCompactOverlay();
        QCOMPARE(m_log->matching("pos_init x:").size(), placed + 1);
        QCOMPARE(overlay->geometry(), top);
        QVERIFY(paneText(2, offset0).isEmpty() && paneText(1, offset0).isEmpty());
        QVERIFY(overlayPane(2)->textMap().isEmpty() && overlayPane(1)->textMap().isEmpty());

        // The next sentence, typed out in full.
        say(1);
        QTRY_VERIFY_WITH_TIMEOUT(rowSaying(1), 20000);
        const _TransSentenceItemInfo second = rowSaying(1)->getItemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(paneText(2, second.offset), QString(kLines[1]), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(paneText(1, second.offset).startsWith(translated(kLines[1])), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(overlayPane(2)->documentText().contains(kLines[1]), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(overlayPane(1)->documentText().contains(translated(kLines[1])), 10000);
        // The refinement replaces the quick translation in the pane too (and comes before the edit, which is
        // the last word on the sentence).
        QTRY_COMPARE_WITH_TIMEOUT(rowSaying(1)->getItemInfo().sentenceStat, int(TransSentenceItemStatusMTTextCompleted),
                                  10000);
        const QString refined = rowSaying(1)->getItemInfo().text2;
        QVERIFY(refined.endsWith("(refined)"));
        QTRY_COMPARE_WITH_TIMEOUT(paneText(1, second.offset), refined, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(overlayPane(1)->documentText().contains(refined), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!overlayPane(1)->isTyping() && !overlayPane(2)->isTyping(), 10000);
        overlayScreenshot("sentence");

        // Another member corrects the translation: the pane shows the corrected text in its place.
        const QString corrected = QStringLiteral("今天我们来谈谈天气");
        report("UPDATE_SRT", QJsonObject{{"offset", double(second.offset)}, {"duration", double(second.duration)},
                                         {"lang", 1}, {"content", corrected}});
        QTRY_COMPARE_WITH_TIMEOUT(paneText(1, second.offset), corrected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(overlayPane(1)->documentText().contains(corrected), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!overlayPane(1)->isTyping(), 10000);
        QVERIFY(!overlayPane(1)->documentText().contains(refined));
        QCOMPARE(paneText(2, second.offset), QString(kLines[1]));
        QCOMPARE(rowSaying(1)->getItemInfo().text2, corrected);
        overlayScreenshot("edited");

        qInfo() << "subtitlesInTheCompactOverlay took" << clock.elapsed() << "ms";
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TstE2eSpeaking)
#include "tst_e2e_speaking.moc"
