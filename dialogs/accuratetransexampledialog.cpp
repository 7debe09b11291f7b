#include "accuratetransexampledialog.h"
#include "ui_accuratetransexampledialog.h"

#include "common.h"
#include "frame.h"

#include <QMouseEvent>

AccurateTransExampleDialog::AccurateTransExampleDialog(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AccurateTransExampleDialog)
{
    setObjectName("AccurateTransExampleDialog");
    uikit::buildForm(this, ui);
    setAttribute(Qt::WA_TranslucentBackground);

    // The English interface swaps the languages of each row: English is then the source.
    ui->label_5->setText(tr("啊，我想您可以使用跟踪号来跟踪您的货物。"));
    ui->label_6->setText(tr("Ah, well I think, you can track your shipment using the tracking number."));
    ui->label_3->setText(tr("您可以使用单号来跟踪您的包裹。"));
    ui->label_4->setText(tr("You can track your shipment using the tracking number."));
    ui->pushButton_1->setIcon(QIcon(":/resources/images/t3normalzembrined.png"));
    ui->pushButton_2->setIcon(QIcon(":/resources/images/t30accuratetransed.png"));

    const bool english = g_languageType == LanguageTypeEn;
    ui->horizontalSpacer_middle->changeSize(english ? 20 : 40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalSpacer_trailing->changeSize(english ? 30 : 55, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalLayout_3->invalidate();
}

AccurateTransExampleDialog::~AccurateTransExampleDialog()
{
    delete ui;
}

void AccurateTransExampleDialog::mousePressEvent(QMouseEvent *event)
{
    // Taken here: a press on the example must not move the dialog beneath it.
    event->accept();
}
