#include "transsentenceitem.h"

TransSentenceItem::TransSentenceItem(QWidget *parent)
    : QWidget(parent)
{
}
