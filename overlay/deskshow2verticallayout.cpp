/*
 * Builds the designed vertical form and passes its main widget and two parallel lists to the base
 * class's initSlots. Entry N of the container list and entry N of the text-view list make up slot
 * N, for N from 0 to 5.
 */
#include "deskshow2verticallayout.h"
#include "ui_deskshow2verticallayout.h"

DeskShow2VerticalLayout::DeskShow2VerticalLayout(QWidget *parent)
    : DeskShow2LayoutBase(parent)
    , ui(new Ui::DeskShow2VerticalLayout)
{
    ui->setupUi(this);
    initSlots(ui->widgetMain,
              {ui->widgetTar0, ui->widgetTar1, ui->widgetTar2,
               ui->widgetTar3, ui->widgetTar4, ui->widgetTar5},
              {ui->textEditTar0, ui->textEditTar1, ui->textEditTar2,
               ui->textEditTar3, ui->textEditTar4, ui->textEditTar5});
}

DeskShow2VerticalLayout::~DeskShow2VerticalLayout()
{
    delete ui;
}
