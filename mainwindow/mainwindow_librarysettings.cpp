// The class's word libraries: "高级设置" shows the four kinds as the last options reply gave them, and the
// host's choice goes to the service (slot_libraryConfigChanged, mainwindow_runtimestatus.cpp).
#include "mainwindow.h"

#include "frame.h"
#include "meetingsetting_dialog.h"

#include <QDebug>

void MainWindow::on_toolButtonT3B8_clicked()
{
    qInfo() << "on_toolButtonT3B8_clicked";
    MeetingSettingDialog *dialog = m_meetingSettingDialog;
    if (!dialog) {
        dialog = new MeetingSettingDialog(this);
        m_meetingSettingDialog = dialog;
        connect(dialog, &MeetingSettingDialog::s_libraryConfigChanged, this, &MainWindow::slot_libraryConfigChanged,
                Qt::QueuedConnection);
    }
    dialog->setUserInfo(m_userInfo);
    dialog->setLibraryItems(m_hotWordLibraries, m_sensitiveLibraries, m_termLibraries, m_optimizeLibraries);
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
}
