#include "device_watcher.h"

#include "am_log.h"
#include "devices.h"
#include "error_code.h"

#include <algorithm>

namespace am {

device_watcher::device_watcher() = default;

device_watcher::~device_watcher()
{
    stop();
}

int device_watcher::start(on_event callback)
{
    if (_thread.joinable())
        return AE_NO;
    _pulse.reset(new pulse::Mainloop());
    std::string err;
    if (!_pulse->connect("varnolt-device-watcher", &err)) {
        AM_LOG_ERROR("device watcher cannot reach the sound server: %s", err.c_str());
        _pulse.reset();
        return AE_CO_INITED_FAILED;
    }
    _callback = std::move(callback);
    _last = take();
    {
        pulse::Locker lock(*_pulse);
        // The event only marks the lists stale; the watcher's thread reads them (no waiting on the loop thread).
        _pulse->subscribe(pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                                 | PA_SUBSCRIPTION_MASK_SERVER),
                          [this](pa_subscription_event_type_t, uint32_t) {
                              {
                                  std::lock_guard<std::mutex> g(_mutex);
                                  _dirty = true;
                              }
                              _cond.notify_all();
                          });
    }
    _stop = false;
    _thread = std::thread(&device_watcher::loop, this);
    return AE_NO;
}

void device_watcher::stop()
{
    {
        std::lock_guard<std::mutex> g(_mutex);
        _stop = true;
    }
    _cond.notify_all();
    if (_thread.joinable())
        _thread.join();
    if (_pulse) {
        {
            pulse::Locker lock(*_pulse);
            pa_context_set_subscribe_callback(_pulse->context(), nullptr, nullptr);
        }
        _pulse.reset();
    }
}

device_watcher::Snapshot device_watcher::take()
{
    Snapshot s;
    pulse::ServerDefaults defaults;
    std::vector<pulse::DeviceInfo> sources, sinks;
    if (!pulse::Devices::defaults(*_pulse, defaults) || !pulse::Devices::list(*_pulse, true, sources)
        || !pulse::Devices::list(*_pulse, false, sinks))
        return s;
    s.defaultSource = defaults.source;
    s.defaultSink = defaults.sink;
    for (const auto &d : sources)
        if (!d.isMonitor)
            s.sources.push_back(d.name);
    for (const auto &d : sinks)
        s.sinks.push_back(d.name);
    std::sort(s.sources.begin(), s.sources.end());
    std::sort(s.sinks.begin(), s.sinks.end());
    s.valid = true;
    return s;
}

void device_watcher::loop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(_mutex);
            _cond.wait(lk, [this] { return _stop || _dirty; });
            if (_stop)
                return;
            _dirty = false;
        }
        Snapshot now = take();
        if (!now.valid) {
            if (!_pulse->isConnected()) {
                AM_LOG_ERROR("device watcher lost the sound server");
                return;
            }
            continue;
        }
        auto diff = [this](const std::vector<std::string> &before, const std::vector<std::string> &after,
                           bool input) {
            for (const auto &id : before)
                if (!std::binary_search(after.begin(), after.end(), id)) {
                    AM_LOG_INFO("audio device removed, is_input=%d, id=%s", int(input), id.c_str());
                    if (_callback)
                        _callback(DEVICE_REMOVED, input, id);
                }
            for (const auto &id : after)
                if (!std::binary_search(before.begin(), before.end(), id)) {
                    AM_LOG_INFO("audio device added, is_input=%d, id=%s", int(input), id.c_str());
                    if (_callback)
                        _callback(DEVICE_ADDED, input, id);
                }
        };
        diff(_last.sources, now.sources, true);
        diff(_last.sinks, now.sinks, false);
        if (now.defaultSource != _last.defaultSource) {
            AM_LOG_INFO("default capture device changed: %s -> %s", _last.defaultSource.c_str(),
                        now.defaultSource.c_str());
            if (_callback)
                _callback(DEFAULT_CHANGED, true, now.defaultSource);
        }
        if (now.defaultSink != _last.defaultSink) {
            AM_LOG_INFO("default render device changed: %s -> %s", _last.defaultSink.c_str(), now.defaultSink.c_str());
            if (_callback)
                _callback(DEFAULT_CHANGED, false, now.defaultSink);
        }
        _last = std::move(now);
    }
}

} // namespace am
