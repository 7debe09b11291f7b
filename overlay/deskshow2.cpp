#include "deskshow2.h"

DeskShow2::DeskShow2(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName("DeskShow2");
    setWindowTitle(tr("字幕"));
    resize(800, 120);
}

void DeskShow2::hideSettingDialog()
{
}
