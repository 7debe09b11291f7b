// Ending and leaving a class in the main window, through the recording sink on a fake clock: the end road
// through the chooser and both dialogs with the type-2 request, both replies and their "already over"
// codes, the failure notice with its two answers, one end or leave at a time, the log-out that waits for
// the reply (also past the chooser's 2 s expiry, and when the reply fails), the window's close during a
// class, and the teardown without subtitle windows.

#include "../common/logcatcher.h"
#include "apicodes.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "confirmdialog.h"
#include "improcessor.h"
#include "initresources.h"
#include "logoutflag.h"
#include "mediabase.h"
#include "quitgroupchoise.h"
#include "replyfixtures.h"
#include "classwindowfixture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;
using namespace replies;

namespace {

// A capture object that says when it is stopped and deleted.
class FakeMedia : public MediaBase
{
public:
    FakeMedia(bool *stopped, bool *deleted)
        : MediaBase(false)
        , m_stopped(stopped)
        , m_deleted(deleted)
    {
    }
    ~FakeMedia() override { *m_deleted = true; }
    int start(InputSoundSource, std::string, std::string) override { return 0; }
    int stop() override
    {
        *m_stopped = true;
        return 0;
    }
    void setMute(bool) override {}
    // A captured chunk, on the road every back end's chunks take into the recording.
    void feed(const QByteArray &chunk) { recordChunk(chunk); }

private:
    bool *m_stopped;
    bool *m_deleted;
};

} // namespace

class TstMainWindowClassEnd : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    bool m_mediaStopped = false;
    bool m_mediaDeleted = true;
    QPointer<IMProcessor> m_im;

    QString tab() { return child<QTabWidget>("tabWidget")->currentWidget()->objectName(); }

    void signIn()
    {
        child<QLineEdit>("lineEditT1User")->setText("ann");
        child<QLineEdit>("lineEditT1Passwd")->setText("pw");
        QTest::mouseClick(child<QPushButton>("pushButtonT1Enter"), Qt::LeftButton);
        QVERIFY(m_sink.feedLast(API_UserInfo_Login, ok(account())));
        QVERIFY(m_sink.feedLast(API_Language_GetLangList, langList({1, 2, 3, 5, 7})));
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, ok()));
        time().advance(0);
        QVERIFY(A::quitGroupChoise(w()));
    }

    // A class from the page, in its view, with the messaging wrapper and the capture object a class has;
    // its first status report answered.
    void startClass(const QString &groupId)
    {
        QVERIFY(createClassFromPage(groupId, "1", "2", "18", "5,7", "mic", ""));
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_webClassStartContinue"));
        QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        QCOMPARE(tab(), QString("tab3"));
        m_im = new IMProcessor(&w(), "1400000001", "sig");
        A::setImProcessor(w(), m_im);
        m_mediaStopped = false;
        m_mediaDeleted = false;
        w().speechSession().state().m_media = new FakeMedia(&m_mediaStopped, &m_mediaDeleted);
    }

    // The class as it stands: held with messaging and capture running, or torn down.
    void verifyHeld(const QString &groupId)
    {
        QCOMPARE(w().classState().groupID, groupId);
        QVERIFY(w().classState().bClassStarted);
        QVERIFY(!m_im.isNull());
        QCOMPARE(A::imProcessor(w()), m_im.data());
        QVERIFY(!m_mediaStopped);
        QVERIFY(!m_mediaDeleted);
        QVERIFY(!A::classEnd(w()).isBusy());
    }
    void verifyTornDown()
    {
        QVERIFY(w().classState().groupID.isEmpty());
        QVERIFY(!w().classState().bClassStarted);
        QVERIFY(m_im.isNull());
        QVERIFY(!A::imProcessor(w()));
        QVERIFY(m_mediaStopped);
        QVERIFY(m_mediaDeleted);
        QVERIFY(!w().speechSession().state().m_media);
        QCOMPARE(w().classState().srcLangId, 0);
        QVERIFY(w().classState().currentFromLanguages.isEmpty());
        QVERIFY(!A::classEnd(w()).isBusy());
    }

    void choose(int index)
    {
        QuitGroupChoise *chooser = qobject_cast<QuitGroupChoise *>(A::quitGroupChoise(w()));
        if (!chooser->isVisible())
            QTest::mouseClick(child<QPushButton>("pushButtonT3B8"), Qt::LeftButton);
        QVERIFY(chooser->isVisible());
        QTest::mouseClick(chooser->findChild<QPushButton *>(QString("pushButtonItem%1").arg(index)), Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        // The chooser's answer is queued, and so is the confirmation's.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Answers the end dialogs: "结束会议", then the save dialog with an address and "确认".
    static int answerEnd(QDialog *d, const QString &email, bool minutes = true)
    {
        if (qobject_cast<ClassFinishDialog *>(d)) {
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return QDialog::Accepted;
        }
        if (qobject_cast<ClassFinishSaveDialog *>(d)) {
            d->findChild<QCheckBox *>("checkBoxWord")->setChecked(minutes);
            QTest::keyClicks(d->findChild<QLineEdit *>("lineEdit"), email);
            QTest::mouseClick(d->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    // The fields of the class value that differ from "no class", by name.
    static QStringList heldFields(const ClassState &s)
    {
        const ClassState none;
        QStringList held;
        auto check = [&held](const char *name, bool same) {
            if (!same)
                held << QString::fromLatin1(name);
        };
        check("groupID", s.groupID == none.groupID);
        check("bClassStarted", s.bClassStarted == none.bClassStarted);
        check("groupMemberId", s.groupMemberId == none.groupMemberId);
        check("groupStartTime", s.groupStartTime == none.groupStartTime);
        check("lastOffsetWhenLeave", s.lastOffsetWhenLeave == none.lastOffsetWhenLeave);
        check("srcLangId", s.srcLangId == none.srcLangId);
        check("tarLangId", s.tarLangId == none.tarLangId);
        check("secondTarLangId", s.secondTarLangId == none.secondTarLangId);
        check("srcLangName", s.srcLangName == none.srcLangName);
        check("srcLangSpeechCode", s.srcLangSpeechCode == none.srcLangSpeechCode);
        check("tarLangSpeechCode", s.tarLangSpeechCode == none.tarLangSpeechCode);
        check("currentFromLanguages", s.currentFromLanguages == none.currentFromLanguages);
        check("deskshowLangIDs", s.deskshowLangIDs == none.deskshowLangIDs);
        check("industryId", s.industryId == none.industryId);
        check("spokesmanPwd", s.spokesmanPwd == none.spokesmanPwd);
        check("meetingSpeakerSwitch", s.meetingSpeakerSwitch == none.meetingSpeakerSwitch);
        check("bQuotaPromptShown", s.bQuotaPromptShown == none.bQuotaPromptShown);
        check("inputSoundSource", s.inputSoundSource == none.inputSoundSource);
        check("inputDeviceId", s.inputDeviceId == none.inputDeviceId);
        check("outputDeviceId", s.outputDeviceId == none.outputDeviceId);
        return held;
    }

    QString param(int index, const QString &key)
    {
        return QUrlQuery(m_sink.paramText(index)).queryItemValue(key, QUrl::FullyDecoded);
    }

private slots:
    void initTestCase() { varnoltInitResources(); }

    void init()
    {
        setUpWindow();
        LogoutFlag::set(false);
    }
    void cleanup()
    {
        ModalExec::setHook(nullptr);
        tearDownWindow();
        LogoutFlag::set(false);
    }

    // "结 束" → the chooser's "结 束" → "结束会议" → the save dialog → "确认": the type-2 request with the
    // choices and the class's languages. Messaging and capture run on until the reply; then the class is
    // torn down and the page tab comes back.
    void endThroughTheDialogs()
    {
        signIn();
        startClass("g1");
        meetingtest::DialogHook hook([](QDialog *d) { return answerEnd(d, "host@school.cn"); });
        choose(0);
        QCOMPARE(hook.seen.size(), 2);
        QCOMPARE(hook.seen.at(0).className, QString("ClassFinishDialog"));
        QCOMPARE(hook.seen.at(1).className, QString("ClassFinishSaveDialog"));
        QCOMPARE(countOf(API_Group_EndGroup), 1);
        const int end = m_sink.lastIndexOf(API_Group_EndGroup);
        QCOMPARE(param(end, "access_token"), QString("tok-0123456789abcdef"));
        QCOMPARE(param(end, "email"), QString("host@school.cn"));
        QCOMPARE(param(end, "confirm_word"), QString("1"));
        QCOMPARE(param(end, "file_type"), QString("1"));
        QCOMPARE(param(end, "group_id"), QString("g1"));
        QCOMPARE(param(end, "tar_lang"), QString("1,2"));
        QCOMPARE(param(end, "user_id"), QString("u7"));
        QCOMPARE(param(end, "confirm_audio"), QString("1"));
        QCOMPARE(param(end, "export_speaker"), QString("0"));
        // The end is on its way: nothing of the class is given up yet.
        QCOMPARE(A::classEnd(w()).stage(), ClassEndGuard::Stage::Requesting);
        QVERIFY(!m_im.isNull());
        QVERIFY(!m_mediaStopped);

        QVERIFY(m_sink.feedLast(API_Group_EndGroup, ok()));
        verifyTornDown();
        QTRY_COMPARE(tab(), QString("tab2"));
        QVERIFY(!LogoutFlag::isSet());
        // The next class starts.
        startClass("g2");
        QCOMPARE(w().classState().groupID, QString("g2"));
    }

    // The dialogs left without ending: the class goes on and a later end is not refused.
    void dialogsLeftWithoutEnding_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::newRow("continue") << "ClassFinishDialog" << "pushButton2";
        QTest::newRow("escape in the confirmation") << "ClassFinishDialog" << "escape";
        QTest::newRow("escape in the save dialog") << "ClassFinishSaveDialog" << "escape";
    }
    void dialogsLeftWithoutEnding()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        signIn();
        startClass("g1");
        meetingtest::DialogHook hook([&](QDialog *d) {
            if (d->metaObject()->className() != dialog)
                return answerEnd(d, "a@b.cn");
            if (button == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(d->findChild<QPushButton *>(button.toLatin1()), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        choose(0);
        QCOMPARE(hook.seen.last().className, dialog);
        QCOMPARE(countOf(API_Group_EndGroup), 0);
        verifyHeld("g1");
        // Leaving is possible at once.
        choose(1);
        QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        QCOMPARE(countOf(API_Group_LeaveGroup), 1);
    }

    // Both replies and the codes that say the class is over already tear the class down; a leave takes the
    // page again, an end on the page as it was given keeps it.
    void repliesThatEndTheClass_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("end ok") << false << ok();
        QTest::newRow("end 71000002") << false << code(71000002);
        QTest::newRow("end 71000003") << false << code(71000003);
        QTest::newRow("leave ok") << true << ok();
        QTest::newRow("leave 71000003") << true << code(71000003);
    }
    void repliesThatEndTheClass()
    {
        QFETCH(bool, leave);
        QFETCH(QByteArray, reply);
        signIn();
        startClass("g1");
        // The page is on screen, given the languages used now.
        A::webLoaded(w()) = true;
        A::webRecentlyUsedLangs(w()) = A::recentlyUsedLangs(w());
        meetingtest::DialogHook hook([](QDialog *d) { return answerEnd(d, "a@b.cn"); });
        LogCatcher log;
        // A second of audio not yet written when the class goes.
        const QByteArray pending(32000, '\x11');
        w().speechSession().state().m_media->setGroupId("g1");
        static_cast<FakeMedia *>(w().speechSession().state().m_media)->feed(pending);
        QCOMPARE(w().speechSession().state().m_media->pendingPcmBytes(), qint64(pending.size()));
        if (leave) {
            choose(1);
            // Speech off goes first; the leave only after its reply.
            QCOMPARE(m_sink.ops().last(), API_Group_StatusReport);
            QVERIFY(param(m_sink.count() - 1, "meeting_switch") == "0");
            QCOMPARE(countOf(API_Group_LeaveGroup), 0);
            QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
            QCOMPARE(m_sink.ops().last(), API_Group_LeaveGroup);
            QCOMPARE(param(m_sink.count() - 1, "group_id"), QString("g1"));
            QVERIFY(m_sink.feedLast(API_Group_LeaveGroup, reply));
        } else {
            choose(0);
            QVERIFY(m_sink.feedLast(API_Group_EndGroup, reply));
        }
        verifyTornDown();
        QTRY_COMPARE(tab(), QString("tab2"));
        QCOMPARE(hook.seen.size(), leave ? 0 : 2); // no failure notice
        QCOMPARE(log.count(QString("classFinish,  m_groupID:g1, isEndGroup=%1").arg(leave ? 0 : 1)), 1);
        QCOMPARE(log.matching("Loading URL, force: true").size(), leave ? 1 : 0);
        // A class left may be resumed: its last audio is on disk for it.
        if (leave) {
            const QVector<QString> kept = MediaBase::leftoverRawFiles("g1");
            QCOMPARE(kept.size(), 1);
            QFile raw(kept.first());
            QVERIFY(raw.open(QIODevice::ReadOnly));
            QCOMPARE(raw.readAll(), pending);
            raw.close();
            QVERIFY(raw.remove());
        }
    }

    // The failure notice: "我知道了" keeps the class as it was, messaging and capture included, and a new
    // choice sends again; "强制退出" tears it down.
    void failedEnd_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("end, server error") << false << code(500);
        QTest::newRow("end, unreadable") << false << QByteArray("<html>busy</html>");
        QTest::newRow("leave, refused") << true << code(71000001);
    }
    void failedEnd()
    {
        QFETCH(bool, leave);
        QFETCH(QByteArray, reply);
        signIn();
        startClass("g1");
        QString answer = "pushButton1";
        meetingtest::DialogHook hook([&answer](QDialog *d) {
            if (qobject_cast<ConfirmDialog *>(d)) {
                QTest::mouseClick(d->findChild<QPushButton *>(answer.toLatin1()), Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            return answerEnd(d, "a@b.cn");
        });
        const int op = leave ? API_Group_LeaveGroup : API_Group_EndGroup;
        auto send = [&] {
            choose(leave ? 1 : 0);
            if (leave)
                QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        };
        send();
        const int dialogsBefore = hook.seen.size();
        QVERIFY(m_sink.feedLast(op, reply));
        QCOMPARE(hook.seen.size(), dialogsBefore + 1);
        QCOMPARE(hook.seen.last().className, QString("ConfirmDialog"));
        QVERIFY(hook.seen.last().labels.contains("网络异常，请稍后再试"));
        QCOMPARE(hook.seen.last().visibleButtons, (QStringList{"强制退出", "我知道了"}));
        QCoreApplication::processEvents();
        verifyHeld("g1");
        QCOMPARE(tab(), QString("tab3"));
        if (leave) // the leave's speech off is taken back
            QCOMPARE(A::runtimeStatus(w()).srtSwitch, 1);

        answer = "pushButton2";
        if (leave)
            m_sink.feedLast(API_Group_StatusReport, ok());
        send();
        QCOMPARE(countOf(op), 2);
        QVERIFY(m_sink.feedLast(op, reply));
        QTRY_VERIFY(w().classState().groupID.isEmpty()); // the forced quit is queued
        verifyTornDown();
        QTRY_COMPARE(tab(), QString("tab2"));
    }

    // One end or leave at a time: the polls at zero time end once, an automatic end waits while the host's
    // end dialogs or a leave are under way, and the host cannot start a second one.
    void oneAtATime()
    {
        signIn();
        startClass("g1");
        time().advance(0);
        for (int i = 0; i < 4; ++i) {
            time().advance(10000);
            QVERIFY(m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(0)));
        }
        QCOMPARE(countOf(API_Group_EndGroup), 1);
        const int end = m_sink.lastIndexOf(API_Group_EndGroup);
        QCOMPARE(param(end, "confirm_word"), QString("0"));
        QCOMPARE(param(end, "file_type"), QString("1"));
        QVERIFY(param(end, "email").isEmpty());
        // The host's end meanwhile opens no dialog.
        meetingtest::DialogHook hook([](QDialog *d) { return answerEnd(d, "a@b.cn"); });
        choose(0);
        QCOMPARE(hook.seen.size(), 0);
        QVERIFY(m_sink.feedLast(API_Group_EndGroup, ok()));
        verifyTornDown();
        time().advance(10000);
        QVERIFY(m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(0)));
        QCOMPARE(countOf(API_Group_EndGroup), 1);
    }

    // A poll at zero time while the end dialogs are open waits; leaving the dialogs lets it run.
    void automaticEndWaitsForTheDialogs()
    {
        signIn();
        startClass("g1");
        time().advance(0);
        meetingtest::DialogHook hook([this](QDialog *d) {
            if (qobject_cast<ClassFinishDialog *>(d)) {
                // Two polls: the low-time prompt, then the end, which waits.
                for (int i = 0; i < 2; ++i) {
                    time().advance(10000);
                    m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(0));
                }
                QTest::mouseClick(d->findChild<QPushButton *>("pushButton2"), Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        });
        choose(0);
        QCOMPARE(hook.seen.size(), 1);
        QCOMPARE(countOf(API_Group_EndGroup), 1);
        QCOMPARE(A::classEnd(w()).stage(), ClassEndGuard::Stage::Requesting);
        QCOMPARE(param(m_sink.lastIndexOf(API_Group_EndGroup), "file_type"), QString("1"));
    }

    // A log-out during a class completes when the reply comes, whatever it says, through the end or the
    // leave, and even after the chooser's 2 s expiry of the flag; the class is torn down on this side first,
    // with no notice and never the page tab; the next sign-in can start a class again.
    void logoutWaitsForTheReply_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("end") << false << false << ok();
        QTest::newRow("end, flag expired") << false << true << ok();
        QTest::newRow("end fails") << false << false << code(500);
        QTest::newRow("leave") << true << false << ok();
        QTest::newRow("leave, flag expired") << true << true << ok();
        QTest::newRow("leave fails") << true << false << code(500);
        QTest::newRow("leave unreadable, flag expired") << true << true << QByteArray("");
    }
    void logoutWaitsForTheReply()
    {
        QFETCH(bool, leave);
        QFETCH(bool, expired);
        QFETCH(QByteArray, reply);
        signIn();
        startClass("g1");
        meetingtest::DialogHook hook([](QDialog *d) { return answerEnd(d, "a@b.cn"); });
        A::logout(w());
        QVERIFY(LogoutFlag::isSet());
        choose(leave ? 1 : 0);
        if (leave)
            QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        const int op = leave ? API_Group_LeaveGroup : API_Group_EndGroup;
        QCOMPARE(countOf(op), 1);
        if (expired) {
            // The chooser lost the focus as well: 2 s later the flag would expire, but the request that is
            // out carries it to its reply, which takes longer.
            QVERIFY(QMetaObject::invokeMethod(&w(), "slot_hideQuitGroupChoise"));
            time().advance(2000);
            QVERIFY(LogoutFlag::isSet());
            QVERIFY(A::classEnd(w()).logout());
        }
        QSignalSpy tabs(child<QTabWidget>("tabWidget"), &QTabWidget::currentChanged);
        const int logoutsBefore = countOf(API_UserInfo_Logout);
        QVERIFY(m_sink.feedLast(op, reply));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(API_UserInfo_Logout), logoutsBefore + 1);
        QVERIFY(!A::userInfo(w()).isLogin);
        QCOMPARE(tab(), QString("tab1"));
        for (const QList<QVariant> &change : tabs)
            QVERIFY(change.at(0).toInt() != 1); // never the page tab
        QCOMPARE(hook.seen.size(), leave ? 0 : 2); // no failure notice
        QVERIFY(!LogoutFlag::isSet());
        verifyTornDown();

        // Signed in again, the page's next class is taken.
        signIn();
        startClass("g2");
        QCOMPARE(w().classState().groupID, QString("g2"));
    }

    // Every way a class ends leaves the class value at "no class", field by field: a class started from
    // the page, then every field the later replies and choices fill given a value too.
    void everyClassFieldEmptyAfterTheEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("end") << "end";
        QTest::newRow("leave, already over") << "leave";
        QTest::newRow("forced quit") << "forced";
        QTest::newRow("service no longer has the class") << "gone";
        QTest::newRow("log-out through a leave") << "logout";
    }
    void everyClassFieldEmptyAfterTheEnd()
    {
        QFETCH(QString, how);
        signIn();
        startClass("g1");
        ClassState &c = w().classState();
        c.groupMemberId = "m1";
        c.groupStartTime = 1700000000;
        c.lastOffsetWhenLeave = 123456789;
        c.secondTarLangId = 3;
        c.deskshowLangIDs = {1, 2};
        c.industryId = "7";
        c.meetingSpeakerSwitch = true;
        c.bQuotaPromptShown = true;
        c.inputSoundSource = 100;
        c.inputDeviceId = "mic";
        c.outputDeviceId = "speakers";
        const QStringList all{"groupID",
                              "bClassStarted",
                              "groupMemberId",
                              "groupStartTime",
                              "lastOffsetWhenLeave",
                              "srcLangId",
                              "tarLangId",
                              "secondTarLangId",
                              "srcLangName",
                              "srcLangSpeechCode",
                              "tarLangSpeechCode",
                              "currentFromLanguages",
                              "deskshowLangIDs",
                              "industryId",
                              "spokesmanPwd",
                              "meetingSpeakerSwitch",
                              "bQuotaPromptShown",
                              "inputSoundSource",
                              "inputDeviceId",
                              "outputDeviceId"};
        QCOMPARE(heldFields(w().classState()), all);

        meetingtest::DialogHook hook([](QDialog *d) { return answerEnd(d, "a@b.cn"); });
        if (how == "end") {
            choose(0);
            QVERIFY(m_sink.feedLast(API_Group_EndGroup, ok()));
        } else if (how == "leave") {
            choose(1);
            QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
            QVERIFY(m_sink.feedLast(API_Group_LeaveGroup, code(71000003)));
        } else if (how == "forced") {
            QVERIFY(QMetaObject::invokeMethod(&w(), "slot_forcedQuit", Q_ARG(bool, true)));
        } else if (how == "gone") {
            // The class start's own query answered: the service has no class for the account.
            QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, ok()));
            QVERIFY(m_sink.feedLast(API_Group_EndGroup, ok()));
        } else {
            A::logout(w());
            choose(1);
            QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
            QVERIFY(m_sink.feedLast(API_Group_LeaveGroup, ok()));
            QCoreApplication::processEvents();
            QVERIFY(!A::userInfo(w()).isLogin);
        }
        QCOMPARE(heldFields(w().classState()), QStringList());
        QVERIFY(w().classState() == ClassState());
        verifyTornDown();
    }

    // The chooser's cancel during a log-out takes the log-out back, also from a leave already on its way.
    void cancelTakesTheLogoutBack()
    {
        signIn();
        startClass("g1");
        A::logout(w());
        choose(1);
        QVERIFY(A::classEnd(w()).logout());
        A::logout(w()); // the user pop-up again: the chooser opens, and this time it is cancelled
        choose(2);
        QVERIFY(!LogoutFlag::isSet());
        QVERIFY(!A::classEnd(w()).logout());
        QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        QVERIFY(m_sink.feedLast(API_Group_LeaveGroup, ok()));
        verifyTornDown();
        QVERIFY(A::userInfo(w()).isLogin);
        QTRY_COMPARE(tab(), QString("tab2"));
    }

    // Closing the window during a class opens the chooser and keeps the window; without a class it signs
    // out and closes.
    void closeDuringClass()
    {
        signIn();
        w().show();
        startClass("g1");
        QCloseEvent during;
        QApplication::sendEvent(&w(), &during);
        QVERIFY(!during.isAccepted());
        QVERIFY(A::quitGroupChoise(w())->isVisible());
        QCOMPARE(w().classState().groupID, QString("g1"));
        choose(2);
        verifyHeld("g1");

        choose(1);
        QVERIFY(m_sink.feedLast(API_Group_StatusReport, ok()));
        QVERIFY(m_sink.feedLast(API_Group_LeaveGroup, ok()));
        const int logouts = countOf(API_UserInfo_Logout);
        QCloseEvent after;
        QApplication::sendEvent(&w(), &after);
        QVERIFY(after.isAccepted());
        QCOMPARE(countOf(API_UserInfo_Logout), logouts + 1);
        QVERIFY(!A::userInfo(w()).isLogin);
    }

    // The page tab follows the teardown in the next turn of the event loop, unless the user signed out (or
    // a class started) meanwhile: never the page while signed out.
    void pageTabNotAfterSignOut()
    {
        signIn();
        startClass("g1");
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_forcedQuit", Q_ARG(bool, true)));
        QCOMPARE(tab(), QString("tab3"));
        A::logout(w()); // no class any more: signed out at once
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(tab(), QString("tab1"));
        QVERIFY(!A::userInfo(w()).isLogin);
    }

    // The teardown reaches the subtitle windows only when they exist.
    void teardownWithoutSubtitleWindows_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("compact in use") << false;
        QTest::newRow("full screen in use") << true;
    }
    void teardownWithoutSubtitleWindows()
    {
        QFETCH(bool, full);
        signIn();
        startClass("g1");
        A::fullDeskshow(w()) = full;
        A::setDeskShow2(w(), nullptr);
        A::setDeskShow2Full(w(), nullptr);
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_forcedQuit", Q_ARG(bool, true)));
        verifyTornDown();
        QVERIFY(!A::fullDeskshow(w()));
    }
};

QTEST_MAIN(TstMainWindowClassEnd)
#include "tst_mainwindow_classend.moc"
