// The account card under the user button: made on the first press, refreshed at every opening and
// whenever the account or the class changes; its new-version badge and log-out reach the window queued.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "logoutflag.h"
#include "userinfodialog.h"

#include <QDebug>

void MainWindow::on_pushButtonUserInfo_clicked()
{
    qInfo() << "on_pushButtonUserInfo clicked";
    UserInfoDialog *dialog = m_userInfoDialog;
    if (!dialog) {
        dialog = new UserInfoDialog(this);
        m_userInfoDialog = dialog;
        connect(dialog, &UserInfoDialog::s_showNewVersion, this, &MainWindow::slot_showNewVersion, Qt::QueuedConnection);
        connect(dialog, &UserInfoDialog::s_logout, this, &MainWindow::slot_logout, Qt::QueuedConnection);
        // While a log-out is handled the leave-or-end chooser takes the focus: the card stays meanwhile.
        dialog->setLogoutPending([] { return LogoutFlag::isSet(); });
        dialog->hide();
        dialog->setUserInfo(m_userInfo);
        dialog->setGroupId(m_class.groupID);
    }
    const QPoint topLeft = ui->pushButtonUserInfo->mapTo(this, QPoint(0, 0));
    dialog->setAnchorRect(QRect(topLeft.x() + 10, topLeft.y() + 24, ui->pushButtonUserInfo->width(),
                                ui->pushButtonUserInfo->height()));
    dialog->setUserInfo(m_userInfo);
    if (!dialog->isVisible()) {
        dialog->showRun();
        dialog->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::on_pushButtonUserInfoArrow_clicked()
{
    qInfo() << "on_pushButtonUserInfoArrow clicked";
    on_pushButtonUserInfo_clicked();
}

void MainWindow::passUserInfoToUserInfoDialog()
{
    if (UserInfoDialog *dialog = m_userInfoDialog) {
        dialog->setUserInfo(m_userInfo);
        dialog->setGroupId(m_class.groupID);
    }
}

void MainWindow::slot_showNewVersion()
{
    qInfo() << "slot_showNewVersion";
    showAppUpgradeDialog(true);
}
