/*
 * Lets the user pick a logo for the subtitle window. The page holds three controls: a show/hide
 * switch, an upload button with a preview, and a size ratio kept in step between a slider and a
 * number field. setSetting loads the dialog's record and chooses which picture to preview.
 * getSetting returns that record with the switch and slider values written in. An upload opens a
 * non-modal, non-native file chooser, which is given Chinese labels shortly after it appears when
 * the interface is Chinese. The chosen file is checked and copied to the temporary logo path for
 * the window kind, then previewed. The dialog carries out the real replacement when the user
 * confirms.
 */
#include "deskshow2logosetting.h"
#include "ui_deskshow2logosetting.h"

#include "common.h"
#include "logofiles.h"
#include "settingspage.h"
#include "toastinfodialog3.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

// Applies only to the non-native chooser that on_pushButtonUploadLogo_clicked creates.
const char *const kFileDialogStyle =
    "QPushButton { border: 1px solid #CCCCCC; border-radius: 4px; padding: 4px 8px; background-color: #F0F0F0; }"
    "QPushButton:hover { background-color: #E0E0E0; }"
    "QPushButton:pressed { background-color: #D0D0D0; }"
    "QComboBox { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }"
    "QLineEdit { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }"
    "QTreeView { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }"
    "QListView { border: 1px solid #CCCCCC; border-radius: 4px; padding: 2px; }";

const char *const kSliderStyle =
    "QSlider::groove:horizontal {height: 8px; background: #EEEEEE; border-radius: 4px;} "
    "QSlider::sub-page:horizontal {background: #333333; border-radius: 4px;} "
    "QSlider::handle:horizontal {width: 18px; height: 18px; margin: -5px 0; background: #F6F7FC; "
    "border: 1px solid rgba(51,51,51,0.2); border-radius: 9px;}";

const char *const kPreviewStyle = "background: rgba(0,0,0,0.25);border-radius: 8px;";

// Pairs an English text, matched by substring, with the Chinese text that replaces it.
struct Relabel
{
    const char *english;
    const char *chinese;
};

// Tested in order; the first text a button or label contains wins.
const Relabel kButtons[] = {{"Open", "打开"},   {"Cancel", "取消"},  {"Details", "详细信息"},
                            {"Back", "后退"},   {"Forward", "前进"}, {"Up", "向上"}};
const Relabel kLabels[] = {{"File &name", "文件名(&N):"}, {"Files of type", "文件类型(&T):"}, {"Look in", "查找范围:"}};

// The search is case-insensitive and stops at the first row whose English text is contained.
// "&Open" contains "Open" and gets "打开". It returns null when no row matches, and the caller then
// leaves the widget unchanged.
template <size_t N>
const char *chineseFor(const QString &text, const Relabel (&table)[N])
{
    for (const Relabel &r : table)
        if (text.contains(QLatin1String(r.english), Qt::CaseInsensitive))
            return r.chinese;
    return nullptr;
}

QString switchStyle(bool on)
{
    // Only the image changes between on and off. The rest of the rule keeps the button's frame and
    // focus outline hidden.
    return QString("QPushButton {border: none; background: transparent; image: url(:/resources/images/%1);} "
                   "QPushButton:focus {outline: none;}")
        .arg(on ? "t36setting_on.png" : "t36setting_off.png");
}

} // namespace

DeskShow2LogoSetting::DeskShow2LogoSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2LogoSetting)
{
    settingspage::build(this, ui, "DeskShow2LogoSetting");
    settingspage::styleTitles({ui->label});
    // A folder that cannot be made only means a later upload fails to copy; the page works all the same.
    if (!Common::ensureDirExists(Common::getAppDataPath() + "/logo"))
        qWarning() << "create logo dir failed.";

    // This icon is the placeholder shown until setSetting or an upload puts a real picture in the
    // preview.
    ui->pushButton_3->setIcon(QIcon(g_languageType == LanguageTypeEn ? ":/resources/images/t37setting_logo_en.png"
                                                                     : ":/resources/images/t37setting_logo.png"));
    ui->pushButton_3->setIconSize(QSize(70, 24));
    ui->pushButton_3->setStyleSheet(kPreviewStyle);

    ui->horizontalSliderLogoRatio->setRange(kMinRatio, kMaxRatio);
    ui->horizontalSliderLogoRatio->setValue(100);
    ui->horizontalSliderLogoRatio->setStyleSheet(kSliderStyle);
    // The field owns the validator, so the validator is deleted along with the field.
    ui->lineEditLogoRatio->setValidator(new QIntValidator(kMinRatio, kMaxRatio, ui->lineEditLogoRatio));
    ui->lineEditLogoRatio->setText("100");
    // The slider and the field update each other in both directions through the settingspage
    // helpers, with both starting at 100.
    connect(ui->horizontalSliderLogoRatio, &QSlider::valueChanged, this, &DeskShow2LogoSetting::onSliderChanged);
    connect(ui->lineEditLogoRatio, &QLineEdit::textChanged, this, &DeskShow2LogoSetting::onLineEditLogoRatioChanged);
}

DeskShow2LogoSetting::~DeskShow2LogoSetting()
{
    delete ui;
}

void DeskShow2LogoSetting::onSliderChanged(int value)
{
    settingspage::sliderToField(ui->lineEditLogoRatio, value);
}

void DeskShow2LogoSetting::onLineEditLogoRatioChanged(const QString &text)
{
    // A partial number while typing ("15") moves the slider to its end and leaves the field alone.
    settingspage::fieldToSlider(ui->horizontalSliderLogoRatio, ui->lineEditLogoRatio, text, kMaxRatio);
}

void DeskShow2LogoSetting::on_pushButtonEnableLogo_clicked()
{
    // The switch keeps its state only in m_bEnableLogo. The state reaches the record when
    // getSetting is called.
    m_bEnableLogo = !m_bEnableLogo;
    qInfo().noquote() << "on_pushButtonEnableLogo_clicked, m_bEnableLogo = " + settingspage::boolText(m_bEnableLogo);
    setLogoEnable(m_bEnableLogo);
}

void DeskShow2LogoSetting::setLogoEnable(bool bEnable)
{
    ui->labelShow->setText(bEnable ? tr("显示") : tr("不显示"));
    settingspage::setStyleSheetOnce(ui->pushButtonEnableLogo, switchStyle(bEnable));
    qInfo().noquote() << "setLogoEnable, bEnable = " + settingspage::boolText(bEnable);
}

void DeskShow2LogoSetting::showPreview(const QString &path)
{
    // The same file, unchanged since it was read, is already on the preview.
    const QFileInfo info(path);
    // All three must match: the path, the modification time and the byte size. A file replaced at
    // the same path with a new time or size is therefore read again.
    if (path == m_previewPath && info.lastModified() == m_previewModified && info.size() == m_previewSize)
        return;
    // Read at the preview's size: the file may be far larger than the 80 x 80 it is shown at.
    QImageReader reader(path);
    // Some formats do not report a size before decoding. In that case there is no scaling and the
    // image is read at full size.
    QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // The size is fitted inside the preview button with the aspect ratio kept. A 1600x800
        // picture in an 80x80 button is read as 80x40.
        size.scale(ui->pushButton_3->size(), Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning().noquote() << "logo preview not readable:" + path;
        // An unreadable file leaves both the earlier preview and the cache keys unchanged, so the
        // next call tries the file again.
        return;
    }
    ui->pushButton_3->setIcon(QIcon(QPixmap::fromImage(image)));
    ui->pushButton_3->setIconSize(ui->pushButton_3->size());
    settingspage::setStyleSheetOnce(ui->pushButton_3, kPreviewStyle);
    // The cache keys are updated only after a successful read and display.
    m_previewPath = path;
    m_previewModified = info.lastModified();
    m_previewSize = info.size();
}

void DeskShow2LogoSetting::setSetting(const LogoSettingInfo &setting)
{
    m_bEnableLogo = setting.enable;
    setLogoEnable(m_bEnableLogo);

    QString path = setting.logoPath;
    // The logo falls back to the window kind's default when the user restores defaults, when no
    // path is set, or when the file is missing. The preview is skipped if the default is also
    // missing, and the previous picture stays.
    if (setting.isRestoreDefault || path.isEmpty() || !QFile::exists(path))
        path = Common::getDefaultLogoPath(setting.isFull);
    if (!path.isEmpty() && QFile::exists(path))
        showPreview(path);
    qInfo().noquote() << QString("setSetting, isRestoreDefault:%1, logoPath:%2, uploadedLogoPath:%3")
                             .arg(settingspage::boolText(setting.isRestoreDefault), path, setting.uploadedLogoPath);

    // The ratio controls are shown again for every record, whatever the window kind.
    for (QWidget *w : {static_cast<QWidget *>(ui->labelLogoRatioDesc), static_cast<QWidget *>(ui->horizontalSliderLogoRatio),
                       static_cast<QWidget *>(ui->lineEditLogoRatio), static_cast<QWidget *>(ui->labelLogoRatioPercent)})
        w->show();

    const bool english = g_languageType == LanguageTypeEn;
    // Only the recommended pixel height in the hint changes with the window kind: 48 for the
    // full-screen window, 110 for the compact one.
    if (setting.isFull)
        ui->label_5->setText(english ? QStringLiteral("File size ≤10MB. Recommended image size: 140px*48px.")
                                     : QString::fromUtf8("文件不超过10M，图片建议尺寸：140px*48px"));
    else
        ui->label_5->setText(english ? QStringLiteral("File size ≤10MB. Recommended image size: 140px*110px.")
                                     : QString::fromUtf8("文件不超过10M，图片建议尺寸：140px*110px"));

    // The slider is set first. The field text is then set explicitly to match the stored ratio.
    ui->horizontalSliderLogoRatio->setValue(setting.logoRatio);
    ui->lineEditLogoRatio->setText(QString::number(setting.logoRatio));
    // The whole record is replaced, so an upload path left from before is replaced by the one in
    // the new record.
    m_setting = setting;
}

LogoSettingInfo DeskShow2LogoSetting::getSetting()
{
    // Apart from the switch and the ratio, every field comes from the last setSetting plus any
    // changes takeUpload has made.
    LogoSettingInfo setting = m_setting;
    setting.enable = m_bEnableLogo;
    setting.logoRatio = ui->horizontalSliderLogoRatio->value();
    return setting;
}

void DeskShow2LogoSetting::relabelFileDialog(QFileDialog *dialog)
{
    // findChildren searches recursively, so buttons and labels nested inside the chooser's
    // sub-widgets are included.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (const char *chinese = chineseFor(button->text(), kButtons))
            button->setText(QString::fromUtf8(chinese));
    }
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (const char *chinese = chineseFor(label->text(), kLabels))
            label->setText(QString::fromUtf8(chinese));
}

void DeskShow2LogoSetting::on_pushButtonUploadLogo_clicked()
{
    qInfo() << "on_pushButtonUploadLogo_clicked called";
    // One chooser at a time: an earlier one still open goes.
    if (m_fileDialog)
        m_fileDialog->deleteLater();
    auto *dialog = new QFileDialog(this);
    m_fileDialog = dialog;
    dialog->setDirectory(QDir::homePath());
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The non-native chooser is needed for kFileDialogStyle and for relabelFileDialog, because
    // both act on the chooser's Qt child widgets.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setStyleSheet(kFileDialogStyle);
    const bool chinese = g_languageType == LanguageTypeZh;
    dialog->setWindowTitle(chinese ? QString::fromUtf8("选择Logo图片") : QStringLiteral("Select Logo Image"));
    dialog->setNameFilter(chinese ? QString::fromUtf8("图片文件 (*.png *.jpg *.jpeg)")
                                  : QStringLiteral("Image files (*.png *.jpg *.jpeg)"));
    if (chinese) {
        const QPointer<QFileDialog> guard(dialog);
        // The timer uses the dialog as its context, and the guard also checks that the dialog
        // still exists when the timer fires.
        QTimer::singleShot(kRelabelDelayMs, dialog, [guard] {
            if (guard)
                relabelFileDialog(guard);
        });
    }
    // fileSelected runs only for a confirmed choice, so cancelling does nothing on this page.
    connect(dialog, &QFileDialog::fileSelected, this, &DeskShow2LogoSetting::takeUpload);
    // Each press makes a chooser; once answered it goes, so that they do not pile up in the page.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater, Qt::QueuedConnection);
    // show() does not block. The result arrives later through takeUpload.
    dialog->show();
    qInfo() << "Dialog shown, function returned immediately.";
}

void DeskShow2LogoSetting::warn(const QString &text)
{
    // A single toast is created the first time it is needed and reused for every warning after
    // that.
    if (!m_toast)
        m_toast = new ToastInfoDialog3(this, 300, 420);
    m_toast->resizeByLang(300, 420, 40);
    m_toast->setText(text);
    m_toast->show();
}

void DeskShow2LogoSetting::takeUpload(const QString &path)
{
    if (path.isEmpty())
        return;
    // Each window kind has its own temporary file, so a full-screen upload and a compact upload do
    // not overwrite each other.
    const QString tmp = Common::getTmpLogoPath(m_setting.isFull);
    qInfo().noquote() << QString("Selected file path:%1, tmp logo path:%2").arg(path, tmp);
    const LogoFiles::Check check = LogoFiles::checkUpload(path);
    if (check != LogoFiles::Accepted) {
        qWarning().noquote() << QString("logo upload refused, %1: %2").arg(LogoFiles::checkName(check), path);
        // Only size and pixel-count refusals have their own message. Every other refusal is
        // reported as an unsupported format.
        switch (check) {
        case LogoFiles::TooLarge:
            warn(tr("文件超过10M，请重新选择"));
            break;
        case LogoFiles::TooManyPixels:
            warn(tr("图片尺寸过大，宽高不能超过4096px"));
            break;
        default:
            warn(tr("仅支持png/jpg/jpeg格式的图片"));
            break;
        }
        return;
    }
    QString error;
    // A failed copy is only logged. The record and the preview stay as they were before the pick.
    if (!LogoFiles::replaceWithCopy(path, tmp, &error)) {
        qCritical().noquote() << QString("Failed to copy logo file to tmp path:%1, Error.%2").arg(tmp, error);
        return;
    }
    // An upload cancels a pending restore. The recorded temporary path is what the dialog copies
    // over the current logo when the user confirms.
    m_setting.isRestoreDefault = false;
    m_setting.uploadedLogoPath = tmp;
    showPreview(tmp);
}
