#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"
#include "subtitlefeedfilter.h"
#include "subtitlepaneset.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace Ui {
class DeskShow2;
}

class DeskShow2HorizontalLayout;
class DeskShow2SettingDialog;

// The compact subtitle window: a frameless, always-on-top, translucent strip, by default as wide as the
// main window's screen and 253 pixels high along its bottom edge. One pane per shown language, stacked as
// full-width bands, an optional logo at the left, and a tool bar shown while the mouse is over the top
// band. It can be dragged, resized by its edges (6 pixels), locked, sent to the top or bottom of a screen
// and widened to it. The main window builds it once, feeds it sentences, clears and pauses it through
// queued signals; the window reports back with five signals. Nothing of its state is written to disk.
class DeskShow2 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 253;
    static constexpr int kEdgeWidth = 6;
    // The mouse shows the tool bar while its y in the window is within this band.
    static constexpr int kToolBarBandTop = 3;
    static constexpr int kToolBarBandBottom = 27;
    // The audio-input chooser opens this far below the top of its button.
    static constexpr int kChooserOffsetY = 8;

    enum Edge { EdgeTop = 1, EdgeLeft = 2, EdgeRight = 4, EdgeBottom = 8 };

    explicit DeskShow2(QWidget *parent = nullptr);
    ~DeskShow2() override;

    // The main window: its screen places this window and its centre the settings dialog. Places the window.
    void setMainWindow(QWidget *mainWindow);
    // Default placement again, repainted.
    void resetPos();

    DeskShow2SettingInfo getSetting();
    void setSetting(const DeskShow2SettingInfo &setting);
    // Back to the defaults, loaded into the dialog; nothing on screen changes.
    void clearSetting();
    // The dialog's restore values; the size and position part stays the default placement.
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // Drops the shown languages that the service no longer offers; true when any was dropped.
    bool reloadLang(const QVector<LanguageItemData> &data);

    // Empties every pane; the feed's offsets stay. Returns the pane count.
    int cleanContent();
    // The class ended: the feed forgets every speaker's offsets, so the next class's timelines (which
    // start near 0 again) are not held back by this one's clear.
    void resetFeedOffsets();
    void updatePauseInputStatus(bool pauseInput, bool emitMsg);
    void showSettingDialog();
    void hideSettingDialog();
    // Stores the window's present geometry as the size and position setting, also in the dialog.
    void updateOtherSetting();
    // Fits the height to the shown languages and the logo; returns the height needed.
    int recalcDeskShow2Height();
    void showLogo(const LogoSettingInfo &logo);

    // The edges (Edge bits) near a point in window coordinates.
    int edgesAt(const QPoint &pos) const;
    // The audio-input button's text for the interface language, device and computer-sound choice.
    static QString audioInputText(int languageType, const QString &deviceId, bool outputDeviceChecked);

    bool isPauseInput() const { return m_filter.isPaused(); }
    bool isLocked() const { return m_bLocked; }
    bool isToolBarShown() const;
    const DeskShow2SettingInfo &defaultSetting() const { return m_defaultSetting; }
    DeskShow2SettingDialog *settingDialog() const { return m_settingDialog; }
    DeskShow2HorizontalLayout *layoutWidget() const { return m_layout; }
    const SubtitlePaneSet &paneSet() const { return m_panes; }
    SubtitleFeedFilter &feedFilter() { return m_filter; }
    QWidget *mainWindow() const { return m_mainWindow; }

public slots:
    void pos_init();
    // A width or height of 0 or less keeps the current one.
    void setPos(int x, int y, int width, int height);
    void setPos(int x, int y, int width);
    void setPos(int x, int y);

    void slot_multiTarText(QVariant sentence);
    void slot_deskshow2_cleanContent(int cleanContent);
    void slot_deskshow2_pauseInput(int pauseInput);
    void slot_deskshow2_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked);
    void slot_deskshow2_setting_finish(int ret);
    void onBackgroundColorSetting(const QColor &color, int transparency = 100);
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
    void on_pushButtonTopup_clicked();
    void on_pushButtonBottomup_clicked();
    void on_pushButtonAdaptWidth_clicked();
    void on_pushButtonPauseInput_clicked();
    void on_pushButtonClearText_clicked();
    void on_pushButtonLock_clicked();
    void on_pushButtonSetting_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonChoiceAudioInput_clicked();

private:
    enum class ScreenPlace { Top, Bottom, FullWidth };
    void placeOnCursorScreen(ScreenPlace place);
    void stepFontSize(bool increase);
    void clearByUser();

    QList<QWidget *> toolBarWidgets() const;
    QList<QWidget *> toolBarButtons() const;
    void showToolBar();
    void hideToolBar();
    void refreshToolBar();
    void refreshToolBarLater(int ms);
    void setNoFocusEverywhere();

    Ui::DeskShow2 *ui;
    QPointer<QWidget> m_mainWindow;

    bool m_bDragging = false;
    QPoint m_dragOffset;
    bool m_audioChooserHidden = false;
    bool m_bResizing = false;
    QRect m_pressGeometry;
    QPoint m_pressPoint;
    int m_edgeWidth = kEdgeWidth;
    int m_edges = 0;
    bool m_bLocked = false;

    DeskShow2SettingDialog *m_settingDialog = nullptr;
    DeskShow2HorizontalLayout *m_layout = nullptr;
    SubtitlePaneSet m_panes;
    SubtitleFeedFilter m_filter;
    DeskShow2SettingInfo m_setting;
    DeskShow2SettingInfo m_defaultSetting;
};
