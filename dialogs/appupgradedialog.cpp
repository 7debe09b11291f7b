/*
 * Shows either an upgrade offer or a notice; the mode is fixed by the constructor. setUpgradeInfo
 * fills in the text for the current language and, in upgrade mode, hides every way to decline when
 * the upgrade is forced. Both buttons answer through a signal chosen by mode and then hide the
 * dialog. reject() and Escape take the close button's path unless canDismiss() refuses.
 */
#include "appupgradedialog.h"
#include "ui_appupgradedialog.h"

#include "appupdateframe.h"
#include "common.h"
#include "frame.h"

#include <QDebug>
#include <QKeyEvent>

AppUpgradeDialog::AppUpgradeDialog(QWidget *parent, bool isUpgradeMode)
    : QDialog(parent)
    , ui(new Ui::AppUpgradeDialog)
    , m_isUpgradeMode(isUpgradeMode)
{
    uikit::buildForm(this, ui);
    uikit::setupDialogFrame(this);
    uikit::moveToParentCenter(this, parent);

    ui->widget1->setStyleSheet("background:transparent; border-radius:8px;");
    ui->widget2->setStyleSheet("background:transparent; border-radius:8px;");
    ui->label_2->setFont(uikit::defaultFont(18, true));
    ui->label_31->setFont(uikit::defaultFont(14, true));
    // A plain widget draws its style sheet's card only when asked to.
    ui->widget_30->setAttribute(Qt::WA_StyledBackground);
    uikit::applyShadow(ui->widget_30, uikit::ShadowKind::Light);

    const bool english = g_languageType == LanguageTypeEn;
    // The width follows the language: 263 for the English image, 143 otherwise.
    ui->pushButton_2->setFixedSize(english ? 263 : 143, 20);
    ui->pushButton_2->setStyleSheet(
        QString("QPushButton{border:none;background:transparent;image:url(:/resources/images/%1);}")
            .arg(english ? "logo_top2_en_nozembrin.png" : "logo_top2_nozembrin.png"));

    if (m_isUpgradeMode) {
        ui->pushButton3->setText(tr("下载更新"));
    } else {
        ui->label_2->setText(tr("应用更新提醒"));
        ui->pushButton3->setText(tr("我知道了"));
        ui->checkBox->hide();
        ui->widget_23->hide();
    }
}

AppUpgradeDialog::~AppUpgradeDialog()
{
    delete ui;
}

bool AppUpgradeDialog::notRemindAgain() const
{
    return ui->checkBox->isChecked();
}

void AppUpgradeDialog::setNotRemindAgain(bool notRemindAgain)
{
    ui->checkBox->setChecked(notRemindAgain);
}

void AppUpgradeDialog::setUpgradeInfo(UserInfo info)
{
    m_upgradeInfo = info;
    const bool english = g_languageType == LanguageTypeEn;
    if (m_isUpgradeMode) {
        ui->textEdit->setText(english ? info.changeLogEn : info.changeLog);
        // A forced upgrade hides both the close button and the never-again box; an unforced record
        // shows them again, because the instance is reused.
        if (info.isForce) {
            ui->labelInfo->setText(tr("您当前使用的软件版本过低，请更新后使用"));
            ui->pushButtonClose->hide();
            ui->checkBox->hide();
        } else {
            ui->labelInfo->setText(tr("发现新版本，是否更新？"));
            ui->pushButtonClose->show();
            ui->checkBox->show();
        }
    } else {
        // Notice mode shows the notice text and keeps the check box hidden.
        ui->textEdit->setText(english ? info.noticeTextEn : info.noticeTextZh);
        ui->checkBox->hide();
    }
}

bool AppUpgradeDialog::canDismiss() const
{
    return !(m_isUpgradeMode && m_upgradeInfo.isForce);
}

void AppUpgradeDialog::on_pushButton3_clicked()
{
    qInfo() << "on_pushButton3_clicked, notRemindAgain:" << notRemindAgain() << ", m_isUpgradeMode:" << m_isUpgradeMode;
    // Upgrade mode passes on the never-again box's state; notice mode has no answer to pass.
    if (m_isUpgradeMode)
        emit s_download(notRemindAgain());
    else
        emit s_onlycancel();
    hide();
}

void AppUpgradeDialog::on_pushButtonClose_clicked()
{
    qInfo() << "on_pushButtonClose_clicked, notRemindAgain:" << notRemindAgain();
    if (m_isUpgradeMode)
        emit s_cancel(notRemindAgain());
    else
        emit s_onlycancel();
    hide();
}

void AppUpgradeDialog::reject()
{
    // Hiding without an answer would leave the owner's dimming layer up; a forced upgrade is not
    // dismissed at all.
    if (!canDismiss()) {
        qInfo() << "AppUpgradeDialog::reject, ignored during a forced upgrade";
        return;
    }
    on_pushButtonClose_clicked();
}

void AppUpgradeDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qInfo() << "keyPressEvent, Key_Escape, key:" << event->key() << ", forced:" << !canDismiss();
        // Accepted and routed through reject(), so a forced upgrade ignores Escape here too.
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppUpgradeDialog::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, then the dialog's own painting.
    paintAppUpdateFrame(this);
    QDialog::paintEvent(event);
}
