/*
 * Builds the pink warning toast at a width the caller chooses for each interface language. Showing
 * and key presses go to a ToastCore, which runs the 2400 ms hide timer and the centring.
 */
#include "toastinfodialog3.h"
#include "ui_toastinfodialog3.h"

#include "common.h"
#include "frame.h"
#include "uikitstyle.h"

ToastInfoDialog3::ToastInfoDialog3(QWidget *parent, int widthZh, int widthEn)
    : QDialog(parent)
    , ui(new Ui::ToastInfoDialog3)
    , m_core(this, parent)
{
    uikit::buildForm(this, ui);
    uikit::setOpaqueFrameColors(this, uikit::kWarningToastFill, uikit::kWarningToastBorder);
    m_core.setTextLabel(ui->label_2);
    if (g_languageType == LanguageTypeEn) {
        ui->label_2->setMinimumSize(210, 20);
        // Only the width comes from the caller; the height stays 40 until resizeByLang sets
        // another.
        resize(widthEn, 40);
    } else {
        ui->label_2->setMinimumSize(150, 20);
        resize(widthZh, 40);
    }
    moveToParentCenter();
}

ToastInfoDialog3::~ToastInfoDialog3()
{
    delete ui;
}

void ToastInfoDialog3::resizeByLang(int widthZh, int widthEn, int height)
{
    const int width = g_languageType == LanguageTypeEn ? widthEn : widthZh;
    // Example: resizeByLang(300, 420, 40) in English gives a 420 by 40 toast whose text is at
    // least 360 wide.
    ui->label_2->setMinimumSize(width - 60, 20);
    resize(width, height);
    moveToParentCenter();
}

void ToastInfoDialog3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_core.shown();
}

void ToastInfoDialog3::keyPressEvent(QKeyEvent *event)
{
    if (!m_core.escapeHides(event))
        QDialog::keyPressEvent(event);
}
