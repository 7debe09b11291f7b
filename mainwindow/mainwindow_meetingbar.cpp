// The class page's own switches: refined or quick translation in the header, the microphone in the tool
// bar.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "toastinfodialog.h"

#include <QDebug>

void MainWindow::on_pushButton_3_clicked()
{
    adjustTransBtnStyleSheet(true);
    updateOptimizerSwitchRuntimeStatus(1);
}

void MainWindow::on_pushButton_4_clicked()
{
    adjustTransBtnStyleSheet(false);
    updateOptimizerSwitchRuntimeStatus(0);
}

void MainWindow::on_toolButtonT3B2_clicked()
{
    const bool wasMuted = speechState().m_bMuted;
    setMute(!wasMuted);
    if (ToastInfoDialog *toast = m_toastInfoDialog) {
        toast->setText(wasMuted ? QObject::tr("麦克风已开启") : QObject::tr("麦克风已关闭"));
        if (!toast->isVisible())
            toast->show();
    }
    qInfo() << "on_toolButtonT3B2_clicked, muted=" << speechState().m_bMuted;
}
