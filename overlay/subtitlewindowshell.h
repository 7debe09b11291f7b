#pragma once

#include "deskshow2settinginfo.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class MainWindow;

// What the main window needs of a subtitle window until the windows themselves are built: the settings
// record kept in memory (current and restore values), the placement owner, the four feed slots, which only
// log, and the signals the window answers with.
class SubtitleWindowShell : public QWidget
{
    Q_OBJECT
public:
    SubtitleWindowShell(QWidget *parent, bool isFull);

    void setMainWindow(MainWindow *mainWindow);
    MainWindow *mainWindow() const { return m_mainWindow; }

    DeskShow2SettingInfo getSetting() const;
    void setSetting(const DeskShow2SettingInfo &setting);
    // Back to the window kind's defaults; nothing on screen changes.
    void clearSetting();
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    DeskShow2SettingInfo defaultSetting() const { return m_defaultSetting; }

    // Hides the style settings dialog when it is open.
    void hideSettingDialog();
    // What the main window does to a subtitle window on a mode choice, a close and a pause: empties it
    // (returns the pane count, none here), places it again, and records the pause state.
    int cleanContent();
    void resetPos();
    void updatePauseInputStatus(bool pauseInput, bool emitMsg);
    bool isPauseInput() const { return m_bPauseInput; }

signals:
    void s_close();
    void s_settingChanged(bool isFullDeskshow);
    void s_pauseInputChanged(bool pause);
    void s_showAudioInputChoise(bool isFullDeskshow, int x, int y, int width, int height);
    void s_hideAudioInputChoise(bool isFullDeskshow);

public slots:
    void slot_multiTarText(QVariant info);
    void slot_deskshow2_cleanContent(int type);
    void slot_deskshow2_pauseInput(int pause);
    void slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked);

private:
    bool m_isFull = false;
    bool m_bPauseInput = false;
    MainWindow *m_mainWindow = nullptr;
    DeskShow2SettingInfo m_setting;
    DeskShow2SettingInfo m_defaultSetting;
};
