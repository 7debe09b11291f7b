#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class DeskShow2SettingDialog;
}

// The style settings dialog each subtitle window builds for itself, as its hidden child. It holds a
// record as its pages edit it: setSetting loads one, getSetting returns what the pages hold, OK reports
// with s_success(1) and hides. The window reads the record back through a queued connection, after the
// dialog's own OK handling has finished.
class DeskShow2SettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeskShow2SettingDialog(QWidget *parent = nullptr);
    ~DeskShow2SettingDialog() override;

    // Loads the record into the pages, 750 pixels wide.
    void setSetting(const DeskShow2SettingInfo &setting);
    // The record as the pages hold it, the window kind taken from the loaded record.
    DeskShow2SettingInfo getSetting();
    // What the restore button loads into the pages (applied only on OK).
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // Only the size and position part of the record.
    void setOtherSetting(const DeskShow2SettingInfo &setting);
    // The service's language list, offered by the languages page.
    void reloadLang(const QVector<LanguageItemData> &langList);
    // The window's font buttons: every shown language's size one step up or down on the record the pages
    // hold, which keeps every other edit of the pages.
    void stepFontSizes(bool increase);

    const DeskShow2SettingInfo &defaultSetting() const { return m_defaultSetting; }
    const QVector<LanguageItemData> &langList() const { return m_langList; }

    static constexpr int kWidth = 750;

signals:
    void s_success(int ret);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonRestore_clicked();
    void on_checkBoxQuickTrans_toggled(bool checked);

private:
    // Shows the held record on the pages.
    void refreshPages();

    Ui::DeskShow2SettingDialog *ui;
    DeskShow2SettingInfo m_setting;
    DeskShow2SettingInfo m_defaultSetting;
    QVector<LanguageItemData> m_langList;
};
