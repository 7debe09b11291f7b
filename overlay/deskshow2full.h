#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"
#include "subtitlewindowcore.h"

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

namespace Ui {
class DeskShow2Full;
}

class DeskShow2LayoutBase;
class DeskShow2HorizontalLayout;
class DeskShow2VerticalLayout;
class DeskShow2LeftRightLayout;
class DeskShow2LeftRightShareLayout;
class DeskShow2SettingDialog;

// The full-screen subtitle window: a frameless, always-on-top, translucent window over the whole screen of
// the main window, showing the live subtitles in one of four layouts under a 50-pixel top bar that holds
// the logo, the audio-input button and a tool bar shown while the mouse is over the bar. The compact
// window's twin (same feed, settings, signals and wiring through SubtitleWindowCore), but it is neither
// moved, resized nor locked by the mouse, and has no top, bottom or full-width buttons.
class DeskShow2Full : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEdgeWidth = 6;
    // The mouse shows the tool bar while its y in the window is within this band.
    static constexpr int kToolBarBandTop = 0;
    static constexpr int kToolBarBandBottom = 48;
    // The audio-input chooser opens this far below the top of its button.
    static constexpr int kChooserOffsetY = 12;
    // The top bar's height without a logo, and the least room a logo leaves for the tool bar.
    static constexpr int kTopBarHeight = 50;
    static constexpr int kToolBarRowHeight = 48;

    explicit DeskShow2Full(QWidget *parent = nullptr);
    ~DeskShow2Full() override;

    // The main window: its screen is the one this window covers, its centre places the settings dialog.
    // Places the window.
    void setMainWindow(QWidget *mainWindow);
    // Placement again, repainted.
    void resetPos();

    DeskShow2SettingInfo getSetting();
    void setSetting(const DeskShow2SettingInfo &setting);
    // Back to the defaults, loaded into the dialog; nothing on screen changes.
    void clearSetting();
    // The dialog's restore values, taken whole.
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // Drops the shown languages that the service no longer offers; true when any was dropped.
    bool reloadLang(const QVector<LanguageItemData> &data);

    // Empties every pane; the feed's offsets stay. Returns the pane count.
    int cleanContent();
    // The class ended: the feed forgets every speaker's offsets.
    void resetFeedOffsets();
    void updatePauseInputStatus(bool pauseInput, bool emitMsg);
    void showSettingDialog();
    void hideSettingDialog();
    void showLogo(const LogoSettingInfo &logo);

    bool isPauseInput() const { return m_core.filter().isPaused(); }
    bool isToolBarShown() const;
    const DeskShow2SettingInfo &defaultSetting() const { return m_core.defaultSetting(); }
    DeskShow2SettingDialog *settingDialog() const { return m_core.dialog(); }
    const SubtitlePaneSet &paneSet() const { return m_core.panes(); }
    SubtitleFeedFilter &feedFilter() { return m_core.filter(); }
    QWidget *mainWindow() const { return m_core.mainWindow(); }
    // The layout widget of a layout type (1 to 4), else null.
    DeskShow2LayoutBase *layoutWidget(int layoutType) const;
    // The layout type on screen, 0 before the first choice.
    int shownLayoutType() const { return m_shownLayoutType; }

public slots:
    void pos_init();

    void slot_multiTarText(QVariant sentence);
    void slot_deskshow2_cleanContent(int cleanContent);
    void slot_deskshow2_pauseInput(int pauseInput);
    void slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked);
    void slot_deskshow2_setting_finish(int ret);
    void onBackgroundColorSetting(const QColor &color, int transparency = 100);
    // The layout: 1 horizontal, 2 vertical, 3 left-right, 4 left-right shared; others are logged and change
    // nothing.
    void slot_showModeChoise(int index, QString name);

signals:
    void s_close();
    void s_settingChanged(bool isFullDeskshow);
    void s_pauseInputChanged(bool pauseInput);
    void s_showAudioInputChoise(bool isFullScreen, int x, int y, int width, int height);
    void s_hideAudioInputChoise(bool isFullScreen);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonIncreaseFont_clicked();
    void on_pushButtonDecreaseFont_clicked();
    void on_pushButtonPauseInput_clicked();
    void on_pushButtonClearText_clicked();
    void on_pushButtonSetting_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonChoiceAudioInput_clicked();

private:
    QList<QWidget *> toolBarWidgets() const;
    QList<QWidget *> toolBarButtons() const;
    QList<QWidget *> panels() const;
    void setToolBarShown(bool shown);
    void refreshToolBar();
    void refreshToolBarLater(int ms);

    Ui::DeskShow2Full *ui;

    SubtitleWindowCore::Press m_press;
    int m_edgeWidth = kEdgeWidth;

    DeskShow2HorizontalLayout *m_horizontalLayout = nullptr;
    DeskShow2VerticalLayout *m_verticalLayout = nullptr;
    DeskShow2LeftRightLayout *m_leftRightLayout = nullptr;
    DeskShow2LeftRightShareLayout *m_leftRightShareLayout = nullptr;
    int m_shownLayoutType = 0;
    SubtitleWindowCore m_core;
    // The settings in force, held by the core.
    DeskShow2SettingInfo &m_setting;
};
