/*
 * Builds the subtitle window's settings dialog from seven pages, each placed in its own row and
 * each with its own setSetting and getSetting. setSetting passes each part of a record to its
 * page, and getSetting gathers the pages back into a record. applyRows shows and hides rows for
 * the window kind, the accurate-translation switch and the folded size row, then sets the height.
 * Confirming first puts the uploaded or restored logo files in place, then emits s_success and
 * hides the dialog. Cancel, Close and Escape only hide the dialog.
 */
#include "deskshow2settingdialog.h"
#include "ui_deskshow2settingdialog.h"

#include "common.h"
#include "deskshow2bgsetting.h"
#include "deskshow2langsetting.h"
#include "deskshow2layoutsetting.h"
#include "deskshow2logosetting.h"
#include "deskshow2othersetting.h"
#include "deskshow2subtitletogglesetting.h"
#include "deskshow2transshowsetting.h"
#include "frame.h"
#include "logofiles.h"
#include "popup.h"
#include "toastinfodialog3.h"

#include <QDebug>
#include <QFile>
#include <QKeyEvent>

namespace {

// Each row's layout must already exist from the form. Pages are pinned to the top so any spare
// height collects below them.
void putPage(QWidget *row, QWidget *page, bool expanding)
{
    if (expanding)
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->layout()->addWidget(page);
    row->layout()->setAlignment(page, Qt::AlignTop);
}

} // namespace

DeskShow2SettingDialog::DeskShow2SettingDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DeskShow2SettingDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
    // The window keeps this dialog for its whole life and deletes it itself: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Rows are fixed but the language row: the room the other rows leave goes to the languages.
    ui->verticalLayout_Rows->setStretchFactor(ui->widget_11, 1);

    // Each page is a child of the dialog, so all of them are deleted with it.
    m_layoutSetting = new DeskShow2LayoutSetting(this);
    m_langSetting = new DeskShow2LangSetting(this);
    m_bgSetting = new DeskShow2BgSetting(this);
    m_transShowSetting = new DeskShow2TransShowSetting(this);
    m_subtitleToggleSetting = new DeskShow2SubtitleToggleSetting(this);
    m_logoSetting = new DeskShow2LogoSetting(this);
    m_otherSetting = new DeskShow2OtherSetting(this);
    putPage(ui->widget_10, m_layoutSetting, true);
    putPage(ui->widget_11, m_langSetting, true);
    putPage(ui->widget_15, m_transShowSetting, false);
    putPage(ui->widget_16, m_subtitleToggleSetting, false);
    putPage(ui->widget_12, m_bgSetting, true);
    putPage(ui->widget_13, m_logoSetting, true);
    putPage(ui->widget_14, m_otherSetting, true);
    // The size page's fold button reaches applyRows through slot_showOtherConfig.
    connect(m_otherSetting, &DeskShow2OtherSetting::s_showOtherConfig, this, &DeskShow2SettingDialog::slot_showOtherConfig);
    // Rows are first arranged from the default-constructed record, then arranged again on each
    // setSetting.
    applyRows();
}

DeskShow2SettingDialog::~DeskShow2SettingDialog()
{
    delete ui;
}

int DeskShow2SettingDialog::heightFor(bool isFull, bool showOtherConfig, bool accurateTrans)
{
    // For the full-screen window the fold state is ignored. For example, a compact window with the
    // size row folded and accurate translation on gets kFoldedHeight + kQuickTransRowHeight.
    const int base = isFull ? kFullHeight : showOtherConfig ? kCompactHeight : kFoldedHeight;
    return base + (accurateTrans ? kQuickTransRowHeight : 0);
}

void DeskShow2SettingDialog::applyRows()
{
    const bool isFull = m_setting.isFullDeskshow;
    const bool accurate = m_setting.transShowSetting.isAccurateTransEnabled;
    // The translation-display row appears only with accurate translation. The layout row appears
    // only for the full-screen window.
    ui->widget_15->setVisible(accurate);
    ui->widget_10->setVisible(isFull);
    // The size row is shown only for the compact window, and only while its page is expanded.
    const bool sizeRow = !isFull && m_bShowOtherConfig;
    ui->widget_14->setVisible(sizeRow);
    if (sizeRow)
        ui->widget_14->setFixedSize(kWidth - 50, 147);
    const int h = heightFor(isFull, m_bShowOtherConfig, accurate);
    // The minimum size is set before resize, so a smaller height can take effect.
    setMinimumSize(kWidth, h);
    // The top-left corner stays where it is.
    resize(kWidth, h);
}

void DeskShow2SettingDialog::setSetting(const DeskShow2SettingInfo &setting)
{
    m_layoutSetting->setSetting(setting.layoutSetting.layoutType);
    m_langSetting->setSetting(setting.langSetting);
    m_transShowSetting->setSetting(setting.transShowSetting);
    m_subtitleToggleSetting->setSetting(setting.subtitleToggleSetting);
    m_bgSetting->setSetting(setting.bgSetting);
    m_logoSetting->setSetting(setting.logoSetting);
    m_otherSetting->setSetting(setting.otherSetting);
    // m_setting is updated before applyRows, so the rows follow the new record's window kind and
    // translation switch.
    m_setting = setting;
    applyRows();
}

DeskShow2SettingInfo DeskShow2SettingDialog::getSetting()
{
    DeskShow2SettingInfo s;
    s.layoutSetting.layoutType = m_layoutSetting->getSetting();
    s.langSetting = m_langSetting->getSetting();
    s.transShowSetting = m_transShowSetting->getSetting();
    s.subtitleToggleSetting = m_subtitleToggleSetting->getSetting();
    s.bgSetting = m_bgSetting->getSetting();
    s.logoSetting = m_logoSetting->getSetting();
    s.otherSetting = m_otherSetting->getSetting();
    // No page holds the window kind, so it is taken over from the record last set.
    s.isFullDeskshow = m_setting.isFullDeskshow;
    m_setting = s;
    return s;
}

void DeskShow2SettingDialog::setDefaultSetting(const DeskShow2SettingInfo &setting)
{
    // This record is kept only for Restore, which loads it into the pages without saving it.
    m_defaultSetting = setting;
    const OtherSettingInfo &o = setting.otherSetting;
    qInfo().noquote() << QString("setDefaultSetting, isFullDeskshow:%1, other default setting:%2, %3, %4, %5")
                             .arg(setting.isFullDeskshow ? "true" : "false")
                             .arg(o.x)
                             .arg(o.y)
                             .arg(o.width)
                             .arg(o.height);
}

void DeskShow2SettingDialog::setOtherSetting(const DeskShow2SettingInfo &setting)
{
    // Only the size page is refreshed. The stored record and the other pages are left as they are.
    m_otherSetting->setSetting(setting.otherSetting);
}

void DeskShow2SettingDialog::reloadLang(const QVector<LanguageItemData> &langList)
{
    m_langSetting->reloadLang(langList);
}

void DeskShow2SettingDialog::stepFontSizes(bool increase)
{
    m_langSetting->stepFontSizes(increase);
}

void DeskShow2SettingDialog::slot_showOtherConfig(bool bShow)
{
    m_bShowOtherConfig = bShow;
    applyRows();
    qWarning().noquote() << QString("slot_showOtherConfig2 bShow:%1, geometry:%2,%3 %4x%5, widget_14:%6,%7 %8x%9")
                                .arg(bShow ? "true" : "false")
                                .arg(x())
                                .arg(y())
                                .arg(width())
                                .arg(height())
                                .arg(ui->widget_14->x())
                                .arg(ui->widget_14->y())
                                .arg(ui->widget_14->width())
                                .arg(ui->widget_14->height());
}

// The toast's parent is fixed when it is first created, and that toast is reused after that.
void DeskShow2SettingDialog::warn(const QString &text)
{
    // Over the subtitle window: the dialog itself is about to hide.
    QWidget *over = m_parent ? m_parent : this;
    if (!m_toast)
        m_toast = new ToastInfoDialog3(over, 300, 440);
    m_toast->resizeByLang(300, 440, 40);
    m_toast->setText(text);
    m_toast->show();
}

void DeskShow2SettingDialog::settleLogoFiles()
{
    LogoSettingInfo logo = m_logoSetting->getSetting();
    // The upload is copied over logoPath. On success, the temporary file is deleted and the page's
    // record no longer points to it. On failure, both stay as they are.
    if (!logo.uploadedLogoPath.isEmpty()) {
        // Written beside the current logo under a temporary name and put in its place only once complete:
        // a copy that fails leaves the current logo as it was.
        QString error;
        if (LogoFiles::replaceWithCopy(logo.uploadedLogoPath, logo.logoPath, &error)) {
            qInfo().noquote() << QString("Successfully copied logo from:%1 to:%2").arg(logo.uploadedLogoPath, logo.logoPath);
            QFile::remove(logo.uploadedLogoPath);
            logo.uploadedLogoPath.clear();
            m_logoSetting->setSetting(logo);
        } else {
            qCritical().noquote() << QString("Failed to copy logo file, from:%1, to:%2, %3")
                                         .arg(logo.uploadedLogoPath, logo.logoPath, error);
            warn(tr("Logo保存失败，已保留原Logo"));
        }
    }
    // After a restore, deleting the current logo file makes the logo page's setSetting fall back
    // to the default picture, because the file no longer exists.
    if (logo.isRestoreDefault) {
        const QString current = Common::getCurrentLogoPath(logo.isFull);
        if (!current.isEmpty() && QFile::exists(current)) {
            QFile::remove(current);
            qInfo().noquote() << "Removed current logo path during restore:" + current;
        }
        logo.logoPath = current;
        logo.isRestoreDefault = false;
        m_logoSetting->setSetting(logo);
    }
}

void DeskShow2SettingDialog::on_pushButton1_clicked()
{
    qInfo() << "on_pushButton1_clicked, save setting";
    // The logo files are settled before s_success, so anything reacting to the signal finds the
    // final files in place.
    settleLogoFiles();
    emit s_success(1);
    hide();
    m_langSetting->hideLangChoise();
}

void DeskShow2SettingDialog::on_pushButtonRestore_clicked()
{
    // The defaults go into the pages only. Nothing is written until the user confirms. Setting
    // isRestoreDefault makes the logo page preview the default, and on confirm settleLogoFiles
    // deletes the current logo.
    DeskShow2SettingInfo restored = m_defaultSetting;
    restored.logoSetting.isRestoreDefault = true;
    restored.logoSetting.uploadedLogoPath.clear();
    qInfo().noquote() << "on_pushButtonRestore_clicked, restore setting, logoPath:" + restored.logoSetting.logoPath;
    setSetting(restored);
}

void DeskShow2SettingDialog::on_pushButton2_clicked()
{
    // No page is read and no logo file is touched.
    qInfo() << "on_pushButton2_clicked, cancel save setting";
    hide();
    m_langSetting->hideLangChoise();
}

void DeskShow2SettingDialog::on_pushButtonClose_clicked()
{
    qInfo() << "on_pushButtonClose_clicked";
    hide();
    m_langSetting->hideLangChoise();
}

bool DeskShow2SettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}

void DeskShow2SettingDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape hides the dialog through uikit. QDialog handles every other key.
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}
