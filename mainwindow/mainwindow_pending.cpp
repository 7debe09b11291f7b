// Operations that the main window's construction, reset and page switch call, whose real work belongs to
// features not built yet. Each keeps its call site and says so in the log; a feature that arrives moves its
// function out of this file into its own.
#include "mainwindow.h"

#include <QDebug>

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

void MainWindow::showAppUpgradeDialog(bool isUpgradeMode)
{
    qInfo() << "showAppUpgradeDialog, isUpgradeMode:" << isUpgradeMode << ", the upgrade flow is not part of this build yet";
}

void MainWindow::slot_webClassStart(QString groupId, QString srcLang, QString tarLang, QString industryId,
                                    QString detectLangs, QString audioSourceType, QString audioSourceMicName,
                                    QString optimizerSwitch, QString meetingSwitch)
{
    qWarning() << "slot_webClassStart, groupId:" << groupId << ", srcLang:" << srcLang << ", tarLang:" << tarLang
               << ", industryId:" << industryId << ", detectLangs:" << detectLangs << ", audioSourceType:"
               << audioSourceType << ", audioSourceMicName:" << audioSourceMicName << ", optimizerSwitch:"
               << optimizerSwitch << ", meetingSwitch:" << meetingSwitch
               << ", starting a class is not part of this build yet";
}

void MainWindow::slot_webClassStartContinue()
{
    qWarning() << "slot_webClassStartContinue, groupID=" << m_groupID << ", the class view is not part of this build yet";
}

void MainWindow::slot_langch3result(QString langids)
{
    qInfo() << "slot_langch3result langids:" << langids << ", the detect languages are not part of this build yet";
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

void MainWindow::slot_deskshow2_subtitleToggleSettingChanged(bool bSyncPauseInput)
{
    qInfo() << "slot_deskshow2_subtitleToggleSettingChanged, bSyncPauseInput:" << bSyncPauseInput
            << ", the overlay control is not part of this build yet";
}
