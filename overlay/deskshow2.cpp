#include "deskshow2.h"

DeskShow2::DeskShow2(QWidget *parent)
    : SubtitleWindowShell(parent, false)
{
    setObjectName("DeskShow2");
    setWindowTitle(tr("字幕"));
    resize(800, 120);
}
