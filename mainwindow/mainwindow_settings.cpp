// The per-user store as the window uses it: the values live in members, UserSettingsStore reads and
// writes them (version-wide keys, and per-account keys under the signed-in account's name).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mylangcode.h"
#include "usersettingsstore.h"

QString MainWindow::loadLoginAccount()
{
    return UserSettingsStore::loadLoginAccount();
}

void MainWindow::saveLoginAccount()
{
    // The account stored is whatever is typed in the log-in field when this runs, not the name of
    // the signed-in user.
    UserSettingsStore::saveLoginAccount(ui->lineEditT1User->text());
}

bool MainWindow::loadFirstShowAccurateTransFlag()
{
    return UserSettingsStore::loadFirstShowAccurateTrans();
}

void MainWindow::loadNotRemindAgainFlag()
{
    // The flags are kept per account under m_userInfo.username, so they load for whichever name
    // that member holds at the time of the call.
    m_notRemindAgainFlags = UserSettingsStore::loadNotRemindAgainFlags(m_userInfo.username);
}

void MainWindow::saveNotRemindAgainFlag()
{
    UserSettingsStore::saveNotRemindAgainFlags(m_userInfo.username, m_notRemindAgainFlags);
}

QString MainWindow::getMaxNotRemindAgainVersion() const
{
    // It reads the flags in memory, so it counts changes that have not yet been saved.
    return UserSettingsStore::getMaxNotRemindAgainVersion(m_notRemindAgainFlags);
}

void MainWindow::loadRecentlyUsedLangs(bool checkTable)
{
    // With checkTable set, each stored id is tested against the language table as it is at this
    // call, and a null table rejects every id; otherwise an empty function is passed.
    std::function<bool(int)> known;
    if (checkTable) {
        const MyLangCode *table = m_langCode;
        known = [table](int id) { return table && table->containsLangId(id); };
    }
    m_recentlyUsedLangs = UserSettingsStore::loadRecentlyUsedLangs(m_userInfo.username, known);
    // The pickers get the list straight after it is read.
    passRecentlyUsedLangsToPickers();
}

void MainWindow::addRecentlyUsedLang(int langId)
{
    // Only the list in memory changes; nothing is written until saveRecentlyUsedLangs.
    UserSettingsStore::addRecentlyUsedLang(m_recentlyUsedLangs, langId, m_langCode);
}

void MainWindow::saveRecentlyUsedLangs()
{
    UserSettingsStore::saveRecentlyUsedLangs(m_userInfo.username, m_recentlyUsedLangs);
}

void MainWindow::loadSpeakerStatusFlag(const QString &groupId, bool &isShowSpeaker,
                                       bool &isAlreadyUpdateMeetingSpeakerSwitch)
{
    // Both flags come back through the reference arguments, keyed by the account and the group id.
    UserSettingsStore::loadSpeakerStatusFlag(m_userInfo.username, groupId, isShowSpeaker,
                                             isAlreadyUpdateMeetingSpeakerSwitch);
}

void MainWindow::saveSpeakerStatusFlag(QString groupId, bool isShowSpeaker, bool isAlreadyUpdateMeetingSpeakerSwitch)
{
    UserSettingsStore::saveSpeakerStatusFlag(m_userInfo.username, groupId, isShowSpeaker,
                                             isAlreadyUpdateMeetingSpeakerSwitch);
}
