// Overlay control: the subtitle mode the user picks, the subtitle windows' answers (close, settings, pause
// button, audio-input pop-up) and the pause state that follows speech.
#include "mainwindow.h"

#include "common.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "desksettingdialog.h"
#include "frame.h"

#include <QDebug>

namespace {

QVector<int> shownLangIds(const DeskShow2SettingInfo &setting)
{
    QVector<int> ids;
    for (const OneLangSettingInfo &lang : setting.langSetting.langs)
        ids.append(lang.langId);
    return ids;
}

// Hides a subtitle window that is on screen, empties it and closes its settings dialog.
template <typename Window>
void putAway(Window *window)
{
    if (window && window->isVisible()) {
        window->hide();
        window->cleanContent();
        window->hideSettingDialog();
    }
}

// Shows a subtitle window as a mode choice does: emptied, placed again; returns its settings.
template <typename Window>
DeskShow2SettingInfo bringUp(Window *window)
{
    window->cleanContent();
    window->resetPos();
    window->show();
    return window->getSetting();
}

// Class end: hidden, emptied, and the feed forgets every speaker's offsets (the next class's timelines start
// near 0 again).
template <typename Window>
void closeForClassEnd(Window *window)
{
    if (window) {
        window->hide();
        window->cleanContent();
        window->resetFeedOffsets();
    }
}

} // namespace

void MainWindow::sendStudentTranLangsAnew()
{
    do_setStudentTranToLang(getAllLangIds(0));
    queryGroupFindStudentTranLang(0, 0);
}

void MainWindow::on_toolButtonT3B4_clicked()
{
    qInfo() << "on_toolButtonT3B4_clicked";
    if (!m_deskSettingDialog.exists()) {
        m_deskSettingDialog = new DeskSettingDialog(this);
        connect(m_deskSettingDialog, &DeskSettingDialog::s_success, this, &MainWindow::slot_desk_text_result);
    }
    m_deskSettingDialog->setDeskShow2(m_deskshow2);
    m_deskSettingDialog->setDeskShow2Full(m_deskshow2Full);
    uikit::moveToParentCenter(m_deskSettingDialog, this);
    m_deskSettingDialog->show();
}

void MainWindow::slot_desk_text_result(bool isFullDeskshow)
{
    qInfo() << "slot_desk_text_result isFullDeskshow:" << isFullDeskshow;
    m_bFullDeskshow = isFullDeskshow;
    DeskShow2 *compact = m_deskshow2;
    DeskShow2Full *full = m_deskshow2Full;
    if (!compact || !full) {
        qWarning() << "slot_desk_text_result, the subtitle windows do not exist yet";
        return;
    }
    DeskShow2SettingInfo setting;
    if (isFullDeskshow) {
        putAway(compact);
        setting = bringUp(full);
    } else {
        putAway(full);
        setting = bringUp(compact);
    }
    const QVector<int> ids = shownLangIds(setting);
    if (!Common::isSameIntList(ids, m_class.deskshowLangIDs)) {
        m_class.deskshowLangIDs = ids;
        sendStudentTranLangsAnew();
    }
}

void MainWindow::slot_deskshow2_close()
{
    qInfo().noquote() << "slot_deskshow2_close, m_deskshowLangIDs:" + Common::joinIntVector(m_class.deskshowLangIDs, ",");
    if (DeskShow2 *compact = m_deskshow2)
        compact->cleanContent();
    if (DeskShow2Full *full = m_deskshow2Full)
        full->cleanContent();
    m_class.deskshowLangIDs.clear();
    sendStudentTranLangsAnew();
}

void MainWindow::slot_deskshow2_setting_changed(bool isFullDeskshow)
{
    m_class.deskshowLangIDs.clear();
    qInfo() << "slot_deskshow2_setting_changed, isFullDeskshow:" << isFullDeskshow
            << ", old bSyncPauseInput:" << m_bSyncPauseInput;
    DeskShow2SettingInfo setting;
    if (isFullDeskshow && m_deskshow2Full.exists())
        setting = m_deskshow2Full->getSetting();
    else if (!isFullDeskshow && m_deskshow2.exists())
        setting = m_deskshow2->getSetting();
    else
        return;
    // The list was just emptied: any shown language makes the class's target languages go out again, even
    // the same ones as before.
    const QVector<int> ids = shownLangIds(setting);
    if (!ids.isEmpty()) {
        m_class.deskshowLangIDs = ids;
        sendStudentTranLangsAnew();
    }
    if (setting.subtitleToggleSetting.bSyncPauseInput != m_bSyncPauseInput)
        slot_deskshow2_subtitleToggleSettingChanged(setting.subtitleToggleSetting.bSyncPauseInput);
    qInfo().noquote() << QString("slot_deskshow2_setting_changed, isFullDeskshow:%1, new bSyncPauseInput:%2, "
                                 "m_deskshowLangIDs:%3")
                             .arg(isFullDeskshow ? "true" : "false", m_bSyncPauseInput ? "true" : "false",
                                  Common::joinIntVector(m_class.deskshowLangIDs, ","));
}

void MainWindow::slot_deskshow2_pauseInputChanged(bool pauseInput)
{
    if (!speechState().m_bT3Y1Started) {
        speechState().m_bT3Y1Started = true;
        qInfo() << "slot_deskshow2_pauseInputChanged, m_bT3Y1Started=" << speechState().m_bT3Y1Started;
    }
    qInfo() << "slot_deskshow2_pauseInputChanged, pauseInput:" << pauseInput << ", srtSwitch:" << !pauseInput
            << ", bSyncPauseInput:" << m_bSyncPauseInput;
    if (m_bSyncPauseInput) {
        // The overlays' pause button is the speech button then; the overlays follow what speech does.
        slot_speechProcess();
        slot_deskshow2_syncPauseInput();
        return;
    }
    updateSrtSwitchRuntimeStatus(pauseInput ? 0 : 1);
}

void MainWindow::slot_deskshow2_hideAudioInputChoise(bool isFullScreen)
{
    qInfo() << "slot_deskshow2_hideAudioInputChoise, isFullScreen:" << isFullScreen;
    if (QWidget *popup = m_audioInputChoise.widget(); popup && popup->isVisible())
        popup->hide();
}

void MainWindow::slot_deskshow2_subtitleToggleSettingChanged(bool bSyncPauseInput)
{
    m_bSyncPauseInput = bSyncPauseInput;
    qInfo() << "slot_deskshow2_subtitleToggleSettingChanged, bSyncPauseInput:" << bSyncPauseInput;
    if (DeskShow2Full *full = m_deskshow2Full) {
        DeskShow2SettingInfo setting = full->getSetting();
        setting.subtitleToggleSetting.bSyncPauseInput = bSyncPauseInput;
        full->setSetting(setting);
    }
    if (DeskShow2 *compact = m_deskshow2) {
        DeskShow2SettingInfo setting = compact->getSetting();
        setting.subtitleToggleSetting.bSyncPauseInput = bSyncPauseInput;
        compact->setSetting(setting);
    }
    slot_deskshow2_syncPauseInput();
}

void MainWindow::slot_deskshow2_syncPauseInput()
{
    if (!m_bSyncPauseInput)
        return;
    const bool paused = speechState().m_speechRunStat != 1;
    // Without a signal: the change must not come back to the pause-button slot.
    if (DeskShow2Full *full = m_deskshow2Full)
        full->updatePauseInputStatus(paused, false);
    if (DeskShow2 *compact = m_deskshow2)
        compact->updatePauseInputStatus(paused, false);
    qInfo() << "slot_deskshow2_syncPauseInput, bSyncPauseInput:" << m_bSyncPauseInput << ", isPause:" << paused;
}

void MainWindow::hideAndClearOverlays()
{
    closeForClassEnd<DeskShow2Full>(m_deskshow2Full);
    closeForClassEnd<DeskShow2>(m_deskshow2);
}

bool MainWindow::reloadLangInOwnedWindows()
{
    // Both windows drop the languages the service no longer offers; either one changing is a change.
    bool changed = false;
    if (m_deskshow2.exists())
        changed = m_deskshow2->reloadLang(m_langList);
    if (m_deskshow2Full.exists())
        changed = m_deskshow2Full->reloadLang(m_langList) || changed;
    return changed;
}
