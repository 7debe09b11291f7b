#pragma once

#include "subtitlewindowshell.h"

// The compact subtitle overlay: a parentless, always-on-top window over the desktop.
class DeskShow2 : public SubtitleWindowShell
{
    Q_OBJECT
public:
    explicit DeskShow2(QWidget *parent = nullptr);
};
