// The audio-input picker: opened from the tool bar's arrow beside the microphone or from a subtitle window,
// handed the device lists, and its speaker toggle.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "audioinputchoise.h"

#include <QDebug>
#include <QTimer>

AudioInputChoise *MainWindow::audioInputChoise() const
{
    return qobject_cast<AudioInputChoise *>(m_audioInputChoise.widget());
}

AudioInputChoise *MainWindow::ensureAudioInputChoise()
{
    if (m_audioInputChoise.exists())
        return audioInputChoise();
    // One picker serves the tool bar and both subtitle windows.
    auto *popup = new AudioInputChoise(this, m_userInfo.speakerDiarizationEnabled == 1);
    popup->hide();
    popup->setInputDevices(m_inputDevices);
    popup->setOutputDevices(m_outputDevices);
    popup->m_bShowSpeaker = false;
    popup->setShowSpeakerBtnStyle(false);
    connect(popup, &AudioInputChoise::s_deviceSelectChanged, this, &MainWindow::slot_audioInputSelectChanged,
            Qt::QueuedConnection);
    connect(popup, &AudioInputChoise::s_showSpeaker, this, &MainWindow::slot_audio_showSpeaker, Qt::QueuedConnection);
    m_audioInputChoise = popup;
    return popup;
}

void MainWindow::applySpeakerSwitchAfterClassEnd(AudioInputChoise *popup)
{
    // The first opening after a class ended (or ever) takes what the last class start recorded.
    if (!m_bSpeakerSwitchClassEnded)
        return;
    popup->setSpeakerBtnEnable(m_bSpeakerSwitch);
    m_bSpeakerSwitchClassEnded = false;
}

void MainWindow::on_toolButtonT3B2C1_clicked()
{
    qInfo().noquote() << "on_toolButtonT3B2C1_clicked, inputDeviceId=" + m_class.inputDeviceId
                             + ", outputDeviceId=" + m_class.outputDeviceId;
    AudioInputChoise *popup = ensureAudioInputChoise();
    if (!popup)
        return;
    // Above the button.
    QPushButton *button = ui->toolButtonT3B2C1;
    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
    popup->setAnchorRect(QRect(topLeft.x(), topLeft.y() - popup->height() - button->height() + 1, button->width(),
                               button->height()));
    popup->setSelectedDevices(m_class.inputDeviceId, m_class.outputDeviceId);
    // Opened from a subtitle window it was kept above everything; from here it is an ordinary pop-up again.
    // Changing the flags hides it: one that was on screen comes back without taking the focus.
    if (popup->windowFlags() & Qt::WindowStaysOnTopHint) {
        const bool wasVisible = popup->isVisible();
        popup->setWindowFlags(popup->windowFlags() & ~Qt::WindowStaysOnTopHint);
        if (wasVisible) {
            popup->setAttribute(Qt::WA_ShowWithoutActivating);
            popup->show();
            popup->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }
    if (popup->isHidden()) {
        popup->showRun();
        popup->setFocus(Qt::OtherFocusReason);
    }
    applySpeakerSwitchAfterClassEnd(popup);
}

void MainWindow::slot_deskshow2_showAudioInputChoise(bool isFullScreen, int x, int y, int width, int height)
{
    qInfo() << "slot_deskshow2_showAudioInputChoise, isFullScreen:" << isFullScreen << QRect(x, y, width, height);
    AudioInputChoise *popup = ensureAudioInputChoise();
    if (!popup)
        return;
    // The subtitle windows stay on top of everything: the picker they open must too.
    if (!(popup->windowFlags() & Qt::WindowStaysOnTopHint))
        popup->setWindowFlags(popup->windowFlags() | Qt::WindowStaysOnTopHint);
    popup->setAnchorRect(QRect(x, y, width, height));
    popup->setSelectedDevices(m_class.inputDeviceId, m_class.outputDeviceId);
    if (popup->isHidden())
        popup->showRun();
    popup->raise();
    popup->activateWindow();
    // Once more after the subtitle window's own handling of the click, so that the picker ends above it.
    QTimer::singleShot(0, this, [this] {
        AudioInputChoise *shown = audioInputChoise();
        if (shown && shown->isVisible()) {
            shown->raise();
            shown->activateWindow();
        }
    });
    applySpeakerSwitchAfterClassEnd(popup);
}

void MainWindow::slot_audio_showSpeaker(bool show)
{
    qInfo() << "slot_audio_showSpeaker, show: " << show;
    showSpeaker(show);
    if (show)
        updateMeetingSpeakerSwitchRuntimeStatus(true);
    saveSpeakerStatusFlag(m_class.groupID, show, true);
}

void MainWindow::passDevicesToAudioInputChoise()
{
    if (AudioInputChoise *popup = audioInputChoise()) {
        popup->setInputDevices(m_inputDevices);
        popup->setOutputDevices(m_outputDevices);
    }
}

void MainWindow::stopAudioInputChoiseMeters()
{
    if (AudioInputChoise *popup = audioInputChoise()) {
        popup->stopCaptureAudioPeak();
        popup->m_bShowSpeaker = false;
        popup->setShowSpeakerBtnStyle(false);
    }
}
