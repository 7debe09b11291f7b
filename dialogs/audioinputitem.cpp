/*
 * Draws one capture-device row of the audio-input picker and turns a left press on its name into a
 * request for that device. setName copies the device and shows its name, and showName refits the
 * text whenever the label is resized, through the event filter installed on the label. setChecked
 * swaps the row and name style sheets and the status tick; the row itself never calls it.
 */
#include "audioinputitem.h"
#include "ui_audioinputitem.h"

#include "frame.h"

#include <QDebug>
#include <QMouseEvent>

namespace {

const QLatin1String kRowChecked("#widget{background:#F5F7FA; border-radius:0px;}");
const QLatin1String kRowUnchecked("#widget{background:white; border-radius:0px;}");
const QLatin1String kNameChecked("QLabel{font: 57 14px; color:#7951FF; background:transparent;}");
const QLatin1String kNameUnchecked("QLabel{font: 57 14px; color:#333333; background:transparent;}"
                                   "QLabel:hover{color:#7951FF;}");

} // namespace

AudioInputItem::AudioInputItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AudioInputItem)
{
    setObjectName("AudioInputItem");
    uikit::buildForm(this, ui);
    ui->labelName->setFont(uikit::defaultFont(14));
    // The label takes the room the row gives it; a long name is shortened to fit, not the row widened.
    ui->labelName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->labelName->installEventFilter(this);
    // Applies the unchecked styles at once, so a new row looks unchosen until the picker ticks it.
    setChecked(false);
}

AudioInputItem::~AudioInputItem()
{
    delete ui;
}

void AudioInputItem::setName(const am::DEVICE_AUDIOS &device)
{
    // Starts from a default-built value, so only the id, name and default flag come from the
    // argument.
    m_device = am::DEVICE_AUDIOS();
    m_device.id = device.id;
    m_device.name = device.name;
    m_device.is_default = device.is_default;
    ui->labelName->setToolTip(QString::fromStdString(device.name));
    showName();
}

void AudioInputItem::showName()
{
    const QString name = QString::fromStdString(m_device.name);
    // A width of zero or less means the label is not laid out yet: the full name is set, and the
    // resize filter shortens it later.
    const int room = ui->labelName->width();
    const QFontMetrics metrics(ui->labelName->font());
    if (room <= 0 || metrics.horizontalAdvance(name) <= room) {
        ui->labelName->setText(name);
        return;
    }
    // Shortened as the pickers do: cut, then "...".
    QString shown = name;
    // Drops one character at a time until the text plus the dots fits; a label too narrow even for
    // the dots shows "..." alone.
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown + "...") > room)
        shown.chop(1);
    ui->labelName->setText(shown + "...");
}

void AudioInputItem::setChecked(bool checked)
{
    m_checked = checked;
    ui->widget->setStyleSheet(checked ? kRowChecked : kRowUnchecked);
    ui->labelStatus->setVisible(checked);
    ui->labelName->setStyleSheet(checked ? kNameChecked : kNameUnchecked);
    qInfo() << "setChecked, id:" << QString::fromStdString(m_device.id)
            << ", name:" << QString::fromStdString(m_device.name) << ", checked:" << checked;
}

bool AudioInputItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->labelName && event->type() == QEvent::Resize)
        showName();
    if (watched == ui->labelName && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The chosen microphone is switched off only through the picker's box, never by its row.
        if (!m_checked)
            emit s_deviceSelectChanged(deviceId());
        // The press is consumed either way, so the label never sees it, even when the row is
        // already chosen.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
