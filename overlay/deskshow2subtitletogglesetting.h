#pragma once

#include "deskshow2settinginfo.h"

#include <QWidget>

namespace Ui {
class DeskShow2SubtitleToggleSetting;
}

// The "subtitle pause" page: whether pausing anywhere pauses the meeting's input too (entry 0) or only the
// subtitles' display (entry 1), with a line explaining the entry chosen.
class DeskShow2SubtitleToggleSetting : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2SubtitleToggleSetting(QWidget *parent = nullptr);
    ~DeskShow2SubtitleToggleSetting() override;

    // Selects the entry without a signal.
    void setSetting(const SubtitleToggleSettingInfo &setting);
    SubtitleToggleSettingInfo getSetting();

    // The explanation of an entry in the interface language of the moment.
    static QString explanation(bool syncPauseInput);

signals:
    // Both on every change of the entry, in this order.
    void s_comboBoxIndexChanged(int index);
    void s_syncPauseInputChanged(bool bSyncPauseInput);

public slots:
    void on_comboBox_currentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::DeskShow2SubtitleToggleSetting *ui;
    SubtitleToggleSettingInfo m_setting;
    bool m_bSyncPauseInput = true;
};
