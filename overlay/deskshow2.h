#pragma once

#include <QWidget>

// The compact subtitle overlay: a parentless, always-on-top window over the desktop.
class DeskShow2 : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2(QWidget *parent = nullptr);

    // Hides the style settings dialog when it is open.
    void hideSettingDialog();
};
