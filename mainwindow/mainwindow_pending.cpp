// Operations that the main window's construction, reset and page switch call, whose real work belongs to
// features not built yet. Each keeps its call site and says so in the log; a feature that arrives moves its
// function out of this file into its own.
#include "mainwindow.h"

#include "logmask.h"

#include <QDebug>

void MainWindow::slot_APPVersion_finish(QByteArray body)
{
    qInfo() << "slot_APPVersion_finish data: " << LogMask::mask(body) << ", the upgrade flow is not part of this build yet";
}

void MainWindow::showAppUpgradeDialog(bool isUpgradeMode)
{
    qInfo() << "showAppUpgradeDialog, isUpgradeMode:" << isUpgradeMode << ", the upgrade flow is not part of this build yet";
}
