#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class DeskShow2BgSetting;
}

// The "background" page: the subtitle window's background colour (chosen in the colour chooser) and its
// opacity, 0 to 100, set with a slider or typed into the field beside it; the two always show one number.
class DeskShow2BgSetting : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2BgSetting(QWidget *parent = nullptr);
    ~DeskShow2BgSetting() override;

    void setSetting(const BgSettingInfo &setting);
    // The colour and the slider's opacity.
    BgSettingInfo getSetting();

public slots:
    void on_pushButtonColorPicker_clicked();
    void onLineEditChanged(const QString &text);

private:
    void onSliderChanged(int value);

    Ui::DeskShow2BgSetting *ui;
    QColor m_color = QColor(0, 0, 0);
    int m_transparency = 100;
};
