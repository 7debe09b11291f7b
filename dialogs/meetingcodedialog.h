#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

namespace Ui {
class MeetingCodeDialog;
}

class QAction;
class QLabel;
class QLineEdit;
class MeetingCodeQRCodeDialog;

// "会议分享": how others join the running class. The meeting code, the audience link with its QR code and,
// expanded, the spokesman link and password; each link field has a copy button. A press on the QR
// thumbnail opens the enlarged code, and s_showTransparentOverlay tells the owner to dim itself while it
// is up. The main window makes one and keeps it: it is hidden, never closed.
class MeetingCodeDialog : public QDialog
{
    Q_OBJECT
public:
    // The spokesman rows fold away in the collapsed form.
    static constexpr int kWidth = 551;
    static constexpr int kCollapsedHeight = 308;
    static constexpr int kExpandedHeight = 388;
    // Room the copy button takes at the end of a link field.
    static constexpr int kCopyButtonRoom = 43;
    // How long "复制成功" stays.
    static constexpr int kCopiedLabelMs = 800;

    explicit MeetingCodeDialog(QWidget *parent = nullptr);
    ~MeetingCodeDialog() override;

    // A QR symbol of the text (UTF-8, at least version 5, level L, 8-bit, case-sensitive), each module a
    // black square of (size + w - 1) / w + 1 pixels on white, no quiet zone: always larger than size, the
    // callers scale it down. A null image when the text cannot be encoded (empty, or too long).
    static QImage createQRCodeImage(const QString &text, int size);
    // The frame both share windows have: a bold 16-pixel title, a frameless translucent tool window deleted
    // on close, the standard drop shadow on the white body, body and title bar as white cards.
    static void setupShareFrame(QDialog *dialog, QLabel *title, QWidget *body, QWidget *titleBar);
    // The QR code of url built at the label's width and shown in it scaled to its size (fast, aspect kept);
    // an empty pixmap when url cannot be encoded. Both QR places show theirs this way.
    static void showQRCode(QLabel *label, const QString &url);

    // The code always; the rest only with an audience link (an empty one leaves the thumbnail, the links
    // and the password as they were).
    void setMeetingCodeInfo(const QString &code, const QString &audienceUrl, const QString &spokesmanUrl,
                            const QString &inviteText, const QString &spokesmanPwd);
    // Hides the enlarged code when it is up, and takes the dimming away; otherwise nothing.
    void hideQRCodeDialog();

    bool isExpanded() const { return m_expanded; }
    MeetingCodeQRCodeDialog *qrCodeDialog() const;
    QString audienceUrl() const { return m_audienceUrl; }
    QString spokesmanUrl() const { return m_spokesmanUrl; }
    QString inviteText() const { return m_inviteText; }
    // The copy buttons of the two link fields.
    QAction *copyAudienceAction() const { return m_copyAudience; }
    QAction *copyInviteAction() const { return m_copyInvite; }

signals:
    void s_showTransparentOverlay(bool show);

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButton_DisplayMode_clicked();
    void slot_hideQRCodeDialog();
    void fillLinkFields();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyDisplayMode(bool expanded);
    void openQRCodeDialog();
    // Puts the text on the clipboard whole and flashes "复制成功" over the dialog.
    void copyToClipboard(const QString &text);
    static void setElided(QLineEdit *field, const QString &text);

    Ui::MeetingCodeDialog *ui;
    QWidget *m_parent;
    QString m_audienceUrl;
    QString m_spokesmanUrl;
    QString m_inviteText;
    QString m_spokesmanPwd;
    bool m_expanded = false;
    QPointer<MeetingCodeQRCodeDialog> m_qrCodeDialog;
    QWidget *m_hoverCover = nullptr;
    QLabel *m_zoomIcon = nullptr;
    QAction *m_copyAudience = nullptr;
    QAction *m_copyInvite = nullptr;
};
