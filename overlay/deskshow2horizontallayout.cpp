/*
 * Builds the stacked-bands layout from its form and hands DeskShow2LayoutBase six slot widgets and
 * six placeholder text edits, paired by position, so setItems places pane i into slot i.
 */
#include "deskshow2horizontallayout.h"
#include "ui_deskshow2horizontallayout.h"

DeskShow2HorizontalLayout::DeskShow2HorizontalLayout(QWidget *parent)
    : DeskShow2LayoutBase(parent)
    , ui(new Ui::DeskShow2HorizontalLayout)
{
    ui->setupUi(this);
    initSlots(ui->widgetMain,
              {ui->widgetTar0, ui->widgetTar1, ui->widgetTar2,
               ui->widgetTar3, ui->widgetTar4, ui->widgetTar5},
              {ui->textEditTar0, ui->textEditTar1, ui->textEditTar2,
               ui->textEditTar3, ui->textEditTar4, ui->textEditTar5});
}

DeskShow2HorizontalLayout::~DeskShow2HorizontalLayout()
{
    delete ui;
}
