// The class page's controls through the real window against the double: one class, resumed at a sign-in,
// and one row per control (or per control and state), each clicked as a person clicks it and checked for
// what it does: on the window, in the requests it sends, and on the double (the status reports of the
// refined and quick switch, the audience's target languages).

#include "classwindowfixture.h"

#include "apicodes.h"
#include "dynamictextedit2.h"
#include "initresources.h"
#include "langbutton.h"
#include "toastinfodialog.h"
#include "transsentenceitem.h"
#include "transsentencelist.h"

#include <httplib.h>

#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Drives each control of the class page in the real window against the double, then checks its
// effect on the window, in the requests sent and on the double. initTestCase opens one class on
// the double through its control endpoint and signs in, so the window resumes that class on tab3.
// Every row of controls shares this one window and class. init restores a normal, uncovered window
// before each row, but the quick/refined switch, mute and speech run state carry over. Those rows
// therefore come in ordered pairs, and each pair checks the state it expects before clicking.
class TstE2eClassControls : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    static constexpr const char *kGroup = "g-controls";

    // Returns the optimizerSwitch of the newest status report the double holds for the class, as a
    // string. It is empty when the double has no state for the class or no reports yet.
    QString lastOptimizerSwitch()
    {
        const auto state = m_api->classState(kGroup);
        if (!state || state->statusReports.empty())
            return QString();
        return state->statusReports.back().value("optimizerSwitch").toString();
    }
    // Rows read this count before a click and wait for it to grow by exactly one; it is 0 while
    // the double has no state for the class.
    int statusReportCount()
    {
        const auto state = m_api->classState(kGroup);
        return state ? int(state->statusReports.size()) : 0;
    }

    // Clicks only a child that exists and is shown. On a failed check QtTest records the failure
    // and returns from this helper only.
    void click(const char *name)
    {
        QWidget *w = child<QWidget>(name);
        QVERIFY2(w, name);
        QVERIFY2(w->isVisible(), name);
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Full screen from its button, then the bars brought in by the cursor at the top edge.
    void fullScreenWithBars()
    {
        // Full screen hides the bars that hold the exit buttons, and click() needs them visible.
        click("toolButtonT3B7");
        QTRY_VERIFY(m_w->isFullScreen());
        // Moves the cursor to 10 px below the window's top edge, centred, to bring the bars in.
        QCursor::setPos(m_w->mapToGlobal(QPoint(m_w->width() / 2, 10)));
        QTRY_VERIFY(A::panelsShown(*m_w));
        // Waits until no slide is running, so the next click lands on a bar that has stopped
        // moving.
        QTRY_VERIFY(A::runningSlides(*m_w).isEmpty());
    }

    // Matches a top-level widget under the main window by its exact meta-object class name.
    // Returns null if there is none, so callers check before use.
    QWidget *ownedWindow(const char *className)
    {
        for (QWidget *w : m_w->findChildren<QWidget *>())
            if (w->isWindow() && QByteArray(w->metaObject()->className()) == className)
                return w;
        return nullptr;
    }

    // The class page's live box of that name; the transcript's rows have boxes of the same names.
    DynamicTextEdit2 *liveBox(const char *name)
    {
        // A box counts as live only when no ancestor is a TransSentenceItem. For example, a
        // textEdit_1 inside a transcript row reaches one on the walk up and is skipped. Returns
        // null when only row boxes carry the name.
        for (DynamicTextEdit2 *box : m_w->findChildren<DynamicTextEdit2 *>(QString::fromLatin1(name))) {
            QObject *up = box->parent();
            while (up && !qobject_cast<TransSentenceItem *>(up))
                up = up->parent();
            if (!up)
                return box;
        }
        return nullptr;
    }

    // Something in the transcript and the first live box for the clear button to clear.
    void fillTranscript()
    {
        // Clears through the window's own slot first, so the count of 2 checked below does not
        // depend on what earlier rows left.
        QVERIFY(QMetaObject::invokeMethod(m_w.get(), "slot_tsclear", Q_ARG(bool, true)));
        _TransSentenceItemInfo info;
        info.offset = 10000000;
        info.duration = 20000000;
        info.text1 = "hello class";
        info.sentenceStat = TransSentenceItemStatusNew;
        child<TransSentenceList>("listWidget")->addNewItem(info);
        // Reuses info with a later offset (40000000 against 10000000) to give a second, separate
        // row.
        info.offset = 40000000;
        child<TransSentenceList>("listWidget")->addNewItem(info);
        // The confirmed clear must empty this live box, so it is filled directly as well.
        liveBox("textEdit_1")->addTextSeg(10000000, 20000000, "hello class", true);
        QVERIFY(!liveBox("textEdit_1")->toPlainText().trimmed().isEmpty());
        QCOMPARE(child<TransSentenceList>("listWidget")->count(), 2);
    }

private slots:
    void initTestCase()
    {
        // Resources and capture come before setUpCase, which starts the double that the lines
        // below need.
        varnoltInitResources();
        initCapture();
        setUpCase();
        // Points the speech SDK at the double's websocket base, so speech started by a later row
        // talks to the double.
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
        httplib::Client control("127.0.0.1", m_double->httpPort());
        // Opens the class on the double before the sign-in, so the sign-in finds it and resumes
        // it. optimizerSwitch 1 makes the class start refined, which the quick row checks first.
        auto opened = control.Post(
            "/_control/meeting/class",
            QJsonDocument(QJsonObject{{"username", "demo"},
                                    {"groupId", kGroup},
                                    {"srcLang", "1"},
                                    {"tarLang", "2"},
                                    {"optimizerSwitch", "1"}})
                .toJson()
                .toStdString(),
            "application/json");
        QVERIFY(opened && opened->status == 200);
        typeAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, QString(kGroup), 20000);
        QCOMPARE(currentTab(), QString("tab3"));
        // The audience's targets start as source and target only; the second-target rows compare
        // against this same list.
        QTRY_COMPARE_WITH_TIMEOUT(hostTargetLanguages(kGroup), (QStringList{"1", "2"}), 20000);
        // Rows dereference both the toast and the leave-or-end chooser without a null check, so
        // both must exist before any row runs.
        QTRY_VERIFY_WITH_TIMEOUT(A::toastInfoDialog(*m_w) && A::quitGroupChoise(*m_w), 10000);
        // Makes sure the resumed class has sent a report, so the first switch row has a baseline
        // count.
        QTRY_VERIFY_WITH_TIMEOUT(statusReportCount() >= 1, 10000);
    }
    void cleanupTestCase()
    {
        // Tears down in the reverse order of setup; the environment variable is cleared last.
        tearDownCase();
        endCapture();
        qunsetenv("SPEECHSDK_ENDPOINT");
    }

    // Every row starts from the normal window on the class page, nothing open over it.
    void init()
    {
        // No modal hook carries over from the previous row.
        ModalExec::setHook(nullptr);
        // A row may end in full screen, so the window's own exit runs before showNormal.
        if (m_w->isFullScreen())
            m_w->disFullscreen();
        if (m_w->isMaximized() || m_w->isMinimized())
            m_w->showNormal();
        QTRY_COMPARE(m_w->windowState(), Qt::WindowNoState);
        // Each of these may be null; the subtitle-mode window, for example, is null until the row
        // that opens it has run.
        for (QWidget *w : {A::quitGroupChoise(*m_w), A::toastInfoDialog(*m_w), ownedWindow("DeskSettingDialog")})
            if (w && w->isVisible())
                w->hide();
        QCOMPARE(currentTab(), QString("tab3"));
        // Parks the cursor at the far corner, away from the top edge, so no bars slide in by
        // accident.
        QCursor::setPos(QPoint(1919, 1079));
    }

    // Row order is part of the test. For example, "pushButtonT3Y1Start starts speech" must run
    // before the pause row, which expects run state 1.
    void controls_data()
    {
        QTest::addColumn<QString>("row");
        for (const char *row :
             {"pushButtonMin minimises", "pushButtonMax maximises", "pushButtonMax restores",
              "toolButtonT3B7 enters full screen", "toolButtonT3B7 leaves full screen", "pushButtonMax leaves full screen",
              "pushButtonClose opens the leave-or-end choice", "pushButtonT3B8 opens the leave-or-end choice",
              "pushButton_4 reports quick translation", "pushButton_3 reports refined translation",
              "toolButtonT3B3 shows the third column", "pushButtonT3Y3Close without a second target sends nothing",
              "pushButtonT3Y3Close with a second target sends the targets", "toolButtonT3B2 mutes",
              "toolButtonT3B2 unmutes", "toolButtonT3B9 confirmed clears", "toolButtonT3B9 cancelled keeps",
              "toolButtonT3B4 opens the subtitle mode", "pushButtonT3Y1Start starts speech", "toolButtonT3B1 pauses speech",
              "toolButtonT3B1 resumes speech", "pushButtonT2Test opens the typed address"})
            QTest::newRow(row) << QString(row);
    }
    void controls()
    {
        QFETCH(QString, row);
        auto *maxButton = child<QPushButton>("pushButtonMax");
        auto *fullButton = child<QToolButton>("toolButtonT3B7");

        if (row == "pushButtonMin minimises") {
            click("pushButtonMin");
            QTRY_VERIFY(m_w->isMinimized());
        } else if (row == "pushButtonMax maximises") {
            click("pushButtonMax");
            QTRY_VERIFY(m_w->isMaximized());
            QVERIFY(maxButton->styleSheet().contains("t0default.png"));
        } else if (row == "pushButtonMax restores") {
            // Maximises through the window rather than the button, so only the restoring click is
            // under test.
            m_w->showMaximized();
            QTRY_VERIFY(m_w->isMaximized());
            click("pushButtonMax");
            QTRY_COMPARE(m_w->windowState(), Qt::WindowNoState);
            QVERIFY(maxButton->styleSheet().contains("t0max.png"));
        } else if (row == "toolButtonT3B7 enters full screen") {
            click("toolButtonT3B7");
            QTRY_VERIFY(m_w->isFullScreen());
            // Entering full screen switches the caption to its restore label and starts the mouse
            // timer. Leaving full screen puts back the other label and stops the timer.
            QCOMPARE(fullButton->text(), QString("还原"));
            QVERIFY(A::mouseTimer(*m_w)->isActive());
            QVERIFY(!child<QWidget>("widgetTop2")->isVisible());
        } else if (row == "toolButtonT3B7 leaves full screen") {
            // The bars must be shown first, because the exit buttons sit in them.
            fullScreenWithBars();
            click("toolButtonT3B7");
            QTRY_COMPARE(m_w->windowState(), Qt::WindowNoState);
            QCOMPARE(fullButton->text(), QString("全屏"));
            QVERIFY(!A::mouseTimer(*m_w)->isActive());
        } else if (row == "pushButtonMax leaves full screen") {
            fullScreenWithBars();
            click("pushButtonMax");
            QTRY_COMPARE(m_w->windowState(), Qt::WindowNoState);
            QCOMPARE(fullButton->text(), QString("全屏"));
        } else if (row == "pushButtonClose opens the leave-or-end choice"
                   || row == "pushButtonT3B8 opens the leave-or-end choice") {
            // Takes the log-out count before the click, to show that the chooser opens without a
            // log-out and with the class kept.
            const int logouts = m_sink.ops().count(API_UserInfo_Logout);
            click(row.startsWith("pushButtonClose") ? "pushButtonClose" : "pushButtonT3B8");
            QTRY_VERIFY(A::quitGroupChoise(*m_w)->isVisible());
            QVERIFY(m_w->isVisible());
            QCOMPARE(m_w->classState().groupID, QString(kGroup));
            QCOMPARE(m_sink.ops().count(API_UserInfo_Logout), logouts);
        } else if (row == "pushButton_4 reports quick translation" || row == "pushButton_3 reports refined translation") {
            const bool refined = row.startsWith("pushButton_3");
            // The class runs refined: quick changes it, and refined changes it back.
            QCOMPARE(A::runtimeStatus(*m_w).optimizerSwitch, refined ? 0 : 1);
            // Taken before the click; the switch adds exactly one report on the double.
            const int reports = statusReportCount();
            click(refined ? "pushButton_3" : "pushButton_4");
            // The window applies the switch at once on the click; only the report to the double is
            // waited for.
            QCOMPARE(A::accurateTransMode(*m_w), refined);
            QCOMPARE(A::runtimeStatus(*m_w).optimizerSwitch, refined ? 1 : 0);
            auto *selected = child<QPushButton>(refined ? "pushButton_3" : "pushButton_4");
            auto *other = child<QPushButton>(refined ? "pushButton_4" : "pushButton_3");
            QVERIFY(selected->styleSheet().contains("rgba(121, 81, 255, 38)"));
            QVERIFY(other->styleSheet().contains("background-color: rgb(255, 255, 255)"));
            QTRY_COMPARE_WITH_TIMEOUT(statusReportCount(), reports + 1, 10000);
            // The report carries the new switch as a string: "1" refined, "0" quick.
            QCOMPARE(lastOptimizerSwitch(), QString(refined ? "1" : "0"));
        } else if (row == "toolButtonT3B3 shows the third column") {
            click("toolButtonT3B3");
            QVERIFY(A::showLangCh2(*m_w));
            QVERIFY(child<QWidget>("widget_13")->isVisible());
            QVERIFY(child<QWidget>("widget_22")->isVisible());
            QVERIFY(child<QWidget>("pushButtonT3Y3Close")->isVisible());
        } else if (row == "pushButtonT3Y3Close without a second target sends nothing"
                   || row == "pushButtonT3Y3Close with a second target sends the targets") {
            const bool second = row.contains("with a second");
            click("toolButtonT3B3");
            if (second) {
                // The picker's choice, as its pop-up hands it over.
                QVERIFY(QMetaObject::invokeMethod(m_w.get(), "slot_langch2result", Q_ARG(int, 3), Q_ARG(QString, "lang 3")));
                QTRY_COMPARE_WITH_TIMEOUT(hostTargetLanguages(kGroup), (QStringList{"1", "2", "3"}), 10000);
            }
            // Puts text in the third column's live box, which closing the column must empty.
            liveBox("textEdit_3")->addTextSeg(10000000, 20000000, "third", true);
            const int sent = m_sink.ops().count(API_Group_SetStudentTranLang);
            click("pushButtonT3Y3Close");
            QVERIFY(!A::showLangCh2(*m_w));
            QVERIFY(!child<QWidget>("widget_13")->isVisible());
            QVERIFY(!child<QWidget>("widget_22")->isVisible());
            // Closing resets the second target to 0 and the picker to its placeholder.
            QCOMPARE(m_w->classState().secondTarLangId, 0);
            QCOMPARE(child<LangButton>("pushButtonT3Y3")->text().trimmed(), QString("请选择"));
            QVERIFY(liveBox("textEdit_3")->toPlainText().trimmed().isEmpty());
            // A SetStudentTranLang request goes out only when a second target was set, and it
            // brings the double's targets back to source and target.
            QCOMPARE(m_sink.ops().count(API_Group_SetStudentTranLang), sent + (second ? 1 : 0));
            if (second)
                QTRY_COMPARE_WITH_TIMEOUT(hostTargetLanguages(kGroup), (QStringList{"1", "2"}), 10000);
        } else if (row == "toolButtonT3B2 mutes" || row == "toolButtonT3B2 unmutes") {
            // "unmutes" also ends with "mutes", so the second test is needed to tell the rows
            // apart.
            const bool mute = row.endsWith("mutes") && !row.endsWith("unmutes");
            // The mute row must run before the unmute row, since each expects the opposite state
            // before its click.
            QCOMPARE(m_w->speechSession().state().m_bMuted, !mute);
            click("toolButtonT3B2");
            QCOMPARE(m_w->speechSession().state().m_bMuted, mute);
            QCOMPARE(child<QToolButton>("toolButtonT3B2")->text(), QString(mute ? "解除静音" : "静音"));
            auto *toast = static_cast<ToastInfoDialog *>(A::toastInfoDialog(*m_w));
            QTRY_VERIFY(toast->isVisible());
            QCOMPARE(toast->text(), QString(mute ? "麦克风已关闭" : "麦克风已开启"));
        } else if (row == "toolButtonT3B9 confirmed clears" || row == "toolButtonT3B9 cancelled keeps") {
            const bool confirm = row.contains("confirmed");
            fillTranscript();
            // Each modal dialog is answered by clicking the button that matches the row, and the
            // return value becomes the dialog's result. The hook also records each dialog's
            // buttons and labels for the checks below.
            meetingtest::DialogHook hook([confirm](QDialog *d) {
                QTest::mouseClick(d->findChild<QPushButton *>(confirm ? "pushButton1" : "pushButton2"), Qt::LeftButton);
                return int(confirm ? QDialog::Accepted : QDialog::Rejected);
            });
            click("toolButtonT3B9");
            QTRY_COMPARE(hook.seen.size(), 1);
            QStringList buttons = hook.seen.first().visibleButtons;
            // Sorted, so the check does not depend on the dialog's button order.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{" 清屏 ", "取消"}));
            QVERIFY(hook.seen.first().labels.contains("当前所有字幕中的历史记录将全部清空。\n确认清屏吗?"));
            if (confirm) {
                QTRY_VERIFY(liveBox("textEdit_1")->toPlainText().trimmed().isEmpty());
                QCOMPARE(child<TransSentenceList>("listWidget")->count(), 1); // the fill row
            } else {
                // A cancel gives no signal to wait for, so a short pause lets any wrong clear show
                // before the checks.
                QTest::qWait(50);
                QCOMPARE(liveBox("textEdit_1")->toPlainText().trimmed(), QString("hello class"));
                QCOMPARE(child<TransSentenceList>("listWidget")->count(), 2);
            }
        } else if (row == "toolButtonT3B4 opens the subtitle mode") {
            click("toolButtonT3B4");
            QTRY_VERIFY(ownedWindow("DeskSettingDialog") && ownedWindow("DeskSettingDialog")->isVisible());
        } else if (row == "pushButtonT3Y1Start starts speech") {
            click("pushButtonT3Y1Start");
            // This run state must be 1 for the pause row, which then expects 2.
            QTRY_COMPARE_WITH_TIMEOUT(m_w->speechSession().state().m_speechRunStat, 1, 10000);
            QVERIFY(m_w->speechSession().state().m_bT3Y1Started);
        } else if (row == "toolButtonT3B1 pauses speech" || row == "toolButtonT3B1 resumes speech") {
            const bool pause = row.contains("pauses");
            // Expects 1 before a pause and 2 before a resume: the states left by the start row and
            // the pause row.
            QCOMPARE(m_w->speechSession().state().m_speechRunStat, pause ? 1 : 2);
            click("toolButtonT3B1");
            QTRY_COMPARE(m_w->speechSession().state().m_speechRunStat, pause ? 2 : 1);
        } else if (row == "pushButtonT2Test opens the typed address") {
            // The hidden test bar of the web page, shown as a tester shows it.
            auto *tabs = child<QTabWidget>("tabWidget");
            // Switches to tab2 and shows the test bar by hand. Both are put back below, so init's
            // tab3 check holds for later rows.
            tabs->setCurrentWidget(child<QWidget>("tab2"));
            child<QWidget>("widgetT2TopTest")->show();
            auto *edit = child<QLineEdit>("lineEditT2Test");
            const QString address = QString("127.0.0.1:%1/web/index.html?typed=1").arg(m_double->httpPort());
            QTest::keyClicks(edit, address);
            click("pushButtonT2Test");
            // The lambda runs again on each retry and looks for a page load on the double whose
            // query is the one typed.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const cd::PageLoad &l : m_page->loads())
                        if (l.rawQuery == "typed=1")
                            return true;
                    return false;
                }(),
                20000);
            child<QWidget>("widgetT2TopTest")->hide();
            tabs->setCurrentWidget(child<QWidget>("tab3"));
        } else {
            // Catches a name in controls_data that no branch handles.
            QFAIL("unknown row");
        }
    }
};

QTEST_MAIN(TstE2eClassControls)
#include "tst_e2e_classcontrols.moc"
