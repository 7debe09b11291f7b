// Messaging in the class: the user-signature reply makes (once per class) the messaging wrapper that joins
// the class's group; a fresh signature is fetched when the wrapper asks; a kick is told to the user. The
// group's messages reach the two message slots (mainwindow_groupmessages.cpp).
#include "mainwindow.h"

#include "common.h"
#include "confirmdialog.h"
#include "improcessor.h"
#include "improcessorfactory.h"

#include <QDebug>

void MainWindow::slot_Group_GetUserSig_finish(QByteArray data)
{
    if (!acceptAccountReply("slot_Group_GetUserSig_finish"))
        return;
    if (m_class.groupID.isEmpty() && !m_imProcessor) {
        // The class ended before its signature came: nothing to join.
        IMProcessorFactory::userSigFromReply(data);
        qWarning() << "slot_Group_GetUserSig_finish, no class held, no IMProcessor made";
        return;
    }
    if (!m_imProcessor && m_userInfo.imAppId.isEmpty()) {
        IMProcessorFactory::userSigFromReply(data);
        qCritical() << "slot_Group_GetUserSig_finish, no messaging app id, the class goes on without messages";
        return;
    }
    m_imProcessor = IMProcessorFactory::applyUserSigReply(data, m_imProcessor, this, m_userInfo.imAppId, m_userInfo.id,
                                                          m_class.groupID, Common::getAppDataPath());
}

void MainWindow::shutDownMessaging()
{
    if (!m_imProcessor)
        return;
    m_imProcessor->uninit();
    delete m_imProcessor;
    m_imProcessor = nullptr;
}

void MainWindow::slot_im_userSigRequired(QString userId, QString groupId)
{
    qWarning().noquote() << "slot_im_userSigRequired, userId=" + userId + ", groupId=" + groupId;
    if (!m_imProcessor || !m_userInfo.isLogin) {
        qWarning() << "slot_im_userSigRequired, no IMProcessor or no account, nothing fetched";
        return;
    }
    // The reply goes to the wrapper there is (slot_Group_GetUserSig_finish).
    do_getUserSig();
}

void MainWindow::slot_im_kickedOffline(QString userId, QString groupId)
{
    qCritical().noquote() << "slot_im_kickedOffline, userId=" + userId + ", groupId=" + groupId
                                 + ", m_bKickedNoticeShown=" + QString::number(m_bKickedNoticeShown);
    // The class no longer hears its group: say so once, whatever else the other sign-in does.
    if (m_bKickedNoticeShown)
        return;
    m_bKickedNoticeShown = true;
    showConfirmDialog(new ConfirmDialog(this), QObject::tr("账号已在另一台设备登录"), QObject::tr("确定"), QString(),
                      nullptr);
    m_bKickedNoticeShown = false;
}
