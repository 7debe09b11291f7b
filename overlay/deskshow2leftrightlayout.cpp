/*
 * Eight-slot variant of the base layout: builds its form and hands initSlots the slots and
 * placeholders in slot order 0 to 7, so the inherited setItems puts pane i in widgetTar i.
 */
#include "deskshow2leftrightlayout.h"
#include "ui_deskshow2leftrightlayout.h"

DeskShow2LeftRightLayout::DeskShow2LeftRightLayout(QWidget *parent)
    : DeskShow2LayoutBase(parent)
    , ui(new Ui::DeskShow2LeftRightLayout)
{
    ui->setupUi(this);
    initSlots(ui->widgetMain,
              {ui->widgetTar0, ui->widgetTar1, ui->widgetTar2, ui->widgetTar3,
               ui->widgetTar4, ui->widgetTar5, ui->widgetTar6, ui->widgetTar7},
              {ui->textEditTar0, ui->textEditTar1, ui->textEditTar2, ui->textEditTar3,
               ui->textEditTar4, ui->textEditTar5, ui->textEditTar6, ui->textEditTar7});
}

DeskShow2LeftRightLayout::~DeskShow2LeftRightLayout()
{
    delete ui;
}
