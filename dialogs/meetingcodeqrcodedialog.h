#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class MeetingCodeQRCodeDialog;
}

// The enlarged QR code of the audience link ("手机扫码查看"), opened by a press on the share dialog's
// thumbnail. The share dialog makes it once, as its child, and shows and hides it from then on; the popup
// hides itself by its close button or Escape and then says so with s_hide.
class MeetingCodeQRCodeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MeetingCodeQRCodeDialog(QWidget *parent = nullptr);
    ~MeetingCodeQRCodeDialog() override;

    // Draws the QR code of url into the 282-pixel label (an empty url changes nothing). The code is
    // accepted and not shown.
    void setMeetingCodeInfo(const QString &code, const QString &url);
    // The link last drawn.
    QString url() const { return m_url; }

signals:
    void s_hide();

private slots:
    void on_pushButtonClose_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::MeetingCodeQRCodeDialog *ui;
    QWidget *m_parent;
    QString m_url;
};
