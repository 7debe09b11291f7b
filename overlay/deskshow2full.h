#pragma once

#include "subtitlewindowshell.h"

// The full-screen subtitle overlay: a parentless, always-on-top window covering the main window's screen.
class DeskShow2Full : public SubtitleWindowShell
{
    Q_OBJECT
public:
    explicit DeskShow2Full(QWidget *parent = nullptr);
};
