/*
 * Builds the end-of-class confirmation: the end button emits s_success with 2 and the stored
 * log-out flag, then closes, while the continue and close buttons only close.
 */
#include "classfinishdialog.h"
#include "ui_classfinishdialog.h"

#include "frame.h"

#include <QDebug>

ClassFinishDialog::ClassFinishDialog(QWidget *parent, bool logoutFlag)
    : QDialog(parent)
    , ui(new Ui::ClassFinishDialog)
    , m_logoutFlag(logoutFlag)
{
    uikit::buildForm(this, ui);
    // Enter must never end a class by accident: it continues.
    ui->pushButton1->setAutoDefault(false);
    ui->pushButton2->setDefault(true);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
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
    // Emitted before close(), so receivers act while the dialog still exists.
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
