#include "classfinishdialog.h"
#include "ui_classfinishdialog.h"

#include "dragmover.h"
#include "frame.h"
#include "uikitstyle.h"

#include <QDebug>

ClassFinishDialog::ClassFinishDialog(QWidget *parent, bool logoutFlag)
    : QDialog(parent)
    , ui(new Ui::ClassFinishDialog)
    , m_logoutFlag(logoutFlag)
{
    uikit::buildForm(this, ui);
    ui->label_2->setFont(uikit::defaultFont(16, true));
    ui->label_2->setStyleSheet(uikit::kTitleStyle);
    // Enter must never end a class by accident: it continues.
    ui->pushButton1->setAutoDefault(false);
    ui->pushButton2->setDefault(true);

    uikit::setupDialogFrame(this);
    uikit::applyShadow(ui->widget1, uikit::ShadowKind::Standard);
    m_drag = new DragMover(this);
    uikit::moveToParentCenter(this, parent);
}

ClassFinishDialog::~ClassFinishDialog()
{
    delete ui;
}

void ClassFinishDialog::setMedia(MediaBase *media)
{
    m_media = media;
}

void ClassFinishDialog::on_pushButton1_clicked()
{
    qInfo() << "ClassFinishDialog::on_pushButton1_clicked, logoutFlag=" << m_logoutFlag;
    emit s_success(2, m_logoutFlag);
    close();
}

void ClassFinishDialog::on_pushButton2_clicked()
{
    close();
}

void ClassFinishDialog::on_pushButtonClose_clicked()
{
    close();
}
