#pragma once

#include "deskshow2settinginfo.h"

#include <QPointer>
#include <QWidget>

namespace Ui {
class DeskShow2LogoSetting;
}

#include "toastinfodialog3.h"

#include <QDateTime>
#include <QFileDialog>

// The "logo" page: the logo on or off, an uploaded picture (copied at once to the window kind's temporary
// logo file and previewed) and the logo's size ratio, 50 to 200 per cent, with a slider and a field kept
// in step. The window's current logo file changes only when the dialog is confirmed.
class DeskShow2LogoSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinRatio = 50;
    static constexpr int kMaxRatio = 200;
    // The file chooser is relabelled this long after it shows, once it has built its widgets.
    static constexpr int kRelabelDelayMs = 10;

    explicit DeskShow2LogoSetting(QWidget *parent = nullptr);
    ~DeskShow2LogoSetting() override;

    void setSetting(const LogoSettingInfo &setting);
    // The stored record with the switch's state and the slider's ratio.
    LogoSettingInfo getSetting();
    void setLogoEnable(bool bEnable);

    // The chooser of the last upload press, while it is open.
    QFileDialog *fileDialog() const { return m_fileDialog; }
    ToastInfoDialog3 *toast() const { return m_toast; }
    // The picture the preview shows (empty before one was shown).
    QString previewPath() const { return m_previewPath; }

    // A picked file: checked, then copied to the temporary logo file and previewed.
    void takeUpload(const QString &path);

    // The Chinese texts over the file chooser's English ones (buttons and labels found by what they
    // contain).
    static void relabelFileDialog(QFileDialog *dialog);

public slots:
    void on_pushButtonEnableLogo_clicked();
    void on_pushButtonUploadLogo_clicked();
    void onLineEditLogoRatioChanged(const QString &text);

private:
    void onSliderChanged(int value);
    void showPreview(const QString &path);
    void warn(const QString &text);

    Ui::DeskShow2LogoSetting *ui;
    LogoSettingInfo m_setting;
    bool m_bEnableLogo = true;
    QPointer<QFileDialog> m_fileDialog;
    ToastInfoDialog3 *m_toast = nullptr;
    QString m_previewPath;
    QDateTime m_previewModified;
    qint64 m_previewSize = -1;
};
