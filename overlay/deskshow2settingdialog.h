#pragma once

#include "deskshow2settinginfo.h"
#include "languageitemdata.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

namespace Ui {
class DeskShow2SettingDialog;
}

class DeskShow2BgSetting;
class DeskShow2LangSetting;
class DeskShow2LayoutSetting;
class DeskShow2LogoSetting;
class DeskShow2OtherSetting;
class DeskShow2SubtitleToggleSetting;
class DeskShow2TransShowSetting;
#include "toastinfodialog3.h"

// The style settings dialog each subtitle window builds for itself, as its hidden child: seven pages, each
// editing one part of the window's record (layout, languages, quick translation, subtitle pause,
// background, logo, size and position). Only copies are edited: OK settles the logo files, reports with
// s_success(1) and hides; the window then collects the pages with getSetting (through a queued
// connection, after the dialog's own OK handling). Restore loads the window's default record into the
// pages, which also takes effect only with OK. Cancel, Close and Escape hide and keep the pages' edits.
class DeskShow2SettingDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 750;
    // Heights without refined translation; the quick-translation row adds kQuickTransRowHeight.
    static constexpr int kFullHeight = 775;
    static constexpr int kCompactHeight = 792;
    static constexpr int kFoldedHeight = 676;
    static constexpr int kQuickTransRowHeight = 62;

    explicit DeskShow2SettingDialog(QWidget *parent = nullptr);
    ~DeskShow2SettingDialog() override;

    // Every page shows its part of the record; the rows and the size follow the window kind, the size
    // page's fold and refined translation (the top-left corner stays).
    void setSetting(const DeskShow2SettingInfo &setting);
    // The pages as they stand, the window kind taken from the held record; the result is held from then on.
    DeskShow2SettingInfo getSetting();
    // What Restore loads into the pages.
    void setDefaultSetting(const DeskShow2SettingInfo &setting);
    // Only the size and position page; the held record is left alone.
    void setOtherSetting(const DeskShow2SettingInfo &setting);
    // The service's language list, for the language page's picker.
    void reloadLang(const QVector<LanguageItemData> &langList);
    // The window's font buttons: every shown language's size one step up or down on the language page,
    // which keeps every other edit of the pages.
    void stepFontSizes(bool increase);

    const DeskShow2SettingInfo &defaultSetting() const { return m_defaultSetting; }
    const DeskShow2SettingInfo &heldSetting() const { return m_setting; }
    bool isOtherConfigShown() const { return m_bShowOtherConfig; }

    DeskShow2LayoutSetting *layoutPage() const { return m_layoutSetting; }
    DeskShow2LangSetting *langPage() const { return m_langSetting; }
    DeskShow2BgSetting *bgPage() const { return m_bgSetting; }
    DeskShow2TransShowSetting *transShowPage() const { return m_transShowSetting; }
    DeskShow2SubtitleToggleSetting *subtitleTogglePage() const { return m_subtitleToggleSetting; }
    DeskShow2LogoSetting *logoPage() const { return m_logoSetting; }
    DeskShow2OtherSetting *otherPage() const { return m_otherSetting; }
    ToastInfoDialog3 *toast() const { return m_toast; }

    // The height for a window kind, the size page's fold and refined translation.
    static int heightFor(bool isFull, bool showOtherConfig, bool accurateTrans);

signals:
    void s_success(int ret);

public slots:
    void slot_showOtherConfig(bool bShow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonRestore_clicked();
    void on_pushButtonClose_clicked();

private:
    // Rows shown and the size, by the held record and the size page's fold.
    void applyRows();
    // OK's logo work: an upload replaces the current file, a restore removes it.
    void settleLogoFiles();
    void warn(const QString &text);

    Ui::DeskShow2SettingDialog *ui;
    QWidget *m_parent;
    DeskShow2SettingInfo m_setting;
    DeskShow2SettingInfo m_defaultSetting;
    DeskShow2LayoutSetting *m_layoutSetting = nullptr;
    DeskShow2LangSetting *m_langSetting = nullptr;
    DeskShow2BgSetting *m_bgSetting = nullptr;
    DeskShow2TransShowSetting *m_transShowSetting = nullptr;
    DeskShow2SubtitleToggleSetting *m_subtitleToggleSetting = nullptr;
    DeskShow2LogoSetting *m_logoSetting = nullptr;
    DeskShow2OtherSetting *m_otherSetting = nullptr;
    QPointer<ToastInfoDialog3> m_toast;
    bool m_bShowOtherConfig = true;
};
