#include "quotapromptdialog.h"
#include "ui_quotapromptdialog.h"

#include "common.h"
#include "dragmover.h"
#include "frame.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QKeyEvent>

QuotaPromptDialog::QuotaPromptDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QuotaPromptDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    uikit::setupDialogFrame(this);
    uikit::setOpaqueFrameColors(this, uikit::kWarningToastFill, uikit::kWarningToastBorder);
    new DragMover(this);

    const int width = g_languageType == LanguageTypeEn ? 475 : 380;
    setMinimumSize(width, 40);
    resize(width, 40);
    moveToParentTop();
}

QuotaPromptDialog::~QuotaPromptDialog()
{
    delete ui;
}

QString QuotaPromptDialog::text() const
{
    return ui->label_2->text();
}

void QuotaPromptDialog::moveToParentTop()
{
    uikit::moveToParentTop(this, m_parent, kTopOffset);
}

void QuotaPromptDialog::on_pushButtonClose_clicked()
{
    // Hidden, not closed: the banner survives for the next warning.
    hide();
}

void QuotaPromptDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    moveToParentTop();
}

void QuotaPromptDialog::keyPressEvent(QKeyEvent *event)
{
    // Other keys get the plain widget handling: Return and Enter must not act as on a dialog.
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}
