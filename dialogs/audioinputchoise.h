#pragma once

#include "device_audios.h"

#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>

#include <list>

namespace Ui {
class AudioInputChoise;
}

namespace am {
class record_audio;
}

class AudioInputItem;
class QCheckBox;
class QPushButton;
class QTimer;
class ToastInfoDialog3;

// The audio-input picker: the pop-up in which the host chooses what the class captures, the computer's
// own sound (what the default playback device plays), one microphone, or both. One row per capture device,
// a box for each of the two sources with a live level icon beside it, and, when the owner asks for it, a
// toggle that tells speakers apart. The owner creates it once and keeps it; it reports the choice when it
// slides away after losing the focus, and never starts or changes the class's capture itself.
//
// The level icons come from recorders of its own (one that captures the chosen microphone, one that only
// opens the default playback device, whose level needs no capture), read every 200 ms, also while the
// picker is hidden, until the owner stops them.
class AudioInputChoise : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPeakIntervalMs = 200;
    // Failed level reads in a row after which a recorder is dropped.
    static constexpr int kMaxFailedReads = 10;
    // A level above this shows sound.
    static constexpr float kSoundLevel = 0.05f;

    AudioInputChoise(QWidget *parent, bool speakerSwitch);
    ~AudioInputChoise() override;

    // Rebuilds the rows ("Default" skipped), each ticked from the device's default flag.
    void setInputDevices(const std::list<am::DEVICE_AUDIOS> &devices);
    // Keeps the playback devices ("Default" skipped); makes no rows.
    void setOutputDevices(const std::list<am::DEVICE_AUDIOS> &devices);
    void setAnchorRect(const QRect &rect);
    QRect anchorRect() const { return m_anchorRect; }
    // Shows the owner's choice (computer sound ticked when outputDeviceId is not empty, the microphone's row
    // ticked) and starts the meters for those devices.
    void setSelectedDevices(QString inputDeviceId, QString outputDeviceId);
    // Slides in under the anchor and notes the choice it opens with. Both arguments are ignored.
    void showRun(QString text = QString(), int index = 0);
    // Slides out; when the choice differs from the one noted at showRun, reports it.
    void hideRun();
    void setSpeakerBtnEnable(bool enable);
    void setShowSpeakerBtnStyle(bool on);
    // Deletes both meters' recorders; the level timer keeps running (quiet icons).
    void stopCaptureAudioPeak();
    // The first ticked row's device id (empty when none) and the computer-sound box.
    void getSelectedDevice(QString &inputDeviceId, bool &outputDeviceChecked) const;
    // Start the meter of the microphone or of the playback device with this id (see the .cpp).
    void captureMicDeviceAudioPeak(const QString &id);
    void captureSpeakerDeviceAudioPeak(const QString &id);

    // What the meters hold, and the two images of a level icon.
    const am::record_audio *microphoneRecorder() const { return m_recorder_microphone; }
    const am::record_audio *speakerRecorder() const { return m_recorder_speaker; }
    QIcon levelIcon(bool sound) const { return sound ? m_soundIcon : m_quietIcon; }
    bool speakerSwitch() const { return m_speakerSwitch; }

    // State of the speaker toggle.
    bool m_bShowSpeaker = false;

signals:
    void s_hide();
    // The ticked microphone (empty: none) and whether computer sound is ticked, when the picker hid with a
    // choice that differs from the one it opened with.
    void s_deviceSelectChanged(QString deviceId, bool outputDeviceChecked);
    void s_showSpeaker(bool show);

public slots:
    void slot_hide();
    void slot_deviceSelectChanged(QString deviceId);
    void on_checkBoxComputer_stateChanged(int state);
    void on_checkBoxMic_stateChanged(int state);
    void slot_captureAudioPeak();
    void on_pushButtonShowSpeaker_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Meter;
    Meter microphoneMeter();
    Meter speakerMeter();
    void startMeter(const Meter &meter, const QString &id);
    // One tick of a meter: the level read, the recorder dropped after too many failures, the icon set.
    void readMeter(const Meter &meter, float &peak, bool &muted);
    QList<AudioInputItem *> rows() const;
    // The box that would leave no source is refused: a warning, and the box ticked again after the event.
    void keepOneSource(QCheckBox *box);
    void hideWhenFocusLeft();

    Ui::AudioInputChoise *ui;
    QRect m_anchorRect;
    ToastInfoDialog3 *m_toast = nullptr;
    std::list<am::DEVICE_AUDIOS> m_inputDevices;
    std::list<am::DEVICE_AUDIOS> m_outputDevices;
    QString selectedInputDeviceId;
    bool outputDeviceChecked = false;
    am::record_audio *m_recorder_speaker = nullptr;
    am::record_audio *m_recorder_microphone = nullptr;
    int m_speakerFailures = 0;
    int m_microphoneFailures = 0;
    QTimer *m_peakTimer = nullptr;
    bool m_speakerSwitch = false;
    QIcon m_soundIcon;
    QIcon m_quietIcon;
};
