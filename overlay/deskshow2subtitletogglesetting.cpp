/*
 * Offers two entries: entry 0 makes a pause anywhere also pause the meeting, and entry 1 pauses
 * only the subtitle display. The label below always explains the entry currently chosen.
 * setSetting loads a record without emitting anything. A user's change goes through the combo
 * slot, which updates the flag and the held record and then emits both signals. getSetting writes
 * the flag back into the held copy and returns it, with the record's other fields passing through
 * unchanged.
 */
#include "deskshow2subtitletogglesetting.h"
#include "ui_deskshow2subtitletogglesetting.h"

#include "common.h"
#include "settingspage.h"

#include <QDebug>
#include <QSignalBlocker>

DeskShow2SubtitleToggleSetting::DeskShow2SubtitleToggleSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2SubtitleToggleSetting)
{
    settingspage::build(this, ui, "DeskShow2SubtitleToggleSetting");
    settingspage::styleTitles({ui->label});
    settingspage::styleCombo(ui->comboBox, 12);
    // The interface language is read once here, so the entry texts and the combo width stay as
    // built. explanation() reads g_languageType again on every call.
    const bool english = g_languageType == LanguageTypeEn;
    // The first entry becomes current as it is added, which runs the entry's slot once.
    ui->comboBox->addItem(english ? QStringLiteral("Sync with meeting status") : QString::fromUtf8("与会议状态保持同步"));
    ui->comboBox->addItem(english ? QStringLiteral("Independent subtitle control") : QString::fromUtf8("字幕独立控制"));
    ui->labelShow->setText(explanation(true));
    // The combo is wider for the English entries: 240 by 32 pixels, against 180 by 32 otherwise.
    ui->comboBox->setFixedSize(english ? 240 : 180, 32);
    // The first addItem already made index 0 current, so this emits nothing further. It only pins
    // the default, which the explanation set above already matches.
    ui->comboBox->setCurrentIndex(0);
}

DeskShow2SubtitleToggleSetting::~DeskShow2SubtitleToggleSetting()
{
    delete ui;
}

QString DeskShow2SubtitleToggleSetting::explanation(bool syncPauseInput)
{
    if (g_languageType == LanguageTypeEn)
        return syncPauseInput ? QStringLiteral("If you choose to sync with the meeting status, pausing or starting at any point "
                                               "will simultaneously control both the captions and the meeting status.")
                              : QStringLiteral("If you choose independent caption control, pausing the captions will only "
                                               "affect the caption display, while the meeting continues to record and "
                                               "translate audio normally.");
    return syncPauseInput ? QString::fromUtf8("选择与会议状态保持同步，则在任一处暂停或开始，均可同时控制字幕和会议状态。")
                          : QString::fromUtf8("选择字幕独立控制，则暂停字幕仅影响字幕显示，会议依然正常进行收音、翻译。");
}

void DeskShow2SubtitleToggleSetting::setSetting(const SubtitleToggleSettingInfo &setting)
{
    // The whole record is kept so that getSetting can hand back its other fields untouched.
    m_setting = setting;
    m_bSyncPauseInput = setting.bSyncPauseInput;
    {
        // The blocker keeps a loaded record from running the slot and emitting the two change
        // signals, so the label has to be refreshed by hand below.
        const QSignalBlocker quiet(ui->comboBox);
        // Mirrors the slot's mapping: true selects entry 0 and false selects entry 1.
        ui->comboBox->setCurrentIndex(m_bSyncPauseInput ? 0 : 1);
    }
    ui->labelShow->setText(explanation(m_bSyncPauseInput));
}

SubtitleToggleSettingInfo DeskShow2SubtitleToggleSetting::getSetting()
{
    qInfo().noquote() << "DeskShow2SubtitleToggleSetting::getSetting, m_bSyncPauseInput = " + settingspage::boolText(m_bSyncPauseInput);
    // The flag is written into the held record before returning, so the record carries the last
    // choice whether it came from setSetting or from the combo.
    m_setting.bSyncPauseInput = m_bSyncPauseInput;
    return m_setting;
}

void DeskShow2SubtitleToggleSetting::on_comboBox_currentIndexChanged(int index)
{
    // Index -1 means the combo has no current entry; without this guard, index == 0 would read
    // false and switch syncing off.
    if (index < 0)
        return;
    m_bSyncPauseInput = index == 0;
    m_setting.bSyncPauseInput = m_bSyncPauseInput;
    qInfo().noquote() << QString("on_comboBox_currentIndexChanged, index = %1, m_bSyncPauseInput = %2")
                             .arg(index)
                             .arg(settingspage::boolText(m_bSyncPauseInput));
    ui->labelShow->setText(explanation(m_bSyncPauseInput));
    // The index signal goes out first and the flag signal second, after the label already shows
    // the new explanation.
    emit s_comboBoxIndexChanged(index);
    emit s_syncPauseInputChanged(m_bSyncPauseInput);
}

bool DeskShow2SubtitleToggleSetting::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void DeskShow2SubtitleToggleSetting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
