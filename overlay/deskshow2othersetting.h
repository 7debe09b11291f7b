#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class DeskShow2OtherSetting;
}

// The "size and position" page of the compact subtitle window: its width and height and the screen place
// of its top-left corner, in pixels, kept inside fixed bounds, with the primary screen's resolution as a
// hint. The fields can be folded away; the dialog resizes itself on s_showOtherConfig.
class DeskShow2OtherSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 7680;
    static constexpr int kMaxHeight = 4320;

    explicit DeskShow2OtherSetting(QWidget *parent = nullptr);
    ~DeskShow2OtherSetting() override;

    void setSetting(const OtherSettingInfo &setting);
    // The four fields as numbers (anything else counts as 0), each clamped to its bounds; the fields keep
    // the text as typed.
    OtherSettingInfo getSetting();

    bool isExpanded() const { return m_bExpanded; }

public slots:
    void showConfigInfo(bool bShow);
    void on_pushButton_DisplayMode_clicked();

signals:
    void s_showOtherConfig(bool bShow);

private:
    Ui::DeskShow2OtherSetting *ui;
    OtherSettingInfo m_setting;
    bool m_bExpanded = true;
};
