// Operations that the main window's construction, reset and page switch call, whose real work belongs to
// features not built yet. Each keeps its call site and says so in the log; a feature that arrives moves its
// function out of this file into its own.
#include "mainwindow.h"

#include "logmask.h"

#include <QDebug>

void MainWindow::slot_timerMouse()
{
    qInfo() << "slot_timerMouse, full screen is not part of this build yet";
}

void MainWindow::classFinishPre(int type, int confirmWord, int fileType, int meetingRecord, const QString &email,
                                int exportSpeaker)
{
    qInfo() << "classFinishPre, type:" << type << ", confirmWord:" << confirmWord << ", fileType:" << fileType
            << ", meetingRecord:" << meetingRecord << ", email:" << email << ", exportSpeaker:" << exportSpeaker
            << ", ending a class is not part of this build yet";
}

void MainWindow::classFinish(bool toPage)
{
    // A restart or prompt of this class's speech must not act after it.
    speechClassEnded();
    qInfo() << "classFinish, toPage:" << toPage << ", ending a class is not part of this build yet but for the overlays";
    hideAndClearOverlays();
}

void MainWindow::reloadLangInPickers()
{
    qInfo() << "reloadLangInPickers, the language pickers are not part of this build yet";
}

void MainWindow::passRecentlyUsedLangsToPickers()
{
    qDebug() << "passRecentlyUsedLangsToPickers, the language pickers are not part of this build yet";
}

void MainWindow::passUserInfoToUserInfoDialog()
{
    qDebug() << "passUserInfoToUserInfoDialog, the user information dialog is not part of this build yet";
}

void MainWindow::slot_APPVersion_finish(QByteArray body)
{
    qInfo() << "slot_APPVersion_finish data: " << LogMask::mask(body) << ", the upgrade flow is not part of this build yet";
}

void MainWindow::showAppUpgradeDialog(bool isUpgradeMode)
{
    qInfo() << "showAppUpgradeDialog, isUpgradeMode:" << isUpgradeMode << ", the upgrade flow is not part of this build yet";
}

void MainWindow::slot_showQuitGroupChoise(int index, QString name)
{
    qInfo() << "slot_showQuitGroupChoise, index:" << index << ", name:" << name
            << ", ending or leaving a class is not part of this build yet";
}

void MainWindow::slot_hideQuitGroupChoise()
{
    qInfo() << "slot_hideQuitGroupChoise, ending or leaving a class is not part of this build yet";
}

void MainWindow::slot_speechDiarization(QString groupId, QVariant payload)
{
    qDebug() << "slot_speechDiarization, groupId:" << groupId << ", payload:" << payload.typeName()
             << ", speaker attribution is not part of this build yet";
}

void MainWindow::passDevicesToAudioInputChoise()
{
    qDebug() << "passDevicesToAudioInputChoise, the audio input picker is not part of this build yet";
}
