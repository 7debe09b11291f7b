/*
 * A single button flips m_bEnableQuickShow, and updateQuickShowUi redraws the button's on or off
 * picture and the text beside it from that flag. setSetting loads the flag from a record and
 * redraws. getSetting writes the flag back into the held record and returns it, with the record's
 * other fields unchanged. A click emits no signal; the owner reads the state through getSetting or
 * isQuickShowEnabled.
 */
#include "deskshow2transshowsetting.h"
#include "ui_deskshow2transshowsetting.h"

#include "settingspage.h"

#include <QDebug>
#include <QIcon>

DeskShow2TransShowSetting::DeskShow2TransShowSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2TransShowSetting)
{
    settingspage::build(this, ui, "DeskShow2TransShowSetting");
    settingspage::styleTitles({ui->label});
}

DeskShow2TransShowSetting::~DeskShow2TransShowSetting()
{
    delete ui;
}

void DeskShow2TransShowSetting::setSetting(const TransShowSettingInfo &setting)
{
    // The whole record is kept so that the fields this page does not edit pass through getSetting
    // as given.
    m_setting = setting;
    m_bEnableQuickShow = setting.bShowQuickTrans;
    updateQuickShowUi();
}

TransShowSettingInfo DeskShow2TransShowSetting::getSetting()
{
    m_setting.bShowQuickTrans = m_bEnableQuickShow;
    return m_setting;
}

void DeskShow2TransShowSetting::on_pushButtonEnableQuickShow_clicked()
{
    // Each click only inverts the flag; nothing is emitted, and the new state reaches the dialog
    // only when it reads the page.
    m_bEnableQuickShow = !m_bEnableQuickShow;
    qInfo().noquote() << "on_pushButtonEnableQuickShow_clicked, m_bEnableQuickShow = " + settingspage::boolText(m_bEnableQuickShow);
    updateQuickShowUi();
}

void DeskShow2TransShowSetting::updateQuickShowUi()
{
    qInfo().noquote() << "updateQuickShowUi, m_bEnableQuickShow = " + settingspage::boolText(m_bEnableQuickShow);
    ui->labelShow->setText(m_bEnableQuickShow ? tr("在桌面字幕展示") : tr("不在桌面展示"));
    ui->pushButtonEnableQuickShow->setIcon(QIcon(m_bEnableQuickShow ? ":/resources/images/t36setting_on.png"
                                                                    : ":/resources/images/t36setting_off.png"));
    // The borderless, transparent style leaves only the icon visible, with no focus outline.
    settingspage::setStyleSheetOnce(ui->pushButtonEnableQuickShow,
                                    "QPushButton { border: none; background-color: transparent; }QPushButton:focus { outline: none; }");
    // The icon is sized to the button as the button stands at this call, so the picture fills it.
    ui->pushButtonEnableQuickShow->setIconSize(ui->pushButtonEnableQuickShow->size());
    // Painted with the next frame: a synchronous repaint would redraw the whole shadowed card at once.
    ui->labelShow->update();
    ui->pushButtonEnableQuickShow->update();
}

bool DeskShow2TransShowSetting::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void DeskShow2TransShowSetting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
