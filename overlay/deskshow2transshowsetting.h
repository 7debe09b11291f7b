#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class DeskShow2TransShowSetting;
}

// The "quick translation" page: a switch saying whether the speech service's quick translations show on
// the subtitle window. Offered only to accounts with refined translation.
class DeskShow2TransShowSetting : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2TransShowSetting(QWidget *parent = nullptr);
    ~DeskShow2TransShowSetting() override;

    void setSetting(const TransShowSettingInfo &setting);
    // The switch's state; whether the account has refined translation passes through as given.
    TransShowSettingInfo getSetting();
    // Shows the switch's state: its picture and the text beside it.
    void updateQuickShowUi();

    bool isQuickShowEnabled() const { return m_bEnableQuickShow; }

public slots:
    void on_pushButtonEnableQuickShow_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::DeskShow2TransShowSetting *ui;
    TransShowSettingInfo m_setting;
    bool m_bEnableQuickShow = true;
};
