#include "device_audios.h"

#include "am_log.h"
#include "devicedirectory.h"
#include "error_code.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDateTime>
#include <QDebug>
#include <QString>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace am {

namespace {

// The directory's latest reading of the server; AE_CO_CREATE_FAILED when the server cannot be reached.
int reading(std::shared_ptr<const pulse::DeviceSnapshot> &snap)
{
    snap = pulse::DeviceDirectory::instance().snapshot();
    return snap ? AE_NO : AE_CO_CREATE_FAILED;
}

// The last real permission test, and what it was made on.
struct MicrophoneVerdict
{
    std::mutex mutex;
    bool known = false;
    bool granted = false;
    std::string key;
};

MicrophoneVerdict &verdict()
{
    static MicrophoneVerdict v;
    return v;
}

// The default microphone as the directory sees it, and what a test's answer on it depends on: the
// connection to the server (a new one after a restart) and the microphone.
struct DefaultMicrophone
{
    bool serverReached = false;
    std::string id; // empty: no microphone (the server's default source is then a sink's monitor)
    std::string key;
};

DefaultMicrophone defaultMicrophone()
{
    DefaultMicrophone m;
    const std::shared_ptr<const pulse::DeviceSnapshot> snap = pulse::DeviceDirectory::instance().snapshot();
    if (!snap)
        return m;
    m.serverReached = true;
    const pulse::DeviceInfo *mic = pulse::defaultCaptureIn(snap->sources, snap->defaults.source);
    if (!mic)
        return m;
    m.id = mic->name;
    m.key = std::to_string(snap->session) + '\n' + snap->defaults.source + '\n' + mic->name;
    return m;
}

// Qt's input device for the microphone: Qt's default is the server's default source, which may be a
// monitor while a microphone is there.
QAudioDeviceInfo inputDevice(const std::string &id)
{
    const QAudioDeviceInfo def = QAudioDeviceInfo::defaultInputDevice();
    const QString name = QString::fromStdString(id);
    if (name.isEmpty() || def.deviceName() == name)
        return def;
    for (const QAudioDeviceInfo &d : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        if (d.deviceName() == name)
            return d;
    return def;
}

QString grantedText(const QDateTime &started)
{
    return QStringLiteral("Qt: Microphone access granted, elapsedTime=%1 ms")
        .arg(started.msecsTo(QDateTime::currentDateTime()));
}

} // namespace

int device_audios::sync()
{
    std::string error;
    if (pulse::DeviceDirectory::instance().sync(&error))
        return AE_NO;
    AM_LOG_ERROR("sync with the sound server failed: %s", error.c_str());
    return AE_CO_CREATE_FAILED;
}

int device_audios::get_default(bool is_input, std::string &id, std::string &name)
{
    std::shared_ptr<const pulse::DeviceSnapshot> snap;
    int ret = reading(snap);
    if (ret == AE_NO) {
        // A default that names nothing (no device at all, or a stale name) is no default; nor is a sink's
        // monitor a microphone, which the server makes the default source when it has no other.
        const pulse::DeviceInfo *d = is_input ? pulse::defaultCaptureIn(snap->sources, snap->defaults.source)
                                              : pulse::findIn(snap->sinks, snap->defaults.sink);
        if (d) {
            id = d->name;
            if (!d->description.empty())
                name = d->description;
        } else {
            ret = AE_CO_GETENDPOINT_FAILED;
        }
    }
    if (ret != AE_NO)
        AM_LOG_ERROR("get_devices failed(%lu): %s", (unsigned long)errno, error_text(ret));
    return ret;
}

int device_audios::get_default_capture(std::string &id, std::string &name)
{
    return get_default(true, id, name);
}

int device_audios::get_default_render(std::string &id, std::string &name)
{
    return get_default(false, id, name);
}

int device_audios::get_devices(bool is_input, std::list<DEVICE_AUDIOS> &devices)
{
    devices.clear();
    std::shared_ptr<const pulse::DeviceSnapshot> snap;
    int ret = reading(snap);
    if (ret == AE_NO) {
        const std::vector<pulse::DeviceInfo> &all = is_input ? snap->sources : snap->sinks;
        const pulse::DeviceInfo *def = is_input ? pulse::defaultCaptureIn(snap->sources, snap->defaults.source)
                                                : pulse::findIn(snap->sinks, snap->defaults.sink);
        const std::string defName = def ? def->name : std::string();
        for (const auto &d : all) {
            if (d.isMonitor) // a sink's monitor is the computer's sound, not a microphone
                continue;
            if (d.name.empty())
                continue;
            DEVICE_AUDIOS e;
            e.id = d.name;
            e.name = d.description.empty() ? d.name : d.description;
            e.model = d.model;
            e.description = d.adapter;
            e.is_default = d.name == defName;
            devices.push_back(std::move(e));
        }
        if (devices.empty()) {
            ret = AE_CO_GETENDPOINT_FAILED;
        } else {
            DEVICE_AUDIOS def;
            def.id = def.name = def.model = def.description = utf8_from_ansi("Default");
            def.is_default = true;
            devices.push_front(def);
        }
    }
    if (ret != AE_NO) {
        devices.clear();
        AM_LOG_ERROR("get_devices failed(%lu): %s", (unsigned long)errno, error_text(ret));
    }
    return ret;
}

int device_audios::get_capture_devices(std::list<DEVICE_AUDIOS> &devices)
{
    return get_devices(true, devices);
}

int device_audios::get_render_devices(std::list<DEVICE_AUDIOS> &devices)
{
    return get_devices(false, devices);
}

bool device_audios::get_microphone_permissions()
{
    const QDateTime started = QDateTime::currentDateTime();
    // The server grants capture per connection, not per stream: once the default microphone could be
    // opened, it can be again until it or the server changes. Only then is it opened anew; a refusal is
    // never remembered, so the next test tries again.
    const DefaultMicrophone mic = defaultMicrophone();
    MicrophoneVerdict &v = verdict();
    {
        std::lock_guard<std::mutex> g(v.mutex);
        if (!mic.key.empty() && v.known && v.granted && v.key == mic.key) {
            qInfo().noquote() << grantedText(started);
            return true;
        }
    }
    // Capturing the computer's sound is no microphone access.
    const QAudioDeviceInfo info = mic.serverReached && mic.id.empty() ? QAudioDeviceInfo() : inputDevice(mic.id);
    if (info.isNull()) {
        qInfo() << "Qt: No audio input device found";
        return false;
    }
    bool granted = false;
    std::unique_ptr<QAudioInput> input;
    try {
        input.reset(new QAudioInput(info, info.preferredFormat(), nullptr));
        input->start();
        const QAudio::State state = input->state();
        if (state == QAudio::ActiveState || state == QAudio::IdleState) {
            granted = true;
            qInfo().noquote() << grantedText(started);
        } else {
            qInfo().noquote() << QStringLiteral("Qt: Microphone access denied, state:%1").arg(int(state));
        }
        input->stop();
    } catch (...) {
        qInfo() << "Qt: Failed to access microphone";
    }
    std::lock_guard<std::mutex> g(v.mutex);
    v.known = !mic.key.empty();
    v.granted = granted;
    v.key = mic.key;
    return granted;
}

std::string utf8_from_wide(const std::wstring &wide)
{
    return QString::fromStdWString(wide).toStdString();
}

std::string utf8_from_ansi(const std::string &ansi)
{
    return QString::fromLocal8Bit(ansi.c_str()).toStdString();
}

std::wstring wide_from_utf8(const std::string &utf8)
{
    return QString::fromUtf8(utf8.c_str()).toStdWString();
}

} // namespace am
