#pragma once

#include "subtitlewindow.h"

namespace Ui {
class DeskShow2;
}

class DeskShow2HorizontalLayout;

// The compact subtitle window: a frameless, always-on-top, translucent strip, by default as wide as the
// main window's screen and 253 pixels high along its bottom edge. One pane per shown language, stacked as
// full-width bands, an optional logo at the left, and a tool bar shown while the mouse is over the top
// band. It can be dragged, resized by its edges (6 pixels), locked, sent to the top or bottom of a screen
// and widened to it; its height follows the shown languages. What it shares with the full-screen window
// is SubtitleWindow's.
class DeskShow2 : public SubtitleWindow
{
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 253;
    // The mouse shows the tool bar while its y in the window is within this band.
    static constexpr int kToolBarBandTop = 3;
    static constexpr int kToolBarBandBottom = 27;
    // The audio-input chooser opens this far below the top of its button.
    static constexpr int kChooserOffsetY = 8;

    explicit DeskShow2(QWidget *parent = nullptr);
    ~DeskShow2() override;

    void setSetting(const DeskShow2SettingInfo &setting) override;
    // The dialog over the main window, its size and position page showing the present geometry.
    void showSettingDialog() override;
    // Stores the window's present geometry as the size and position setting, also in the dialog.
    void updateOtherSetting();
    // Fits the height to the shown languages and the logo; returns the height needed.
    int recalcDeskShow2Height();
    void showLogo(const LogoSettingInfo &logo) override;

    // The edges (Edge bits) near a point in window coordinates.
    int edgesAt(const QPoint &pos) const;

    bool isLocked() const { return m_bLocked; }
    DeskShow2HorizontalLayout *layoutWidget() const { return m_layout; }

public slots:
    void pos_init() override;
    // A width or height of 0 or less keeps the current one.
    void setPos(int x, int y, int width, int height);
    void setPos(int x, int y, int width);
    void setPos(int x, int y);

    void slot_deskshow2_setting_finish(int ret) override;
    void slot_showModeChoise(int index, QString name) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    void stepFontSize(bool increase) override;

private slots:
    void on_pushButtonTopup_clicked();
    void on_pushButtonBottomup_clicked();
    void on_pushButtonAdaptWidth_clicked();
    void on_pushButtonLock_clicked();

private:
    enum class ScreenPlace { Top, Bottom, FullWidth };
    void placeOnCursorScreen(ScreenPlace place);

    Ui::DeskShow2 *ui;
    bool m_bLocked = false;
    DeskShow2HorizontalLayout *m_layout = nullptr;
};
