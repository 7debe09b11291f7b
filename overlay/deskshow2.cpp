#include "deskshow2.h"

DeskShow2::DeskShow2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("DeskShow2");
}
