#include "device_audios.h"

#include "am_log.h"
#include "devices.h"
#include "error_code.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDateTime>
#include <QDebug>
#include <QString>

#include <cerrno>
#include <memory>
#include <vector>

namespace am {

namespace {

// Both queries start from a fresh connection and the server's defaults.
int connect(pulse::Mainloop &loop, pulse::ServerDefaults &defaults)
{
    if (!loop.connect("varnolt-devices"))
        return AE_CO_CREATE_FAILED;
    return pulse::Devices::defaults(loop, defaults) ? AE_NO : AE_CO_GETENDPOINT_FAILED;
}

} // namespace

int device_audios::get_default(bool is_input, std::string &id, std::string &name)
{
    int ret = AE_NO;
    do {
        pulse::Mainloop loop;
        pulse::ServerDefaults defaults;
        if ((ret = connect(loop, defaults)) != AE_NO)
            break;
        pulse::DeviceInfo d;
        // A default that names nothing (no device at all, or a stale name) is no default; nor is a sink's
        // monitor a microphone, which the server makes the default source when it has no other.
        const bool found = is_input ? pulse::Devices::defaultCapture(loop, defaults.source, d)
                                    : !defaults.sink.empty() && pulse::Devices::find(loop, false, defaults.sink, d);
        if (!found) {
            ret = AE_CO_GETENDPOINT_FAILED;
            break;
        }
        id = d.name;
        if (!d.description.empty())
            name = d.description;
    } while (false);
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
    int ret = AE_NO;
    do {
        pulse::Mainloop loop;
        pulse::ServerDefaults defaults;
        if ((ret = connect(loop, defaults)) != AE_NO)
            break;
        std::vector<pulse::DeviceInfo> all;
        if (!pulse::Devices::list(loop, is_input, all)) {
            ret = AE_CO_ENUMENDPOINT_FAILED;
            break;
        }
        std::string defName = is_input ? defaults.source : defaults.sink;
        pulse::DeviceInfo defaultCapture;
        if (is_input)
            defName = pulse::Devices::defaultCapture(loop, defaults.source, defaultCapture) ? defaultCapture.name
                                                                                          : std::string();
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
            break;
        }
        DEVICE_AUDIOS def;
        def.id = def.name = def.model = def.description = utf8_from_ansi("Default");
        def.is_default = true;
        devices.push_front(def);
    } while (false);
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
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultInputDevice();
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
            qInfo().noquote() << QStringLiteral("Qt: Microphone access granted, elapsedTime=%1 ms")
                                     .arg(started.msecsTo(QDateTime::currentDateTime()));
        } else {
            qInfo().noquote() << QStringLiteral("Qt: Microphone access denied, state:%1").arg(int(state));
        }
        input->stop();
    } catch (...) {
        qInfo() << "Qt: Failed to access microphone";
    }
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
