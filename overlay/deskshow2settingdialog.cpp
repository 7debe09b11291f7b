#include "deskshow2settingdialog.h"
#include "ui_deskshow2settingdialog.h"

#include "common.h"
#include "dragmover.h"
#include "frame.h"
#include "popup.h"
#include "subtitlesettingsteps.h"

#include <QDebug>
#include <QKeyEvent>
#include <QSignalBlocker>

DeskShow2SettingDialog::DeskShow2SettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DeskShow2SettingDialog)
{
    const QFont font = uikit::applyWindowFont(this);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);
    uikit::setupDialogFrame(this);
    // The window keeps this dialog for its whole life and deletes it itself: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    uikit::applyShadow(ui->widget, uikit::ShadowKind::Standard);
    new DragMover(this);
    ui->labelTitle->setFont(uikit::defaultFont(16, true));
    refreshPages();
}

DeskShow2SettingDialog::~DeskShow2SettingDialog()
{
    delete ui;
}

void DeskShow2SettingDialog::setSetting(const DeskShow2SettingInfo &setting)
{
    m_setting = setting;
    resize(kWidth, height());
    refreshPages();
}

DeskShow2SettingInfo DeskShow2SettingDialog::getSetting()
{
    return m_setting;
}

void DeskShow2SettingDialog::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    m_defaultSetting = setting;
}

void DeskShow2SettingDialog::setOtherSetting(const DeskShow2SettingInfo &setting)
{
    m_setting.otherSetting = setting.otherSetting;
    refreshPages();
}

void DeskShow2SettingDialog::reloadLang(const QVector<LanguageItemData> &langList)
{
    m_langList = langList;
}

void DeskShow2SettingDialog::stepFontSizes(bool increase)
{
    SubtitleSettingSteps::stepFontSizes(m_setting, increase);
    refreshPages();
}

void DeskShow2SettingDialog::refreshPages()
{
    QStringList names;
    for (const OneLangSettingInfo &lang : qAsConst(m_setting.langSetting.langs))
        names << (lang.langName.isEmpty() ? QString::number(lang.langId) : lang.langName);
    QString text = tr("显示语言：%1").arg(names.isEmpty() ? tr("无") : names.join(tr("、")));
    const OtherSettingInfo &o = m_setting.otherSetting;
    if (!m_setting.isFullDeskshow && o.width > 0 && o.height > 0)
        text += "\n" + tr("位置：%1, %2  大小：%3 × %4").arg(o.x).arg(o.y).arg(o.width).arg(o.height);
    ui->labelSummary->setText(text);
    const QSignalBlocker quiet(ui->checkBoxQuickTrans);
    ui->checkBoxQuickTrans->setChecked(m_setting.transShowSetting.bShowQuickTrans);
}

void DeskShow2SettingDialog::on_checkBoxQuickTrans_toggled(bool checked)
{
    // An edit of the pages: it takes effect on OK, and stays on the pages after Cancel.
    m_setting.transShowSetting.bShowQuickTrans = checked;
}

void DeskShow2SettingDialog::keyPressEvent(QKeyEvent *event)
{
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}

void DeskShow2SettingDialog::on_pushButtonOk_clicked()
{
    qInfo() << "DeskShow2SettingDialog ok";
    emit s_success(1);
    hide();
}

void DeskShow2SettingDialog::on_pushButtonCancel_clicked()
{
    hide();
}

void DeskShow2SettingDialog::on_pushButtonClose_clicked()
{
    hide();
}

void DeskShow2SettingDialog::on_pushButtonRestore_clicked()
{
    // The pages show the defaults; nothing is applied before OK.
    const bool isFull = m_setting.isFullDeskshow;
    m_setting = m_defaultSetting;
    m_setting.isFullDeskshow = isFull;
    refreshPages();
}
