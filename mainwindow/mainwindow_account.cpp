// The signed-in account: the 10 s user-information poll with the low-time prompt and the expired log-in,
// the channel, speech-token and messaging replies, the log-out and the client-side sign-out.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "accountrules.h"
#include "common.h"
#include "confirmdialog.h"
#include "logmask.h"
#include "logoutflag.h"
#include "quotapromptdialog.h"
#include "speechruncmd.h"
#include "speechtrans.h"
#include "timesource.h"

#include <QDebug>

// Every reply slot in this file passes through this gate. A reply counts only while
// m_userInfo.isLogin is set. Otherwise it is logged under the slot name and ignored, so answers
// that arrive after appClose has reset the account change nothing.
bool MainWindow::acceptAccountReply(const char *slot) const
{
    if (m_userInfo.isLogin)
        return true;
    qWarning().noquote() << QString::fromLatin1(slot) + ", no account signed in, reply dropped";
    return false;
}

void MainWindow::resetUserInfo()
{
    // appClose calls this right after it asks for the log-out.
    AccountRules::resetUserInfo(m_userInfo);
}

void MainWindow::slot_userInfo_getUserInfo_finish(QByteArray body)
{
    qDebug().noquote() << "slot_userInfo_getUserInfo_finish data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_userInfo_getUserInfo_finish"))
        return;
    // AccountRules parses the reply into m_userInfo. Only an Updated outcome goes on to the quota
    // check, and parse errors and refusals end here with no further action.
    switch (AccountRules::applyUserInfoReply(body, m_userInfo)) {
    case AccountRules::UserInfoOutcome::Updated:
        processUserInfo();
        return;
    case AccountRules::UserInfoOutcome::LoginExpired: {
        // Only this poll stops; the heartbeat and the other queries run until the window closes. A second
        // expired reply of a poll that was already on its way finds the poll stopped and asks nothing more.
        TimeSource *time = TimeSource::instance();
        // Because the poll is stopped just below, the expiry dialog appears at most once for each
        // time the poll was started.
        if (!time->isActive(m_10sQueryTimer))
            return;
        time->stop(m_10sQueryTimer);
        auto *dialog = new ConfirmDialog(this);
        showConfirmDialog(dialog, QObject::tr("登录超时，请重新登录"), QObject::tr("确定"), QString(), [this, dialog] {
            // The connection is queued, so slot_loginTimeout runs from the event loop and not
            // inside the dialog's own signal emission.
            connect(dialog, &ConfirmDialog::s_success, this, &MainWindow::slot_loginTimeout, Qt::QueuedConnection);
        });
        return;
    }
    case AccountRules::UserInfoOutcome::ParseError:
    case AccountRules::UserInfoOutcome::Refused:
        return;
    }
}

void MainWindow::processUserInfo()
{
    qDebug().noquote() << "processUserInfo, remainingTimeInSeconds:" + QString::number(m_userInfo.remainingTimeInSeconds)
                              + ", tab:" + QString::number(ui->tabWidget->currentIndex());
    passUserInfoToUserInfoDialog();
    // The prompt dialog is created hidden on the first good poll and then reused, so its
    // visibility can feed the decision below.
    if (!m_quotaPromptDialog.exists()) {
        m_quotaPromptDialog = new QuotaPromptDialog(this);
        m_quotaPromptDialog->hide();
    }
    const bool onClassTab = ui->tabWidget->currentIndex() == 2;
    const int remaining = m_userInfo.remainingTimeInSeconds;
    // AccountRules makes the choice from four inputs: the remaining seconds, whether the class tab
    // is current, whether the prompt was already shown for this class, and whether it is on screen
    // now. This method only carries out that choice.
    switch (AccountRules::quotaAction(remaining, onClassTab, m_class.bQuotaPromptShown, m_quotaPromptDialog->isVisible())) {
    case AccountRules::QuotaAction::None:
        return;
    case AccountRules::QuotaAction::ShowPrompt:
        m_quotaPromptDialog->show();
        return;
    case AccountRules::QuotaAction::HidePrompt:
        qCritical().noquote() << "Available meeting time restore, remainingTimeInSeconds: " + QString::number(remaining);
        m_quotaPromptDialog->hide();
        return;
    case AccountRules::QuotaAction::EndClass:
        qCritical().noquote() << "classFinishPre because No available meeting time left, remainingTimeInSeconds: "
                                     + QString::number(remaining);
        // This ends the class with the same arguments the active-class reply uses when the service
        // no longer has the class.
        classFinishPre(1, 0, 0, 0, QString(), 0);
        return;
    }
}

void MainWindow::slot_userInfo_getUserChannelInfo_finish(QByteArray body)
{
    qInfo().noquote() << "slot_userInfo_getUserChannelInfo_finish data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_userInfo_getUserChannelInfo_finish"))
        return;
    if (!AccountRules::applyChannelInfoReply(body, m_userInfo))
        return;
    // In the shown code, g_userInfo is refreshed only here, and only after a channel reply was
    // applied.
    g_userInfo = m_userInfo;
    setTopLogo(g_languageType, m_userInfo.zembrinLogoEnabled == 1);
}

void MainWindow::slot_userSpeechToken_finish(QByteArray body)
{
    qInfo().noquote() << "slot_userSpeechToken_finish data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_userSpeechToken_finish"))
        return;
    if (!AccountRules::applySpeechTokenReply(body, m_userInfo))
        return;
    // The token is logged only in masked form. A running speech translator gets the new token and
    // is told through s_speechRunCmd to use it. Without a translator, the token waits in
    // m_userInfo.
    const QString masked = LogMask::maskSecret(m_userInfo.speechToken);
    if (speechState().m_speechTrans) {
        speechState().m_speechTrans->setSpeechToken(m_userInfo.speechToken);
        emit s_speechRunCmd(SpeechRunCmd_UpdateSpeechToken);
        qInfo().noquote() << "slot_userSpeechToken_finish, update speech token in m_speechTrans, token:" + masked;
    }
    qWarning().noquote() << "slot_userSpeechToken_finish, speechToken:" + masked;
}

void MainWindow::slot_imInfo_finish(QByteArray body)
{
    qInfo().noquote() << "slot_imInfo_finish data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_imInfo_finish"))
        return;
    AccountRules::applyIMInfoReply(body, m_userInfo);
}

void MainWindow::slot_logout(int x, int y, int w, int h)
{
    qInfo().noquote() << QString("slot_logout, x:%1, y:%2, w:%3, h:%4").arg(x).arg(y).arg(w).arg(h);
    // With a class group open, the flag stays set because the log-out finishes later. Without one,
    // the log-out completes below and the flag is cleared again.
    LogoutFlag::set(true);
    if (!m_class.groupID.isEmpty()) {
        // The chosen end or leave finishes the log-out when its reply arrives.
        showQuitGroupChoiseDialog(2, x, y, w, h);
        return;
    }
    classFinish(true);
    tabChange(ui->tab1, true);
    appClose();
    qInfo() << "slot_logout, set logoutFlag to false";
    LogoutFlag::set(false);
    if (QWidget *dialog = m_userInfoDialog.widget(); dialog && dialog->isVisible())
        dialog->hide();
}

void MainWindow::appClose()
{
    qInfo() << "appClose start...";
    TimeSource *time = TimeSource::instance();
    // All five periodic timers stop before the account is reset, so no poll sends a request with
    // the cleared user information.
    for (QTimer *timer : {m_heartbeatTimer, m_5minQueryTimer, m_5sQueryTimer, m_10sQueryTimer, m_1sQueryTimer})
        time->stop(timer);
    emit s_speechRunCmd(SpeechRunCmd_Exit);
    // The speech pointer is cleared after the exit command, so later speech-token replies no
    // longer reach it.
    speechState().m_speechTrans = nullptr;
    if (m_userInfo.isLogin)
        requests().logout(requestContext());
    else
        qInfo() << "appClose but user not login";
    resetUserInfo();
    // The log-out request is on its way meanwhile; replies that come in now find no account.
    time->waitWithEvents(300);
    m_bWebLoaded = false;
    initMainWindow();
    qInfo() << "appClose end";
}

void MainWindow::slot_loginTimeout(bool)
{
    qCritical() << "slot_loginTimeout, login timeout, exit after 1 seconds";
    // The window closes 1000 ms later from a single-shot timer, not inside this slot.
    TimeSource::instance()->singleShot(1000, this, [this] { close(); });
}
