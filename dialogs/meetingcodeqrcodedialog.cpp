#include "meetingcodeqrcodedialog.h"
#include "ui_meetingcodeqrcodedialog.h"

#include "frame.h"
#include "meetingcodedialog.h"
#include "popup.h"

#include <QDebug>
#include <QKeyEvent>

MeetingCodeQRCodeDialog::MeetingCodeQRCodeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::MeetingCodeQRCodeDialog)
    , m_parent(parent)
{
    uikit::buildForm(this, ui);
    MeetingCodeDialog::setupShareFrame(this, ui->label_2, ui->widget1, ui->widget2);
    // Centred on the share dialog once; later shows keep the place.
    uikit::moveToParentCenter(this, m_parent);
    ui->label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

MeetingCodeQRCodeDialog::~MeetingCodeQRCodeDialog()
{
    delete ui;
}

void MeetingCodeQRCodeDialog::setMeetingCodeInfo(const QString &, const QString &url)
{
    if (url.isEmpty())
        return;
    MeetingCodeDialog::showQRCode(ui->label_QRCode, url);
    m_url = url;
}

void MeetingCodeQRCodeDialog::on_pushButtonClose_clicked()
{
    hide();
    emit s_hide();
}

void MeetingCodeQRCodeDialog::keyPressEvent(QKeyEvent *event)
{
    // The share dialog takes its dimming layer away on s_hide, so Escape says it too.
    if (uikit::hideOnEscape(this, event)) {
        emit s_hide();
        return;
    }
    QDialog::keyPressEvent(event);
}
