// The version check and the upgrade flow: the version reply, the upgrade and notice dialogs with their
// answers, the download dialog and its outcome (UpgradeRules holds the rules).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appdownloaddialog.h"
#include "appupgradedialog.h"
#include "frame.h"
#include "logmask.h"
#include "replyrecords.h"
#include "serviced.h"
#include "timesource.h"
#include "upgraderules.h"

#include <QDebug>

// The reply is parsed and checked for ok; a parse failure or a refused reply is only logged, and
// only an accepted reply is written into m_userInfo by UpgradeRules, which is the record the
// dialogs and the user button read afterwards.
void MainWindow::slot_APPVersion_finish(QByteArray body)
{
    qInfo() << "slot_APPVersion_finish data: " << LogMask::mask(body);
    APPVersionReply reply;
    if (!ServiceD::APPVersionReplyUnmarshal(body, reply)) {
        qCritical() << "APPVersionReplyUnmarshal error, data: " << LogMask::mask(body);
    } else if (!reply.ok) {
        qCritical() << "slot_APPVersion_finish result=false, msg=" << reply.msg << ", data=" << LogMask::mask(body);
    } else {
        UpgradeRules::applyVersionReply(reply, m_userInfo);
        qWarning() << "slot_APPVersion_finish, isForce:" << m_userInfo.isForce << ", isNotice:" << m_userInfo.isNotice
                   << ", isLatest:" << m_userInfo.isLatest << ", version:" << m_userInfo.version
                   << ", packageUrl:" << m_userInfo.packageUrl << ", changeLog:" << m_userInfo.changeLog
                   << ", changeLogEn:" << m_userInfo.changeLogEn << ", packageSize:" << m_userInfo.packageSize
                   << ", pubdate:" << m_userInfo.pubdate;
        // The page may already be up (the reply can come after the switch from the log-in page): the
        // notice button follows the record there too.
        if (ui->tabWidget->currentWidget() != ui->tab1 && !m_class.bClassStarted)
            ui->pushButtonUpgradeNotice->setVisible(m_userInfo.isNotice);
    }
    // This runs on all three paths, so after a failed or refused reply the button still takes its
    // style from whatever version m_userInfo already held.
    ui->pushButtonUserInfo->setStyleSheet(UpgradeRules::userButtonStyle(m_userInfo.version));
}

void MainWindow::on_pushButtonUpgradeNotice_clicked()
{
    qInfo() << "on_pushButtonUpgradeNotice_clicked";
    showAppUpgradeDialog(false);
}

// Each mode keeps its own dialog, created on first use and kept afterwards. The upgrade dialog
// reports download, cancel and only-cancel; the notice dialog reports only only-cancel. Every
// answer reaches the window queued, after the dialog's own handler has returned.
void MainWindow::showAppUpgradeDialog(bool isUpgradeMode)
{
    // The log-in page never gets either dialog, and no overlay is made for it.
    if (ui->tabWidget->currentWidget() == ui->tab1) {
        qInfo() << "showAppUpgradeDialog, current tab is tab1, do not show dialog, isUpgradeMode:" << isUpgradeMode;
        return;
    }
    // This is a reference, so the assignment further down stores a new dialog in the member that
    // matches the mode.
    OwnedObject<AppUpgradeDialog> &member = isUpgradeMode ? m_appUpgradeDialog : m_appNoticeDialog;
    if (!member.exists()) {
        auto *dialog = new AppUpgradeDialog(this, isUpgradeMode);
        if (isUpgradeMode) {
            connect(dialog, &AppUpgradeDialog::s_download, this, &MainWindow::slot_appUpgradeDownload,
                    Qt::QueuedConnection);
            connect(dialog, &AppUpgradeDialog::s_onlycancel, this, &MainWindow::slot_appUpgradeOnlyCancel,
                    Qt::QueuedConnection);
            connect(dialog, &AppUpgradeDialog::s_cancel, this, &MainWindow::slot_appUpgradeCancel, Qt::QueuedConnection);
        } else {
            connect(dialog, &AppUpgradeDialog::s_onlycancel, this, &MainWindow::slot_appUpgradeOnlyCancel,
                    Qt::QueuedConnection);
        }
        // The dialog is created hidden and is shown only once its info and position are set below.
        dialog->hide();
        member = dialog;
    }
    AppUpgradeDialog *dialog = member;
    // Returning here keeps a second call from building and showing the overlay again under a
    // dialog that is already open.
    if (dialog->isVisible()) {
        qInfo() << "showAppUpgradeDialog, already visible, isUpgradeMode:" << isUpgradeMode;
        return;
    }
    qInfo() << "showAppUpgradeDialog, isUpgradeMode:" << isUpgradeMode << ", version:" << m_userInfo.version
            << ", isForce:" << m_userInfo.isForce;
    // The overlay stays up until a cancel, an only-cancel or a cancelled download hides it.
    createTransparentOverlay();
    showTransparentOverlay(isUpgradeMode);
    // Only the upgrade dialog carries the not-remind-again box. It starts checked when the current
    // version is already in m_notRemindAgainFlags.
    if (isUpgradeMode)
        dialog->setNotRemindAgain(m_notRemindAgainFlags.contains(m_userInfo.version));
    dialog->setUpgradeInfo(m_userInfo);
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
    dialog->raise();
}

void MainWindow::updateNotRemindAgain(bool notRemindAgain)
{
    // The flags are written to storage only when UpgradeRules reports that the set actually
    // changed.
    if (UpgradeRules::applyNotRemindAgain(m_notRemindAgainFlags, m_userInfo.version, notRemindAgain))
        saveNotRemindAgainFlag();
}

void MainWindow::hideTransparentOverlay()
{
    // This does nothing when the overlay was never created or is already hidden.
    if (QWidget *layer = m_transparentOverlay.widget(); layer && layer->isVisible())
        layer->hide();
}

void MainWindow::slot_appUpgradeDownload(bool notRemindAgain)
{
    qInfo() << "slot_appUpgradeDownload, version:" << m_userInfo.version << ", notRemindAgain:" << notRemindAgain;
    // One download dialog is made and reused. Each answer sets its info again and calls start().
    if (!m_appDownloadDialog.exists()) {
        auto *dialog = new AppDownloadDialog(this);
        connect(dialog, &AppDownloadDialog::s_success, this, &MainWindow::slot_appDownloadSuccess, Qt::QueuedConnection);
        connect(dialog, &AppDownloadDialog::s_cancel, this, &MainWindow::slot_appDownloadCancel, Qt::QueuedConnection);
        dialog->hide();
        m_appDownloadDialog = dialog;
    }
    AppDownloadDialog *dialog = m_appDownloadDialog;
    dialog->setUpgradeInfo(m_userInfo);
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
    dialog->raise();
    dialog->start();
    // The overlay is left up while the download runs; it goes away only on a cancelled download.
    updateNotRemindAgain(notRemindAgain);
}

void MainWindow::slot_appUpgradeCancel(bool notRemindAgain)
{
    qInfo() << "slot_appUpgradeCancel, version:" << m_userInfo.version << ", notRemindAgain:" << notRemindAgain;
    updateNotRemindAgain(notRemindAgain);
    hideTransparentOverlay();
}

void MainWindow::slot_appUpgradeOnlyCancel()
{
    qInfo() << "slot_appUpgradeOnlyCancel";
    hideTransparentOverlay();
}

void MainWindow::slot_appDownloadSuccess(bool)
{
    qInfo() << "slot_appDownloadSuccess";
    // The installer has the package; the program gets out of its way.
    TimeSource::instance()->singleShot(1000, this, [this] { close(); });
}

void MainWindow::slot_appDownloadCancel(bool)
{
    qInfo() << "slot_appDownloadCancel";
    // A cancelled download only drops the overlay; the not-remind-again flag is left as it is.
    hideTransparentOverlay();
}
