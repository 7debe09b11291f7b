#pragma once

#include "device_audios.h"

#include <QWidget>

namespace Ui {
class AudioInputItem;
}

// One capture device in the audio-input picker: its name, and a tick when it is the chosen microphone. A
// left press on the name asks for the device (only while the row is not the chosen one); the row never
// ticks itself, the picker does.
class AudioInputItem : public QWidget
{
    Q_OBJECT
public:
    explicit AudioInputItem(QWidget *parent = nullptr);
    ~AudioInputItem() override;

    // Copies the id, the name and the default flag, and shows the name.
    void setName(const am::DEVICE_AUDIOS &device);
    void setChecked(bool checked);

    bool isChecked() const { return m_checked; }
    const am::DEVICE_AUDIOS &device() const { return m_device; }
    QString deviceId() const { return QString::fromStdString(m_device.id); }

signals:
    void s_deviceSelectChanged(QString deviceId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The name as it fits the label, shortened with "..." when it does not.
    void showName();

    Ui::AudioInputItem *ui;
    am::DEVICE_AUDIOS m_device;
    bool m_checked = false;
};
