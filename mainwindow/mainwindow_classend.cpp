// Ending and leaving a class: the leave-or-end chooser's answer, the two end-of-class dialogs, the end and
// leave requests with their replies and the failure notice, the log-out that waits for them, and the
// teardown of the class on this side (classFinish). One end or leave runs at a time (ClassEndGuard).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "classendrules.h"
#include "classfinishdialog.h"
#include "classfinishsavedialog.h"
#include "common.h"
#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "logmask.h"
#include "logoutflag.h"
#include "mediabase.h"
#include "meetingcodedialog.h"
#include "meetingpageaddress.h"
#include "serviced.h"
#include "speechruncmd.h"
#include "timesource.h"
#include "transsentencelist.h"
#include "webbrowser.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPointer>

namespace {
constexpr int kLogoutExpiryMs = 2000;

// Runs one of the end dialogs through the window's modal procedure; true when it reported (its signal
// came), false when it was left (continue, close, Escape).
template <typename Dialog, typename Signal>
bool runEndDialog(MainWindow *window, Dialog *dialog, Signal reported)
{
    bool answered = false;
    const QMetaObject::Connection noted = QObject::connect(dialog, reported, window, [&answered] { answered = true; });
    QPointer<QDialog> alive(dialog);
    window->runModalDialog(dialog, true);
    QObject::disconnect(noted);
    if (alive)
        alive->deleteLater();
    return answered;
}
} // namespace

// ---------------------------------------------------------------- the chooser

void MainWindow::on_pushButtonT3B8_clicked()
{
    qInfo().noquote() << "on_pushButtonT3B8_clicked, groupStartTime:" + QString::number(m_class.groupStartTime)
                             + ", m_groupID:" + m_class.groupID;
    showQuitGroupChoiseDialog(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_class.groupID.isEmpty()) {
        const qint64 now = TimeSource::instance()->currentSeconds();
        qInfo().noquote() << "closeEvent, isReservation=" + QString::number(isReservationUrl()) + ", curTime["
                                 + QString::number(now - m_class.groupStartTime) + "]: " + QString::number(now)
                                 + ", m_groupID:" + m_class.groupID;
        showQuitGroupChoiseDialog(1, 0, 0, 0, 0);
        event->ignore();
        return;
    }
    qInfo() << "closeEvent, not class is started, set logoutFlag to false";
    LogoutFlag::set(false);
    appClose();
    event->accept();
}

void MainWindow::slot_showQuitGroupChoise(int index, QString name)
{
    qInfo().noquote() << "slot_showQuitGroupChoise, index:" + QString::number(index) + ", name:" + name;
    switch (index) {
    case 0:
        showClassFinishDialog();
        return;
    case 1:
        classLeaveGroup();
        return;
    case 2:
        qInfo() << "slot_showQuitGroupChoise cancel, logoutFlag=" << LogoutFlag::isSet();
        // A leave already on its way no longer signs out either: the flag is the one it would read.
        if (LogoutFlag::isSet()) {
            qInfo() << "slot_showQuitGroupChoise cancel, set logoutFlag to false";
            LogoutFlag::set(false);
        }
        return;
    default:
        return;
    }
}

void MainWindow::slot_hideQuitGroupChoise()
{
    qInfo() << "slot_hideQuitGroupChoise, logoutFlag:" << LogoutFlag::isSet();
    if (!LogoutFlag::isSet())
        return;
    // A log-out waiting for an end or leave request that is out travels with that request to its reply.
    TimeSource::instance()->singleShot(kLogoutExpiryMs, this, [this] {
        if (m_classEnd.expireLogout())
            qInfo() << "slot_hideQuitGroupChoise 2s later, set logoutFlag to false";
        else
            qInfo() << "slot_hideQuitGroupChoise 2s later, an end or leave request is out, logoutFlag kept for its reply";
    });
    if (QWidget *dialog = m_userInfoDialog.widget(); dialog && dialog->isVisible())
        dialog->hide();
}

// ---------------------------------------------------------------- the two dialogs

void MainWindow::showClassFinishDialog()
{
    if (m_class.groupID.isEmpty()) {
        qWarning() << "showClassFinishDialog, no class";
        return;
    }
    if (!m_classEnd.beginChoosing(LogoutFlag::isSet())) {
        qWarning() << "showClassFinishDialog, an end or leave of the class is under way";
        return;
    }
    auto *dialog = new ClassFinishDialog(this, LogoutFlag::isSet());
    dialog->setMedia(speechState().m_media);
    connect(dialog, &ClassFinishDialog::s_success, this, &MainWindow::slot_class_finish_result, Qt::QueuedConnection);
    if (!runEndDialog(this, dialog, &ClassFinishDialog::s_success))
        classEndAbandoned("the end confirmation closed, the class goes on");
}

void MainWindow::slot_class_finish_result(int ret, bool logoutFlagOfDialog)
{
    qInfo().noquote() << "slot_class_finish_result, ret: " + QString::number(ret)
                             + ", logoutFlag:" + QString::number(logoutFlagOfDialog);
    if (m_classEnd.stage() != ClassEndGuard::Stage::Choosing) {
        qWarning() << "slot_class_finish_result, the end dialogs are not open";
        return;
    }
    if (ret != 2 || m_class.groupID.isEmpty()) {
        classEndAbandoned("slot_class_finish_result, no class to end");
        return;
    }
    auto *dialog = new ClassFinishSaveDialog(this, m_userInfo.speakerDiarizationEnabled == 1, logoutFlagOfDialog);
    dialog->m_bShowSpeaker = m_class.meetingSpeakerSwitch;
    dialog->setShowSpeakerBtnStyle(m_class.meetingSpeakerSwitch);
    dialog->setRecordFilePath(MediaBase::wavPathFor(m_class.groupID));
    dialog->setMedia(speechState().m_media);
    connect(dialog, &ClassFinishSaveDialog::s_success, this, &MainWindow::slot_classsave_finish_result);
    if (!runEndDialog(this, dialog, &ClassFinishSaveDialog::s_success))
        classEndAbandoned("the save dialog closed without an answer, the class goes on");
}

void MainWindow::slot_classsave_finish_result(int ret, int confirmWord, int type, int meetingRecord, QString email,
                                              int export_speaker, bool logoutFlagOfDialog)
{
    if (logoutFlagOfDialog) {
        qInfo() << "slot_classsave_finish_result, logoutFlag=true, ret=" << ret;
        LogoutFlag::set(true);
    }
    classFinishPre(ClassEndSave, confirmWord, type, meetingRecord, email, export_speaker);
}

void MainWindow::classEndAbandoned(const char *why)
{
    qInfo() << why;
    if (m_classEnd.finish() && !m_class.groupID.isEmpty()) {
        qWarning() << "an automatic end of the class waited, it runs now";
        classFinishPre(ClassEndNotSave, 0, 0, 0, QString(), 0);
    }
}

// ---------------------------------------------------------------- the requests

void MainWindow::classFinishPre(int type, int confirmWord, int fileType, int meetingRecord, const QString &email,
                                int exportSpeaker)
{
    qInfo().noquote() << QString("classFinishPre, type: %1, confirmWord: %2, fileType: %3, meetingRecord: %4, "
                                 "export_speaker: %5, m_groupID: %6")
                             .arg(type).arg(confirmWord).arg(fileType).arg(meetingRecord).arg(exportSpeaker)
                             .arg(m_class.groupID);
    // The save dialog's answer continues the host's end; anything else is an automatic end, which waits
    // while another end or leave is under way.
    const bool fromDialogs = type == ClassEndSave && m_classEnd.stage() == ClassEndGuard::Stage::Choosing;
    if (m_class.groupID.isEmpty()) {
        qWarning() << "classFinishPre, no class";
        if (fromDialogs)
            m_classEnd.finish();
        return;
    }
    const auto origin = fromDialogs ? ClassEndGuard::Origin::Host : ClassEndGuard::Origin::Automatic;
    if (!m_classEnd.beginRequest(ClassEndGuard::Kind::End, origin, LogoutFlag::isSet())) {
        qWarning() << "classFinishPre, an end or leave of the class is under way, this end waits";
        return;
    }
    ClassEndChoices choices;
    choices.confirmWord = confirmWord;
    choices.fileType = fileType;
    choices.meetingRecord = meetingRecord;
    choices.email = email;
    choices.exportSpeaker = exportSpeaker;
    ClassEndIds ids;
    ids.accessToken = m_userInfo.accessToken;
    ids.userId = m_userInfo.id;
    ids.groupId = m_class.groupID;
    ids.langIds = getAllLangIds(0);
    const auto req = ClassEndRules::endGroupRequest(type, choices, ids);
    if (!req) {
        qCritical() << "classFinishPre, unknown type, nothing sent:" << type;
        m_classEnd.finish();
        return;
    }
    // Capture and the messaging group stay until the class is over (classFinish): a failed end keeps a
    // working class.
    requests().endGroup(*req, type == ClassEndNotSave);
}

void MainWindow::classLeaveGroup()
{
    if (m_class.groupID.isEmpty()) {
        qWarning() << "classLeaveGroup, no class";
        return;
    }
    if (!m_classEnd.beginRequest(ClassEndGuard::Kind::Leave, ClassEndGuard::Origin::Host, LogoutFlag::isSet())) {
        qWarning() << "classLeaveGroup, an end or leave of the class is under way";
        return;
    }
    qInfo().noquote() << "classLeaveGroup, m_groupID:" + m_class.groupID + ", logoutFlag:" + QString::number(LogoutFlag::isSet());
    // The audience sees the host's speech off before the host goes offline: the leave waits for the
    // status reports before it (they go one at a time).
    m_statusBeforeLeave = m_runtimeStatus;
    reportMeetingSwitch(0);
    const RequestContext ctx = requestContext();
    statusReportQueue().afterReports([this, ctx] { requests().leaveGroup(ctx); });
}

void MainWindow::reportMeetingSwitch(int value)
{
    if (m_bSyncPauseInput)
        updateMeetingSwitchAndSrtSwitchRuntimeStatus(value);
    else
        updateMeetingSwitchRuntimeStatus(value);
}

// ---------------------------------------------------------------- the replies

void MainWindow::slot_group_endGroup_finish(QByteArray body)
{
    qInfo().noquote() << "slot_group_endGroup_finish, groupId=" + m_class.groupID + ", data: " + LogMask::mask(body);
    handleClassEndReply(body, true);
}

void MainWindow::slot_group_leaveGroup_finish(QByteArray body)
{
    qInfo().noquote() << "slot_group_leaveGroup_finish, groupId=" + m_class.groupID + ", data: " + LogMask::mask(body);
    handleClassEndReply(body, false);
}

void MainWindow::handleClassEndReply(const QByteArray &body, bool isEndGroup)
{
    const char *slot = isEndGroup ? "slot_group_endGroup_finish" : "slot_group_leaveGroup_finish";
    const ClassEndGuard::Kind kind = isEndGroup ? ClassEndGuard::Kind::End : ClassEndGuard::Kind::Leave;
    if (m_classEnd.stage() != ClassEndGuard::Stage::Requesting || m_classEnd.kind() != kind) {
        qWarning().noquote() << QString::fromLatin1(slot) + ", no such request under way, reply dropped";
        return;
    }
    ReplyEnvelope reply;
    bool parsed = false;
    if (isEndGroup) {
        CommonReply end;
        parsed = ServiceD::CommonReplyUnmarshal(body, end);
        reply = end;
    } else {
        GroupLeaveGroupReply leave;
        parsed = ServiceD::GroupLeaveGroupReplyUnmarshal(body, leave);
        reply = leave;
    }
    const QString masked = LogMask::mask(body);
    const auto outcome = ClassEndRules::outcome(parsed, reply);
    if (!parsed) {
        qCritical().noquote() << QString(isEndGroup ? "CommonReplyUnmarshal" : "GroupLeaveGroupReplyUnmarshal")
                                     + " error, groupId=" + m_class.groupID + ", data: " + masked;
    } else if (outcome == ClassEndRules::ReplyOutcome::Done) {
        if (!isEndGroup)
            qInfo().noquote() << "slot_group_leaveGroup_finish success, groupId=" + m_class.groupID + ", msg=" + reply.msg
                                     + ", data=" + masked;
    } else if (outcome == ClassEndRules::ReplyOutcome::AlreadyOver) {
        qInfo().noquote() << QString::fromLatin1(slot) + " already ended, code=" + QString::number(reply.code)
                                 + ", groupId=" + m_class.groupID + ", msg=" + reply.msg + ", data=" + masked;
    } else {
        qCritical().noquote() << QString::fromLatin1(slot) + " result=false, groupId=" + m_class.groupID + ", msg="
                                     + reply.msg + ", data=" + masked;
    }

    // The log-out asked for before this request, however long ago (the flag stays while the request is
    // out): it completes now whatever the outcome.
    const bool logout = LogoutFlag::isSet();
    if (outcome != ClassEndRules::ReplyOutcome::Failed) {
        classFinish(isEndGroup);
    } else if (logout) {
        // Signing out leaves no class behind: torn down here as a forced quit, before the log-out.
        qWarning().noquote() << QString::fromLatin1(slot) + ", failed during a log-out, forced quit";
        slot_forcedQuit(true);
    } else {
        showClassEndFailure(isEndGroup);
    }

    if (!logout)
        return;
    qInfo().noquote() << QString::fromLatin1(slot) + ", logoutFlag=1";
    tabChange(ui->tab1, true);
    appClose();
    if (!isEndGroup)
        qInfo() << "slot_group_leaveGroup_finish, set logoutFlag to false";
    LogoutFlag::set(false);
    if (QWidget *dialog = m_userInfoDialog.widget(); dialog && dialog->isVisible())
        dialog->hide();
}

void MainWindow::showClassEndFailure(bool isEndGroup)
{
    m_classEnd.failureShown();
    auto *dialog = new ConfirmDialog(this);
    bool forced = false;
    showConfirmDialog(dialog, QObject::tr("网络异常，请稍后再试"), QObject::tr("我知道了"), QObject::tr("强制退出"),
                      [this, dialog, &forced] {
                          connect(dialog, &ConfirmDialog::s_cancel, this, [&forced](bool) { forced = true; });
                          connect(dialog, &ConfirmDialog::s_cancel, this, &MainWindow::slot_forcedQuit,
                                  Qt::QueuedConnection);
                      });
    if (forced)
        return; // slot_forcedQuit tears the class down next
    // Acknowledged: the class goes on as it was. A leave had already told the audience that speech and the
    // subtitles are off: they are told again how things stand.
    if (!isEndGroup && (m_runtimeStatus.meetingSwitch != m_statusBeforeLeave.meetingSwitch
                        || m_runtimeStatus.srtSwitch != m_statusBeforeLeave.srtSwitch)) {
        m_runtimeStatus.meetingSwitch = m_statusBeforeLeave.meetingSwitch;
        m_runtimeStatus.srtSwitch = m_statusBeforeLeave.srtSwitch;
        reportRuntimeStatus();
    }
    classEndAbandoned("the failure was acknowledged, the class goes on");
}

void MainWindow::slot_forcedQuit(bool)
{
    qInfo() << "slot_forcedQuit";
    classFinish(true);
}

// ---------------------------------------------------------------- the teardown

void MainWindow::classFinish(bool isEndGroup)
{
    // 1
    const QString groupId = m_class.groupID;
    const bool classHeld = !groupId.isEmpty();
    speechState().m_bT3Y1Started = false;
    qInfo().noquote() << "classFinish, m_groupID:" + groupId + ", isEndGroup=" + QString::number(isEndGroup)
                             + ", m_bT3Y1Started=" + QString::number(speechState().m_bT3Y1Started);
    // Whatever was under way for this class is over with it, and an automatic end that waited is moot.
    m_classEnd.reset();

    // 2. Speech: no restart or prompt of this class acts after it; the driver deletes itself when its run
    // ends.
    speechClassEnded();
    emit s_speechRunCmd(SpeechRunCmd_Exit);
    speechState().m_speechTrans = nullptr;

    // 3
    shutDownMessaging();

    // 4
    clearTranscriptViews();

    // 5. The subtitle window in use, when there is one on screen.
    if (m_bFullDeskshow) {
        if (DeskShow2Full *full = m_deskshow2Full; full && full->isVisible())
            full->cleanContent();
    } else if (DeskShow2 *compact = m_deskshow2; compact && compact->isVisible()) {
        compact->cleanContent();
    }

    // 6-8. The second target's column goes; the audience's target list loses the second target while the
    // class's ids are still there.
    closeSecondTargetColumn();

    // 9
    if (classHeld)
        reportMeetingSwitch(0);

    // 10. The picker's meters stop with the class; its speaker option goes off.
    stopAudioInputChoiseMeters();

    // 11-16 (the class's part). The class is over: every field of it back to "no class" at once. The account
    // card hears of the end; the enlarged QR code of the ended class goes.
    m_class = ClassState();
    passUserInfoToUserInfoDialog();
    if (MeetingCodeDialog *share = m_meetingCodeDialog)
        share->hideQRCodeDialog();

    // 13
    clearSentenceStores();
    speechState().m_speechTrans = nullptr;
    speechState().m_speechRunStat = 0;

    // 14
    setToolButtonsStyle(1, false);
    hideAndClearOverlays();
    setSecondTargetColumnShown(false);
    showSpeaker(false);
    adjustLayoutBySpeechRunStat();

    // 15. The audio-input picker takes the switch recorded at the last class start when next opened.
    m_bSpeakerSwitchClassEnded = true;
    m_bFullDeskshow = false;
    hideNonModelDialogs();
    setMute(false);

    // 16 (the speech part)
    speechState().m_phrases.clear();
    speechState().m_speechTarLangs.clear();

    // 17. Capture ends with the class (it ran on until now so that a failed end kept a working class); the
    // raw recordings carried between back ends are this class's.
    speechState().m_rawFiles.clear();
    if (speechState().m_media) {
        speechState().m_media->stop();
        // A class left (not ended) may be resumed: what it recorded last is kept on disk for it.
        if (!isEndGroup)
            speechState().m_media->saveLastWavFile();
        delete speechState().m_media;
        speechState().m_media = nullptr;
    }
    adjustLayoutBySpeechRunStat();

    // 18. The page: loaded afresh when it never finished, when it is a reservation page, after a leave, or
    // when the recently used languages it was given have changed. Not for an account that is signing out:
    // the next sign-in loads its own.
    const QString url = currentPageUrl();
    const bool isReservation = url.contains("reservation");
    qInfo().noquote() << "classFinish,  m_groupID:" + groupId + ", isEndGroup=" + QString::number(isEndGroup)
                             + ", curUrl:" + MeetingPageAddress::forLog(url) + ", isReservation=" + QString::number(isReservation);
    if (LogoutFlag::isSet() || !m_userInfo.isLogin) {
        qInfo() << "classFinish, signing out, the page is not loaded";
    } else if (!m_bWebLoaded) {
        do_loadWeb(false, false);
    } else if (isReservation || !isEndGroup || !Common::isSameIntList(m_recentlyUsedLangs, m_webRecentlyUsedLangs)) {
        if (m_webBrowser)
            m_webBrowser->setReloadCount(0);
        do_loadWeb(true, isReservation);
    }

    // 19. Never the page while signing out or signed out. The switch comes in the next turn of the event
    // loop: showing the page's web view takes the GUI thread for several ms of its own, which the teardown
    // need not hold; by then a log-out or a new class may have come, and the page waits for neither.
    if (!LogoutFlag::isSet() && m_userInfo.isLogin) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!LogoutFlag::isSet() && m_userInfo.isLogin && m_class.groupID.isEmpty())
                    tabChange(ui->tab2, false);
            },
            Qt::QueuedConnection);
    }
}
