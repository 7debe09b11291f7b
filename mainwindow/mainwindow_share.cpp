// Sharing the class: the meeting-code dialog with the audience and spokesman links (built by MeetingLinks),
// and the dimming of the window while the enlarged QR code is up.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "config.h"
#include "logmask.h"
#include "meetingcodedialog.h"
#include "meetinglinks.h"
#include "frame.h"

#include <QDebug>

MeetingLinks MainWindow::meetingLinks() const
{
    MeetingLinks::Params params;
    params.base = Config::GetStuWebCodeURL();
    params.userId = m_userInfo.id;
    params.groupId = m_class.groupID;
    params.srcLangId = m_class.srcLangId;
    params.tarLangId = m_class.tarLangId;
    params.spokesmanPwd = m_class.spokesmanPwd;
    params.industryId = m_class.industryId;
    params.accessToken = m_userInfo.accessToken;
    params.userName = m_userInfo.username;
    return MeetingLinks::build(params);
}

void MainWindow::on_toolButtonT3B5_clicked()
{
    qInfo() << "on_toolButtonT3B5_clicked";
    MeetingCodeDialog *dialog = m_meetingCodeDialog;
    if (!dialog) {
        dialog = new MeetingCodeDialog(this);
        m_meetingCodeDialog = dialog;
        connect(dialog, &MeetingCodeDialog::s_showTransparentOverlay, this, &MainWindow::slot_showTransparentOverlay);
    }
    // The links carry the host's token (the audience and spokesman pages sign their calls with it) and the
    // spokesman's password: the log shows them masked, and the invitation text not at all.
    const MeetingLinks links = meetingLinks();
    qInfo().noquote() << "on_toolButtonT3B5_clicked, groupId:" + m_class.groupID + ", audienceUrl:"
                             + LogMask::mask(links.audienceUrl) + ", spokesmanUrl:" + LogMask::mask(links.spokesmanUrl);
    dialog->setMeetingCodeInfo(m_class.groupID, links.audienceUrl, links.spokesmanUrl, links.inviteText, m_class.spokesmanPwd);
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
}
