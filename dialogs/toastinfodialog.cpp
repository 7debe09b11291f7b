#include "toastinfodialog.h"
#include "ui_toastinfodialog.h"

#include "common.h"
#include "dragmover.h"
#include "frame.h"
#include "popup.h"

#include <QKeyEvent>
#include <QTimer>

ToastInfoDialog::ToastInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ToastInfoDialog)
    , m_parent(parent)
{
    const QFont font = uikit::applyWindowFont(this);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);
    uikit::setupDialogFrame(this);
    new DragMover(this);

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
    moveToParentCenter();
    m_timer = uikit::makeAutoHideTimer(this);
}

ToastInfoDialog::~ToastInfoDialog()
{
    delete ui;
}

void ToastInfoDialog::setText(const QString &text)
{
    ui->label_2->setText(text);
    uikit::restartAutoHide(m_timer, kHideAfterMs);
}

QString ToastInfoDialog::text() const
{
    return ui->label_2->text();
}

void ToastInfoDialog::moveToParentCenter()
{
    uikit::moveToParentCenter(this, m_parent);
}

void ToastInfoDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    moveToParentCenter();
    m_timer->start(kHideAfterMs);
}

void ToastInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}
