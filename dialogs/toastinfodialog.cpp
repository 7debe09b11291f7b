/*
 * Builds the dark notice toast and sizes it for the interface language. Showing and key presses go
 * to a ToastCore, which runs the 2400 ms hide timer, the centring and the Escape rule.
 */
#include "toastinfodialog.h"
#include "ui_toastinfodialog.h"

#include "common.h"
#include "frame.h"
#include "uikitstyle.h"

ToastInfoDialog::ToastInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ToastInfoDialog)
    , m_core(this, parent)
{
    uikit::buildForm(this, ui);
    uikit::setOpaqueFrameColors(this, uikit::kNoticeToastFill, uikit::kNoticeToastBorder);
    m_core.setTextLabel(ui->label_2);
    if (g_languageType == LanguageTypeEn) {
        // The form fixes the text at 85 wide for the Chinese texts; the English ones need the room.
        ui->label_2->setMaximumWidth(QWIDGETSIZE_MAX);
        ui->label_2->setMinimumSize(200, 20);
        setMinimumSize(280, 40);
        resize(280, 40);
    } else {
        ui->label_2->setMinimumSize(85, 20);
        setMinimumSize(166, 40);
        resize(166, 40);
    }
    // Centres for the new size now; every later showing centres again through shown.
    moveToParentCenter();
}

ToastInfoDialog::~ToastInfoDialog()
{
    delete ui;
}

void ToastInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_core.shown();
}

void ToastInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.escapeHides(event))
        QDialog::keyPressEvent(event);
}
