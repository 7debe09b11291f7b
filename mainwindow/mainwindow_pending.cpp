// Operations that the main window's construction, reset and page switch call, whose real work belongs to
// features not built yet. Each keeps its call site and says so in the log; a feature that arrives moves its
// function out of this file into its own.
#include "mainwindow.h"

#include <QDebug>

void MainWindow::initWebPage()
{
    qInfo() << "initWebPage, the meeting page is not part of this build yet";
}

QString MainWindow::currentPageUrl() const
{
    return QString();
}

void MainWindow::clearSentenceStores()
{
    qInfo() << "clearSentenceStores, no sentence store yet";
}

void MainWindow::resetUserInfo()
{
    qInfo() << "resetUserInfo, the account state is not part of this build yet";
}

QString MainWindow::loadLoginAccount()
{
    qInfo() << "loadLoginAccount, the per-user store is not part of this build yet";
    return QString();
}

bool MainWindow::loadFirstShowAccurateTransFlag()
{
    qInfo() << "loadFirstShowAccurateTransFlag, the per-user store is not part of this build yet";
    return false;
}

void MainWindow::hideNonModelDialogs()
{
    qInfo() << "hideNonModelDialogs, the owned windows are not part of this build yet";
}

void MainWindow::createTransparentOverlay()
{
    qInfo() << "createTransparentOverlay, the dimming layer is not part of this build yet";
}

void MainWindow::processUserInfo()
{
    qInfo() << "processUserInfo, the account poll is not part of this build yet";
}

void MainWindow::slot_timerMouse()
{
    qInfo() << "slot_timerMouse, full screen is not part of this build yet";
}

void MainWindow::slot_timerHearbeat()
{
    qInfo() << "slot_timerHearbeat, the heartbeat is not part of this build yet";
}

void MainWindow::slot_sentenceItemsRemoved(QList<TransSentenceItem *> items)
{
    qInfo() << "slot_sentenceItemsRemoved, rows:" << items.size() << ", no sentence store yet";
}
