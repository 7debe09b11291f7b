/*
 * Builds the message box from its form, relabels or hides its buttons, and grows it when the
 * message needs more room. setDescText sets the text and then calls fitToTexts, which pushes the
 * geometry change up the label's parents so that minimumSizeHint already counts the new text. The
 * dialog only grows and is re-centred on its parent only when its size changed. Each answer button
 * emits its signal before close().
 */
#include "confirmdialog.h"
#include "ui_confirmdialog.h"

#include "common.h"
#include "frame.h"

ConfirmDialog::ConfirmDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ConfirmDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
}

ConfirmDialog::~ConfirmDialog()
{
    delete ui;
}

void ConfirmDialog::setDescText(const QString &text)
{
    ui->label->setText(text);
    fitToTexts();
}

void ConfirmDialog::fitToTexts()
{
    // The nested layouts hear of the new text only through posted events: pass the change up now.
    for (QWidget *w = ui->label->parentWidget(); w && w != this; w = w->parentWidget())
        w->updateGeometry();
    // expandedTo keeps the larger value in each direction: a size of 450 x 240 with a hint of 520
    // x 200 gives 520 x 240, so the dialog widens and never shrinks.
    const QSize needed = size().expandedTo(minimumSizeHint());
    // The size is unchanged, so there is no resize and no move.
    if (needed == size())
        return;
    resize(needed);
    uikit::moveToParentCenter(this, m_parent);
}

void ConfirmDialog::setEnterText(const QString &text)
{
    ui->pushButton1->setText(text);
    ui->pushButton1->setVisible(!text.isEmpty());
    ui->pushButton3->setVisible(!text.isEmpty());
}

void ConfirmDialog::setCancelText(const QString &text)
{
    ui->pushButton2->setText(text);
    if (text.isEmpty()) {
        ui->pushButton2->hide();
        ui->pushButton3->hide();
    }
}

void ConfirmDialog::on_pushButton1_clicked()
{
    // The signal goes out before close(), so receivers run while the dialog is still open.
    emit s_success(true);
    close();
}

void ConfirmDialog::on_pushButton2_clicked()
{
    emit s_cancel(true);
    close();
}

void ConfirmDialog::on_pushButtonClose_clicked()
{
    close();
}
