/*
 * A pop-up picker for sound sources: microphone rows from setInputDevices, a computer-sound box,
 * and a level meter beside each. Two recorders, one per meter, are created or replaced by
 * startMeter and polled by a timer that runs for the widget's whole lifetime. The Meter struct
 * lets one code path serve both meters by referring to each meter's own fields. The boxes and rows
 * always keep at least one source ticked through keepOneSource. showRun records the choice at
 * opening, and hideRun emits s_deviceSelectChanged only when the choice differs; the picker slides
 * away when the focus leaves it.
 */
#include "audioinputchoise.h"
#include "ui_audioinputchoise.h"

#include "audioinputitem.h"
#include "common.h"
#include "frame.h"
#include "popup.h"
#include "record_audio.h"
#include "timesource.h"
#include "toastinfodialog3.h"
#include "uikitstyle.h"

#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// Width of the warning toast, chosen by language.
constexpr int kToastWidthZh = 205;
constexpr int kToastWidthEn = 255;
// Header block heights: with the speaker row, and without it.
constexpr int kHeaderWithSpeaker = 184;
constexpr int kHeaderWithoutSpeaker = 132;
constexpr int kWidthWithSpeaker = 315;
constexpr int kHeightWithSpeaker = 330;
constexpr int kHeightWithoutSpeaker = 290;

const QLatin1String kScrollAreaStyle("QScrollArea{border:1px solid white;background:white;}");
// On the bar itself, so that no sheet of an owner comes closer to it: thin, grey, no arrow buttons.
const QLatin1String kScrollBarStyle(
    "QScrollBar:vertical{border:none;background:transparent;width:4px;border-radius:2px;margin:0px;}"
    "QScrollBar::handle:vertical{background:#D8D8D8;min-height:30px;border-radius:2px;}"
    "QScrollBar::handle:vertical:hover{background:#A0A0A0;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;background:none;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}");

QString speakerToggleStyle(bool on)
{
    // Separate images for on and off; each is used in every button state, so hovering or pressing
    // shows no change.
    const QString image = on ? QStringLiteral(":/resources/images/t36setting_on.png")
                             : QStringLiteral(":/resources/images/t36setting_off.png");
    return QString("QPushButton{image:url(%1); background:transparent; border:none;}"
                   "QPushButton:hover{image:url(%1);}QPushButton:pressed{image:url(%1);}")
        .arg(image);
}

// The same image in every state of the button.
QIcon levelImage(const QString &path)
{
    QIcon icon;
    const QPixmap pixmap(path);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        icon.addPixmap(pixmap, mode, QIcon::Off);
        icon.addPixmap(pixmap, mode, QIcon::On);
    }
    return icon;
}

// Linear search by id; the returned pointer points into devices and stays valid only while that
// list is unchanged.
const am::DEVICE_AUDIOS *findDevice(const std::list<am::DEVICE_AUDIOS> &devices, const QString &id)
{
    const std::string key = id.toStdString();
    for (const am::DEVICE_AUDIOS &d : devices)
        if (d.id == key)
            return &d;
    return nullptr;
}

} // namespace

// What tells the two meters apart: their recorder, its count of failed reads, the devices it is chosen
// from, the direction, the icon, and the words of their log lines.
struct AudioInputChoise::Meter
{
    // References into the dialog: replacing recorder or resetting failures through a Meter changes
    // m_recorder_* and the counters themselves.
    am::record_audio *&recorder;
    int &failures;
    const std::list<am::DEVICE_AUDIOS> &devices;
    bool isInput;
    QPushButton *icon;
    const char *function;     // captureMicDeviceAudioPeak
    const char *member;       // m_recorder_microphone
    const char *idLabel;      // inputDeviceId
    const char *oldIdLabel;   // oldInputDeviceId
    const char *emptyIdLabel; // what the empty-id warning names the previous id
    const char *deviceLabel;  // inputDevice
};

// Built anew at each use; since it holds only references, the device lists are not copied.
AudioInputChoise::Meter AudioInputChoise::microphoneMeter()
{
    return {m_recorder_microphone, m_microphoneFailures, m_inputDevices, true, ui->pushButtonMicSound,
            "captureMicDeviceAudioPeak", "m_recorder_microphone", "inputDeviceId", "oldInputDeviceId",
            "oldInputDeviceId", "inputDevice"};
}

AudioInputChoise::Meter AudioInputChoise::speakerMeter()
{
    return {m_recorder_speaker, m_speakerFailures, m_outputDevices, false, ui->pushButtonComputerSound,
            "captureSpeakerDeviceAudioPeak", "m_recorder_speaker", "outputDeviceId", "oldOutputDeviceId",
            "outputDeviceId", "outputDevice"};
}

AudioInputChoise::AudioInputChoise(QWidget *parent, bool speakerSwitch)
    : QWidget(parent)
    , ui(new Ui::AudioInputChoise)
    , m_speakerSwitch(speakerSwitch)
{
    setObjectName("AudioInputChoise");
    uikit::buildForm(this, ui);
    uikit::setupPopupFrame(this);

    ui->label->setFont(uikit::defaultFont(16, true));
    // Transparent, or the panel's white would cover the title row's bottom line under the text.
    ui->label->setStyleSheet("color: #333333; border:none; background:transparent;");
    uikit::applyShadow(ui->widget, uikit::ShadowKind::Standard);
    ui->widget->setStyleSheet(uikit::kCardStyle);
    ui->widgetB1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    ui->verticalLayoutLangList1->setAlignment(Qt::AlignTop);
    // Filtered so that the focus leaving either box can hide the picker (see eventFilter).
    ui->checkBoxComputer->installEventFilter(this);
    ui->checkBoxMic->installEventFilter(this);

    m_soundIcon = levelImage(":/resources/images/t42audioinput_sound.png");
    m_quietIcon = levelImage(":/resources/images/t42audioinput_nosound.png");
    // Both meters start quiet and hidden; each shows once its source is chosen.
    ui->pushButtonComputerSound->setIcon(m_quietIcon);
    ui->pushButtonMicSound->setIcon(m_quietIcon);
    ui->pushButtonComputerSound->hide();
    ui->pushButtonMicSound->hide();

    m_peakTimer = new QTimer(this);
    m_peakTimer->setInterval(kPeakIntervalMs);
    connect(m_peakTimer, &QTimer::timeout, this, &AudioInputChoise::slot_captureAudioPeak);
    // The peak timer runs from construction to destruction, shown or not; a tick with no recorder
    // only sets the quiet icon.
    TimeSource::instance()->start(m_peakTimer);

    ui->scrollArea->setStyleSheet(kScrollAreaStyle);
    ui->scrollArea->verticalScrollBar()->setStyleSheet(kScrollBarStyle);
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrollArea->setWidgetResizable(true);

    // The form is 325 wide at least; the narrower size asked for here keeps that.
    if (m_speakerSwitch) {
        resize(kWidthWithSpeaker, kHeightWithSpeaker);
        ui->widget_2->setFixedHeight(kHeaderWithSpeaker);
    } else {
        ui->widget_6->hide();
        ui->pushButtonShowSpeaker->hide();
        ui->label6->hide();
        resize(kWidthWithSpeaker, kHeightWithoutSpeaker);
        ui->widget_2->setFixedHeight(kHeaderWithoutSpeaker);
    }
    // The speaker toggle starts with its off look; setSpeakerBtnEnable or a click changes it.
    setShowSpeakerBtnStyle(false);
    qInfo() << "AudioInputChoise::AudioInputChoise, speakerSwitch:" << speakerSwitch;
}

AudioInputChoise::~AudioInputChoise()
{
    // Stopped through TimeSource before deletion, just as it was started through it.
    TimeSource::instance()->stop(m_peakTimer);
    delete m_peakTimer;
    m_peakTimer = nullptr;
    // The recorders are owned raw pointers and are deleted here; a null one is fine.
    delete m_recorder_speaker;
    m_recorder_speaker = nullptr;
    delete m_recorder_microphone;
    m_recorder_microphone = nullptr;
    delete ui;
}

// ---- devices and the choice ----

QList<AudioInputItem *> AudioInputChoise::rows() const
{
    // findChildren searches the whole subtree, so every AudioInputItem below this widget counts as
    // a row, in no layout order.
    return findChildren<AudioInputItem *>();
}

void AudioInputChoise::setInputDevices(const std::list<am::DEVICE_AUDIOS> &devices)
{
    // Everything after the header block goes; rows at once, so the next lookups no longer see them.
    while (ui->verticalLayoutLangList1->count() > 1) {
        QLayoutItem *item = ui->verticalLayoutLangList1->takeAt(1);
        if (auto *row = qobject_cast<AudioInputItem *>(item->widget())) {
            disconnect(row, &AudioInputItem::s_deviceSelectChanged, this, &AudioInputChoise::slot_deviceSelectChanged);
            delete row;
        }
        // The layout item is deleted whether or not it held a row.
        delete item;
    }
    m_inputDevices.clear();
    for (const am::DEVICE_AUDIOS &device : devices) {
        // The "Default" entry gets no row and no place in m_inputDevices, so findDevice never
        // finds it.
        if (device.id == "Default")
            continue;
        m_inputDevices.push_back(device);
        auto *row = new AudioInputItem(this);
        connect(row, &AudioInputItem::s_deviceSelectChanged, this, &AudioInputChoise::slot_deviceSelectChanged);
        row->setName(device);
        // Rows start ticked as the device list marks its defaults; setSelectedDevices or a click
        // then narrows this to one row.
        row->setChecked(device.is_default);
        ui->verticalLayoutLangList1->addWidget(row);
    }
    ui->verticalLayoutLangList1->update();
    ui->scrollArea->update();
    ui->widgetB1->updateGeometry();
    qInfo() << "setInputDevices, rows:" << int(m_inputDevices.size());
}

void AudioInputChoise::setOutputDevices(const std::list<am::DEVICE_AUDIOS> &devices)
{
    // Output devices get no rows; this list only serves the speaker meter's lookups.
    m_outputDevices.clear();
    for (const am::DEVICE_AUDIOS &device : devices)
        if (device.id != "Default")
            m_outputDevices.push_back(device);
}

void AudioInputChoise::setAnchorRect(const QRect &rect)
{
    m_anchorRect = rect;
}

void AudioInputChoise::setSelectedDevices(QString inputDeviceId, QString outputDeviceId)
{
    // With an output id, the box is ticked before the rows change. If that changes its state, its
    // handler meters the default output device, and the call at the end then switches the meter to
    // outputDeviceId.
    if (!outputDeviceId.isEmpty())
        ui->checkBoxComputer->setChecked(true);
    // An empty input id unticks every row and, without a signal, the mic box.
    slot_deviceSelectChanged(inputDeviceId);
    if (outputDeviceId.isEmpty()) {
        ui->checkBoxComputer->setChecked(false);
        ui->pushButtonComputerSound->hide();
    } else {
        ui->pushButtonComputerSound->show();
    }
    // The same id was already passed inside slot_deviceSelectChanged, and startMeter returns early
    // when its recorder is on that id.
    captureMicDeviceAudioPeak(inputDeviceId);
    if (!outputDeviceId.isEmpty())
        captureSpeakerDeviceAudioPeak(outputDeviceId);
}

void AudioInputChoise::getSelectedDevice(QString &inputDeviceId, bool &outputDeviceChecked) const
{
    // Cleared first, so when no row is ticked the id comes back empty.
    inputDeviceId.clear();
    for (AudioInputItem *row : rows()) {
        if (row->isChecked()) {
            inputDeviceId = row->deviceId();
            break;
        }
    }
    outputDeviceChecked = ui->checkBoxComputer->isChecked();
}

void AudioInputChoise::slot_deviceSelectChanged(QString deviceId)
{
    qInfo().noquote() << "slot_deviceSelectChanged, deviceId:" << deviceId
                      << ", oldSelectedInputDeviceId:" << selectedInputDeviceId;
    // An empty id turns the microphone off: no row matches and the box is cleared.
    const bool micOn = !deviceId.isEmpty();
    for (AudioInputItem *row : rows())
        row->setChecked(micOn && row->deviceId() == deviceId);
    // The box follows the rows without its own reaction (no warning, no rows ticked anew).
    if (ui->checkBoxMic->isChecked() != micOn) {
        const QSignalBlocker quiet(ui->checkBoxMic);
        ui->checkBoxMic->setChecked(micOn);
    }
    ui->pushButtonMicSound->setVisible(micOn);
    captureMicDeviceAudioPeak(deviceId);
    // The focus stays inside the picker, so that it still hides when the focus leaves.
    ui->checkBoxMic->setFocus(Qt::OtherFocusReason);
}

void AudioInputChoise::on_checkBoxComputer_stateChanged(int state)
{
    // Runs only when called through the box's signal; a direct call has no sender and returns.
    if (!qobject_cast<QCheckBox *>(sender()))
        return;
    const bool checked = state == Qt::Checked;
    // Unticking the last source is refused: keepOneSource warns and ticks the box again.
    if (!checked && !ui->checkBoxMic->isChecked()) {
        keepOneSource(ui->checkBoxComputer);
        return;
    }
    qInfo() << "checkBoxComputer state changed to:" << (checked ? 1 : 0);
    if (!checked) {
        // The meter keeps running: ticking the box again shows its level at once.
        ui->pushButtonComputerSound->hide();
        return;
    }
    ui->pushButtonComputerSound->show();
    for (const am::DEVICE_AUDIOS &device : m_outputDevices) {
        // The first output device marked as default is metered; if none is marked, the meter stays
        // as it was.
        if (device.id != "Default" && device.is_default) {
            captureSpeakerDeviceAudioPeak(QString::fromStdString(device.id));
            break;
        }
    }
}

void AudioInputChoise::on_checkBoxMic_stateChanged(int state)
{
    const bool checked = state == Qt::Checked;
    if (!checked && !ui->checkBoxComputer->isChecked()) {
        keepOneSource(ui->checkBoxMic);
        return;
    }
    qInfo() << "checkBoxMic state changed to:" << (checked ? 1 : 0);
    ui->pushButtonMicSound->setVisible(checked);
    if (!checked) {
        // The meter keeps running, as for computer sound.
        for (AudioInputItem *row : rows())
            row->setChecked(false);
        return;
    }
    for (AudioInputItem *row : rows()) {
        // Ticking it again restores the rows the device list marks as default, not the row that
        // was ticked before.
        const am::DEVICE_AUDIOS *device = findDevice(m_inputDevices, row->deviceId());
        row->setChecked(device && device->is_default);
    }
    // The meter follows the row now ticked (none ticked: no meter).
    QString id;
    bool computer = false;
    getSelectedDevice(id, computer);
    captureMicDeviceAudioPeak(id);
}

void AudioInputChoise::keepOneSource(QCheckBox *box)
{
    // Created on first use and reused afterwards; the filter catches its activation.
    if (!m_toast) {
        m_toast = new ToastInfoDialog3(this, kToastWidthZh, kToastWidthEn);
        // The warning must not take the focus: the picker still slides away when the user goes elsewhere.
        m_toast->setAttribute(Qt::WA_ShowWithoutActivating);
        m_toast->installEventFilter(this);
    }
    m_toast->setText(g_languageType == LanguageTypeEn ? tr("Please select one input source")
                                                      : tr("请至少选择一个声源"));
    m_toast->show();
    // After this event, so that the box's own handling of the click is over; its handler runs again.
    QMetaObject::invokeMethod(box, "setChecked", Qt::QueuedConnection, Q_ARG(bool, true));
}

// ---- meters ----

void AudioInputChoise::captureMicDeviceAudioPeak(const QString &id)
{
    startMeter(microphoneMeter(), id);
}

void AudioInputChoise::captureSpeakerDeviceAudioPeak(const QString &id)
{
    startMeter(speakerMeter(), id);
}

// Cases: a recorder on A and id B is logged, deleted and replaced by B below. A recorder on A with
// an empty id is deleted, and the call returns without a warning. No recorder and an empty id
// gives a warning. A recorder already on id returns at the check below, provided the device is
// still listed.
void AudioInputChoise::startMeter(const Meter &meter, const QString &id)
{
    QString oldId;
    if (meter.recorder) {
        oldId = QString::fromStdString(meter.recorder->get_device_id());
        if (oldId != id) {
            qInfo().noquote() << QString("%1 device changed, %2:").arg(meter.function, meter.oldIdLabel) << oldId
                              << QString(", %1:").arg(meter.idLabel) << id;
            delete meter.recorder;
            meter.recorder = nullptr;
            meter.failures = 0;
            // Turning a meter off is not an error, so it ends before the empty-id warning.
            if (!oldId.isEmpty() && id.isEmpty())
                return;
        }
    }
    if (id.isEmpty()) {
        qWarning().noquote() << QString("%1 failed, %2 is empty, %3:").arg(meter.function, meter.idLabel, meter.emptyIdLabel)
                             << oldId;
        return;
    }
    const am::DEVICE_AUDIOS *device = findDevice(meter.devices, id);
    // The id is not in the list: logged, and any previous recorder is already gone.
    if (!device) {
        qCritical().noquote() << QString("%1 failed, %2 is nullptr, %3:").arg(meter.function, meter.deviceLabel, meter.idLabel)
                              << id;
        return;
    }
    if (meter.recorder)
        return; // already on this device

    am::record_audio *recorder = nullptr;
    int ret = am::record_audio_new(2, &recorder);
    // Each failure below logs and leaves meter.recorder null, so the next call for this meter
    // tries again.
    if (ret != 0 || !recorder) {
        qCritical().noquote() << QString("%1 failed, record_audio_new failed, %2:").arg(meter.function, meter.idLabel)
                              << id << ", ret:" << ret;
        return;
    }
    ret = recorder->init(device->name, device->id, meter.isInput);
    if (ret != 0) {
        qCritical().noquote() << QString("%1 init failed, %2 init failed, %3:").arg(meter.function, meter.member, meter.idLabel)
                              << id << ", ret:" << ret;
        delete recorder;
        return;
    }
    // The playback device's level comes from the device itself: nothing is captured for it.
    if (meter.isInput) {
        ret = recorder->start();
        if (ret != 0) {
            qCritical().noquote() << QString("%1 init failed, %2 start failed, ret:").arg(meter.function, meter.member)
                                  << ret;
            delete recorder;
            return;
        }
    }
    // Stored only after init (and start, for an input) succeeded; a failed recorder is deleted,
    // never kept.
    meter.recorder = recorder;
    meter.failures = 0;
    qInfo().noquote() << QString("%1 init success, %2:").arg(meter.function, meter.idLabel) << id
                      << ", name:" << QString::fromStdString(device->name) << ", ret:" << ret;
}

// Drops both recorders without touching the boxes; the peak timer keeps ticking and shows the
// quiet icons.
void AudioInputChoise::stopCaptureAudioPeak()
{
    qInfo() << "stopCaptureAudioPeak, m_recorder_microphone" << static_cast<void *>(m_recorder_microphone)
            << ", m_recorder_speaker" << static_cast<void *>(m_recorder_speaker);
    delete m_recorder_microphone;
    m_recorder_microphone = nullptr;
    delete m_recorder_speaker;
    m_recorder_speaker = nullptr;
}

void AudioInputChoise::readMeter(const Meter &meter, float &peak, bool &muted)
{
    // Reset on each tick, so a missing recorder reads as silent and not muted.
    peak = 0.0f;
    muted = false;
    if (!meter.recorder) {
        meter.failures = 0;
    } else {
        peak = meter.recorder->get_peak_value();
        // The state the recorder follows: asking the sound system at every tick would cost a round trip.
        muted = meter.recorder->followed_mute();
        // A negative peak is a failed read. kMaxFailedReads failures in a row drop the recorder,
        // and any good read resets the count.
        if (peak < 0) {
            if (++meter.failures >= kMaxFailedReads) {
                if (meter.isInput)
                    qCritical().noquote() << "captureAudioPeak failed cnt overflow, m_recorder_microphone get_peak_value "
                                             "failed, inputDeviceId:"
                                          << selectedInputDeviceId;
                else
                    qCritical() << "captureAudioPeak failed cnt overflow, m_recorder_speaker get_peak_value failed";
                meter.failures = 0;
                // Once dropped, the meter stays off until startMeter is called for it again; ticks
                // still set the quiet icon.
                delete meter.recorder;
                meter.recorder = nullptr;
            }
        } else {
            meter.failures = 0;
        }
    }
    // Compared in the recorder's own precision: a level of 0.05 is quiet (as a double it reads 0.0500000007).
    meter.icon->setIcon(!muted && peak > kSoundLevel ? m_soundIcon : m_quietIcon);
}

void AudioInputChoise::slot_captureAudioPeak()
{
    float microphonePeak = 0.0f;
    float speakerPeak = 0.0f;
    bool microphoneMuted = false;
    bool speakerMuted = false;
    // The microphone is read first, then the speaker; the log line is at debug level because it
    // comes on every tick.
    readMeter(microphoneMeter(), microphonePeak, microphoneMuted);
    readMeter(speakerMeter(), speakerPeak, speakerMuted);
    qDebug().noquote() << "slot_captureAudioPeak, microphone_peak:" << QString::number(double(microphonePeak), 'f', 3)
                       << ", microphone_isMute:" << microphoneMuted
                       << ", speaker_peak:" << QString::number(double(speakerPeak), 'f', 3)
                       << ", speaker_isMute:" << speakerMuted;
}

// ---- showing and hiding ----

void AudioInputChoise::showRun(QString, int)
{
    // Scrolled to the top before sliding in, so a reopened picker shows the first rows.
    ui->scrollArea->verticalScrollBar()->setValue(0);
    uikit::slideIn(this, m_anchorRect);
    // The choice at opening, which hideRun compares against.
    getSelectedDevice(selectedInputDeviceId, outputDeviceChecked);
    qInfo().noquote() << "showRun, selectedInputDeviceId:" << selectedInputDeviceId
                      << ", outputDeviceChecked:" << outputDeviceChecked;
}

void AudioInputChoise::hideRun()
{
    // slot_hide, which emits s_hide and hides the picker, runs when the slide-out ends; the
    // selection signal below goes out at once.
    auto *animation = uikit::slideOut(this, m_anchorRect);
    connect(animation, &QPropertyAnimation::finished, this, &AudioInputChoise::slot_hide);
    QString inputDeviceId;
    bool computer = false;
    getSelectedDevice(inputDeviceId, computer);
    // Only the states at opening and now count: a change undone before hiding is no change.
    if (inputDeviceId != selectedInputDeviceId || computer != outputDeviceChecked) {
        qInfo().noquote() << "hideRun device select changed, selectedInputDeviceId[" + selectedInputDeviceId + "]:"
                                 + inputDeviceId
                          << ", outputDeviceChecked[" << outputDeviceChecked << "]:" << computer;
        emit s_deviceSelectChanged(inputDeviceId, computer);
    }
}

void AudioInputChoise::slot_hide()
{
    // s_hide is emitted before hide(), while the widget is still visible.
    emit s_hide();
    hide();
    // A warning still on screen goes away with the picker.
    if (m_toast && m_toast->isVisible())
        m_toast->hide();
}

// ---- speaker toggle ----

void AudioInputChoise::setShowSpeakerBtnStyle(bool on)
{
    ui->pushButtonShowSpeaker->setStyleSheet(speakerToggleStyle(on));
}

void AudioInputChoise::setSpeakerBtnEnable(bool enable)
{
    // Sets the toggle for the owner without emitting s_showSpeaker, unlike a click.
    m_bShowSpeaker = enable;
    setShowSpeakerBtnStyle(enable);
    // The focus returns to the picker, so that its leaving can still hide the picker.
    setFocus(Qt::OtherFocusReason);
    qInfo() << "setSpeakerBtnEnable, enable:" << enable;
}

void AudioInputChoise::on_pushButtonShowSpeaker_clicked()
{
    m_bShowSpeaker = !m_bShowSpeaker;
    qInfo() << "on_pushButtonShowSpeaker_clicked, m_bShowSpeaker = " << m_bShowSpeaker;
    setShowSpeakerBtnStyle(m_bShowSpeaker);
    setFocus(Qt::OtherFocusReason);
    // The new state is reported after the look has changed.
    emit s_showSpeaker(m_bShowSpeaker);
}

// ---- keys and focus ----

void AudioInputChoise::hideWhenFocusLeft()
{
    // Hides through the same slide-out and change check as any other hide.
    if (uikit::focusLeftPopup(this))
        hideRun();
}

bool AudioInputChoise::eventFilter(QObject *watched, QEvent *event)
{
    // A window system that activates the warning anyway: the picker takes the activation back.
    if (watched == m_toast && event->type() == QEvent::WindowActivate && isVisible())
        uikit::activatePopup(this);
    // The boxes hold the focus most of the time: the picker slides away when it leaves them too.
    if (uikit::isFocusOutOf(watched, event, ui->checkBoxComputer) || uikit::isFocusOutOf(watched, event, ui->checkBoxMic))
        hideWhenFocusLeft();
    // Events are never consumed here; the watched objects still receive them.
    return QWidget::eventFilter(watched, event);
}

void AudioInputChoise::focusOutEvent(QFocusEvent *event)
{
    // The base class handles the focus-out first; the picker then hides if the focus went
    // elsewhere.
    QWidget::focusOutEvent(event);
    hideWhenFocusLeft();
}

// Empty: focus arriving changes nothing.
void AudioInputChoise::focusInEvent(QFocusEvent *)
{
}

// Empty: a press on the picker's own area does nothing and is not passed to QWidget.
void AudioInputChoise::mousePressEvent(QMouseEvent *)
{
}

void AudioInputChoise::keyPressEvent(QKeyEvent *event)
{
    // hideOnEscape reports whether it handled the key; other keys go to QWidget.
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}
