#pragma once

#include <QWidget>

// The full-screen subtitle overlay: a parentless, always-on-top window covering the main window's screen.
class DeskShow2Full : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2Full(QWidget *parent = nullptr);

    // Hides the style settings dialog when it is open.
    void hideSettingDialog();
};
