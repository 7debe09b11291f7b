// The audio endpoints the pickers offer, refreshed by the periodic queries and at class start.
#include "mainwindow.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// Writes one endpoint's name, id, model, description and default flag to the info log, with each
// std::string field turned into a QString.
void logDevice(const char *label, const am::DEVICE_AUDIOS &device)
{
    qInfo() << label << QString::fromStdString(device.name) << ", id:" << QString::fromStdString(device.id)
            << ", model:" << QString::fromStdString(device.model)
            << ", description:" << QString::fromStdString(device.description) << ", isDefault:" << device.is_default;
}

} // namespace

void MainWindow::loadAudioInputDevices(bool loadMicrophonePermissions)
{
    QElapsedTimer timer;
    timer.start();

    // One list serves both queries.
    std::list<am::DEVICE_AUDIOS> devices;
    am::device_audios::get_capture_devices(devices);
    // Each query replaces its whole member list, so a device that is no longer reported drops out
    // of the pickers and out of the class start's source choice.
    m_inputDevices.clear();
    for (const am::DEVICE_AUDIOS &device : devices) {
        logDevice("audio input name:", device);
        m_inputDevices.push_back(device);
    }

    // Emptied before reuse, or the render devices would be appended after the capture devices.
    devices.clear();
    am::device_audios::get_render_devices(devices);
    m_outputDevices.clear();
    for (const am::DEVICE_AUDIOS &device : devices) {
        logDevice("audio output name:", device);
        m_outputDevices.push_back(device);
    }

    // When not asked for, the permission read earlier is kept as it was.
    if (loadMicrophonePermissions)
        m_microphoneGranted = am::device_audios::get_microphone_permissions();
    qInfo() << "loadAudioInputDevices, loadMicrophonePermissions:" << loadMicrophonePermissions
            << ", elapsedTime:" << timer.elapsed() << "ms";
}
