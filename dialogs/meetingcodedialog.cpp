/*
 * Builds the share dialog: a QR thumbnail with a hover cover, read-only fields for the code, the
 * links and the password, and copy actions on the link fields. setMeetingCodeInfo stores the links
 * and draws the thumbnail through showQRCode, which calls createQRCodeImage to paint the
 * libqrencode modules as squares. fillLinkFields elides the stored links into the fields, and
 * showEvent queues it again so it works on laid-out widths. The thumbnail's event filter drives
 * the hover cover and, on a press, openQRCodeDialog. That method makes the enlarged dialog once,
 * refreshes it with the current link and asks the owner to dim; the enlarged dialog's s_hide
 * reaches slot_hideQRCodeDialog to undo the dimming.
 */
#include "meetingcodedialog.h"
#include "ui_meetingcodedialog.h"

#include "common.h"
#include "dragmover.h"
#include "elide.h"
#include "frame.h"
#include "meetingcodeqrcodedialog.h"
#include "popup.h"
#include "timesource.h"
#include "uikitstyle.h"

#include <qrencode.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
// The pink bordered style of the short-lived "复制成功" label.
const QLatin1String kCopiedStyle("border: 1px solid #FFA6A8;background-color: #FFEEEE;color: rgb(76, 79, 89);"
                                 "padding: 4px;border-radius: 2px;font-size: 14px;");
const char *const kCopyIcon = ":/resources/images/t14filecopy@2x.png";
// Edge of the magnifier in pixels; it is centred in the cover.
constexpr int kZoomIconSize = 24;
} // namespace

MeetingCodeDialog::MeetingCodeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MeetingCodeDialog)
    , m_parent(parent)
{
    // 1
    uikit::buildForm(this, ui);

    // 2-3. The dark cover with a magnifier that a hover lays over the thumbnail.
    QLabel *thumbnail = ui->label_QRCode;
    // The cover is a child of the thumbnail and is sized from the thumbnail's size at
    // construction; a later resize of the thumbnail is not followed.
    m_hoverCover = new QWidget(thumbnail);
    m_hoverCover->setObjectName("qrHoverCover");
    m_hoverCover->setGeometry(0, 0, thumbnail->width(), thumbnail->height());
    m_hoverCover->setStyleSheet("background-color: rgba(0, 0, 0, 0.4);");
    m_hoverCover->setAttribute(Qt::WA_StyledBackground);
    // Mouse events pass through the cover to the thumbnail, so its filter keeps getting moves and
    // presses while the cover is up.
    m_hoverCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hoverCover->hide();
    m_zoomIcon = new QLabel(m_hoverCover);
    m_zoomIcon->setObjectName("qrZoomIcon");
    m_zoomIcon->setStyleSheet("background-color: transparent;");
    m_zoomIcon->setPixmap(QPixmap(":/resources/images/t44btnqrview.png"));
    m_zoomIcon->setScaledContents(true);
    m_zoomIcon->setFixedSize(kZoomIconSize, kZoomIconSize);
    // Centred in the cover: a 120-pixel cover puts the icon at (120 - 24) / 2 = 48 on each axis.
    m_zoomIcon->move((m_hoverCover->width() - kZoomIconSize) / 2, (m_hoverCover->height() - kZoomIconSize) / 2);

    // 4-5
    setupShareFrame(this, ui->label_2, ui->widget1, ui->widget2);
    new DragMover(this);

    // 6
    uikit::moveToParentCenter(this, m_parent);

    // 7
    ui->label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->label_4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Tracking makes MouseMove arrive with no button held, which is what shows the cover on hover.
    thumbnail->setMouseTracking(true);
    thumbnail->installEventFilter(this);
    thumbnail->setEnabled(true);

    // 8-9. Read-only fields; the copy buttons copy the whole link and the whole invitation.
    ui->lineEdit_MeetingCode->setReadOnly(true);
    ui->lineEdit_MeetingURL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->lineEdit_MeetingURL->setReadOnly(true);
    // The cursor at 0 keeps the start of the link in view.
    ui->lineEdit_MeetingURL->setCursorPosition(0);
    m_copyAudience = ui->lineEdit_MeetingURL->addAction(QIcon(kCopyIcon), QLineEdit::TrailingPosition);
    m_copyAudience->setObjectName("actionCopyAudienceUrl");
    // The stored full link is copied, not the elided text shown in the field.
    connect(m_copyAudience, &QAction::triggered, this, [this] { copyToClipboard(m_audienceUrl); });
    ui->lineEdit_SpokesmanMeetingURL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->lineEdit_SpokesmanMeetingURL->setReadOnly(true);
    ui->lineEdit_SpokesmanMeetingURL->setCursorPosition(0);
    ui->lineEdit_SpokesmanPwd->setReadOnly(true);
    m_copyInvite = ui->lineEdit_SpokesmanMeetingURL->addAction(QIcon(kCopyIcon), QLineEdit::TrailingPosition);
    m_copyInvite->setObjectName("actionCopyInviteText");
    // This action sits on the spokesman link field but copies m_inviteText.
    connect(m_copyInvite, &QAction::triggered, this, [this] { copyToClipboard(m_inviteText); });

    // 10
    applyDisplayMode(false);
}

MeetingCodeDialog::~MeetingCodeDialog()
{
    delete ui;
}

void MeetingCodeDialog::setupShareFrame(QDialog *dialog, QLabel *title, QWidget *body, QWidget *titleBar)
{
    title->setStyleSheet(QString());
    title->setFont(uikit::defaultFont(16, true));
    title->setStyleSheet(uikit::kTitleStyle);
    uikit::setupDialogFrame(dialog);
    uikit::applyShadow(body, uikit::ShadowKind::Standard);
    body->setStyleSheet(uikit::kCardStyle);
    titleBar->setStyleSheet(uikit::kCardStyle);
}

QImage MeetingCodeDialog::createQRCodeImage(const QString &text, int size)
{
    const QByteArray utf8 = text.toUtf8();
    // libqrencode raises the version above 5 when the text needs more room; the final 1 makes the
    // encoding case-sensitive.
    QRcode *code = QRcode_encodeString(utf8.constData(), 5, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        // The text is not logged: the links carry the host's token.
        qWarning() << "createQRCodeImage, the text cannot be encoded, bytes:" << utf8.size();
        return QImage();
    }
    const int w = code->width;
    // Pixels per module are ceil(size / w) + 1. For w = 37 and size = 150: (150 + 36) / 37 = 5,
    // then c = 6, giving a 222-pixel image. A negative size is clamped to 0, which gives c = 1.
    const int c = (qMax(0, size) + w - 1) / w + 1;
    QImage image(w * c, w * c, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < w; ++y) {
        // code->data holds w * w bytes in row order; bit 0 of a byte marks a dark module.
        const unsigned char *row = code->data + y * w;
        for (int x = 0; x < w; ++x)
            if (row[x] & 1)
                painter.drawRect(x * c, y * c, c, c);
    }
    painter.end();
    // The symbol is freed once painted; the early return had nothing to free.
    QRcode_free(code);
    return image;
}

void MeetingCodeDialog::showQRCode(QLabel *label, const QString &url)
{
    const QImage image = createQRCodeImage(url, label->width());
    // A null image is not scaled, and the label gets an empty pixmap.
    const QImage scaled =
        image.isNull() ? QImage() : image.scaled(label->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    label->setPixmap(QPixmap::fromImage(scaled));
    qInfo() << "QR Code Image, srcWidth:" << image.width() << "srcHeight:" << image.height()
            << ", Width:" << scaled.width() << "Height:" << scaled.height();
    qInfo() << "label_QRCode setMeetingCodeInfo:" << label->width() << "size:" << label->size();
}

void MeetingCodeDialog::setMeetingCodeInfo(const QString &code, const QString &audienceUrl,
                                           const QString &spokesmanUrl, const QString &inviteText,
                                           const QString &spokesmanPwd)
{
    ui->lineEdit_MeetingCode->setText(code);
    // An empty audience link returns once the code is set; the earlier links, thumbnail and
    // password stay as they were.
    if (audienceUrl.isEmpty())
        return;
    showQRCode(ui->label_QRCode, audienceUrl);
    m_audienceUrl = audienceUrl;
    m_spokesmanUrl = spokesmanUrl;
    m_inviteText = inviteText;
    m_spokesmanPwd = spokesmanPwd;
    // The fields are filled now at their current widths and again after each show.
    fillLinkFields();
}

void MeetingCodeDialog::setElided(QLineEdit *field, const QString &text)
{
    // The text gets the field width minus the copy button's room: a 300-pixel field elides at 257
    // pixels.
    field->setText(uikit::elideRight(text, QFontMetrics(field->font()), field->width() - kCopyButtonRoom));
    field->setCursorPosition(0);
}

void MeetingCodeDialog::fillLinkFields()
{
    if (!m_audienceUrl.isEmpty())
        setElided(ui->lineEdit_MeetingURL, m_audienceUrl);
    if (!m_spokesmanUrl.isEmpty())
        setElided(ui->lineEdit_SpokesmanMeetingURL, m_spokesmanUrl);
    if (!m_spokesmanPwd.isEmpty())
        ui->lineEdit_SpokesmanPwd->setText(m_spokesmanPwd);
}

MeetingCodeQRCodeDialog *MeetingCodeDialog::qrCodeDialog() const
{
    // The QPointer gives null once the enlarged dialog is deleted; openQRCodeDialog then makes a
    // new one.
    return m_qrCodeDialog.data();
}

void MeetingCodeDialog::hideQRCodeDialog()
{
    // When the enlarged code is not up, nothing is emitted, so the owner gets no undim it did not
    // ask for.
    if (!m_qrCodeDialog || !m_qrCodeDialog->isVisible())
        return;
    m_qrCodeDialog->hide();
    emit s_showTransparentOverlay(false);
}

void MeetingCodeDialog::slot_hideQRCodeDialog()
{
    // The enlarged dialog has already hidden itself before s_hide, so only the dimming is undone
    // here.
    emit s_showTransparentOverlay(false);
}

void MeetingCodeDialog::on_pushButtonClose_clicked()
{
    hide();
}

void MeetingCodeDialog::on_pushButton_DisplayMode_clicked()
{
    applyDisplayMode(!m_expanded);
}

void MeetingCodeDialog::applyDisplayMode(bool expanded)
{
    m_expanded = expanded;
    ui->widget9->setVisible(expanded);
    ui->widget10->setVisible(expanded);
    // "收起" labels the expanded form and "展开" the collapsed one.
    ui->pushButton_DisplayMode->setText(expanded ? tr("收起") : tr("展开"));
    ui->pushButton_DisplayMode->setIcon(QIcon(expanded ? ":/resources/images/t21dropuparrow.png"
                                                       : ":/resources/images/t21dropdownarrow.png"));
    const QSize size(kWidth, expanded ? kExpandedHeight : kCollapsedHeight);
    // The minimum is set before resize, so collapsing from 388 to 308 is not held back by the old
    // minimum.
    setMinimumSize(size);
    resize(size);
}

void MeetingCodeDialog::openQRCodeDialog()
{
    if (!m_qrCodeDialog) {
        m_qrCodeDialog = new MeetingCodeQRCodeDialog(this);
        // Connected once, when the dialog is made, so s_hide is handled once per hide.
        connect(m_qrCodeDialog, &MeetingCodeQRCodeDialog::s_hide, this, &MeetingCodeDialog::slot_hideQRCodeDialog);
    }
    // Each press draws the link the dialog holds now: a later class must not be scanned as the first one.
    m_qrCodeDialog->setMeetingCodeInfo(ui->lineEdit_MeetingCode->text(), m_audienceUrl);
    m_qrCodeDialog->show();
    // The dimming is requested on every press, even when the enlarged code is already up.
    emit s_showTransparentOverlay(true);
}

void MeetingCodeDialog::copyToClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    // The label is parented to the dialog but has tooltip window flags, so it floats as its own
    // top-level window.
    auto *copied = new QLabel(tr("复制成功"), this);
    copied->setObjectName("copySuccessLabel");
    copied->setFont(uikit::defaultFont(14));
    copied->setStyleSheet(kCopiedStyle);
    copied->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    copied->adjustSize();
    // Both points are global: the label's centre lands on the dialog's centre on screen.
    const QPoint centre = mapToGlobal(rect().center());
    copied->move(centre - QPoint(copied->width() / 2, copied->height() / 2));
    copied->show();
    // The label is deleted kCopiedLabelMs after it is shown; each copy makes its own label.
    TimeSource::instance()->singleShot(kCopiedLabelMs, copied, [copied] { copied->deleteLater(); });
}

bool MeetingCodeDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the thumbnail's events are intercepted; every other object goes straight to the base
    // filter.
    if (watched != ui->label_QRCode)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        m_hoverCover->show();
        m_zoomIcon->show();
        return true;
    case QEvent::Leave:
        m_hoverCover->hide();
        m_zoomIcon->hide();
        return true;
    // A press with any button opens the enlarged code, and the press is consumed.
    case QEvent::MouseButtonPress:
        openQRCodeDialog();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void MeetingCodeDialog::keyPressEvent(QKeyEvent *event)
{
    // Hidden, not closed: the fields, the display mode and the enlarged code survive for the next show.
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}

void MeetingCodeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The fields are elided against their laid-out widths, after this show.
    QMetaObject::invokeMethod(this, "fillLinkFields", Qt::QueuedConnection);
}
