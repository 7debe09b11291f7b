#pragma once

#include "subtitlewindow.h"

namespace Ui {
class DeskShow2Full;
}

class DeskShow2LayoutBase;
class DeskShow2HorizontalLayout;
class DeskShow2VerticalLayout;
class DeskShow2LeftRightLayout;
class DeskShow2LeftRightShareLayout;

// The full-screen subtitle window: a frameless, always-on-top, translucent window over the whole screen of
// the main window, showing the live subtitles in one of four layouts under a 50-pixel top bar that holds
// the logo, the audio-input button and a tool bar shown while the mouse is over the bar. The compact
// window's twin (what they share is SubtitleWindow's), but it is neither moved, resized nor locked by the
// mouse, has no top, bottom or full-width buttons, and its height does not follow the languages.
class DeskShow2Full : public SubtitleWindow
{
    Q_OBJECT
public:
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

    void setSetting(const DeskShow2SettingInfo &setting) override;
    void showSettingDialog() override;
    void showLogo(const LogoSettingInfo &logo) override;

    // The layout widget of a layout type (1 to 4), else null.
    DeskShow2LayoutBase *layoutWidget(int layoutType) const;
    // The layout type on screen, 0 before the first choice.
    int shownLayoutType() const { return m_shownLayoutType; }

public slots:
    // Covers the main window's screen.
    void pos_init() override;
    void slot_deskshow2_setting_finish(int ret) override;
    // The layout: 1 horizontal, 2 vertical, 3 left-right, 4 left-right shared; others are logged and change
    // nothing.
    void slot_showModeChoise(int index, QString name) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::DeskShow2Full *ui;


    DeskShow2HorizontalLayout *m_horizontalLayout = nullptr;
    DeskShow2VerticalLayout *m_verticalLayout = nullptr;
    DeskShow2LeftRightLayout *m_leftRightLayout = nullptr;
    DeskShow2LeftRightShareLayout *m_leftRightShareLayout = nullptr;
    int m_shownLayoutType = 0;
};
