#include "deskshow2full.h"

DeskShow2Full::DeskShow2Full(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName("DeskShow2Full");
}

void DeskShow2Full::hideSettingDialog()
{
}
