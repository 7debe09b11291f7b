#include "toastinfodialog3.h"
#include "ui_toastinfodialog3.h"

#include "common.h"
#include "dragmover.h"
#include "frame.h"
#include "popup.h"

#include <QKeyEvent>
#include <QTimer>

ToastInfoDialog3::ToastInfoDialog3(QWidget *parent, int widthZh, int widthEn)
    : QDialog(parent)
    , ui(new Ui::ToastInfoDialog3)
    , m_parent(parent)
{
    const QFont font = uikit::applyWindowFont(this);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);
    uikit::setupDialogFrame(this);
    new DragMover(this);

    if (g_languageType == LanguageTypeEn) {
        ui->label_2->setMinimumSize(210, 20);
        resize(widthEn, 40);
    } else {
        ui->label_2->setMinimumSize(150, 20);
        resize(widthZh, 40);
    }
    moveToParentCenter();
    m_timer = uikit::makeAutoHideTimer(this);
}

ToastInfoDialog3::~ToastInfoDialog3()
{
    delete ui;
}

void ToastInfoDialog3::setText(const QString &text)
{
    ui->label_2->setText(text);
    uikit::restartAutoHide(m_timer, kHideAfterMs);
}

QString ToastInfoDialog3::text() const
{
    return ui->label_2->text();
}

void ToastInfoDialog3::resizeByLang(int widthZh, int widthEn, int height)
{
    const int width = g_languageType == LanguageTypeEn ? widthEn : widthZh;
    ui->label_2->setMinimumSize(width - 60, 20);
    resize(width, height);
    moveToParentCenter();
}

void ToastInfoDialog3::moveToParentCenter()
{
    uikit::moveToParentCenter(this, m_parent);
}

void ToastInfoDialog3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    moveToParentCenter();
    m_timer->start(kHideAfterMs);
}

void ToastInfoDialog3::keyPressEvent(QKeyEvent *event)
{
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}
