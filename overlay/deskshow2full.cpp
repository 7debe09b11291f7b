#include "deskshow2full.h"

DeskShow2Full::DeskShow2Full(QWidget *parent)
    : SubtitleWindowShell(parent, true)
{
    setObjectName("DeskShow2Full");
}
